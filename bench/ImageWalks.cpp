// Cost of walking pixels with the image iterators against a plain pointer loop, and of the
// 16-to-8-bit conversion, over a 12-megapixel RGB picture.
#include "measuring/Measurement.h"

#include "imaging/color/ConvertTo8Bit.h"
#include "imaging/model/Image.h"

namespace {

// Prepared fills a row as Width() * 3 consecutive samples, so it relies on pixels of three
// adjacent samples with no gap between them.
const PixelLayout Rgb{0, 3, false, 1, 1, 3};
const IntRect Picture(0, 0, 4000, 3000);

template <typename T>
Image<T> Prepared()
{
    Image<T> image(Rgb, Picture);
    for (int y = Picture.top; y < Picture.bottom; ++y)
        for (int i = 0; i < Picture.Width() * 3; ++i)
            image.PixelAddress(0, y)[i] = static_cast<T>(i % 200);
    return image;
}

// A render step's loop, as the steps write it: one function walking one tile.
template <typename Iterator>
__attribute__((noinline)) void MixRedWithBlue(Image<float>& image)
{
    // Start has to come before the first IsValid, and Samples is asked again for each pixel
    // because Advance moves on.
    Iterator iterator(image);
    for (iterator.Start(nullptr, 0.0, 1.0); iterator.IsValid(); iterator.Advance()) {
        float* samples = iterator.Samples();
        samples[0] = samples[0] * 0.5f + samples[2];
    }
}

template <typename Iterator>
void IteratorWalk(benchmark::State& state)
{
    // The image is reused across iterations without growing out of range: blue never changes, so
    // red closes in on twice blue. The first pixel, with red 0 and blue 2, goes 2, 3, 3.5 and on
    // towards 4.
    Image<float> image = Prepared<float>();
    for (auto _ : state) {
        MixRedWithBlue<Iterator>(image);
        benchmark::DoNotOptimize(image.Data());
    }
    state.SetItemsProcessed(state.iterations() * Picture.Width() * Picture.Height());
}
// Both instances do the same arithmetic per pixel, so a gap between them comes from the walk
// itself.
MEASURE(IteratorWalk<Image<float>::LeftToRightTopToBottomIterator>)->Unit(benchmark::kMillisecond);
MEASURE(IteratorWalk<Image<float>::TopToBottomLeftToRightIterator>)->Unit(benchmark::kMillisecond);

void PlainPointerLoop(benchmark::State& state)
{
    Image<float> image = Prepared<float>();
    for (auto _ : state) {
        for (int y = Picture.top; y < Picture.bottom; ++y) {
            // The address is taken afresh for each row, so the loop needs no assumption about how
            // rows follow one another; within a row it steps by pixelStride.
            float* samples = image.PixelAddress(Picture.left, y);
            for (int x = Picture.left; x < Picture.right; ++x, samples += image.pixelStride)
                samples[0] = samples[0] * 0.5f + samples[2];
        }
        benchmark::DoNotOptimize(image.Data());
    }
    state.SetItemsProcessed(state.iterations() * Picture.Width() * Picture.Height());
}
MEASURE(PlainPointerLoop)->Unit(benchmark::kMillisecond);

void SixteenToEightBit(benchmark::State& state)
{
    const Image<unsigned short> source = Prepared<unsigned short>();
    // Allocated once, outside the timing. The source is const, so unlike the walks above each
    // iteration works on identical input.
    Image<unsigned char> destination(Rgb, Picture);
    for (auto _ : state) {
        ConvertTo8Bit(source, destination);
        benchmark::DoNotOptimize(destination.Data());
    }
    state.SetItemsProcessed(state.iterations() * Picture.Width() * Picture.Height());
}
MEASURE(SixteenToEightBit)->Unit(benchmark::kMillisecond);

} // namespace

MEASUREMENTS_MAIN()
