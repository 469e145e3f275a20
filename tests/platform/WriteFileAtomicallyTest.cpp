/*
 * Checks that WriteFileAtomically either puts the complete new contents in place or returns false
 * and leaves the old file untouched, using a file size limit to play the full disk.
 */
#include "platform/WriteFileAtomically.h"

#include <gtest/gtest.h>

#include <QFile>

#include "support/FileSizeLimit.h"
#include "support/FolderEntries.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace {

// An unreadable file gives empty bytes, which match neither the old nor the new contents.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(WriteFileAtomically, ReplacesTheWholeFileOrNothing)
{
    const struct
    {
        const char* what;
        qint64 diskRoom; // 0: no limit
        bool written;
    } cases[] = {
        {"room enough", 0, true},
        // Small enough for one buffered write to go unnoticed until the file is flushed.
        {"full disk", 100, false},
        {"no room at all", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // Length and letter both differ, so a mixture shows: 200 new bytes written over the old
        // 300 would leave 100 of the old.
        const QByteArray before(300, 'o');
        const QByteArray after(200, 'n');
        const QString path = folder.writeFile("setting.f1s", before);
        bool written = false;
        {
            // Limits only the write; the object is gone before the results are read.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.diskRoom)
                limit = std::make_unique<FileSizeLimit>(c.diskRoom);
            written = WriteFileAtomically(path, after);
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(Bytes(path), c.written ? after : before);
        // A temporary file left behind would appear as a second entry.
        EXPECT_EQ(FolderEntries(folder.path()), QStringList("setting.f1s"));
    }
}

TEST(WriteFileAtomically, AMissingFolderIsAFailure)
{
    TempFolder folder;
    EXPECT_FALSE(WriteFileAtomically(folder.filePath("missing/setting.f1s"), "x"));
    // A missing file is no obstacle, only a missing folder is.
    EXPECT_TRUE(WriteFileAtomically(folder.filePath("new.f1s"), "x"));
    EXPECT_EQ(Bytes(folder.filePath("new.f1s")), QByteArray("x"));
}

} // namespace
