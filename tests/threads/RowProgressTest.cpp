#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <ostream>
#include <future>
#include <tiffio.h>
#include <vector>

#include "formats/photo/OpenImageDecoder.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "threads/RowProgress.h"

namespace {

struct EndCase
{
    const char* name;
    // What the maker does once a reader waits for the last row.
    std::function<void(RowProgress&)> end;
    RowProgress::Outcome expected;
};

class RowProgressEnds : public ::testing::TestWithParam<EndCase>
{
};

// Every reader that waits wakes however the making ends, each with what it means for the
// rows it waits for; none waits on for rows that will never come.
TEST_P(RowProgressEnds, WakeEveryWaitingReader)
{
    RowProgress rows(10);
    rows.Complete(4);
    std::vector<std::future<RowProgress::Outcome>> readers;
    for (int i = 0; i < 3; ++i)
        readers.push_back(std::async(std::launch::async, [&rows] { return rows.WaitFor(10); }));
    // The maker ends once one of them waits (the others may come later: they must then
    // see the end too).
    EXPECT_EQ(rows.WaitForReaderBeyond(4), 10);
    GetParam().end(rows);
    for (auto& reader : readers)
        EXPECT_EQ(reader.get(), GetParam().expected);
    // The rows complete before the end stay good.
    EXPECT_EQ(rows.WaitFor(4), RowProgress::Outcome::Ready);
}

INSTANTIATE_TEST_SUITE_P(
    Makers, RowProgressEnds,
    ::testing::Values(EndCase{"Completed", [](RowProgress& rows) { rows.CompleteAll(); }, RowProgress::Outcome::Ready},
                      EndCase{"CompletedInSteps",
                              [](RowProgress& rows) {
                                  for (int count = 5; count <= 10; ++count)
                                      rows.Complete(count);
                              },
                              RowProgress::Outcome::Ready},
                      EndCase{"Failed", [](RowProgress& rows) { rows.Fail("the JPEG data ends early"); },
                              RowProgress::Outcome::Failed},
                      EndCase{"Cancelled", [](RowProgress& rows) { rows.Cancel(); },
                              RowProgress::Outcome::Cancelled}),
    CaseName());

TEST(RowProgress, CountsOnlyForwardWithinThePictureAndKeepsTheFirstEnd)
{
    RowProgress rows(8);
    EXPECT_EQ(rows.WaitFor(1, 0), RowProgress::Outcome::Waiting);
    rows.Complete(5);
    rows.Complete(3);
    EXPECT_EQ(rows.CompleteRows(), 5);
    EXPECT_EQ(rows.WaitFor(6, 0), RowProgress::Outcome::Waiting);
    rows.Fail("the file was cut short");
    rows.Cancel();
    EXPECT_EQ(rows.WaitFor(6, 0), RowProgress::Outcome::Failed);
    EXPECT_EQ(rows.Why(), "the file was cut short");
    // Rows past the picture are the picture's last.
    RowProgress whole(8);
    whole.Complete(100);
    EXPECT_EQ(whole.CompleteRows(), 8);
    EXPECT_EQ(whole.WaitFor(100, 0), RowProgress::Outcome::Ready);
    // A picture made whole cannot fail after.
    whole.Fail("too late");
    EXPECT_EQ(whole.Why(), QString());
}

struct DecodedFile
{
    const char* name;
    // Writes the photo to path.
    std::function<void(const QString& path)> write;
};

// Names the case in a failure, not its bytes.
void PrintTo(const DecodedFile& c, std::ostream* out)
{
    *out << c.name;
}

TestTiffOptions TallTiff(int bits, int compression, int rowsPerStrip, bool planar)
{
    TestTiffOptions options;
    options.width = 7;
    options.height = 40;
    options.bitsPerSample = bits;
    options.compression = compression;
    options.rowsPerStrip = rowsPerStrip;
    options.planar = planar;
    return options;
}

DecodedFile Tiff(const char* name, const TestTiffOptions& options)
{
    return {name, [options](const QString& path) { WriteTestTiff(path, options); }};
}

class DecoderRowReports : public ::testing::TestWithParam<DecodedFile>
{
};

// A decoder reports a row once the sink has returned for it, never before, in order and
// each once, however its file stores the rows (a strip of many rows is still reported row
// by row): a reader that waited for a row finds its samples stored.
TEST_P(DecoderRowReports, EachRowAfterItsSinkReturned)
{
    TempFolder folder;
    const QString path = folder.filePath("photo");
    GetParam().write(path);
    auto decoder = OpenImageDecoder(path);
    RowProgress rows(decoder->Height());
    decoder->SetRowProgress(&rows);
    std::vector<int> reportedAtSink;
    decoder->ReadRows([&](int, const unsigned char*) { reportedAtSink.push_back(rows.CompleteRows()); });
    std::vector<int> expected;
    for (int y = 0; y < decoder->Height(); ++y)
        expected.push_back(y);
    EXPECT_EQ(reportedAtSink, expected);
    EXPECT_EQ(rows.CompleteRows(), decoder->Height());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecoderRowReports,
    ::testing::Values(DecodedFile{"Jpeg",
                                  [](const QString& path) {
                                      TestJpegOptions options;
                                      options.height = 40;
                                      WriteTestJpeg(path, options);
                                  }},
                      Tiff("Tiff8StripsOfFiveRowsLzw", TallTiff(8, COMPRESSION_LZW, 5, false)),
                      Tiff("Tiff8OneStrip", TallTiff(8, COMPRESSION_NONE, 40, false)),
                      Tiff("Tiff16Deflate", TallTiff(16, COMPRESSION_ADOBE_DEFLATE, 3, false)),
                      Tiff("Tiff8PlanarStripsOfEightRows", TallTiff(8, COMPRESSION_NONE, 8, true)),
                      Tiff("Tiff16PlanarLzw", TallTiff(16, COMPRESSION_LZW, 6, true)),
                      Tiff("Tiff8JpegCompressed", TallTiff(8, COMPRESSION_JPEG, 8, false))),
    CaseName());

} // namespace
