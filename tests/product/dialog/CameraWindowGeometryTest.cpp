#include <gtest/gtest.h>

#include "product/dialog/CameraWindowGeometry.h"
#include "support/QtPrinters.h"

namespace {

using namespace CameraWindowGeometry;

TEST(CameraWindowGeometry, TheGripScalesTheWindowWithTheCursor)
{
    const struct
    {
        const char* name;
        QSize window;
        QPoint press;
        QPoint cursor;
        QSize size;
    } cases[] = {
        {"no move keeps the size", {1000, 700}, {980, 690}, {980, 690}, {1000, 700}},
        {"twice as far, twice as large", {800, 630}, {790, 620}, {1580, 1240}, {1600, 1260}},
        {"fractions truncate", {1000, 700}, {990, 690}, {500, 500}, {505, 507}},
        {"a press on the edge counts one pixel in", {1000, 700}, {0, 0}, {2, 3}, {2000, 2100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GripSize(c.cursor, RatiosOfPress(c.window, c.press)), c.size) << c.name;
}

TEST(CameraWindowGeometry, RestoringWithoutAnEarlierPlaceTakesTheMiddleOfTheScreen)
{
    EXPECT_EQ(RestoredArea(QRect(0, 0, 1280, 800)), QRect(256, 160, 768, 480));
    EXPECT_EQ(RestoredArea(QRect(1920, 30, 1001, 1001)), QRect(1920 + 200, 30 + 200, 601, 601));
}

// The title area reaches down to the foot of the photo strip, which scales with the camera.
TEST(CameraWindowGeometry, TheTitleAreaEndsAtTheFootOfTheStrip)
{
    EXPECT_EQ(TitleAreaHeight(QSize(2100, 1450)), 385);
    EXPECT_EQ(TitleAreaHeight(QSize(1050, 725)), 193);
    // A wider window stretches a column band: the height stays that of the scaled picture.
    EXPECT_EQ(TitleAreaHeight(QSize(2100, 725)), 193);
}

// Wherever the camera is put, its title area stays on a screen, whole in height and over a
// quarter of its width at least: the nearest such place, on whichever screen is nearest.
TEST(CameraWindowGeometry, TheTitleAreaStaysOnAScreen)
{
    const QRect first(0, 0, 1280, 800);
    const QRect second(1280, 0, 1920, 1080);
    const QSize camera(800, 630);
    constexpr int title = 160;
    const struct
    {
        const char* name;
        QPoint at;
        QList<QRect> screens;
        QPoint kept;
    } cases[] = {
        {"on the screen", {100, 100}, {first}, {100, 100}},
        {"above the top, mostly off to the left", {-593, -422}, {first}, {-593, 0}},
        {"three quarters off to the left", {-600, 100}, {first}, {-600, 100}},
        {"further off to the left", {-790, 100}, {first}, {-600, 100}},
        {"off to the right", {1200, 100}, {first}, {1080, 100}},
        {"the title area below the bottom", {100, 700}, {first}, {100, 640}},
        {"onto the screen beside", {1200, 100}, {first, second}, {1200, 100}},
        {"below the lower screen, beside the taller one", {2000, 950}, {first, second}, {2000, 920}},
        {"a screen lower than the title area holds its top", {50, 50}, {QRect(0, 0, 1000, 100)}, {50, 0}},
        {"no screen", {-5000, -5000}, {}, {-5000, -5000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeptReachable(QRect(c.at, camera), title, c.screens), c.kept) << c.name;
}

} // namespace
