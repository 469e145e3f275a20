#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// The one way the program opens a modal dialog of the system's kind: message boxes,
// questions, file and folder choosers and the colour picker. Each runs a nested event
// loop and needs a screen and a person, so tests (and any code that must not block)
// install a replacement that answers instead.
class HostDialogService
{
public:
    virtual ~HostDialogService() = default;

    // A modal warning with one OK button and no default button; returns once it is closed.
    virtual void ShowWarning(QWidget* parent, const QString& title, const QString& text);
    // The same warning with one Close button, for news that needs no answer.
    virtual void ShowWarningToClose(QWidget* parent, const QString& title, const QString& text);
    // A modal critical-error box with one OK button.
    virtual void ShowCritical(QWidget* parent, const QString& title, const QString& text);
    // A modal information box with one OK button.
    virtual void ShowInformation(QWidget* parent, const QString& title, const QString& text);
    // A modal question; answers the button the user pressed (defaultButton on Escape when
    // it is among the buttons, as QMessageBox decides).
    virtual QMessageBox::StandardButton Ask(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton);
    // The same question asked with a warning's icon: answering may lose the user's work.
    virtual QMessageBox::StandardButton AskWarning(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton);

    // A web address the user is to open in a browser of their own, where the program could
    // not start one: text says what to do there, and the address stands ready to copy.
    // True when the user pressed OK to go on, false on Cancel.
    virtual bool AskToOpenAddress(QWidget* parent, const QString& title, const QString& text,
                                  const QString& address);

    // The colour the user picked starting from initial, or an invalid colour on cancel.
    virtual QColor PickColor(const QColor& initial, QWidget* parent);

    // File and folder choosers; an empty answer means the user cancelled.
    virtual QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter);
    virtual QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                         const QString& filter);
    virtual QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& path,
                                    const QString& filter);
    virtual QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& folder);

    // A modal one-line text question with an empty default; *ok is false when the user
    // cancelled.
    virtual QString GetText(QWidget* parent, const QString& title, const QString& label, bool* ok);

    // The service in use: the replacement when one is installed, else the real dialogs.
    static HostDialogService& Current();

    // Installs a replacement (not owned); null goes back to the real dialogs.
    static void Install(HostDialogService* replacement);
};
