/*
 * Decodes one progressive JPEG three times and compares hashes of its rows: once outside a session
 * as the reference, then twice within one, where freed decoder blocks are kept for reuse. The byte
 * count of the cache is read between the decodes to follow the blocks being kept, reused and given
 * back.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>

#include "formats/codec/ImageDecoder.h"
#include "memory/JpegWorkingMemory.h"
#include "formats/photo/OpenImageDecoder.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

// A hash of every decoded row.
QByteArray DecodedHash(const QString& path)
{
    const std::unique_ptr<ImageDecoder> decoder = OpenImageDecoder(path);
    // Counts one byte per channel, so row padding stays out of the hash.
    const int rowBytes = decoder->Width() * decoder->Format().channelCount;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    decoder->ReadRows([&](int, const unsigned char* row) {
        hash.addData(reinterpret_cast<const char*>(row), rowBytes);
    });
    return hash.result();
}

// A progressive photo keeps every coefficient of the picture while it decodes: at
// 1024 x 1024 the brightness alone takes 2 MiB, a block the memory keeps for reuse.
TEST(JpegWorkingMemoryTest, ProgressivePhotosOfABatchDecodeIntoTheSameKeptMemory)
{
    TempFolder folder;
    TestJpegOptions options;
    options.width = 1024;
    options.height = 1024;
    options.progressive = true;
    const QString path = folder.filePath("progressive.jpg");
    WriteTestJpeg(path, options);
    const QByteArray alone = DecodedHash(path);
    EXPECT_EQ(JpegWorkingMemory::CachedBytes(), 0u) << "outside a session every block goes back at once";

    {
        const JpegWorkingMemory::Session session;
        EXPECT_EQ(DecodedHash(path), alone);
        // The decoder was destroyed when DecodedHash returned, so its blocks have already gone
        // back to the cache when this is read.
        const std::size_t kept = JpegWorkingMemory::CachedBytes();
        EXPECT_GE(kept, std::size_t(2) << 20);
        EXPECT_LE(kept, JpegWorkingMemory::CachedBytesLimit);

        EXPECT_EQ(DecodedHash(path), alone) << "memory a photo before left behind changes no pixel";
        EXPECT_EQ(JpegWorkingMemory::CachedBytes(), kept) << "the second photo reused the first one's blocks";
    }
    EXPECT_EQ(JpegWorkingMemory::CachedBytes(), 0u) << "the session's end gives every block back";
}

} // namespace
