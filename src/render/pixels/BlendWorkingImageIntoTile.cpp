#include "render/pixels/BlendWorkingImageIntoTile.h"

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/framework/RenderContext.h"
#include "render/pixels/ConvertToFloat.h"

template <typename T>
void BlendWorkingImageIntoTile(const Image<float>& working, float strength, Image<T>& tile)
{
    const IntRect overlap = tile.Bounds().Intersected(working.Bounds());
    if (overlap.IsEmpty())
        return;
    const int first = tile.layout.FirstColourIndex();
    const int end = first + tile.layout.colourChannels;
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        const float* in = working.PixelAddress(overlap.left, y);
        T* out = tile.PixelAddress(overlap.left, y);
        for (int x = overlap.left; x < overlap.right; ++x, in += working.pixelStride, out += tile.pixelStride)
            for (int c = first; c < end; ++c) {
                const float original = ToWorkingValue<T>(out[c]);
                out[c] = FromFloat<T>(original + (in[c] - original) * strength);
            }
    }
}

template void BlendWorkingImageIntoTile<unsigned char>(const Image<float>&, float, Image<unsigned char>&);
template void BlendWorkingImageIntoTile<unsigned short>(const Image<float>&, float, Image<unsigned short>&);
template void BlendWorkingImageIntoTile<float>(const Image<float>&, float, Image<float>&);

template <typename T>
float OutputStrength(const RenderContext<T>& context)
{
    if (context.fullIntensity)
        return 1.0f;
    return static_cast<float>(GetDoubleParameter(*context.parameters, ParameterCodes::OutputIntensity)
                              * static_cast<double>(0.01f));
}

template float OutputStrength(const RenderContext<unsigned char>&);
template float OutputStrength(const RenderContext<unsigned short>&);
template float OutputStrength(const RenderContext<float>&);
