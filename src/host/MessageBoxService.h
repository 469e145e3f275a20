#pragma once

#include <QString>

class QWidget;

// The one way the host's model shows a message box. A box runs a nested event loop and
// needs a screen, so tests (and any code that must not block) install a replacement that
// records the message instead.
class MessageBoxService
{
public:
    virtual ~MessageBoxService() = default;

    // A modal warning with one OK button and no default button; returns once it is closed.
    virtual void ShowWarning(QWidget* parent, const QString& title, const QString& text);

    // The service in use: the replacement when one is installed, else the real boxes.
    static MessageBoxService& Current();

    // Installs a replacement (not owned); null goes back to the real boxes.
    static void Install(MessageBoxService* replacement);
};
