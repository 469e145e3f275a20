#include <QDir>
#include <gtest/gtest.h>

#include "UninstallSandbox.h"
#include "uninstaller/DeletionGuard.h"

namespace {

using Outcome = DeletionGuard::Outcome;

// Verdicts only: these paths are never handed to a deletion, so a broken guard cannot
// harm the machine the tests run on.
TEST(DeletionGuard, FoldersOfTheSystemAndTheUserAreNeverDeleted)
{
    struct Case
    {
        const char* name;
        QString (*path)(const UninstallSandbox&);
        Outcome outcome;
    };
    const Case cases[] = {
        {"a program folder", [](const UninstallSandbox& s) { return s.Path("prefix/lib/Caskel/Ombrel"); }, Outcome::Allowed},
        {"a missing folder", [](const UninstallSandbox& s) { return s.Path("prefix/lib/Caskel/Gone"); }, Outcome::Missing},
        {"/", [](const UninstallSandbox&) { return QStringLiteral("/"); }, Outcome::Refused},
        {"/usr", [](const UninstallSandbox&) { return QStringLiteral("/usr"); }, Outcome::Refused},
        {"/usr/local/bin", [](const UninstallSandbox&) { return QStringLiteral("/usr/local/bin"); }, Outcome::Refused},
        {"/etc", [](const UninstallSandbox&) { return QStringLiteral("/etc/"); }, Outcome::Refused},
        {"a folder below /usr", [](const UninstallSandbox&) { return QStringLiteral("/usr/share/doc"); }, Outcome::Refused},
        {"the home folder", [](const UninstallSandbox& s) { return s.Path("home"); }, Outcome::Refused},
        {"the user's data folder", [](const UninstallSandbox& s) { return s.Path("home/.local/share"); }, Outcome::Refused},
        {"the shared data location", [](const UninstallSandbox& s) { return s.Path("prefix/share"); }, Outcome::Refused},
        {"the system settings", [](const UninstallSandbox& s) { return s.Path("etc/xdg"); }, Outcome::Refused},
        {"the prefix", [](const UninstallSandbox& s) { return s.Path("prefix"); }, Outcome::Refused},
        {"the prefix's lib", [](const UninstallSandbox& s) { return s.Path("prefix/lib"); }, Outcome::Refused},
        {"a folder outside", [](const UninstallSandbox& s) { return s.Path("outside"); }, Outcome::Refused},
        {"..", [](const UninstallSandbox& s) { return s.Path("prefix/lib/Caskel/Ombrel/../../../../outside"); }, Outcome::Refused},
        {"relative", [](const UninstallSandbox&) { return QStringLiteral("prefix/lib/Caskel/Ombrel"); }, Outcome::Refused},
        {"a link out", [](const UninstallSandbox& s) { return s.Path("prefix/lib/out"); }, Outcome::Refused},
        {"a link inside", [](const UninstallSandbox& s) { return s.Path("prefix/lib/in"); }, Outcome::Allowed},
    };
    UninstallSandbox sandbox;
    sandbox.MakeFolder("prefix/lib/Caskel/Ombrel");
    sandbox.MakeLink("prefix/lib/out", sandbox.Path("outside"));
    sandbox.MakeLink("prefix/lib/in", sandbox.Path("prefix/lib/Caskel/Ombrel"));
    const DeletionGuard guard = DeletionGuard::ForInstallation(sandbox.Folders());
    for (const Case& c : cases)
        EXPECT_EQ(guard.CheckFolder(c.path(sandbox)).outcome, c.outcome) << c.name;
}

TEST(DeletionGuard, AFolderThatHoldsAProtectedOneIsRefused)
{
    UninstallSandbox sandbox;
    sandbox.MakeFolder("prefix/lib/Caskel/Ombrel/keep");
    const DeletionGuard guard({sandbox.Path("prefix")}, {sandbox.Path("prefix/lib/Caskel/Ombrel/keep")});

    EXPECT_EQ(guard.CheckFolder(sandbox.Path("prefix/lib/Caskel")).outcome, Outcome::Refused);
    EXPECT_EQ(guard.CheckFolder(sandbox.Path("prefix/lib/Caskel/Ombrel/keep")).outcome, Outcome::Refused);
    EXPECT_EQ(guard.CheckFolder(sandbox.Path("prefix/lib/Caskel/Ombrel/keep/..")).outcome, Outcome::Refused);
}

TEST(DeletionGuard, AnEntryIsTheLinkItselfNotWhatItPointsAt)
{
    UninstallSandbox sandbox;
    sandbox.MakeFile("outside/keep.txt");
    sandbox.MakeLink("prefix/bin/tool", sandbox.Path("outside/keep.txt"));
    sandbox.MakeLink("prefix/lib/out", sandbox.Path("outside"));
    const DeletionGuard guard = DeletionGuard::ForInstallation(sandbox.Folders());

    const DeletionGuard::Verdict link = guard.CheckEntry(sandbox.Path("prefix/bin/tool"));
    EXPECT_EQ(link.outcome, Outcome::Allowed);
    EXPECT_EQ(QString::fromStdString(link.path.string()), QDir(sandbox.Path("prefix/bin")).canonicalPath() + "/tool");
    // Through a link out of the prefix, the entry is outside.
    EXPECT_EQ(guard.CheckEntry(sandbox.Path("prefix/lib/out/keep.txt")).outcome, Outcome::Refused);
}

} // namespace
