/*
 * Checks the caption built from a photo's path and filter parameters, and the proportions at which
 * a photo counts as too skinny.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterCodes.h"
#include "parameters/ParameterMap.h"
#include "sharing/facebook/PhotoCaption.h"
#include "support/QtPrinters.h"

namespace {

TEST(PhotoCaption, NamesThePhotoAndEachSwitchedOnPart)
{
    using namespace ParameterCodes;
    ParameterMap parameters;
    parameters.insert(FilmControlEnabled, true);
    parameters.insert(FilmPartialSettingName, QStringLiteral("Velvet 100"));
    // The name below is set although the switch is off: "Mood: OFF" shows that the switch decides,
    // not the name.
    parameters.insert(LensControlEnabled, false);
    parameters.insert(LensPartialSettingName, QStringLiteral("Dusk"));
    // The frame's switch is missing: it counts as off.
    parameters.insert(FramePartialSettingName, QStringLiteral("Polar"));
    EXPECT_EQ(PhotoCaption(QStringLiteral("/photos/trip.2024.jpg"), parameters),
              QStringLiteral("trip.2024\nFilm: Velvet 100\nMood: OFF\nFrame: OFF\n"));
}

TEST(PhotoCaption, TooSkinnyAtOneToThree)
{
    struct Case
    {
        int width;
        int height;
        bool skinny;
    };
    // Exactly 1:3 counts, lying or standing: 333 x 3 = 999 fits into 1000, 334 x 3 = 1002 does
    // not. A zero width is not skinny.
    for (const Case& c : {Case{3000, 1000, true}, Case{333, 1000, true}, Case{2999, 1000, false},
                          Case{334, 1000, false}, Case{1000, 1000, false}, Case{0, 1000, false}})
        EXPECT_EQ(IsTooSkinny(c.width, c.height), c.skinny) << c.width << "x" << c.height;
}

} // namespace
