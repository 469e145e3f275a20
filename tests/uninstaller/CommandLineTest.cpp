/*
 * Runs the installed uninstaller once per argument list in one sandbox, checking exit status,
 * output and the files left behind.
 */
#include <gtest/gtest.h>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

namespace {

// Options are options and an unknown name is no product: each run ends as a script
// expects, and none of them removes anything.
TEST(CommandLine, OptionsAndUnknownProductsRemoveNothing)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char* says;
    };
    // Help wins even after a product name, with status 0; an unknown option or a bare "--" prints
    // the same usage but ends with 2, and an unknown product with 3.
    const Case cases[] = {
        {{"--help"}, 0, "usage: brevane-uninstall PRODUCT"},
        {{"--version"}, 0, "brevane-uninstall " OMBREL_VERSION},
        {{"-x"}, 2, "usage: brevane-uninstall PRODUCT"},
        {{"--"}, 2, "usage: brevane-uninstall PRODUCT"},
        {{"Ombrel", "--help"}, 0, "usage: brevane-uninstall PRODUCT"},
        {{"NoSuchProduct"}, 3, "NoSuchProduct is not installed here: "},
    };
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    // Taken after the install and shared by the cases, so something removed in one run also fails
    // the runs after it.
    const QStringList before = sandbox.Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());

        const FinishedProcess run = RunLockedAway(sandbox, c.arguments, UnattendedEnvironment());

        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(c.says)) << run.output.toStdString();
        // The run has to end before it asks for confirmation.
        EXPECT_FALSE(run.output.contains("Are you sure")) << run.output.toStdString();
        EXPECT_EQ(sandbox.Snapshot(), before);
    }
}

} // namespace
