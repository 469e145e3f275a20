#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstring>
#include <functional>
#include <ostream>
#include <memory>
#include <thread>
#include <tiffio.h>
#include <vector>

#include "filters/CreateFilter.h"
#include "formats/photo/OpenImageDecoder.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/render/FullSizeRenderRequest.h"
#include "output/render/PatternBuffer.h"
#include "output/render/RenderFullSize.h"
#include "support/BusyFilmParameters.h"
#include "support/CaseName.h"
#include "support/PoolThreads.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "threads/RowProgress.h"
#include "threads/WorkerPool.h"

namespace {

const PixelLayout Rgb{0, 3, false, 1, 1, 3};

// Taller than two rows of render tiles, so that the first tiles need only the top of it.
const IntRect Photo(0, 0, 240, 2300);

// What a render of the busy setting gave and how its rows were asked for and finished.
struct Rendered
{
    BVResult result = BVResult::Failed;
    std::vector<unsigned char> bytes;
    // The rows the render waited for, one count for each time it asked for more.
    std::vector<int> asked;
    // The rendered rows finished by the time of each ask.
    std::vector<int> finishedAtAsk;
    int finished = 0;
};

std::vector<unsigned char> RowsOf(const BVImageBuffer& buffer)
{
    std::vector<unsigned char> bytes;
    const std::size_t rowBytes = std::size_t(buffer.bounds.Width()) * buffer.bytesPerPixel;
    for (int y = buffer.bounds.top; y < buffer.bounds.bottom; ++y) {
        const auto* row = buffer.PixelAddress(buffer.bounds.left, y);
        bytes.insert(bytes.end(), row, row + rowBytes);
    }
    return bytes;
}

// Holds a decoding to the render's pace: a row is made only once the render waits for
// it, never ahead (as a decoder slower than the render would deliver it), and the decoding
// fails once the render has asked failAfterAsks times (0: never).
class RenderPace
{
public:
    RenderPace(const RowProgress& decoded, const RowProgress& finished, Rendered& rendered, int failAfterAsks)
        : decoded(decoded), finished(finished), rendered(rendered), failAfterAsks(failAfterAsks)
    {
    }

    // Waits until row y is asked for; false where the decoding is to stop there (it fails
    // here, or the render ended without asking).
    bool MayMake(int y)
    {
        if (y < asked)
            return true;
        asked = decoded.WaitForReaderBeyond(y);
        if (asked <= y)
            return false;
        rendered.asked.push_back(asked);
        rendered.finishedAtAsk.push_back(finished.CompleteRows());
        return int(rendered.asked.size()) != failAfterAsks;
    }

private:
    const RowProgress& decoded;
    const RowProgress& finished;
    Rendered& rendered;
    const int failAfterAsks;
    int asked = 0;
};

// How the photo's rows reach the render: a decoding that makes them into source on a
// thread of its own, each only once pace allows it, reporting them to decoded and ending
// it (complete or failed).
using Decoding =
    std::function<void(const BVImageBuffer& whole, BVImageBuffer& source, RowProgress& decoded, RenderPace& pace)>;

void StoreRow(BVImageBuffer& source, int y, const unsigned char* row)
{
    std::memcpy(source.PixelAddress(0, y), row, std::size_t(Photo.Width()) * 3);
}

// A decoder the test drives: it copies the whole photo's rows.
void SteppedDecoding(const BVImageBuffer& whole, BVImageBuffer& source, RowProgress& decoded, RenderPace& pace)
{
    for (int y = Photo.top; y < Photo.bottom; ++y) {
        if (!pace.MayMake(y)) {
            decoded.Fail("the JPEG data ends early");
            return;
        }
        StoreRow(source, y, whole.PixelAddress(0, y));
        decoded.Complete(y + 1);
    }
}

// The program's own decoder reading the whole photo from a file of the options' layout
// (their samples left to the photo); it reports each row to decoded as it delivers it.
Decoding FileDecoding(const TestTiffOptions& options)
{
    return [options](const BVImageBuffer& whole, BVImageBuffer& source, RowProgress& decoded, RenderPace& pace) {
        struct Stop
        {
        };
        TempFolder folder;
        TestTiffOptions file = options;
        file.width = Photo.Width();
        file.height = Photo.Height();
        for (int y = Photo.top; y < Photo.bottom; ++y)
            file.samples.insert(file.samples.end(), whole.PixelAddress(0, y),
                                whole.PixelAddress(0, y) + std::size_t(Photo.Width()) * 3);
        WriteTestTiff(folder.filePath("photo.tif"), file);
        try {
            const auto decoder = OpenImageDecoder(folder.filePath("photo.tif"));
            decoder->SetRowProgress(&decoded);
            decoder->ReadRows([&](int y, const unsigned char* row) {
                // A render waiting for rows the decoder delivered but never reported would
                // wait for ever; this ends it as a failure instead.
                EXPECT_EQ(decoded.CompleteRows(), y) << "the decoder had not reported the rows it delivered";
                if (decoded.CompleteRows() != y || !pace.MayMake(y))
                    throw Stop();
                StoreRow(source, y, row);
            });
            decoded.CompleteAll();
        } catch (const Stop&) {
            decoded.Fail("the TIFF data ends early");
        } catch (const std::exception& error) {
            decoded.Fail(QString::fromUtf8(error.what()));
            ADD_FAILURE() << error.what();
        }
    };
}

// Renders the photo with the busy setting on one task or one per core: whole from the
// start without a decoding, else as decoding delivers it; over the source buffer itself
// with overSource, else beside it.
Rendered RenderBusy(const Decoding& decoding, int failAfterAsks = 0, bool overSource = false)
{
    const auto whole = PatternBuffer<unsigned char>(Photo);
    auto source = boost::make_shared<BVImageBuffer>(Photo.left, Photo.top, Photo.right, Photo.bottom, 1, 3);
    if (!decoding)
        source = whole;
    else
        // Rows no decoder delivered yet show in the render.
        for (int y = Photo.top; y < Photo.bottom; ++y)
            std::memset(source->PixelAddress(0, y), 0xAB, std::size_t(Photo.Width()) * 3);
    const auto decoded = std::make_shared<RowProgress>(Photo.Height());
    const auto finished = std::make_shared<RowProgress>(Photo.Height());

    const auto filter = CreateFilter(OmbrelFilterType);
    ParameterMap defaults;
    filter->GetDefaultParameters(defaults);
    FullSizeRenderRequest request(BusyFilmParameters(defaults), Rgb);
    request.filter = filter;
    request.filterRect = request.inputBoundsRect = request.imageRect = Photo;
    request.randomSeed = 7;
    request.sourceBuffer = source;
    request.destinationBuffer =
        overSource ? source : boost::make_shared<BVImageBuffer>(Photo.left, Photo.top, Photo.right, Photo.bottom, 1, 3);
    request.destinationRows = finished;
    if (decoding)
        request.sourceRows = decoded;

    Rendered rendered;
    RenderPace pace(*decoded, *finished, rendered, failAfterAsks);
    std::thread decoder([&] {
        if (decoding)
            decoding(*whole, *source, *decoded, pace);
    });
    rendered.result = RenderFullSize(request);
    // A render that ended early would leave the decoder waiting for a reader.
    decoded->Cancel();
    decoder.join();
    rendered.bytes = RowsOf(*request.destinationBuffer);
    rendered.finished = finished->CompleteRows();
    return rendered;
}

struct DecodingCase
{
    const char* name;
    Decoding decoding;
};

// Names the case in a failure, not its bytes.
void PrintTo(const DecodingCase& c, std::ostream* out)
{
    *out << c.name;
}

TestTiffOptions TiffLayout(int compression, int rowsPerStrip, bool planar)
{
    TestTiffOptions options;
    options.compression = compression;
    options.rowsPerStrip = rowsPerStrip;
    options.planar = planar;
    return options;
}

class RenderWhileDecodingTest : public ::testing::TestWithParam<DecodingCase>
{
};

// A photo rendered while it decodes, each tile as soon as the rows it reads (with every
// step's margin) are in, gives the bytes of the photo rendered whole, on any number of
// threads; the render starts before the photo is whole, and its rows finish from the top
// down while the rest still decode.
TEST_P(RenderWhileDecodingTest, GivesTheBytesOfTheWholePhotoOnAnyNumberOfThreads)
{
    const Rendered whole = RenderBusy(nullptr);
    ASSERT_EQ(whole.result, BVResult::Success);
    EXPECT_EQ(whole.finished, Photo.Height());
    for (const bool overSource : {false, true})
        for (const int threads : {1, 2, 8}) {
            SCOPED_TRACE(testing::Message() << threads << " pool threads, over the source " << overSource);
            const PoolThreads pool(threads);
            const Rendered asDecoded = RenderBusy(GetParam().decoding, 0, overSource);
            ASSERT_EQ(asDecoded.result, BVResult::Success);
            EXPECT_TRUE(asDecoded.bytes == whole.bytes) << "the render while decoding differs from the whole photo's";
            ASSERT_GE(asDecoded.asked.size(), 2u);
            EXPECT_LT(asDecoded.asked.front(), Photo.Height()) << "the first tile waited for the whole photo";
            EXPECT_GT(asDecoded.finishedAtAsk.back(), 0) << "no rendered row was finished before the last rows decoded";
            EXPECT_EQ(asDecoded.finished, Photo.Height());
        }
}

// A decoding that fails part way fails the render waiting for its rows (it never waits
// on), and no row past those rendered from decoded rows is told finished.
TEST_P(RenderWhileDecodingTest, ADecodingThatFailsPartWayFailsTheRender)
{
    for (const bool overSource : {false, true})
        for (const int failAfterAsks : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "failing at ask " << failAfterAsks << ", over the source " << overSource);
            const Rendered failed = RenderBusy(GetParam().decoding, failAfterAsks, overSource);
            EXPECT_EQ(failed.result, BVResult::Failed);
            EXPECT_LT(failed.finished, Photo.Height());
        }
}

INSTANTIATE_TEST_SUITE_P(
    Decoders, RenderWhileDecodingTest,
    ::testing::Values(DecodingCase{"Stepped", SteppedDecoding},
                      DecodingCase{"TiffStripsOfSixteenRows", FileDecoding(TiffLayout(COMPRESSION_LZW, 16, false))},
                      DecodingCase{"TiffOneRowStrips", FileDecoding(TiffLayout(COMPRESSION_NONE, 1, false))},
                      DecodingCase{"TiffPlanes", FileDecoding(TiffLayout(COMPRESSION_ADOBE_DEFLATE, 32, true))}),
    CaseName());

} // namespace
