#include "platform/SameFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include "support/TempFolder.h"

namespace {

// Two paths name one file when the file system says so (links included), and one entry
// when they name the same name in the same folder, whether it exists or not: a file written
// under one name replaces what the other names. A link to a file is an entry of its own.
TEST(SameFile, FilesAreOneByTheFileSystemAndEntriesByFolderAndName)
{
    TempFolder folder;
    folder.writeFile("Warm.f1s", "a");
    folder.writeFile("warm.f1s", "b");
    folder.writeFile("sub/Cold.f1s", "c");
    ASSERT_TRUE(QFile::link(folder.filePath("Warm.f1s"), folder.filePath("link.f1s")));
    ASSERT_TRUE(QFile::link(folder.filePath("sub"), folder.filePath("linked")));
    const QString f = folder.path() + "/";

    const struct
    {
        QString first;
        QString second;
        bool sameFile;
        bool sameEntry;
    } cases[] = {
        {f + "Warm.f1s", f + "Warm.f1s", true, true},
        // Two letter cases are two files on a file system that keeps them apart.
        {f + "Warm.f1s", f + "warm.f1s", false, false},
        {f + "Warm.f1s", f + "sub/../Warm.f1s", true, true},
        {f + "Warm.f1s", f + "link.f1s", true, false},
        {f + "sub/Cold.f1s", f + "Cold.f1s", false, false},
        {f + "sub/Cold.f1s", f + "linked/Cold.f1s", true, true},
        {f + "Gone.f1s", f + "Gone.f1s", true, true},
        {f + "Gone.f1s", f + "./Gone.f1s", true, true},
        {f + "Gone.f1s", f + "gone.f1s", false, false},
        {f + "Gone.f1s", f + "Warm.f1s", false, false},
        {f + "Gone.f1s", f + "Gone (2).f1s", false, false},
        // Not there yet: the same name in one folder reached two ways.
        {f + "sub/New.f1s", f + "linked/New.f1s", false, true},
    };
    for (const auto& c : cases) {
        const std::string pair = c.first.toStdString() + " " + c.second.toStdString();
        EXPECT_EQ(IsSameFile(c.first, c.second), c.sameFile) << pair;
        EXPECT_EQ(FileIdentity(c.first) == FileIdentity(c.second), c.sameFile) << pair;
        EXPECT_EQ(EntryIdentity(c.first) == EntryIdentity(c.second), c.sameEntry) << pair;
    }
}

} // namespace
