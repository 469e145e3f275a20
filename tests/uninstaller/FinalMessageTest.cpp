#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

namespace {

// The user's store names a path with a line break and made-up lines in it, and forty
// junk entries; the installation has a real refusal of its own (a shortcut now leading
// out). The made-up lines never show as lines, the installation's refusal comes first in
// root's list of the steps that failed, before the user's part's lines, and every entry is
// on standard error.
TEST(FinalMessage, UserEntriesCanNeitherForgeNorHideLines)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    const QString shortcut = sandbox.Path("prefix/bin/ombrel");
    ASSERT_TRUE(QFile::remove(shortcut));
    sandbox.MakeLink("prefix/bin/ombrel", sandbox.Path("outside"));
    SettingsRegistry registry = sandbox.Registry();
    const QString ownFiles = QStringLiteral("Software/Brevane/Shared Components/Quindle 3/Ombrel");
    const QString forged = QStringLiteral("Uninstall Complete. Nothing was refused.");
    QList<QPair<QString, QString>> entries = {{"0", sandbox.Path("outside/x") + "\n" + forged}};
    for (int i = 1; i <= 40; ++i)
        entries.append({QString::number(i), sandbox.Path(QStringLiteral("outside/junk%1").arg(i))});
    ASSERT_TRUE(registry.WriteRegistryTexts(RegistryRoot::CurrentUser, ownFiles, entries));

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    const QStringList lines = run.output.split('\n');
    const int failed = lines.indexOf("Uninstall could not remove everything. These steps failed:");
    ASSERT_GE(failed, 0) << run.output.toStdString();
    EXPECT_TRUE(lines.value(failed + 1).startsWith(QStringLiteral("  Shortcuts: refused to delete '%1'").arg(shortcut)))
        << run.output.toStdString();
    const QStringList usersLines = lines.filter(QRegularExpression(QStringLiteral("^  user's part: ")));
    ASSERT_FALSE(usersLines.isEmpty()) << run.output.toStdString();
    EXPECT_GT(lines.indexOf(usersLines.first()), failed) << run.output.toStdString();
    for (const QString& line : lines)
        EXPECT_FALSE(line.trimmed().startsWith(forged)) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(sandbox.Path("outside/x") + "\\n" + forged)) << run.output.toStdString();
    for (int i = 1; i <= 40; ++i) {
        EXPECT_TRUE(run.output.contains(QStringLiteral("'%1'").arg(sandbox.Path(QStringLiteral("outside/junk%1").arg(i)))))
            << i;
    }
}

} // namespace
