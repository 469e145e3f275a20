#pragma once

// What the samples of a pixel mean: colour model, colour channels and the alpha sample.
// A plain aggregate of six fields, written in this order, e.g. {0, 3, false, 1, 1, 3}.
struct PixelLayout
{
    // colourModel value for samples of any colour model.
    static constexpr int AnyColourModel = 666;

    // Colour model code of the colour samples (0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 Gray) or
    // AnyColourModel.
    int colourModel = AnyColourModel;
    int colourChannels = 0;
    bool hasAlpha = false;
    // Every layout the program makes has 1; it only takes part in matching.
    int alphaMode = 1;
    // Non-zero: alpha follows the colour samples; zero: it precedes them.
    int alphaLast = 1;
    int totalChannels = 0;

    // The same layout with totalChannels recomputed from the colour channels and alpha.
    constexpr PixelLayout Consistent() const
    {
        PixelLayout layout = *this;
        layout.totalChannels = colourChannels + (hasAlpha ? 1 : 0);
        return layout;
    }

    // Index of the alpha sample within a pixel (meaningful only with alpha).
    constexpr int AlphaIndex() const { return alphaLast ? colourChannels : 0; }
    // Index of the first colour sample: 1 when alpha comes first.
    constexpr int FirstColourIndex() const { return hasAlpha && !alphaLast ? 1 : 0; }

    // Layouts match when their pixels hold the same colour channels and the same kind of
    // alpha; where the alpha sample sits does not matter (copies move it).
    constexpr bool Matches(const PixelLayout& other) const
    {
        return (colourModel == other.colourModel || colourModel == AnyColourModel
                || other.colourModel == AnyColourModel)
               && colourChannels == other.colourChannels && hasAlpha == other.hasAlpha
               && (!hasAlpha || alphaMode == other.alphaMode);
    }

    constexpr bool operator==(const PixelLayout& other) const
    {
        return colourModel == other.colourModel && colourChannels == other.colourChannels
               && hasAlpha == other.hasAlpha && alphaMode == other.alphaMode && alphaLast == other.alphaLast
               && totalChannels == other.totalChannels;
    }
    constexpr bool operator!=(const PixelLayout& other) const { return !(*this == other); }
};
