#include <gtest/gtest.h>
#include <unistd.h>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"
#include "uninstaller/shared/ExitStatus.h"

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
// ways on (those the user has: no script of the source tree), one of root's that nobody was
// asked, and it ends with 255. Without a product name it says how to give one as well. Run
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
        for (const char* wayOn : {"desktop session", "xvfb-run -a", "BREVANE_UNINSTALL_UNATTENDED=1"})
            EXPECT_TRUE(said.first().contains(QLatin1String(wayOn))) << wayOn << ": " << said.first().toStdString();
        EXPECT_FALSE(said.first().contains("scripts/")) << said.first().toStdString();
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
    }
}

} // namespace
