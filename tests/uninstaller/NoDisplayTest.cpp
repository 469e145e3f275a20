#include <gtest/gtest.h>
#include <unistd.h>

#include "InstalledUninstaller.h"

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

// Run from the build folder with no display to ask on and no unattended switch, the
// uninstaller opens no window and does not crash: one line says what is missing and the
// ways on, and it ends with 255. Without a product name it says how to give one as well.
TEST(NoDisplay, OneLineSaysWhatIsMissingAndTheWaysOn)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        const char* display;
        const char* missing;
        int lines;
    };
    const Case cases[] = {
        {"no display", {"Ombrel"}, "", "no display to ask on: DISPLAY and WAYLAND_DISPLAY are not set", 1},
        {"a display nobody serves", {"Ombrel"}, ":4093", "the display :4093 cannot be opened", 1},
        {"no display and no product name", {}, "", "no display to ask on: DISPLAY and WAYLAND_DISPLAY are not set", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);

        const FinishedProcess run =
            RunProcess(QStringLiteral(OMBREL_BUILT_UNINSTALLER), c.arguments, WithoutADisplay(c.display));

        EXPECT_EQ(run.exitCode, 255) << run.output.toStdString();
        const QStringList lines = run.output.trimmed().split('\n');
        EXPECT_EQ(lines.size(), c.lines) << run.output.toStdString();
        const QStringList said = lines.filter(QStringLiteral("brevane-uninstall: %1.").arg(c.missing));
        ASSERT_EQ(said.size(), 1) << run.output.toStdString();
        for (const char* wayOn : {"desktop session", "xvfb-run -a", "scripts/screenshot.sh", "BREVANE_UNINSTALL_UNATTENDED=1"})
            EXPECT_TRUE(said.first().contains(QLatin1String(wayOn))) << wayOn << ": " << said.first().toStdString();
        if (c.arguments.isEmpty()) {
            EXPECT_TRUE(run.output.contains("brevane-uninstall Ombrel")) << run.output.toStdString();
        }
    }
}

} // namespace
