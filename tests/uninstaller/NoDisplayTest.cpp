#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <unistd.h>

#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "support/PastedIntoBash.h"
#include "uninstaller/files/ExitStatus.h"
#include "uninstaller/user/window/DisplayCheck.h"

namespace {

// A session with no display at all, or one naming a display nobody serves; nobody started
// the run but this process.
QProcessEnvironment WithoutADisplay(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                             "BREVANE_UNINSTALL_UNATTENDED", "PKEXEC_UID"})
        environment.remove(name);
    if (!display.isEmpty())
        environment.insert("DISPLAY", display);
    environment.insert("SUDO_UID", QString::number(::getuid()));
    environment.insert("SUDO_GID", QString::number(::getgid()));
    return environment;
}

// Installed, with no display to ask on and no unattended switch, the uninstaller opens no
// window and does not crash: one line of the user's part's says what is missing and the
// ways on (those the user has: no script of the source tree, and no virtual display, where
// nobody could answer), one of root's that nobody was asked, and it ends with 255. The line
// ends with the command that runs it unattended; pasted into bash in the same folder, it runs
// the uninstaller as it was started, with its arguments: the installation goes, and the other
// runs end as they did, having asked nobody. Without a product name it says how to give one as well. Run
// from the build folder, where it knows no installation (and a user other than root has no
// rights), its root part says why it stops first, itself, and ends with the status that says
// so: no display would have made a difference. Run by root, the line says too that the part
// that asks, staying root, reaches no display through the caller's places.
TEST(NoDisplay, OneLineSaysWhatIsMissingAndTheWaysOn)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        const char* display;
        const char* missing;
        bool installed; // false: run from the build folder
        int status;
        const char* refusal; // the root part's own first line, if any
    };
    const char* const noDisplay = "no display to ask on: DISPLAY and WAYLAND_DISPLAY are not set";
    const bool root = ::geteuid() == 0;
    const Case cases[] = {
        {"no display", {"Ombrel"}, "", noDisplay, true, 255, nullptr},
        {"a display nobody serves", {"Ombrel"}, ":4093", "the display :4093 cannot be opened", true, 255, nullptr},
        {"no display and no product name", {}, "", noDisplay, true, 255, "no product name was given."},
        {"no display, from the build folder", {"Ombrel"}, "", noDisplay, false,
         root ? ExitStatus::NotInstalled : ExitStatus::MissingRights % 256,
         root ? "Ombrel is not installed here: " : "Uninstall cannot proceed unless an Administrator is logged on."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        if (c.installed)
            InstallUninstallerAlone(sandbox);
        const QString program =
            c.installed ? sandbox.Path("prefix/bin/brevane-uninstall") : QStringLiteral(OMBREL_BUILT_UNINSTALLER);

        const FinishedProcess run = RunProcess(program, c.arguments, WithoutADisplay(c.display));

        EXPECT_EQ(run.exitCode, c.status) << run.output.toStdString();
        const QStringList lines = run.output.trimmed().split('\n');
        EXPECT_EQ(lines.size(), c.refusal ? 3 : 2) << run.output.toStdString();
        const QStringList said = lines.filter(QStringLiteral("user's part: %1.").arg(c.missing));
        ASSERT_EQ(said.size(), 1) << run.output.toStdString();
        EXPECT_TRUE(said.first().startsWith("user's part: ")) << said.first().toStdString();
        for (const char* wayOn : {"desktop session", "BREVANE_UNINSTALL_UNATTENDED=1"})
            EXPECT_TRUE(said.first().contains(QLatin1String(wayOn))) << wayOn << ": " << said.first().toStdString();
        for (const char* noWay : {"scripts/", "xvfb", "virtual display"})
            EXPECT_FALSE(said.first().contains(QLatin1String(noWay))) << noWay << ": " << said.first().toStdString();
        // Run by root (through sudo from root), the part that asks stays root and uses none of
        // the caller's places: a display that needs them is out of its reach, said in the line.
        EXPECT_EQ(said.first().contains("As root, it uses none of the caller's X authority file, runtime folder or "
                                        "session bus"),
                  root)
            << said.first().toStdString();
        EXPECT_TRUE(lines.last().startsWith("brevane-uninstall: the part that asks and shows the messages ended before "
                                            "it was done (status 255"))
            << run.output.toStdString();
        EXPECT_TRUE(lines.last().endsWith("Nothing was removed.")) << run.output.toStdString();
        if (c.arguments.isEmpty()) {
            EXPECT_TRUE(run.output.contains("brevane-uninstall Ombrel")) << run.output.toStdString();
        }
        if (c.refusal) {
            EXPECT_TRUE(lines.first().startsWith(QStringLiteral("brevane-uninstall: ") + c.refusal))
                << run.output.toStdString();
        }

        const QString marker = QStringLiteral("from this folder: ");
        const int command = said.first().indexOf(marker);
        ASSERT_GE(command, 0) << said.first().toStdString();
        const QByteArray line = said.first().mid(command + marker.size()).toUtf8();
        // A user without the rights is sent to root (AUserWithoutTheRightsIsToldToRunItAsRoot):
        // the system's sudo is not run here.
        EXPECT_EQ(line.startsWith("sudo ") || said.first().contains("as root (for example through su)"),
                  !root && c.refusal && !c.arguments.isEmpty())
            << said.first().toStdString();
        if (line.startsWith("sudo "))
            continue;
        const PastedIntoBash pasted(line, sandbox.Path("outside"), WithoutADisplay(c.display));
        const int unattended = c.installed && !c.arguments.isEmpty() ? ExitStatus::Finished : c.status;
        EXPECT_EQ(pasted.exitCode, unattended) << line.toStdString() << "\n" << pasted.output.toStdString();
        EXPECT_EQ(sandbox.Exists("prefix/lib/Caskel/Ombrel/brevane-uninstall"),
                  c.installed && unattended != ExitStatus::Finished)
            << pasted.output.toStdString();
        EXPECT_FALSE(pasted.output.contains("user's part: no")) << pasted.output.toStdString();
    }
}

// Run by root for a user (sudo hands on SUDO_UID), the part that asks is that user's, and the
// command its line ends with starts the uninstaller as root again: pasted, it runs sudo with
// the switch and the uninstaller as started.
TEST(NoDisplay, ForAUserTheCommandGoesThroughSudo)
{
    const Account nobody = Nobody();
    if (::geteuid() != 0 || nobody.user == 0)
        GTEST_SKIP() << "needs root and the user nobody";
    UninstallSandbox sandbox;
    ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
    InstallUninstallerAlone(sandbox);
    QProcessEnvironment environment = WithoutADisplay(QString());
    environment.insert("SUDO_UID", QString::number(nobody.user));
    environment.insert("SUDO_GID", QString::number(nobody.group));
    const QString program = sandbox.Path("prefix/bin/brevane-uninstall");

    const FinishedProcess run = RunProcess(program, {"Ombrel"}, environment);

    EXPECT_EQ(run.exitCode, 255) << run.output.toStdString();
    const QString marker = QStringLiteral("from this folder: ");
    const int command = run.output.indexOf(marker);
    ASSERT_GE(command, 0) << run.output.toStdString();
    const QByteArray line = run.output.mid(command + marker.size()).section('\n', 0, 0).toUtf8();
    sandbox.MakeFolder("outside/bin");
    QFile sudo(sandbox.Path("outside/bin/sudo"));
    ASSERT_TRUE(sudo.open(QIODevice::WriteOnly));
    sudo.write("#!/bin/sh\nprintf '%s\\0' \"$@\"\n");
    sudo.close();
    sudo.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    environment.insert("PATH", sandbox.Path("outside/bin") + ":" + environment.value("PATH"));
    const PastedIntoBash pasted(line, sandbox.Path("outside"), environment);
    EXPECT_EQ(pasted.exitCode, 0) << line.toStdString();
    EXPECT_EQ(pasted.output.split('\0'),
              QByteArrayList({"BREVANE_UNINSTALL_UNATTENDED=1", QFile::encodeName(program), "Ombrel", ""}))
        << line.toStdString();
}

// A user who may not change the installation (root's prefix) runs its uninstaller with no
// display: the run ends with 220, and the line's command, which the user pastes, runs the
// uninstaller as root: through sudo where the system has it, else it says to run it as root
// (su). Pasted (sudo a stand-in that shows its arguments; the su way as root), it runs the
// uninstaller as started, unattended.
TEST(NoDisplay, AUserWithoutTheRightsIsToldToRunItAsRoot)
{
    const Account nobody = Nobody();
    if (::geteuid() != 0 || nobody.user == 0)
        GTEST_SKIP() << "needs root, to run the uninstaller of root's prefix as the user nobody";
    UninstallSandbox sandbox;
    ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
    InstallUninstallerAlone(sandbox);
    QProcessEnvironment environment = WithoutADisplay(QString());
    environment.remove("SUDO_UID");
    environment.remove("SUDO_GID");
    const QString program = sandbox.Path("prefix/bin/brevane-uninstall");

    const FinishedProcess run =
        RunProcess("setpriv",
                   {"--reuid", QString::number(nobody.user), "--regid", QString::number(nobody.group),
                    "--clear-groups", program, "Ombrel"},
                   environment, sandbox.Path("outside"));

    EXPECT_EQ(run.exitCode, ExitStatus::MissingRights % 256) << run.output.toStdString();
    // The system's PATH is the one the part that asks looks for sudo in.
    const bool sudo = !QStandardPaths::findExecutable("sudo", {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin",
                                                               "/usr/bin", "/sbin", "/bin"})
                           .isEmpty();
    const QString marker = sudo ? QStringLiteral("from this folder: ")
                                : QStringLiteral("as root (for example through su), from this folder: ");
    const int command = run.output.indexOf(marker);
    ASSERT_GE(command, 0) << run.output.toStdString();
    const QByteArray line = run.output.mid(command + marker.size()).section('\n', 0, 0).toUtf8();
    EXPECT_EQ(line.startsWith("sudo "), sudo) << line.toStdString();
    sandbox.MakeFolder("outside/bin");
    QFile standIn(sandbox.Path("outside/bin/sudo"));
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.write("#!/bin/sh\nprintf '%s\\0' \"$@\"\n");
    standIn.close();
    standIn.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    environment.insert("PATH", sandbox.Path("outside/bin") + ":" + environment.value("PATH"));
    const PastedIntoBash pasted(line, sandbox.Path("outside"), environment);
    if (sudo) {
        EXPECT_EQ(pasted.output.split('\0'),
                  QByteArrayList({"BREVANE_UNINSTALL_UNATTENDED=1", QFile::encodeName(program), "Ombrel", ""}))
            << line.toStdString();
    } else {
        EXPECT_EQ(pasted.exitCode, ExitStatus::Finished) << line.toStdString() << "\n" << pasted.output.toStdString();
        EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel/brevane-uninstall")) << pasted.output.toStdString();
    }
}

// The command names the uninstaller and its arguments as the caller gave them, each read back
// by bash as it was, one line whatever they hold, and puts sudo in front where root ran it
// for this user.
TEST(NoDisplay, TheUnattendedCommandGivesBashWhatTheCallerGave)
{
    const struct
    {
        QByteArrayList commandLine;
        bool throughSudo;
    } cases[] = {
        {{"brevane-uninstall", "Ombrel"}, true},
        {{"/opt/my tools/brevane-uninstall", "Ombrel"}, false},
        {{"./brevane-uninstall", "it's", "$HOME", "`date`", "a\nb", "\xff\xfe", "M\xc3\xbcnchen", "-x", "", "\\"},
         false},
        {{"brevane-uninstall"}, false},
    };
    for (const auto& c : cases) {
        const QByteArray command = DisplayCheck::UnattendedCommand(c.commandLine, c.throughSudo);
        SCOPED_TRACE(command.toStdString());
        EXPECT_FALSE(command.contains('\n'));
        // printf in front takes every word as an argument, the variable's among them.
        const PastedIntoBash pasted("printf '%s\\0' " + command, QDir::tempPath(), QProcessEnvironment());
        ASSERT_EQ(pasted.exitCode, 0) << pasted.output.toStdString();
        const QByteArrayList expected = (c.throughSudo ? QByteArrayList{"sudo"} : QByteArrayList{})
                                        + QByteArrayList{"BREVANE_UNINSTALL_UNATTENDED=1"} + c.commandLine;
        EXPECT_EQ(pasted.output.toHex().toStdString(), (expected.join('\0') + '\0').toHex().toStdString());
    }
}

} // namespace
