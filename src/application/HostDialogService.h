#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The one way the host's model opens a dialog of its own: a warning box or the colour
// picker. Both run a nested event loop and need a screen, so tests (and any code that
// must not block) install a replacement that answers instead.
class HostDialogService
{
public:
    virtual ~HostDialogService() = default;

    // A modal warning with one OK button and no default button; returns once it is closed.
    virtual void ShowWarning(QWidget* parent, const QString& title, const QString& text);

    // The colour the user picked starting from initial, or an invalid colour on cancel.
    virtual QColor PickColor(const QColor& initial, QWidget* parent);

    // The service in use: the replacement when one is installed, else the real dialogs.
    static HostDialogService& Current();

    // Installs a replacement (not owned); null goes back to the real dialogs.
    static void Install(HostDialogService* replacement);
};
