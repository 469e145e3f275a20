#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <unistd.h>
#include <sys/mount.h>

#include "platform/AtomicFileReplacement.h"
#include "platform/OpenFolder.h"
#include "support/FolderEntries.h"
#include "support/RunAgainInUserNamespace.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

// Writes through the replacement's own descriptor, as every writer does.
void Overwrite(const AtomicFileReplacement& replacement, const QByteArray& bytes)
{
    ASSERT_EQ(::write(replacement.Descriptor(), bytes.constData(), std::size_t(bytes.size())), bytes.size());
}

// A file is written into the folder that was judged, through its descriptor: renamed away
// and replaced by another folder of the same path meanwhile, the judged one still gets
// it, and the newcomer under its old path is never touched.
TEST(OpenFolder, AFileIsWrittenIntoTheFolderJudgedWhateverItsPathNamesBy)
{
    TempFolder scratch;
    QDir().mkpath(scratch.filePath("out"));
    const OpenFolder folder(scratch.filePath("out"));
    ASSERT_TRUE(folder.IsOpen());
    ASSERT_TRUE(QDir(scratch.path()).rename("out", "moved"));
    QDir().mkpath(scratch.filePath("out"));
    {
        AtomicFileReplacement replacement(folder, "photo.jpg");
        Overwrite(replacement, "new");
        replacement.Commit();
    }
    EXPECT_EQ(ReadFileBytes(scratch.filePath("moved/photo.jpg")), "new");
    EXPECT_TRUE(QDir(scratch.filePath("out")).isEmpty());
    EXPECT_EQ(folder.EntryAt("photo.jpg"), OpenFolder::Entry::File);
    EXPECT_EQ(folder.EntryAt("missing.jpg"), OpenFolder::Entry::None);
    // A name never leads out of its folder, whatever it holds.
    for (const char* leaf : {"../escaped.jpg", "..", ".", ""})
        EXPECT_THROW(AtomicFileReplacement(folder, leaf), std::system_error) << leaf;
    EXPECT_FALSE(QFile::exists(scratch.filePath("escaped.jpg")));
}

TEST(OpenFolder, AMissingFolderTellsWhyItCannotBeWritten)
{
    TempFolder scratch;
    const OpenFolder missing(scratch.filePath("missing"));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.WriteProblem(0), ENOENT);
    const OpenFolder file(scratch.writeFile("file", "x"));
    EXPECT_EQ(file.WriteProblem(0), ENOTDIR);
    EXPECT_EQ(OpenFolder(scratch.path()).WriteProblem(1), 0);
}

// Read-only and full are asked of the file system, which answers the superuser alike: a
// read-only mount and a full disk stop root too.
TEST(OpenFolder, AReadOnlyOrFullFileSystemIsSeenBeforeAnythingIsWritten)
{
    TempFolder scratch;
    const QString mountPoint = scratch.filePath("mount");
    QDir().mkpath(mountPoint);
    const bool ran = RunOnSmallTmpfs(mountPoint, 64 * 1024, [&] {
        const OpenFolder folder(mountPoint);
        EXPECT_EQ(folder.WriteProblem(16 * 1024), 0);
        EXPECT_EQ(folder.WriteProblem(1024 * 1024), ENOSPC) << "less room than asked for";
        // Filled to the last block.
        QFile filler(mountPoint + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        EXPECT_EQ(folder.WriteProblem(1), ENOSPC);
        ASSERT_EQ(::mount(nullptr, QFile::encodeName(mountPoint).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                          nullptr),
                  0);
        EXPECT_EQ(OpenFolder(mountPoint).WriteProblem(0), EROFS);
    });
    if (!ran)
        RunAgainInUserNamespace();
}

} // namespace
