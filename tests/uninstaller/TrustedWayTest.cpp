/*
 * Checks which ways TrustedWay::Open passes and what it says of the others. The first test starts
 * each case with a fresh folder, changes the owner, mode or access list of one folder in the
 * middle of the way, and compares the handle and the refusal with a table. The second keeps one
 * folder for all its cases, tries links, ".." and a relative path on it, and ends with a plain way
 * that has to open.
 */
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SandboxUser.h"
#include "support/TempFolder.h"
#include "uninstaller/ways/TrustedWay.h"

namespace {

// A way a/b/c below a private folder, with b changed as each case says: the way is passed
// only while nobody but root can change b.
TEST(TrustedWay, AFolderOthersCanChangeIsNotPassed)
{
    // Were nobody's id 0, giving b away would leave it root's and the case would show nothing.
    if (::geteuid() != 0 || Nobody().user == 0)
        GTEST_SKIP() << "needs root and the user nobody";
    struct Case
    {
        const char* name;
        bool (*change)(const QString& b);
        const char* refusal; // empty: passed
    };
    // The modes differ in who has the write bit, 2: in 0775 the group's digit has it, in 0757 the
    // group's 5 lacks it and the last 7 has it. 01777 lets everyone write too, but in a sticky
    // folder a user can neither rename nor remove root's c, so the way still holds.
    const Case cases[] = {
        {"root's", [](const QString&) { return true; }, ""},
        {"the user's", [](const QString& b) { return GiveTo(b, Nobody()); }, "belongs to the user 65534"},
        // A group that others are in: one that holds no user but the owner would be passed.
        {"its group may write",
         [](const QString& b) {
             return ::chown(QFile::encodeName(b).constData(), 0, Nobody().group) == 0
                    && ::chmod(QFile::encodeName(b).constData(), 0775) == 0;
         },
         "may be written by others than its owner"},
        {"anyone may write", [](const QString& b) { return ::chmod(QFile::encodeName(b).constData(), 0757) == 0; },
         "may be written by others than its owner: everyone"},
        {"anyone may write, but it is sticky",
         [](const QString& b) { return ::chmod(QFile::encodeName(b).constData(), 01777) == 0; }, ""},
        {"its list lets a user write", [](const QString& b) { return LetNobodyWrite(b, 7); },
         "may be written by others than its owner: whoever its access control list names"},
        {"its list's mask takes the user's writing away", [](const QString& b) { return LetNobodyWrite(b, 5); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.writeFile("a/b/c/file", "x");
        // The skip returns from the whole test, so the loop ends here; the cases before this one
        // have been checked by then.
        if (!c.change(folder.filePath("a/b")))
            GTEST_SKIP() << "this file system keeps no access control lists";
        QString refusal;

        const FolderHandle opened = TrustedWay::Open(QFile::encodeName(folder.filePath("a/b/c")).toStdString(), refusal);

        EXPECT_EQ(opened.IsOpen(), !*c.refusal) << refusal.toStdString();
        if (*c.refusal) {
            // Followed by who else may write it.
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("the folder '%1' on the way to it %2")
                                               .arg(folder.filePath("a/b"), QString::fromLatin1(c.refusal))))
                << refusal.toStdString();
        }
    }
}

// A link is never followed, wherever it stands on the way, and a way that climbs is none.
TEST(TrustedWay, LinksAndClimbingAreRefused)
{
    TempFolder folder;
    folder.writeFile("a/real/file", "x");
    // The target is read from the link's own folder, so the link leads to a/real, which exists: it
    // is refused for being a link, not for dangling.
    ASSERT_EQ(::symlink("real", QFile::encodeName(folder.filePath("a/link")).constData()), 0);
    struct Case
    {
        QString path;
        QString refusal;
    };
    const Case cases[] = {
        {folder.filePath("a/link"), QStringLiteral("the folder '%1' on the way to it is a link").arg(folder.filePath("a/link"))},
        {folder.filePath("a/link/file"), QStringLiteral("the folder '%1' on the way to it is a link").arg(folder.filePath("a/link"))},
        {folder.filePath("a/real/../real"), QStringLiteral("'%1' climbs with \"..\"").arg(folder.filePath("a/real/../real"))},
        {QStringLiteral("relative/path"), QStringLiteral("'relative/path' is not an absolute path")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString refusal;

        const FolderHandle opened = TrustedWay::Open(QFile::encodeName(c.path).toStdString(), refusal);

        EXPECT_FALSE(opened.IsOpen());
        EXPECT_EQ(refusal, c.refusal);
    }
    // The same a/real opens when named plainly, so the refusals above come from the link and the
    // "..", not from a folder higher up.
    QString refusal;
    EXPECT_TRUE(TrustedWay::Open(QFile::encodeName(folder.filePath("a/real")).toStdString(), refusal).IsOpen())
        << refusal.toStdString();
}

} // namespace
