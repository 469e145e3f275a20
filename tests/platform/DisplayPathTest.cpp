#include <QDir>
#include <gtest/gtest.h>

#include "platform/DisplayPath.h"

namespace {

TEST(DisplayPathTest, TheHomeFolderIsLeftOutOnlyAtTheStart)
{
    const QString home = QDir::homePath();
    const struct {
        QString path;
        QString shown;
    } cases[] = {
        {home + "/Desktop/", "Desktop"},
        {home + "/Pictures//out/./", "Pictures/out"},
        {home + "/Pictures/a.jpg", "Pictures/a.jpg"},
        {"/srv/photos/out/", "/srv/photos/out"},
        // The same letters deeper in a path name another folder.
        {"/mnt/backup" + home + "/Desktop/", "/mnt/backup" + home + "/Desktop"},
        // A folder whose name only begins like the home folder's is another folder.
        {home + "2/a.jpg", home + "2/a.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayPath(c.path), QDir::toNativeSeparators(c.shown)) << c.path.toStdString();
}

} // namespace
