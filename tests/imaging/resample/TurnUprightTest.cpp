/*
 * Checks that pictures with orientations 3, 6 and 8 are turned upright, sample by sample and for
 * several sample types. Small numbered buffers pin the corners and the way back, and a larger
 * patterned one checks each pixel against a formula. Turning the picture whole then serves as the
 * reference for turning it in strips. Other orientations yield a null result from TurnUpright, and
 * ApplyOrientation leaves both the buffer and the number as they were for the mirrored case tried.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/io/ImageIO.h"
#include "imaging/resample/TurnUpright.h"
#include "support/ImagingPrinters.h"

namespace {

// A 3 × 2 buffer (odd width: padded rows) whose samples name their pixel and channel.
template <class T>
BVImageBuffer Numbered(int left, int top)
{
    // Right and bottom are exclusive. The largest sample is 100 + 20 + 2 = 122, so the numbering
    // fits in eight bits and is the same for each type.
    BVImageBuffer buffer(left, top, left + 3, top + 2, sizeof(T), 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c)
                reinterpret_cast<T*>(buffer.PixelAddress(left + x, top + y))[c] = static_cast<T>(100 * y + 10 * x + c);
    return buffer;
}

struct TurnCase
{
    int orientation;
    int width;
    int height;
    // Source pixel (in 0-based coordinates) of the turned pixels (0, 0) and (width − 1, 0).
    int topLeftX, topLeftY, topRightX, topRightY;
};

// A corner and the direction of the top row settle the whole turn. For orientation 6 the top row
// reads source (0, 1) and then (0, 0), so its first samples are 100 and 0.
const TurnCase Turns[] = {
    {3, 3, 2, 2, 1, 0, 1}, // half a turn: top left comes from bottom right
    {6, 2, 3, 0, 1, 0, 0}, // clockwise: top left from bottom left, top right from top left
    {8, 2, 3, 2, 0, 2, 1}, // counter-clockwise: top left from top right
};

template <class T>
void CheckTurns()
{
    // The source starts away from the origin while the result is expected at (0, 0), so a turn
    // that mixed up the two coordinate systems would fail.
    const BVImageBuffer source = Numbered<T>(-4, 7);
    for (const TurnCase& turn : Turns) {
        SCOPED_TRACE(turn.orientation);
        const boost::shared_ptr<BVImageBuffer> turned = TurnUpright(source, turn.orientation);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->bounds, IntRect(0, 0, turn.width, turn.height));
        EXPECT_EQ(turned->bytesPerChannel, int(sizeof(T)));
        const auto sample = [&](int x, int y, int c) { return reinterpret_cast<const T*>(turned->PixelAddress(x, y))[c]; };
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(sample(0, 0, c), T(100 * turn.topLeftY + 10 * turn.topLeftX + c));
            EXPECT_EQ(sample(turn.width - 1, 0, c), T(100 * turn.topRightY + 10 * turn.topRightX + c));
        }
        // Turning back by the opposite turn restores every sample.
        const int back = turn.orientation == 3 ? 3 : 14 - turn.orientation;
        const boost::shared_ptr<BVImageBuffer> restored = TurnUpright(*turned, back);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(reinterpret_cast<const T*>(restored->PixelAddress(x, y))[c],
                              reinterpret_cast<const T*>(source.PixelAddress(-4 + x, 7 + y))[c]);
    }
}

TEST(TurnUpright, TurnsEverySampleTypeByItsOrientation)
{
    CheckTurns<std::uint8_t>();
    CheckTurns<std::uint16_t>();
    CheckTurns<float>();
}

template <class T>
void CheckEveryPixelOfALargePicture(int channels)
{
    // Larger than any block a turn may work in, with sides that are no multiple of one,
    // and bounds away from the origin.
    const int width = 131;
    const int height = 70;
    BVImageBuffer source(-3, 5, -3 + width, 5 + height, sizeof(T), channels);
    // The remainder stays below 251 and so fits in a byte. A block misplaced by 64 columns still
    // shows, as 64 * 7 = 448 leaves 197, not 0.
    const auto value = [](int x, int y, int c) { return static_cast<T>((x * 7 + y * 13 + c * 5) % 251); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                reinterpret_cast<T*>(source.PixelAddress(-3 + x, 5 + y))[c] = value(x, y, c);
    // The formulas take the width and height of the source, not of the turned picture. For
    // orientation 6, turned (0, 0) comes from source (0, 69) and turned (69, 0) from source (0,
    // 0). The lambdas capture nothing, which lets them convert to function pointers.
    const struct
    {
        int orientation;
        int turnedWidth;
        // The source pixel of turned pixel (x, y).
        int (*sourceX)(int x, int y, int w, int h);
        int (*sourceY)(int x, int y, int w, int h);
    } cases[] = {
        {3, width, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int h) { return h - 1 - y; }},
        {6, height, [](int, int y, int, int) { return y; }, [](int x, int, int, int h) { return h - 1 - x; }},
        {8, height, [](int, int y, int w, int) { return w - 1 - y; }, [](int x, int, int, int) { return x; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation << ", " << channels << " channels");
        const boost::shared_ptr<BVImageBuffer> turned = TurnUpright(source, c.orientation);
        ASSERT_TRUE(turned);
        ASSERT_EQ(turned->channels, channels);
        // A turn keeps the number of pixels: 131 * 70 = 9170, and divided by a turned width of 70
        // that gives a height of 131.
        const int turnedHeight = width * height / c.turnedWidth;
        ASSERT_EQ(turned->bounds, IntRect(0, 0, c.turnedWidth, turnedHeight));
        // Mismatches are counted and reported once; an expectation per sample could print up to
        // 36680 failures for a four-channel picture.
        int wrong = 0;
        for (int y = 0; y < turnedHeight; ++y)
            for (int x = 0; x < c.turnedWidth; ++x)
                for (int k = 0; k < channels; ++k)
                    wrong += reinterpret_cast<const T*>(turned->PixelAddress(x, y))[k]
                             != value(c.sourceX(x, y, width, height), c.sourceY(x, y, width, height), k);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TurnUpright, EveryPixelOfALargerPictureComesFromWhereItsTurnSays)
{
    // Photos have three channels; textures may have one, two or four.
    for (int channels : {3, 1, 4}) {
        CheckEveryPixelOfALargePicture<std::uint8_t>(channels);
        CheckEveryPixelOfALargePicture<std::uint16_t>(channels);
    }
}

// Strip by strip, whatever the strips' height and the last one's rows, each turn gives
// what turning the whole picture gives.
template <class T>
void CheckStripsGiveTheWholeTurn(int channels)
{
    const int width = 131;
    const int height = 70;
    BVImageBuffer source(0, 0, width, height, sizeof(T), channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                reinterpret_cast<T*>(source.PixelAddress(x, y))[c] = static_cast<T>((x * 7 + y * 13 + c * 5) % 251);
    for (int orientation : {3, 6, 8}) {
        const boost::shared_ptr<BVImageBuffer> whole = TurnUpright(source, orientation);
        // Strips of 9 leave 7 rows for the last one and strips of 64 leave 6; 1 and the full
        // height are the two extremes.
        for (int stripRows : {1, 9, 64, height}) {
            SCOPED_TRACE(::testing::Message() << "orientation " << orientation << ", strips of " << stripRows
                                              << ", " << channels << " channels of " << sizeof(T));
            BVImageBuffer turned(0, 0, whole->bounds.right, whole->bounds.bottom, sizeof(T), channels);
            // A strip away from the origin, as a decoder's may be.
            BVImageBuffer strip(5, -2, 5 + width, -2 + stripRows, sizeof(T), channels);
            for (int top = 0; top < height; top += stripRows) {
                // The strip buffer is reused, so after a short last copy its lower rows still hold
                // the previous strip. With strips of 9, rows 7 and 8 are stale at the end, and
                // TurnRowsUpright must stop at the count it is given.
                const int rows = std::min(stripRows, height - top);
                for (int y = 0; y < rows; ++y)
                    std::memcpy(strip.PixelAddress(5, -2 + y), source.PixelAddress(0, top + y),
                                std::size_t(width) * strip.bytesPerPixel);
                // The strip's place and the full height are both needed: under orientation 6
                // source row y becomes column height - 1 - y, so the first row lands in column 69.
                TurnRowsUpright(strip, rows, top, height, orientation, turned);
            }
            int wrongRows = 0;
            // Rows are compared over their pixels alone, since padding bytes at the row ends need
            // not agree.
            for (int y = 0; y < whole->bounds.bottom; ++y)
                wrongRows += std::memcmp(turned.PixelAddress(0, y), whole->PixelAddress(0, y),
                                         std::size_t(whole->bounds.Width()) * whole->bytesPerPixel)
                             != 0;
            EXPECT_EQ(wrongRows, 0);
        }
    }
}

TEST(TurnUpright, TurningStripByStripGivesTheWholeTurn)
{
    for (int channels : {3, 1}) {
        CheckStripsGiveTheWholeTurn<std::uint8_t>(channels);
        CheckStripsGiveTheWholeTurn<std::uint16_t>(channels);
        CheckStripsGiveTheWholeTurn<float>(channels);
    }
}

// In EXIF terms 1 is already upright and 2, 4, 5 and 7 involve a mirror; 0, 9 and -6 lie outside
// the defined range.
TEST(TurnUpright, LeavesMirroredAndUnknownOrientationsToTheCaller)
{
    const BVImageBuffer source = Numbered<std::uint8_t>(0, 0);
    for (int orientation : {0, 1, 2, 4, 5, 7, 9, -6})
        EXPECT_FALSE(TurnUpright(source, orientation)) << orientation;
}

TEST(ApplyOrientation, TurnsEightBitBuffersByTheirOwnSampleSizeAndResetsTheOrientation)
{
    auto owner = boost::make_shared<BVImageBuffer>(Numbered<std::uint8_t>(0, 0));
    int orientation = 6;
    ImageIO::ApplyOrientation(owner, orientation);
    // The number must change along with the pixels, or a second call would turn the picture again.
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(owner->bounds, IntRect(0, 0, 2, 3));
    EXPECT_EQ(owner->PixelAddress(0, 0)[0], 100); // from the bottom-left pixel

    orientation = 5;
    // Comparing addresses shows that the owner keeps the very same buffer, not an equal copy.
    const BVImageBuffer* before = owner.get();
    ImageIO::ApplyOrientation(owner, orientation);
    EXPECT_EQ(orientation, 5);
    EXPECT_EQ(owner.get(), before);
}

} // namespace
