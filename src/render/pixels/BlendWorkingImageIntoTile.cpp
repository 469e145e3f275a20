#include "render/pixels/BlendWorkingImageIntoTile.h"

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/framework/RenderContext.h"
#include "render/framework/VectorInstructions.h"
#include "render/pixels/ConvertToFloat.h"

template <typename T>
void BlendWorkingImageIntoTile(const Image<float>& working, float strength, Image<T>& tile)
{
    const IntRect overlap = tile.Bounds().Intersected(working.Bounds());
    if (overlap.IsEmpty())
        return;
    const int first = tile.layout.FirstColourIndex();
    const int end = first + tile.layout.colourChannels;
    const auto blend = [strength](float sample, T& out) {
        const float original = ToWorkingValue<T>(out);
        out = FromFloat<T>(original + (sample - original) * strength);
    };
    // The samples of a run, several at a time: the two rows never overlap.
    const auto blendRun = [&blend](const float* __restrict in, T* __restrict out, int count) {
        for (int i = 0; i < count; ++i)
            blend(in[i], out[i]);
    };
    // Pixels of colour samples alone, side by side in both images, make each row one run
    // of samples, which the compiler blends several at a time.
    const bool packed = first == 0 && end == tile.layout.totalChannels && tile.pixelStride == end
                        && working.pixelStride == end;
    const int run = overlap.Width() * end;
    // At the widest vectors the processor has, as many samples at a time as they hold.
    RunWithVectorInstructions(WidestVectorInstructions(), [&] {
        for (int y = overlap.top; y < overlap.bottom; ++y) {
            const float* in = working.PixelAddress(overlap.left, y);
            T* out = tile.PixelAddress(overlap.left, y);
            if (packed) {
                blendRun(in, out, run);
                continue;
            }
            for (int x = overlap.left; x < overlap.right; ++x, in += working.pixelStride, out += tile.pixelStride)
                for (int c = first; c < end; ++c)
                    blend(in[c], out[c]);
        }
    });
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
