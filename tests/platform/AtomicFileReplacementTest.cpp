/*
 * Checks the replacing of a file by way of a temporary one in the same folder. The constructor
 * creates the temporary file, the bytes go in through its descriptor, and Commit puts it in the
 * target's place. An object destroyed without Commit takes its temporary file with it. Failures
 * arrive as std::system_error, from the constructor or from Commit. The tests close the object's
 * scope before they list the folder, so that its cleanup is part of what they see.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <system_error>

#include "platform/AtomicFileReplacement.h"
#include "support/FolderEntries.h"
#include "support/PermissionsBinding.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

// Writes through the replacement's own descriptor, as every writer does.
void Overwrite(const AtomicFileReplacement& replacement, const QByteArray& bytes)
{
    // A short write counts as a failure too, since the result must equal the full size. ASSERT
    // leaves just this function, so the calling test goes on after a failure.
    ASSERT_EQ(::write(replacement.Descriptor(), bytes.constData(), std::size_t(bytes.size())), bytes.size());
}

// Follows one replacement from start to end, looking at the target before and after the commit.
TEST(AtomicFileReplacement, CommitReplacesTheTargetKeepingItsPermissionsAndLeavesNothingElse)
{
    TempFolder folder;
    const QString target = folder.writeFile("photo.jpg", "old");
    ASSERT_TRUE(
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    {
        AtomicFileReplacement replacement(target, AtomicFileReplacement::LinkAtTarget::Follow);
        EXPECT_TRUE(replacement.TemporaryLeaf().endsWith(".jpg"));
        // TemporaryLeaf() is a bare name, so the target's folder has to be put in front of it.
        EXPECT_TRUE(QFileInfo::exists(QFileInfo(target).absolutePath() + '/' + replacement.TemporaryLeaf()));
        Overwrite(replacement, "new");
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
    // An exact list: a temporary file left behind would appear as a second entry.
    EXPECT_EQ(FolderEntries(folder.path()), QStringList{"photo.jpg"});
}

TEST(AtomicFileReplacement, WithoutCommitTheTargetStaysAndTheTemporaryGoes)
{
    TempFolder folder;
    const QString target = folder.writeFile("photo.tif", "old");
    {
        AtomicFileReplacement replacement(target, AtomicFileReplacement::LinkAtTarget::Follow);
        // The scope ends with no Commit, as it would when an exception cuts the writing short.
        Overwrite(replacement, "half written");
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(FolderEntries(folder.path()), QStringList{"photo.tif"});
}

// Following a link replaces the file it names and keeps the link (a settings file linked in
// from elsewhere); replacing it takes the link's place and leaves that file alone (a photo's
// copy saved where someone else left a link). A link that names nothing is replaced either way.
TEST(AtomicFileReplacement, ALinkUnderTheTargetsNameIsFollowedOrReplacedAsAsked)
{
    using Links = AtomicFileReplacement::LinkAtTarget;
    // The link stays in one case of four: when it is to be followed and the file it names exists.
    struct Case
    {
        const char* name;
        Links links;
        bool dangling;
        bool linkStays;
    };
    const Case cases[] = {
        {"followed", Links::Follow, false, true},
        {"replaced", Links::Replace, false, false},
        {"followed, naming nothing", Links::Follow, true, false},
        {"replaced, naming nothing", Links::Replace, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder elsewhere;
        // For a dangling link filePath() just forms a path and no file is written, so gone.jpg
        // does not exist.
        const QString real = c.dangling ? elsewhere.filePath("gone.jpg") : elsewhere.writeFile("real.jpg", "old");
        // The owner's execute bit is the mark looked for after the commit. Setting permissions
        // fails on the missing file of a dangling case, which is why that case is let through.
        ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ExeOwner) || c.dangling);
        const QString link = folder.filePath("link.jpg");
        ASSERT_TRUE(QFile::link(real, link));
        {
            AtomicFileReplacement replacement(link, c.links);
            Overwrite(replacement, "new");
            replacement.Commit();
        }
        EXPECT_EQ(QFileInfo(link).isSymLink(), c.linkStays);
        // This reads through a link that stayed, or the plain file that took its place; both must
        // give the new bytes.
        EXPECT_EQ(ReadFileBytes(link), "new");
        EXPECT_EQ(FolderEntries(folder.path()), QStringList{"link.jpg"});
        if (c.dangling) {
            // Following a dangling link must not create the file it names: the new file stands
            // where the link was.
            EXPECT_FALSE(QFileInfo::exists(real));
        } else {
            EXPECT_EQ(ReadFileBytes(real), c.linkStays ? "new" : "old");
            // Only the file that was replaced passes its permissions on.
            EXPECT_EQ(bool(QFile::permissions(link) & QFileDevice::ExeOwner), c.linkStays);
        }
    }

    // A target that does not exist yet is simply created. The replacement object is still alive at
    // the check, so the content must be in place once Commit returns.
    TempFolder folder;
    const QString fresh = folder.filePath("fresh.jpg");
    AtomicFileReplacement replacement(fresh, Links::Replace);
    Overwrite(replacement, "first");
    replacement.Commit();
    EXPECT_EQ(ReadFileBytes(fresh), "first");
}

// Where another process puts something of its own under the temporary name (a link to
// another file, a file of its own), the writing still reaches only the file made, nothing
// is moved over the target, and what the other process put there stays its own.
TEST(AtomicFileReplacement, WhatIsPutInPlaceOfTheTemporaryFileIsNeverWrittenNorMoved)
{
    const struct
    {
        const char* name;
        bool link;
    } cases[] = {{"a_link_to_another_file", true}, {"a_file_of_its_own", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder elsewhere;
        const QString notes = elsewhere.writeFile("notes.txt", "notes");
        const QString target = folder.writeFile("photo.jpg", "old");
        {
            AtomicFileReplacement replacement(target, AtomicFileReplacement::LinkAtTarget::Replace);
            const QString temporary = folder.filePath(replacement.TemporaryLeaf());
            const QString planted = folder.filePath("planted");
            // The other process's entry is first made under a name of its own. writeFile() returns
            // the path, so a text that is not empty means the file was written.
            ASSERT_TRUE(c.link ? QFile::link(notes, planted) : !folder.writeFile("planted", "theirs").isEmpty());
            // rename() swaps the entry under the temporary name in one step and moves a link
            // itself, not the file it names. The replacement's descriptor still refers to the file
            // it opened, which now has no name, so the write that follows goes there.
            ASSERT_EQ(::rename(QFile::encodeName(planted).constData(), QFile::encodeName(temporary).constData()), 0);
            Overwrite(replacement, "new");
            try {
                replacement.Commit();
                // ADD_FAILURE does not leave the test, so the checks on the files below still run.
                ADD_FAILURE() << "moved what another process put there";
            } catch (const std::system_error& error) {
                EXPECT_EQ(error.code().value(), AtomicFileReplacement::ReplacedMeanwhile);
            }
        }
        EXPECT_EQ(ReadFileBytes(notes), "notes");
        EXPECT_EQ(ReadFileBytes(target), "old");
        // Two entries also show that the destructor did not delete the other process's entry,
        // although it stands under the temporary name.
        EXPECT_EQ(FolderEntries(folder.path()).size(), 2) << "the target and what was put in place of the temporary";
    }
}

// Tries a folder that does not exist, then one that may not be written to. Both errors come from
// the constructor, before anything is written or committed.
TEST(AtomicFileReplacement, AFolderThatCannotTakeFilesFailsWithItsSystemError)
{
    TempFolder folder;
    try {
        AtomicFileReplacement replacement(folder.filePath("missing/photo.jpg"), AtomicFileReplacement::LinkAtTarget::Replace);
        FAIL() << "created a file in a missing folder";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }
    const QString readOnly = folder.filePath("read-only");
    QDir().mkpath(readOnly);
    // Read and execute without write: the folder can be entered and listed, but a new file in it
    // is refused with EACCES. Such modes do not bind root, so the outcome depends on the rights
    // the attempt runs with.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(RunWithPermissionsBinding([&] {
        try {
            AtomicFileReplacement replacement(readOnly + "/photo.jpg", AtomicFileReplacement::LinkAtTarget::Replace);
            ADD_FAILURE() << "created a file in a read-only folder";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), EACCES);
        }
    }));
    // The EXPECT above does not leave the test, so the write permission is restored even after a
    // failed check.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
