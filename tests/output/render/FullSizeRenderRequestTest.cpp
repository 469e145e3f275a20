/*
 * Exercises a render request that has no host: the parameters and layout it keeps, its source
 * reads at render size, and its selection and output calls. Buffers assigned to the request take
 * the host's place, and a read fills a buffer that the test supplies. Source reads take their
 * region from that buffer's bounds, selection reads from a rectangle passed along with it.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "imaging/model/BVImageBuffer.h"
#include "output/render/FullSizeRenderRequest.h"
#include "output/render/PatternBuffer.h"
#include "parameters/ParameterCodes.h"

namespace {

using namespace ParameterCodes;

const int Code = SharpenAmount;

TEST(FullSizeRenderRequestTest, KeepsItsOwnParametersAndAConsistentLayout)
{
    ParameterMap caller;
    caller.insert(Code, 3);
    const FullSizeRenderRequest request(caller, PixelLayout{0, 3, true, 1, 1, 3});
    // Changed after construction: a request sharing the caller's map would now give 9 instead of
    // 3.
    caller.insert(Code, 9);

    EXPECT_EQ(request.Parameters().value(Code).toInt(), 3);
    EXPECT_EQ(request.Layout().totalChannels, 4);
}

template <typename T>
T SampleAt(const BVImageBuffer& buffer, int x, int y, int c)
{
    // The cast comes before the index, so c counts samples and not bytes; T must match the
    // buffer's sample width.
    return reinterpret_cast<const T*>(buffer.PixelAddress(x, y))[c];
}

template <typename T>
void ExpectSourceReadsAtRenderSize()
{
    SCOPED_TRACE(testing::Message() << sizeof(T) * 8 << "-bit");
    FullSizeRenderRequest request(ParameterMap(), PixelLayout{0, 3, false, 1, 1, 3});

    // Bounds equal to the render size: a plain copy of the target's part.
    request.sourceBuffer = PatternBuffer<T>(IntRect(0, 0, 40, 30));
    BVImageBuffer part(10, 5, 30, 25, sizeof(T), 3);
    ASSERT_EQ(request.ReadSourcePixels<T>(part, 40, 30), BVResult::Success);
    // The first and last pixels of the part, as right and bottom are exclusive. In 8 bits the
    // expected samples are 135 and 717 % 256 = 205.
    EXPECT_EQ(SampleAt<T>(part, 10, 5, 0), Pattern<T>(10, 5, 0));
    EXPECT_EQ(SampleAt<T>(part, 29, 24, 2), Pattern<T>(29, 24, 2));

    // A source twice the render size is reduced: its dark top half and light bottom half
    // stay dark and light (no flip), and a flat area stays exactly flat.
    const T light = sizeof(T) == 1 ? 200 : 30000;
    request.sourceBuffer = boost::make_shared<BVImageBuffer>(0, 0, 80, 60, int(sizeof(T)), 3);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            for (int c = 0; c < 3; ++c)
                reinterpret_cast<T*>(request.sourceBuffer->PixelAddress(x, y))[c] = y < 30 ? T(0) : light;
    BVImageBuffer reduced(0, 0, 40, 30, sizeof(T), 3);
    ASSERT_EQ(request.ReadSourcePixels<T>(reduced, 40, 30), BVResult::Success);
    // Rows 5 and 25 lie well away from the edge at reduced row 15, where resampling may mix dark
    // and light.
    int wrong = 0;
    for (int x = 0; x < 40; ++x)
        for (int c = 0; c < 3; ++c)
            wrong += SampleAt<T>(reduced, x, 5, c) != 0 || SampleAt<T>(reduced, x, 25, c) != light;
    EXPECT_EQ(wrong, 0);

    request.sourceBuffer.reset();
    EXPECT_EQ(request.ReadSourcePixels<T>(reduced, 40, 30), BVResult::Failed);
}

TEST(FullSizeRenderRequestTest, SourcePixelsAreReadAtRenderSize)
{
    // A failed ASSERT leaves only the helper, so the 16-bit run still takes place.
    ExpectSourceReadsAtRenderSize<unsigned char>();
    ExpectSourceReadsAtRenderSize<unsigned short>();
}

TEST(FullSizeRenderRequestTest, WithoutAHostTheBuffersStandIn)
{
    FullSizeRenderRequest request(ParameterMap(), PixelLayout{0, 3, false, 1, 1, 3});
    EXPECT_FALSE(request.IsAborted());
    EXPECT_FALSE(request.HasSelection());
    BVImageBuffer tile(0, 0, 4, 4, 1, 3);
    BVImageBuffer mask(0, 0, 4, 4, 1, 1);
    EXPECT_EQ(request.WriteOutputTile(tile), BVResult::Failed);
    EXPECT_EQ(request.ReadSelectionMask(mask.bounds, mask), BVResult::Failed);

    request.selectionMaskBuffer = boost::make_shared<BVImageBuffer>(0, 0, 4, 4, 1, 1);
    request.fullSelectionMaskBuffer = boost::make_shared<BVImageBuffer>(2, 2, 8, 8, 1, 1);
    // Only this mask is given a pattern, so the 22 expected below (10 * 2 + 2) shows that the read
    // comes from it. The largest value, 77 at (7, 7), fits a byte.
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x)
            *request.fullSelectionMaskBuffer->PixelAddress(x, y) = static_cast<unsigned char>(10 * x + y);
    *mask.PixelAddress(0, 0) = 77;
    EXPECT_TRUE(request.HasSelection());
    // The rectangle ends before 3 and the mask starts at 2, so (2, 2) is the one pixel they share;
    // a partial overlap still succeeds.
    EXPECT_EQ(request.ReadSelectionMask(IntRect(0, 0, 3, 3), mask), BVResult::Success);
    EXPECT_EQ(*mask.PixelAddress(2, 2), 22);
    EXPECT_EQ(*mask.PixelAddress(0, 0), 77) << "outside the selection's bounds nothing is written";
}

} // namespace
