/*
 * Renders a patterned colour photo through the full-size render with a black-and-white filter,
 * working from buffer to buffer, and checks the pixels that come back. With both ink strengths at
 * zero the result must be grey in each pixel, and the same bytes whether the render is threaded or
 * not. With the inks left on, more than half of the pixels must show colour. The checks run once
 * with 8-bit and once with 16-bit samples.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cstring>

#include "filters/CreateFilter.h"
#include "output/render/FullSizeRenderRequest.h"
#include "output/render/PatternBuffer.h"
#include "output/render/RenderFullSize.h"
#include "parameters/ParameterCodes.h"
#include "parameters/PreferenceKeys.h"
#include "support/BusyFilmParameters.h"
#include "support/SettingsSandbox.h"

namespace {

using namespace ParameterCodes;

const PixelLayout Rgb{0, 3, false, 1, 1, 3};

// Renders source with a new black-and-white filter (type 0), as a host that asks for it
// would: no host, the photo and the result as buffers.
template <typename T>
boost::shared_ptr<BVImageBuffer> RenderBlackAndWhite(const boost::shared_ptr<BVImageBuffer>& source, bool inks,
                                                     bool threaded, double scale = 1.0)
{
    const boost::shared_ptr<Filter> filter = CreateFilter(BlackAndWhiteFilterType);
    ParameterMap parameters;
    filter->GetDefaultParameters(parameters);
    parameters = BusyBlackAndWhiteParameters(parameters);
    // Zero strength for both inks leaves the picture untoned, which the grey checks rely on; the
    // other busy parameters stay as they are.
    if (!inks) {
        parameters.insert(Ink1Strength, 0);
        parameters.insert(Ink2Strength, 0);
    }
    FullSizeRenderRequest request(parameters, Rgb);
    request.filter = filter;
    request.filterRect = request.inputBoundsRect = request.imageRect = source->bounds;
    request.scale = scale;
    // The seed is fixed so that two renders of one photo can be compared byte for byte.
    request.randomSeed = 12;
    request.threaded = threaded;
    request.sourceBuffer = source;
    // The destination must already have the scaled size: 1700 x 120 at 0.5 gives 850 x 60.
    const IntRect output = source->bounds.Scaled(scale);
    request.destinationBuffer = boost::make_shared<BVImageBuffer>(output.left, output.top, output.right,
                                                                  output.bottom, int(sizeof(T)), 3);
    EXPECT_EQ(RenderFullSize(request), BVResult::Success);
    return request.destinationBuffer;
}

template <typename T>
bool SameBytes(const BVImageBuffer& a, const BVImageBuffer& b)
{
    // Compares row by row over the pixel bytes alone, so bytes between rows do not count. The size
    // comes from a, so b must be at least as large.
    for (int y = a.bounds.top; y < a.bounds.bottom; ++y)
        if (std::memcmp(a.PixelAddress(a.bounds.left, y), b.PixelAddress(b.bounds.left, y),
                        std::size_t(a.bounds.Width()) * a.bytesPerPixel) != 0)
            return false;
    return true;
}

// Counts pixels whose three samples are not all equal.
template <typename T>
int ColouredPixels(const BVImageBuffer& buffer)
{
    int coloured = 0;
    for (int y = buffer.bounds.top; y < buffer.bounds.bottom; ++y)
        for (int x = buffer.bounds.left; x < buffer.bounds.right; ++x) {
            const T* pixel = reinterpret_cast<const T*>(buffer.PixelAddress(x, y));
            // Two comparisons are enough, since equality of the first with the second and the
            // second with the third covers all three.
            coloured += pixel[0] != pixel[1] || pixel[1] != pixel[2];
        }
    return coloured;
}

template <typename T>
void ExpectBlackAndWhitePhotos()
{
    SCOPED_TRACE(testing::Message() << sizeof(T) * 8 << " bits");
    SettingsSandbox settings;
    // Wider than a render tile at the fastest speed, so render tiles join too.
    settings.Set(PreferenceKeys::FavorSpeedFactor, 0);
    const auto photo = PatternBuffer<T>(IntRect(0, 0, 1700, 120));
    const int pixels = 1700 * 120;
    // The source must be colourful itself, or a count of zero after the render would prove
    // nothing.
    EXPECT_GT(ColouredPixels<T>(*photo), pixels / 2);

    const auto grey = RenderBlackAndWhite<T>(photo, false, true);
    EXPECT_EQ(ColouredPixels<T>(*grey), 0);
    EXPECT_TRUE(SameBytes<T>(*RenderBlackAndWhite<T>(photo, false, false), *grey));
    // Toned, the photo takes the inks' colours.
    EXPECT_GT(ColouredPixels<T>(*RenderBlackAndWhite<T>(photo, true, true)), pixels / 2);
    // A reduced render, as for a smaller saved size or a thumbnail.
    const auto half = RenderBlackAndWhite<T>(photo, false, true, 0.5);
    EXPECT_EQ(half->bounds, IntRect(0, 0, 850, 60));
    EXPECT_EQ(ColouredPixels<T>(*half), 0);
}

TEST(BlackAndWhiteFullSizeRender, RendersPhotosHeadlessInBlackAndWhite)
{
    ExpectBlackAndWhitePhotos<unsigned char>();
    ExpectBlackAndWhitePhotos<unsigned short>();
}

} // namespace
