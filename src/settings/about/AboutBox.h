#pragma once

#include <QDialog>
#include <QString>

#include "settings/about/LeftClick.h"

class AboutBoxLabel;

// The small modal window with the product logo, the program's and the toolkit's versions,
// the credits of the libraries the program is built on, the company logo and the
// copyright notice. It has a title bar but no buttons: a left click anywhere closes it.
// It fits the screen it opens on: on a small one the credits scroll.
// The credits are the shared data folder's "AboutBox/Credits.txt" when one is installed,
// else the text built into the program.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    // Builds the whole window; the caller runs exec().
    explicit AboutBox(QWidget* parent);

protected:
    // Opens over the window it was called from.
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AboutBoxLabel* productLogo = nullptr;
    AboutBoxLabel* companyLogo = nullptr;
    LeftClick leftClick;
};

// The program's version as the build set it, or "?.?.?" when the build gave none.
QString ReadProductVersion();
