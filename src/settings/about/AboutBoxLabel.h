#pragma once

#include <QLabel>

#include "settings/about/LeftClick.h"

// A label of the about box that reports a full left click (press and release both on it),
// so that any part of the box closes it.
class AboutBoxLabel : public QLabel
{
    Q_OBJECT

public:
    explicit AboutBoxLabel(QWidget* parent = nullptr);
    explicit AboutBoxLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    LeftClick leftClick;
};
