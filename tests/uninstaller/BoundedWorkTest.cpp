#include <QFile>
#include <gtest/gtest.h>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"
#include "uninstaller/files/UninstallReport.h"
#include "uninstaller/user/SharedComponentList.h"

namespace {

const char* const Store = "home/.config/Brevane/Shared Components.conf";

void WriteStore(const UninstallSandbox& sandbox, const QByteArray& bytes)
{
    QFile file(sandbox.MakeFile(Store));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

// The user's store lists a thousand files as Ombrel's that the installation never wrote:
// each is refused, but the report names a few hundred of them and counts the rest, on
// standard error as in the final message.
TEST(BoundedWork, TheReportNamesAFewHundredLinesAndCountsTheRest)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    constexpr int Listed = 1000;
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    QByteArray store = "[Quindle%203]\n";
    for (int i = 1; i <= Listed; ++i)
        store += "Ombrel\\" + QByteArray::number(i) + "=/opt/foreign/f" + QByteArray::number(i) + ".so\n";
    WriteStore(sandbox, store);

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    EXPECT_EQ(run.exitCode, 4) << run.output.left(2000).toStdString();
    const int named = run.output.split('\n').filter("refused to delete '/opt/foreign/f").size();
    EXPECT_GT(named, 0);
    EXPECT_LE(named, 2 * UninstallReport::MostKept) << run.output.left(2000).toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("... and %1 more").arg(Listed - UninstallReport::MostKept)))
        << run.output.right(3000).toStdString();
}

// A store of more lines than any list of shared components holds is not worked through at
// all: it is left as it is, and named with the reason.
TEST(BoundedWork, AStoreBeyondTheBoundsIsLeftAndNamed)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    QByteArray store = "[Quindle%203]\n";
    for (int i = 1; i <= SharedComponentList::MostLines; ++i)
        store += "E" + QByteArray::number(i) + "=x\n";
    WriteStore(sandbox, store);

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    EXPECT_EQ(run.exitCode, 4) << run.output.left(2000).toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Shared component files: left the settings file '%1' alone: it holds "
                                                   "more than %2 lines")
                                        .arg(sandbox.Path(Store))
                                        .arg(SharedComponentList::MostLines)))
        << run.output.left(2000).toStdString();
    EXPECT_TRUE(BytesOf(sandbox.Path(Store)) == store);
}

} // namespace
