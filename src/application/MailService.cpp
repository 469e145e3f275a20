#include "application/MailService.h"

#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "application/MailAttachment.h"

namespace {

MailService* installed = nullptr;

// xdg-email's exit code when it finds no mail program to open.
constexpr int RequiredToolMissing = 3;

MailService::Result ResultOfExit(int exitCode, QProcess::ExitStatus status)
{
    // A helper killed by a signal never answered; the user or the session stopped it.
    if (status == QProcess::CrashExit)
        return {MailService::Outcome::Cancelled, 0};
    if (exitCode == 0)
        return {MailService::Outcome::Handed, 0};
    if (exitCode == RequiredToolMissing)
        return {MailService::Outcome::NoMailProgram, exitCode};
    return {MailService::Outcome::Failed, exitCode};
}

} // namespace

const char* const MailService::HelperProgram = "xdg-email";

void MailService::ComposeWithAttachment(const QString& filePath, const QString& subject, QObject* receiver,
                                        Done done)
{
    const QString helper = QStandardPaths::findExecutable(QString::fromLatin1(HelperProgram));
    if (helper.isEmpty()) {
        done({Outcome::ProgramMissing, 0});
        return;
    }
    const MailAttachment attachment(filePath);
    if (attachment.Path().isEmpty()) {
        done({Outcome::Failed, 0});
        return;
    }
    // An argument list, never a shell line: the path and subject reach the helper as they are.
    auto* process = new QProcess;
    process->setProgram(helper);
    QStringList arguments{QStringLiteral("--attach"), attachment.Path()};
    // xdg-email refuses an option without its text, and stops before any mail program
    // opens: no subject means no option.
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // A copy of the file goes with the helper unless the helper may have handed the message on,
    // whoever still listens for the answer. A helper that failed handed nothing on, or ran the
    // mail program in its foreground, which has ended then; one that was stopped may have.
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [attachment](int exitCode, QProcess::ExitStatus status) {
                         const Outcome outcome = ResultOfExit(exitCode, status).outcome;
                         if (outcome == Outcome::Handed || outcome == Outcome::Cancelled)
                             attachment.Keep();
                     });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), receiver,
                     [done](int exitCode, QProcess::ExitStatus status) { done(ResultOfExit(exitCode, status)); });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     &QObject::deleteLater);
    // A helper that cannot be started never finishes.
    QObject::connect(process, &QProcess::errorOccurred, receiver, [done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done({Outcome::ProgramMissing, 0});
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    process->start();
}

MailService& MailService::Current()
{
    static MailService desktopMail;
    return installed ? *installed : desktopMail;
}

void MailService::Install(MailService* replacement)
{
    installed = replacement;
}
