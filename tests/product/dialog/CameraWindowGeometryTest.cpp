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

} // namespace
