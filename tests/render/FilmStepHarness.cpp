/*
 * Supplies render tests with default parameters, repeatable pictures, a way to run a step tile by
 * tile, and comparisons of the results. A test usually makes a picture, passes it with a step to
 * RunInTiles, and compares the outcome exactly with SameSamples or within a tolerance with
 * MaxDifference. The pictures are computed from the pixel coordinates alone, so the same
 * coordinates give the same samples on every run.
 */
#include "render/FilmStepHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "filters/ParameterDeclarations.h"
#include "parameters/ParameterRegistry.h"

namespace {

// Smooth gradients plus a checker of fine detail, different per channel.
float Sample(int x, int y, int channel)
{
    // Stays between 0.15 and 0.85, so with the detail added a sample reaches 0.95 at most and the
    // clamp below does not flatten anything.
    const double smooth = 0.5 + 0.35 * std::sin(0.021 * x + 1.7 * channel) * std::cos(0.017 * y - 0.9 * channel);
    // The integer divisions make blocks of 3 x 5 pixels, one in four raised by 0.1. The channel
    // shifts the pattern: the block at 0, 0 is raised in channel 0 but not in channel 1.
    const double detail = ((x / 3 + y / 5 + channel) % 4 == 0) ? 0.1 : 0.0;
    return static_cast<float>(std::clamp(smooth + detail, 0.02, 0.98));
}

ParameterMap Defaults(const ParameterDeclarationTable& filmTable,
                      std::initializer_list<std::pair<int, QVariant>> changes)
{
    ParameterRegistry registry;
    registry.Declare(filmTable);
    registry.Declare(CommonParameterDeclarations());
    registry.Declare(SettingParameterDeclarations(4, true));
    ParameterMap parameters;
    registry.InsertDefaults(parameters);
    // Has to follow InsertDefaults: inserting under a key that is there replaces its value, so the
    // changes win over the defaults.
    for (const auto& change : changes)
        parameters.insert(change.first, change.second);
    return parameters;
}

} // namespace

ParameterMap FilmDefaults(std::initializer_list<std::pair<int, QVariant>> changes)
{
    return Defaults(ColorFilmParameterDeclarations(), changes);
}

ParameterMap BlackAndWhiteDefaults(std::initializer_list<std::pair<int, QVariant>> changes)
{
    return Defaults(BlackAndWhiteParameterDeclarations(), changes);
}

// Fills the rectangle from Sample; the layout must have at least three colour channels, as the
// grey check reads three.
Image<float> MakeTestPicture(const IntRect& rect, const PixelLayout& layout)
{
    Image<float> picture(layout, rect);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            float* pixel = picture.PixelAddress(x, y);
            for (int channel = 0; channel < layout.colourChannels; ++channel)
                pixel[channel] = Sample(x, y, channel);
            // Leaves no pixel exactly grey, since a grey one would look the same with its channels
            // swapped.
            if (pixel[0] == pixel[1] && pixel[1] == pixel[2])
                pixel[0] += 0.01f;
            // Alpha is zero on every seventh diagonal, such as at 3, 4, and elsewhere follows a
            // pattern of its own, with x and y exchanged.
            if (layout.hasAlpha)
                pixel[layout.AlphaIndex()] = ((x + y) % 7 == 0) ? 0.0f : Sample(y, x, 5);
        }
    return picture;
}

template <typename T>
Image<T> MakeTestPictureOf(const IntRect& rect)
{
    // Samples of one byte run to 255, those of two bytes to 32768 and not 65535. A value of 0.5
    // becomes 128 or 16384.
    const double fullScale = sizeof(T) == 1 ? 255.0 : 32768.0;
    const Image<float> floats = MakeTestPicture(rect);
    Image<T> picture(RgbLayout, rect);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int channel = 0; channel < 3; ++channel)
                picture.PixelAddress(x, y)[channel] = static_cast<T>(std::lround(floats.PixelAddress(x, y)[channel] * fullScale));
    return picture;
}

// The template bodies are in this source file, so other files can link only with the types
// instantiated here.
template Image<unsigned char> MakeTestPictureOf(const IntRect&);
template Image<unsigned short> MakeTestPictureOf(const IntRect&);

template <typename T>
Image<T> CopyOf(const Image<T>& image)
{
    Image<T> copy(image.layout, image.Bounds());
    copy.CopyFrom(image, image.Bounds());
    return copy;
}

template Image<unsigned char> CopyOf(const Image<unsigned char>&);
template Image<unsigned short> CopyOf(const Image<unsigned short>&);
template Image<float> CopyOf(const Image<float>&);

Image<float> RunInTiles(const Image<float>& picture, unsigned tileCount, int margin, const FloatStep& step)
{
    const IntRect bounds = picture.Bounds();
    Image<float> result(picture.layout, bounds);
    for (const IntRect& tile : bounds.SplitIntoTiles(tileCount)) {
        // The step sees the tile with its surroundings, cut off at the picture's edge: with margin
        // 8 in a picture 200 wide, columns 100 to 200 become 92 to 200.
        const IntRect working = tile.Inflated(margin).Intersected(bounds);
        Image<float> work(picture.layout, working);
        // Each tile starts from the untouched picture, never from the result, so the order of the
        // tiles does not matter.
        work.CopyFrom(picture, working);
        step(work);
        // Only the tile itself is kept. The pixels of the margin lacked neighbours of their own
        // and are computed again by the tile they belong to.
        result.CopyFrom(work, tile);
    }
    return result;
}

// The second image must cover the bounds of the first and have at least its channels; alpha counts
// like a colour.
double MaxDifference(const Image<float>& a, const Image<float>& b)
{
    double largest = 0.0;
    const IntRect bounds = a.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            for (int channel = 0; channel < a.layout.totalChannels; ++channel)
                largest = std::max(largest, std::fabs(double(a.PixelAddress(x, y)[channel]) - b.PixelAddress(x, y)[channel]));
    return largest;
}

template <typename T>
bool SameSamples(const Image<T>& a, const Image<T>& b)
{
    const IntRect bounds = a.Bounds();
    // Comes before any samples are read, as the row comparison relies on equal sizes.
    if (bounds != b.Bounds() || a.layout.totalChannels != b.layout.totalChannels)
        return false;
    const size_t rowBytes = size_t(bounds.Width()) * a.layout.totalChannels * sizeof(T);
    // Compares bits, not values, so 0.0 and -0.0 count as different. Going row by row leaves out
    // whatever lies between the rows.
    for (int y = bounds.top; y < bounds.bottom; ++y)
        if (std::memcmp(a.PixelAddress(bounds.left, y), b.PixelAddress(bounds.left, y), rowBytes) != 0)
            return false;
    return true;
}

template bool SameSamples(const Image<unsigned char>&, const Image<unsigned char>&);
template bool SameSamples(const Image<unsigned short>&, const Image<unsigned short>&);
template bool SameSamples(const Image<float>&, const Image<float>&);

template <typename T>
unsigned long long SampleHash(const Image<T>& image)
{
    // The 64-bit FNV-1a hash, starting value and multiplier included. It covers the bytes as they
    // lie in memory, so it depends on the machine's byte order, but not on where the bounds begin.
    unsigned long long hash = 14695981039346656037ull;
    const IntRect bounds = image.Bounds();
    const std::size_t rowBytes = static_cast<std::size_t>(bounds.Width()) * image.pixelStride * sizeof(T);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        const auto* byte = reinterpret_cast<const unsigned char*>(image.PixelAddress(bounds.left, y));
        for (std::size_t i = 0; i < rowBytes; ++i)
            hash = (hash ^ byte[i]) * 1099511628211ull;
    }
    return hash;
}

template unsigned long long SampleHash(const Image<unsigned char>&);
template unsigned long long SampleHash(const Image<unsigned short>&);
template unsigned long long SampleHash(const Image<float>&);

void PoisonFreedMemory(size_t floats)
{
    // Several blocks, freed in turn, so the next few allocations of that size get one.
    constexpr int Blocks = 8;
    float* blocks[Blocks];
    for (float*& block : blocks) {
        block = static_cast<float*>(std::malloc(floats * sizeof(float)));
        // NaN spreads through arithmetic, so a step that reads memory it has not written is likely
        // to show it in its result.
        std::fill(block, block + floats, std::numeric_limits<float>::quiet_NaN());
    }
    for (float* block : blocks)
        std::free(block);
}
