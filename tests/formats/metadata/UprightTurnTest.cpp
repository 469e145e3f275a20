#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "formats/metadata/UprightTurn.h"

// The one mapping of a photo's pixels to where they lie upright: the decoded pixels, the
// rows turned as they arrive and the points an Exif block names all follow it, so a
// wrong corner here turns them all the wrong way together.

namespace {

// A picture stored 3 pixels wide and 2 high.
constexpr std::int64_t Width = 3;
constexpr std::int64_t Height = 2;

} // namespace

TEST(UprightTurn, MovesTheStoredTopLeftCornerWhereEachTurnTakesIt)
{
    const struct
    {
        int orientation;
        std::int64_t turnedWidth;
        // Where the stored top-left and top-right pixels lie once turned.
        std::pair<std::int64_t, std::int64_t> topLeft;
        std::pair<std::int64_t, std::int64_t> topRight;
    } cases[] = {
        {1, 3, {0, 0}, {2, 0}},
        // Half a turn: top left becomes bottom right.
        {3, 3, {2, 1}, {0, 1}},
        // A quarter turn clockwise: the top row becomes the right column, top to bottom.
        {6, 2, {1, 0}, {1, 2}},
        // A quarter turn counter-clockwise: the top row becomes the left column, bottom to top.
        {8, 2, {0, 2}, {0, 0}},
        // Mirrored orientations and unknown codes are not turned.
        {2, 3, {0, 0}, {2, 0}},
        {5, 3, {0, 0}, {2, 0}},
        {0, 3, {0, 0}, {2, 0}},
    };
    for (const auto& c : cases) {
        const UprightTurn turn(c.orientation, Width, Height);
        EXPECT_EQ(turn.TurnedWidth(), c.turnedWidth) << "orientation " << c.orientation;
        EXPECT_EQ(turn.TurnedWidth() * turn.TurnedHeight(), Width * Height) << "orientation " << c.orientation;
        std::pair<std::int64_t, std::int64_t> at;
        turn.Turned(0, 0, at.first, at.second);
        EXPECT_EQ(at, c.topLeft) << "orientation " << c.orientation;
        turn.Turned(Width - 1, 0, at.first, at.second);
        EXPECT_EQ(at, c.topRight) << "orientation " << c.orientation;
    }
}

TEST(UprightTurn, StoredUndoesTurnedForEveryPixelAndFillsTheTurnedPicture)
{
    for (const int orientation : {1, 3, 6, 8}) {
        const UprightTurn turn(orientation, Width, Height);
        std::set<std::pair<std::int64_t, std::int64_t>> reached;
        for (std::int64_t y = 0; y < Height; ++y) {
            for (std::int64_t x = 0; x < Width; ++x) {
                std::int64_t turnedX = -1;
                std::int64_t turnedY = -1;
                turn.Turned(x, y, turnedX, turnedY);
                EXPECT_TRUE(turnedX >= 0 && turnedX < turn.TurnedWidth() && turnedY >= 0 && turnedY < turn.TurnedHeight())
                    << "orientation " << orientation << ": (" << x << ", " << y << ") lands outside";
                reached.insert({turnedX, turnedY});
                std::int64_t storedX = -1;
                std::int64_t storedY = -1;
                turn.Stored(turnedX, turnedY, storedX, storedY);
                EXPECT_EQ(std::make_pair(storedX, storedY), std::make_pair(x, y)) << "orientation " << orientation;
            }
        }
        EXPECT_EQ(reached.size(), std::size_t(Width * Height)) << "orientation " << orientation;
    }
}
