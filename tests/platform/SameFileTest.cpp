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

} // namespace
