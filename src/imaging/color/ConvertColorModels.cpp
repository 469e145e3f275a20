/*
 * Converts colour values by a few fixed formulas, without ICC profiles.
 */
#include "imaging/color/ConvertColorModels.h"

#include <algorithm>

#include "imaging/color/CmykToRgb.h"
#include "imaging/color/ColorModel.h"

void ConvertColorModels(int fromModel, const qint16 fromValues[4], int toModel, qint16 toValues[4])
{
    if (fromModel == toModel) {
        std::copy(fromValues, fromValues + 4, toValues);
    } else if (fromModel == RgbModel && toModel == GrayModel) {
        // The sum is an int, so it cannot overflow qint16; adding 1 rounds to nearest: 0, 0, 2
        // gives 1.
        const qint16 gray = qint16((fromValues[0] + fromValues[1] + fromValues[2] + 1) / 3);
        std::fill(toValues, toValues + 4, gray);
    } else if (fromModel == CmykModel && toModel == RgbModel) {
        double cmyk[4];
        // Stored inks run backwards: 255 is no ink, 0 is full ink.
        for (int i = 0; i < 4; ++i)
            cmyk[i] = (255 - fromValues[i]) / 255.0;
        double rgb[3];
        CmykToRgb(cmyk, rgb);
        for (int i = 0; i < 3; ++i)
            toValues[i] = qint16(rgb[i] * 255);
        toValues[3] = 255;
    }
}
