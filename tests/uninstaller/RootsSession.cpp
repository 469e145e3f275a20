/*
 * Runs a command as the leader of a session of its own, with its own session keyring, and gathers
 * what it writes on a pseudo-terminal. RunInRootsSession makes the terminal and stores its name in
 * the caller's session; the child reads that name and the other paths through a reference just
 * before the program starts. The parent then drains the terminal until the run ends or LongestRun
 * is over. An exit code of -3 means that no terminal could be prepared, while 120 and 121 come
 * from a child whose setup failed.
 */
#include "RootsSession.h"

#include <QElapsedTimer>
#include <QProcess>
#include <cstdlib>
#include <fcntl.h>
#include <linux/keyctl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "InstalledUninstaller.h"

namespace {

// A process started in root's session.
class InRootsSession : public QProcess
{
public:
    explicit InRootsSession(const RootsSession& session) : session_(session) {}

protected:
    // In the child, before the program starts: it allocates nothing.
    void setupChildProcess() override
    {
        ::setsid();
        const char key[] = "root's key";
        // The keyring is joined before the key is added, or the key would land in the session
        // keyring inherited from the test. sizeof key - 1 leaves out the closing zero, so 10 of
        // the 11 bytes are stored.
        if (::syscall(SYS_keyctl, KEYCTL_JOIN_SESSION_KEYRING, "ombrel-test") < 0
            || ::syscall(SYS_add_key, "user", "ombrel-test-roots-key", key, sizeof key - 1, KEY_SPEC_SESSION_KEYRING) < 0
            || ::chdir(session_.workingFolder.constData()) != 0)
            ::_exit(120);
        // A session leader's first terminal becomes its controlling one.
        const int in = ::open(session_.onTerminal ? session_.terminal.constData() : session_.input.constData(),
                              session_.onTerminal ? O_RDWR : O_RDONLY);
        // On a terminal one descriptor, open for reading and writing, serves all three streams.
        const int out = session_.onTerminal ? in : ::open(session_.log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
            ::_exit(121);
    }

private:
    const RootsSession& session_;
};

} // namespace

SessionRun RunInRootsSession(RootsSession& session, const QStringList& command, const QProcessEnvironment& environment)
{
    SessionRun finished;
    // O_NONBLOCK lets readTerminal stop once the terminal is empty instead of waiting there past
    // the time limit.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        finished.exitCode = -3;
        return finished;
    }
    // Must be set before the start, since the child opens the terminal by this name.
    session.terminal = ::ptsname(master);
    if (session.terminalOwner.user != 0
        && ::chown(session.terminal.constData(), session.terminalOwner.user, session.terminalOwner.group) != 0) {
        finished.exitCode = -3;
        return finished;
    }
    // Held open all along, so the terminal never hangs up while the run may still write on it.
    const int held = ::open(session.terminal.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    InRootsSession run(session);
    run.setProcessEnvironment(environment);
    run.start(command.first(), command.mid(1));
    QElapsedTimer clock;
    clock.start();
    QByteArray written;
    const auto readTerminal = [&] {
        char text[4096];
        ssize_t count = 0;
        while ((count = ::read(master, text, sizeof text)) > 0)
            written.append(text, static_cast<int>(count));
    };
    // Each poll waits at most 50 ms, so a silent run is still checked against the clock.
    // waitForFinished(0) lets QProcess notice the exit, as no event loop runs here.
    while (held >= 0 && run.state() != QProcess::NotRunning && clock.elapsed() < LongestRun) {
        pollfd terminal = {master, POLLIN, 0};
        if (::poll(&terminal, 1, 50) > 0)
            readTerminal();
        run.waitForFinished(0);
    }
    // Fetches what the run wrote between the last poll and its end.
    readTerminal();
    ::close(held);
    ::close(master);
    finished.terminalText = QString::fromUtf8(written);
    // A run stopped here keeps the exit code -2 that SessionRun starts with.
    if (run.state() != QProcess::NotRunning) {
        run.kill();
        run.waitForFinished();
        return finished;
    }
    finished.exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -2;
    return finished;
}
