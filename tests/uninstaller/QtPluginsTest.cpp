#include <gtest/gtest.h>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

namespace {

// Root runs the uninstaller with its dialogs in a user's environment (sudo -E), which
// points Qt at a platform plug-in of the user's: the plug-in is never loaded. Without a
// platform of that name where Qt itself was installed, Qt gives up instead.
TEST(QtPlugins, RootLoadsNoPluginTheEnvironmentNames)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    const QString folder = QStringLiteral(OMBREL_FAKE_PLATFORM_FOLDER);
    struct Case
    {
        const char* variable;
        QString value;
    };
    const Case cases[] = {
        {"QT_QPA_PLATFORM_PLUGIN_PATH", folder + "/platforms"},
        {"QT_PLUGIN_PATH", folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        const QString mark = sandbox.Path("outside/plugin-was-loaded");
        QProcessEnvironment environment = UnattendedEnvironment(
            {{c.variable, c.value}, {"QT_QPA_PLATFORM", "ombrelfake"}, {"OMBREL_TEST_PLUGIN_MARK", mark}});
        environment.remove("BREVANE_UNINSTALL_UNATTENDED");

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, environment);

        EXPECT_FALSE(sandbox.Exists("outside/plugin-was-loaded")) << run.output.toStdString();
        EXPECT_NE(run.exitCode, 77) << run.output.toStdString();
    }
}

} // namespace
