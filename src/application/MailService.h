#pragma once

#include <QString>
#include <functional>

class QObject;

// The one way the program hands a file to the user's mail program: a new message with the
// file attached opens in the mail program, and the user writes and sends it there. The
// mail program runs outside the program and may take its time, so the outcome arrives
// later, on the GUI thread. Tests install a replacement, or put a stand-in mail program
// first on PATH.
class MailService
{
public:
    // How handing over a message ended.
    enum class Outcome {
        // The mail program has the message.
        Handed,
        // The hand-over was interrupted before the mail program answered; nothing to report.
        Cancelled,
        // No program to hand messages to is installed (xdg-email is missing).
        ProgramMissing,
        // The helper found no mail program to open.
        NoMailProgram,
        // The helper failed otherwise; code says how (0: the file could not be copied under a
        // plain name, MailAttachment).
        Failed,
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        // The helper's exit code for NoMailProgram and Failed.
        int code = 0;
    };

    using Done = std::function<void(const Result&)>;

    virtual ~MailService() = default;

    // Opens a new message with the file at filePath attached (a copy of it where its name is
    // not plain, MailAttachment, left for the mail program where the helper handed the message
    // on or was stopped, removed otherwise) and the given subject (none when it is empty), then
    // calls done with the outcome. done is dropped when receiver is destroyed first.
    virtual void ComposeWithAttachment(const QString& filePath, const QString& subject, QObject* receiver,
                                       Done done);

    // The xdg-utils helper that opens the user's own mail program.
    static const char* const HelperProgram;

    // The service in use: the replacement when one is installed, else the desktop's.
    static MailService& Current();
    // Installs a replacement (not owned); null goes back to the desktop's mail program.
    static void Install(MailService* replacement);
};
