#include <gtest/gtest.h>

#include <QThreadPool>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "filters/CreateFilter.h"
#include "formats/codec/RowProgress.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/FullSizeRenderRequest.h"
#include "output/PatternBuffer.h"
#include "output/RenderFullSize.h"
#include "support/BusyFilmParameters.h"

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

// Renders the photo with the busy setting on one task or one per core. Without
// failAfterAsks, the photo is whole from the start; with it, the photo "decodes" as a
// decoder slower than the render would deliver it: each row only once the render waits
// for it, never ahead, and the decoding fails once the render has asked that many times
// (0: never). overSource renders over the source buffer itself instead of beside it.
Rendered RenderBusy(bool decodeAsAsked, int failAfterAsks = 0, bool overSource = false)
{
    const auto whole = PatternBuffer<unsigned char>(Photo);
    auto source = boost::make_shared<BVImageBuffer>(Photo.left, Photo.top, Photo.right, Photo.bottom, 1, 3);
    if (!decodeAsAsked)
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
    if (decodeAsAsked)
        request.sourceRows = decoded;

    Rendered rendered;
    std::thread decoder([&] {
        if (!decodeAsAsked)
            return;
        int delivered = 0;
        while (delivered < Photo.Height()) {
            const int asked = decoded->WaitForReaderBeyond(delivered);
            rendered.asked.push_back(asked);
            rendered.finishedAtAsk.push_back(finished->CompleteRows());
            if (int(rendered.asked.size()) == failAfterAsks) {
                decoded->Fail("the JPEG data ends early");
                return;
            }
            for (int y = delivered; y < asked; ++y)
                std::memcpy(source->PixelAddress(0, y), whole->PixelAddress(0, y), std::size_t(Photo.Width()) * 3);
            decoded->Complete(asked);
            delivered = asked;
        }
    });
    rendered.result = RenderFullSize(request);
    // A render that ended early would leave the decoder waiting for a reader.
    decoded->Cancel();
    decoder.join();
    rendered.bytes = RowsOf(*request.destinationBuffer);
    rendered.finished = finished->CompleteRows();
    return rendered;
}

class PoolThreads
{
public:
    explicit PoolThreads(int count) : before(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(count);
    }
    ~PoolThreads() { QThreadPool::globalInstance()->setMaxThreadCount(before); }

private:
    int before;
};

// A photo rendered while it decodes, each tile as soon as the rows it reads (with every
// step's margin) are in, gives the bytes of the photo rendered whole, on any number of
// threads; the render starts before the photo is whole, and its rows finish from the top
// down while the rest still decode.
TEST(RenderWhileDecodingTest, GivesTheBytesOfTheWholePhotoOnAnyNumberOfThreads)
{
    const Rendered whole = RenderBusy(false);
    ASSERT_EQ(whole.result, BVResult::Success);
    EXPECT_EQ(whole.finished, Photo.Height());
    for (const bool overSource : {false, true})
        for (const int threads : {1, 2, 8}) {
            SCOPED_TRACE(testing::Message() << threads << " pool threads, over the source " << overSource);
            const PoolThreads pool(threads);
            const Rendered asDecoded = RenderBusy(true, 0, overSource);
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
TEST(RenderWhileDecodingTest, ADecodingThatFailsPartWayFailsTheRender)
{
    for (const bool overSource : {false, true})
        for (const int failAfterAsks : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "failing at ask " << failAfterAsks << ", over the source " << overSource);
            const Rendered failed = RenderBusy(true, failAfterAsks, overSource);
            EXPECT_EQ(failed.result, BVResult::Failed);
            EXPECT_LT(failed.finished, Photo.Height());
        }
}

} // namespace
