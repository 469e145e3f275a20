#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <system_error>

#include "platform/AtomicFileReplacement.h"
#include "support/FolderEntries.h"
#include "support/PermissionsBinding.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

void Overwrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(AtomicFileReplacement, CommitReplacesTheTargetKeepingItsPermissionsAndLeavesNothingElse)
{
    TempFolder folder;
    const QString target = folder.writeFile("photo.jpg", "old");
    ASSERT_TRUE(
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    {
        AtomicFileReplacement replacement(target);
        EXPECT_TRUE(replacement.TemporaryPath().endsWith(".jpg"));
        EXPECT_EQ(QFileInfo(replacement.TemporaryPath()).absolutePath(), QFileInfo(target).absolutePath());
        Overwrite(replacement.TemporaryPath(), "new");
        EXPECT_EQ(ReadFileBytes(target), "old"); // untouched until the commit
        replacement.Commit();
    }
    EXPECT_EQ(ReadFileBytes(target), "new");
    // The "User" flags repeat the owner's for the current user; compare the stored bits only.
    const QFileDevice::Permissions stored = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(target) & stored,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(FolderEntries(folder.path()), QStringList{"photo.jpg"});
}

TEST(AtomicFileReplacement, WithoutCommitTheTargetStaysAndTheTemporaryGoes)
{
    TempFolder folder;
    const QString target = folder.writeFile("photo.tif", "old");
    {
        AtomicFileReplacement replacement(target);
        Overwrite(replacement.TemporaryPath(), "half written");
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(FolderEntries(folder.path()), QStringList{"photo.tif"});
}

TEST(AtomicFileReplacement, CreatesANewTargetAndKeepsASymbolicLinkALink)
{
    TempFolder folder;
    const QString real = folder.writeFile("real.jpg", "old");
    const QString link = folder.filePath("link.jpg");
    ASSERT_TRUE(QFile::link(real, link));
    {
        AtomicFileReplacement replacement(link);
        Overwrite(replacement.TemporaryPath(), "through the link");
        replacement.Commit();
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFileBytes(real), "through the link");

    const QString fresh = folder.filePath("fresh.jpg");
    AtomicFileReplacement replacement(fresh);
    Overwrite(replacement.TemporaryPath(), "first");
    replacement.Commit();
    EXPECT_EQ(ReadFileBytes(fresh), "first");
}

TEST(AtomicFileReplacement, AFolderThatCannotTakeFilesFailsWithItsSystemError)
{
    TempFolder folder;
    try {
        AtomicFileReplacement replacement(folder.filePath("missing/photo.jpg"));
        FAIL() << "created a file in a missing folder";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }
    const QString readOnly = folder.filePath("read-only");
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(RunWithPermissionsBinding([&] {
        try {
            AtomicFileReplacement replacement(readOnly + "/photo.jpg");
            ADD_FAILURE() << "created a file in a read-only folder";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), EACCES);
        }
    }));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
