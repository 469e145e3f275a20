#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"
#include "uninstaller/record/InstallationRecord.h"

namespace {

// Two installations of the real build: one in the sandbox's prefix, the other where a
// build installs by default, /usr/local (staged in the sandbox and mounted there).
// Whatever the first one's uninstaller finds beside itself, it never removes the other.
TEST(MovedInstallation, AnUninstallerWithoutItsOwnRecordRemovesNothing)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    struct Case
    {
        const char* name;
        void (*change)(const UninstallSandbox&);
    };
    const Case cases[] = {
        {"its program folder moved away and linked back",
         [](const UninstallSandbox& s) {
             s.MakeFolder("moved");
             ASSERT_TRUE(QDir().rename(s.Path("prefix/lib/Caskel/Ombrel"), s.Path("moved/Ombrel")));
             s.MakeLink("prefix/lib/Caskel/Ombrel", s.Path("moved/Ombrel"));
         }},
        {"its record naming the other prefix",
         [](const UninstallSandbox& s) {
             SettingsRegistry registry(QString(), s.Path("prefix/etc/xdg"));
             ASSERT_TRUE(registry.WriteRegistryText(RegistryRoot::LocalMachine, "Software/Caskel/Ombrel/installation",
                                                    "Prefix", "/usr/local"));
         }},
        {"its record naming another program folder in its prefix",
         [](const UninstallSandbox& s) {
             SettingsRegistry registry(QString(), s.Path("prefix/etc/xdg"));
             ASSERT_TRUE(registry.WriteRegistryText(RegistryRoot::LocalMachine, "Software/Caskel/Ombrel/installation",
                                                    "StandalonePath32", s.Path("prefix/lib/Brevane/Ombrel")));
         }},
        {"its record gone",
         [](const UninstallSandbox& s) { ASSERT_TRUE(QFile::remove(s.Path("prefix/etc/xdg/Caskel/Ombrel.conf"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
        ASSERT_EQ(InstallBuild(sandbox, "/usr/local", "stage").exitCode, 0);
        c.change(sandbox);
        const QStringList before = sandbox.Snapshot();

        const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(),
                                                  {{"stage/usr/local", "/usr/local"}});

        EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("Ombrel is not installed here: ")) << run.output.toStdString();
        EXPECT_EQ(sandbox.Snapshot(), before);
    }
}

// The places of the record below from, spelled below to instead.
InstallationRecord Respelled(const InstallationRecord& record, const QString& from, const QString& to)
{
    const auto respelled = [&](const QString& place) {
        return place.startsWith(from + "/") || place == from ? to + place.mid(from.size()) : place;
    };
    InstallationRecord changed = record;
    changed.prefix = respelled(record.prefix);
    changed.programFolder = respelled(record.programFolder);
    for (auto& shortcut : changed.shortcuts)
        shortcut.second = respelled(shortcut.second);
    changed.files.clear();
    changed.identities.clear();
    for (const QString& file : record.files) {
        changed.files.append(respelled(file));
        changed.identities.insert(respelled(file), record.identities.value(file));
    }
    changed.folders.clear();
    for (const QString& folder : record.folders)
        changed.folders.append(respelled(folder));
    return changed;
}

// An install made before the prefix was recorded as it really lies, through ul, a link of root's
// to it: its record names every place through that link, which the uninstaller never follows.
// It is told apart from a record of another prefix and named, with what to do, and nothing is
// removed. Installing again over it, as the line says, records the real prefix and keeps naming
// the folders the first install made; the uninstall then removes it all.
TEST(MovedInstallation, ARecordWhosePrefixPassesALinkIsNamedAndAnInstallOverItMendsIt)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    sandbox.MakeLink("ul", sandbox.Path("prefix"));
    const QString records = sandbox.Path("prefix/etc/xdg");
    const InstallationRecord record = InstallationRecord::Read(SettingsRegistry(QString(), records), "Ombrel");
    ASSERT_TRUE(QFile::remove(records + "/Caskel/Ombrel.conf"));
    ASSERT_TRUE(Respelled(record, sandbox.Path("prefix"), sandbox.Path("ul")).Write(records));
    const QStringList before = sandbox.Snapshot();

    const FinishedProcess refused = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    EXPECT_EQ(refused.exitCode, 3) << refused.output.toStdString();
    EXPECT_TRUE(refused.output.contains(QStringLiteral("'%1' is a link").arg(sandbox.Path("ul"))))
        << refused.output.toStdString();
    EXPECT_TRUE(refused.output.contains(QStringLiteral("--prefix %1").arg(sandbox.Path("prefix"))))
        << refused.output.toStdString();
    EXPECT_EQ(sandbox.Snapshot(), before);
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);

    const FinishedProcess uninstall = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
    EXPECT_EQ(FoldersBelow(sandbox.Path("prefix")).join(' ').toStdString(), "etc etc/xdg etc/xdg/Caskel share");
}

} // namespace
