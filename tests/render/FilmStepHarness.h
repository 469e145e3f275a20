#pragma once

#include <QVariant>
#include <functional>
#include <initializer_list>
#include <utility>

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "parameters/ParameterMap.h"
#include "render/framework/AbortTester.h"
#include "render/framework/RenderContext.h"

// What the film step tests share: a context for a whole picture, a colourful test picture
// and a runner that renders a picture as one task or as several tiles with a margin, the
// way the tile task does.

class NeverAborts : public AbortTester
{
public:
    bool IsAborted() override { return false; }
    void ThrowIfAborted() override {}
};

// The colour-film filter's declared defaults (its own table, the common one and the
// setting's), as a new photo starts from them, with changes: a case states only what it is
// about.
ParameterMap FilmDefaults(std::initializer_list<std::pair<int, QVariant>> changes = {});
// The same for the black-and-white filter (its own table, the common one and the setting's).
ParameterMap BlackAndWhiteDefaults(std::initializer_list<std::pair<int, QVariant>> changes = {});

constexpr PixelLayout RgbLayout{0, 3, false, 1, 1, 3};
constexpr PixelLayout RgbaLayout{0, 3, true, 1, 1, 4};

// A render of the whole of picture (full-resolution coordinates) at 1 / inverseScale.
template <typename T>
RenderContext<T> MakeStepContext(const IntRect& picture, ParameterMap& parameters, AbortTester& abortTester,
                                 double inverseScale = 1.0, int randomSeed = 7)
{
    RenderContext<T> context;
    context.filterRect = picture;
    context.inputBoundsRect = picture;
    context.imageRect = picture;
    context.scaledFilterRect = picture.Scaled(1.0 / inverseScale);
    context.scaledInputBoundsRect = context.scaledFilterRect;
    context.parameters = &parameters;
    context.abortTester = &abortTester;
    context.inverseScale = inverseScale;
    context.randomSeed = randomSeed;
    return context;
}

// A picture of smooth colour gradients and sharp detail with no pixel exactly grey (the
// grain gives grey pixels a hue that depends on tiling). Samples lie within 0.02..0.98;
// with alpha, alpha varies too.
Image<float> MakeTestPicture(const IntRect& rect, const PixelLayout& layout = RgbLayout);

// The same picture in 8-bit or 16-bit samples (v * 255 or v * 32768, rounded).
template <typename T>
Image<T> MakeTestPictureOf(const IntRect& rect);

using FloatStep = std::function<void(Image<float>& work)>;

// Runs step on the picture as tileCount tiles (IntRect::SplitIntoTiles), each on a
// working copy of the tile grown by margin and kept inside the picture, and assembles the
// tiles proper. One tile is the whole picture.
Image<float> RunInTiles(const Image<float>& picture, unsigned tileCount, int margin, const FloatStep& step);

// Largest absolute difference between two images of one rectangle and layout.
double MaxDifference(const Image<float>& a, const Image<float>& b);

// Whether every sample of two images of one rectangle and layout is the same.
template <typename T>
bool SameSamples(const Image<T>& a, const Image<T>& b);

// A fingerprint of every sample (64-bit FNV-1a over the sample bytes, row by row), for
// renders whose exact bytes are recorded.
template <typename T>
unsigned long long SampleHash(const Image<T>& image);

// Allocates floats, fills them with not-a-number and frees them again, so that the
// allocator's next block of that size shows whatever its user leaves unwritten.
void PoisonFreedMemory(size_t floats);

// A copy of an image (same layout and rectangle).
template <typename T>
Image<T> CopyOf(const Image<T>& image);
