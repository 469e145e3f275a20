/*
 * Converts colour samples in place between straight and premultiplied alpha, to be used as a pair
 * around a blur. Neither function looks at the current alpha mode, so calling one twice in a row
 * scales the colours twice.
 */
#include "render/blur/PremultiplyAlpha.h"

#include "render/pixels/ForEachPixel.h"

namespace {

constexpr int PremultipliedAlphaMode = 0;
constexpr int StraightAlphaMode = 1;

// Calls change(colourSamples, alpha) for every pixel of an image with alpha.
template <typename Change>
void ForEachPixelWithAlpha(Image<float>& image, Change change)
{
    const PixelLayout& layout = image.layout;
    // Offset of the alpha sample from the first colour sample.
    const int alphaOffset = layout.AlphaIndex() - layout.FirstColourIndex();
    const int colourChannels = layout.colourChannels;
    ForEachPixel(image, nullptr, nullptr, [&](float* colour, int, int) { change(colour, colourChannels, colour[alphaOffset]); });
}

} // namespace

void PremultiplyAlpha(Image<float>& image)
{
    if (!image.layout.hasAlpha)
        return;
    ForEachPixelWithAlpha(image, [](float* colour, int count, float alpha) {
        for (int channel = 0; channel < count; ++channel)
            colour[channel] *= alpha;
    });
    image.layout.alphaMode = PremultipliedAlphaMode;
}

void UnpremultiplyAlpha(Image<float>& image)
{
    if (!image.layout.hasAlpha)
        return;
    ForEachPixelWithAlpha(image, [](float* colour, int count, float alpha) {
        // Avoids dividing by zero. Elsewhere the division undoes the product: 0.8 at alpha 0.5 was
        // stored as 0.4 and comes back as 0.8, provided that alpha has not changed in between.
        if (alpha > 0.0f)
            for (int channel = 0; channel < count; ++channel)
                colour[channel] /= alpha;
    });
    image.layout.alphaMode = StraightAlphaMode;
}
