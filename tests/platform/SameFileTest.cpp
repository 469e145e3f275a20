#include "platform/SameFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include "support/TempFolder.h"

namespace {

TEST(SameFile, TheFileSystemDecidesForExistingFilesAndTheTextForOthers)
{
    TempFolder folder;
    folder.writeFile("Warm.f1s", "a");
    folder.writeFile("warm.f1s", "b");
    folder.writeFile("sub/Cold.f1s", "c");
    ASSERT_TRUE(QFile::link(folder.filePath("Warm.f1s"), folder.filePath("link.f1s")));
    const QString f = folder.path() + "/";

    const struct
    {
        QString first;
        QString second;
        bool same;
    } cases[] = {
        {f + "Warm.f1s", f + "Warm.f1s", true},
        // Two letter cases are two files on a file system that keeps them apart.
        {f + "Warm.f1s", f + "warm.f1s", false},
        {f + "Warm.f1s", f + "sub/../Warm.f1s", true},
        {f + "Warm.f1s", f + "link.f1s", true},
        {f + "sub/Cold.f1s", f + "Cold.f1s", false},
        {f + "Gone.f1s", f + "Gone.f1s", true},
        {f + "Gone.f1s", f + "./Gone.f1s", true},
        {f + "Gone.f1s", f + "gone.f1s", false},
        {f + "Gone.f1s", f + "Warm.f1s", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSameFile(c.first, c.second), c.same) << c.first.toStdString() << " " << c.second.toStdString();
}

// One entry of one folder, whether it exists or not: the folder by its identity, the entry
// by its name. A link is an entry of its own: a file written in its place replaces the link.
TEST(SameFile, EntriesAreOneWhereAFileWrittenUnderOneNameReplacesTheOther)
{
    TempFolder folder;
    folder.writeFile("photos/a.jpg", "a");
    ASSERT_TRUE(QFile::link(folder.filePath("photos"), folder.filePath("linked")));
    ASSERT_TRUE(QFile::link(folder.filePath("photos/a.jpg"), folder.filePath("photos/link.jpg")));
    const QString f = folder.path() + "/";

    const struct
    {
        QString first;
        QString second;
        bool same;
    } cases[] = {
        {f + "photos/a.jpg", f + "photos/./a.jpg", true},
        {f + "photos/a.jpg", f + "linked/a.jpg", true},
        {f + "photos/new.jpg", f + "linked/new.jpg", true},
        {f + "photos/new.jpg", f + "photos/new (2).jpg", false},
        {f + "photos/a.jpg", f + "photos/link.jpg", false},
        {f + "gone/new.jpg", f + "gone/../gone/new.jpg", true},
        {f + "photos/a.jpg", f + "photos/A.jpg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryIdentity(c.first) == EntryIdentity(c.second), c.same)
            << c.first.toStdString() << " " << c.second.toStdString();
}

} // namespace
