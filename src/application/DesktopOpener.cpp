#include "application/DesktopOpener.h"

#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <utility>

namespace {

DesktopOpener* installed = nullptr;

// How long a killed helper may take to go.
constexpr int KillWaitMilliseconds = 3000;

} // namespace

const char* const DesktopOpener::HelperProgram = "xdg-open";

DesktopOpener::DesktopOpener(int shownAfterMilliseconds)
    : shownAfterMilliseconds(shownAfterMilliseconds), helpers(std::make_unique<QObject>())
{
}

DesktopOpener::~DesktopOpener()
{
    for (QProcess* helper : helpers->findChildren<QProcess*>()) {
        helper->disconnect();
        helper->kill();
        helper->waitForFinished(KillWaitMilliseconds);
    }
}

void DesktopOpener::Open(const QUrl& url, QObject* receiver, Done done)
{
    const QString helper = QStandardPaths::findExecutable(QString::fromLatin1(HelperProgram));
    // A relative address would reach the helper as a path, or as an option when it begins
    // with a dash.
    if (helper.isEmpty() || !url.isValid() || url.isRelative()) {
        done(false);
        return;
    }

    // The first of the helper's end and the wait answers; the other is ignored.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done](bool opened) {
        if (*answered)
            return;
        *answered = true;
        done(opened);
    };

    // An argument list, never a shell line: the address reaches the helper as it is.
    auto* process = new QProcess(helpers.get());
    process->setProgram(helper);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // A browser for the terminal, the helper's last resort, must not wait for input that
    // never comes.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);

    auto* shown = new QTimer(process);
    shown->setSingleShot(true);
    QObject::connect(shown, &QTimer::timeout, receiver, [answer] { answer(true); });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), receiver,
                     [answer](int exitCode, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && exitCode == 0);
                     });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     &QObject::deleteLater);
    // A helper that cannot be started never finishes.
    QObject::connect(process, &QProcess::errorOccurred, receiver, [answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer(false);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    process->start();
    shown->start(shownAfterMilliseconds);
}

DesktopOpener& DesktopOpener::Current()
{
    // Never destroyed: a page the program opened stays open when the program ends.
    static DesktopOpener* const desktop = new DesktopOpener;
    return installed ? *installed : *desktop;
}

DesktopOpener* DesktopOpener::Install(DesktopOpener* replacement)
{
    return std::exchange(installed, replacement);
}
