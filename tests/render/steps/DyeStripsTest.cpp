#include <gtest/gtest.h>

#include "render/steps/ApplyDyeColors.h"
#include "render/steps/ApplyDyeColorsInternal.h"

namespace {

// The declared defaults: strip 1 passes red, yellow and magenta, strip 2 yellow, green
// and cyan, strip 3 cyan, blue and magenta; dyes red, green and blue.
const int DefaultAmounts[DyeComponentCount][DyeStripCount] = {
    {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 100, 100}, {0, 0, 100}, {100, 0, 100}};
const unsigned char DefaultDyes[DyeStripCount][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

const int AllPassStripOne[DyeComponentCount][DyeStripCount] = {
    {100, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 0, 0}};
const unsigned char WhiteBlackBlack[DyeStripCount][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}};

const unsigned char CyanGreenBlue[DyeStripCount][3] = {{0, 255, 255}, {0, 255, 0}, {0, 0, 255}};

struct DyeCase
{
    const char* name;
    const int (*amounts)[DyeStripCount];
    const unsigned char (*dyes)[3];
    bool additive;
    float in[3];
    float out[3];
};

const DyeCase DyeCases[] = {
    {"pure red keeps its colour", DefaultAmounts, DefaultDyes, true, {1, 0, 0}, {1, 0, 0}},
    {"pure green keeps its colour", DefaultAmounts, DefaultDyes, true, {0, 1, 0}, {0, 1, 0}},
    {"pure blue keeps its colour", DefaultAmounts, DefaultDyes, true, {0, 0, 1}, {0, 0, 1}},
    {"grey reads its level in every strip", DefaultAmounts, DefaultDyes, true, {0.4f, 0.4f, 0.4f}, {0.4f, 0.4f, 0.4f}},
    {"white dye on an all-pass strip gives the largest sample", AllPassStripOne, WhiteBlackBlack, true,
     {0.2f, 0.7f, 0.5f}, {0.7f, 0.7f, 0.7f}},
    {"white dye, magenta sector", AllPassStripOne, WhiteBlackBlack, true, {0.9f, 0.1f, 0.6f}, {0.9f, 0.9f, 0.9f}},
    // Yellow (1, 1, 0): red weight 0, yellow weight 1. Strip 1 and 2 pass yellow, strip 3
    // holds it back, so red and green light add, blue stays dark.
    {"yellow through the default strips", DefaultAmounts, DefaultDyes, true, {1, 1, 0}, {1, 1, 0}},
    {"white stays white when stacked", DefaultAmounts, DefaultDyes, false, {1, 1, 1}, {1, 1, 1}},
    // Pure blue reads 0 in strips 1 and 2: the cyan dye of strip 1 blocks red, the green
    // dye of strip 2 blocks red and blue at full density; strip 3 reads 1 and lets all
    // pass, so only green is left.
    {"a strip reading 0 lets its dye act fully", DefaultAmounts, CyanGreenBlue, false, {0, 0, 1}, {0, 1, 0}},
    // Black: every strip reads 0, so every dye complement acts at full density.
    {"black stays black when stacked", DefaultAmounts, DefaultDyes, false, {0, 0, 0}, {0, 0, 0}},
};

TEST(DyeStrips, PrintsWorkedColours)
{
    for (const DyeCase& c : DyeCases) {
        const DyeStrips strips = MakeDyeStrips(c.amounts, c.dyes, c.additive);
        float rgb[3] = {c.in[0], c.in[1], c.in[2]};
        PrintThroughDyeStrips(strips, rgb);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(rgb[channel], c.out[channel], 1e-6f) << c.name << ", channel " << channel;
    }
}

TEST(DyeStrips, SplitsIntoTwoNeighbouringComponentsPerSector)
{
    struct SplitCase
    {
        float rgb[3];
        DyeComponent first, second;
        float firstWeight, secondWeight;
    };
    const SplitCase cases[] = {
        {{1.0f, 0.5f, 0.25f}, DyeRed, DyeYellow, 0.5f, 0.25f},
        {{0.5f, 1.0f, 0.25f}, DyeYellow, DyeGreen, 0.25f, 0.5f},
        {{0.25f, 1.0f, 0.5f}, DyeGreen, DyeCyan, 0.5f, 0.25f},
        {{0.25f, 0.5f, 1.0f}, DyeCyan, DyeBlue, 0.25f, 0.5f},
        {{0.5f, 0.25f, 1.0f}, DyeBlue, DyeMagenta, 0.5f, 0.25f},
        {{1.0f, 0.25f, 0.5f}, DyeMagenta, DyeRed, 0.25f, 0.5f},
    };
    for (const SplitCase& c : cases) {
        float weights[DyeComponentCount];
        const float largest = SplitIntoDyeComponents(c.rgb[0], c.rgb[1], c.rgb[2], weights);
        EXPECT_EQ(largest, 1.0f);
        for (int component = 0; component < DyeComponentCount; ++component) {
            const float expected = component == c.first ? c.firstWeight
                                   : component == c.second ? c.secondWeight
                                                           : 0.0f;
            EXPECT_FLOAT_EQ(weights[component], expected) << "component " << component << " of "
                                                          << c.rgb[0] << ", " << c.rgb[1] << ", " << c.rgb[2];
        }
    }
}

TEST(DyeStrips, AmountsOutsidePercentRangeStillGiveReadingsInRange)
{
    int amounts[DyeComponentCount][DyeStripCount];
    for (auto& row : amounts)
        for (int& amount : row)
            amount = -300;
    const unsigned char dyes[DyeStripCount][3] = {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}};
    for (bool additive : {true, false}) {
        const DyeStrips strips = MakeDyeStrips(amounts, dyes, additive);
        float rgb[3] = {0.9f, 0.1f, 0.3f};
        PrintThroughDyeStrips(strips, rgb);
        for (float value : rgb) {
            EXPECT_GE(value, 0.0f);
            EXPECT_LE(value, 1.0f);
        }
    }
}

} // namespace
