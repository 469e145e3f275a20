#include "imaging/resample/ResampleFiltered.h"

#include "imaging/resample/ClampToPixelRange.h"
#include "imaging/resample/ClampToRange.h"
#include "imaging/resample/FilterTapWeights.h"
#include "imaging/resample/ReflectIndex.h"
#include "imaging/resample/ResamplePosition.h"
#include "imaging/resample/RoundHalfUp.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace ImageResize {
namespace {

template <typename T>
T ToSample(float v);

template <>
unsigned char ToSample<unsigned char>(float v)
{
    return static_cast<unsigned char>(ClampToPixelRange<unsigned char>(RoundHalfUp(v)));
}

template <>
unsigned short ToSample<unsigned short>(float v)
{
    return static_cast<unsigned short>(ClampToPixelRange<unsigned short>(RoundHalfUp(v)));
}

template <>
float ToSample<float>(float v)
{
    return ClampToRange<float>(v, 0.0f, 1.0f);
}

// A tap index relative to the source's first row or column, brought inside [0, size - 1].
// One mirror suffices for ordinary images; sources of a few pixels (a 2 x 3000 photo
// reduced for a thumbnail) have taps further out, which the clamp holds at the edge.
int MirroredIndex(int index, int size)
{
    return std::clamp(ReflectIndex(index, 0, size - 1), 0, size - 1);
}

// Four floats filtered side by side: one pixel's samples in the horizontal pass, four
// consecutive samples of a row in the vertical one. Each lane does exactly the scalar
// sum of its sample, in tap order and without fused operations, so the bytes written
// are those of a sample-by-sample loop.
typedef float Lanes __attribute__((vector_size(16)));

Lanes LoadLanes(const float* samples)
{
    Lanes lanes;
    std::memcpy(&lanes, samples, sizeof lanes);
    return lanes;
}

// Integer samples are widened to ints before they become floats: plain SSE2 converts
// ints to floats in one instruction, bytes and 16-bit words not at all. Both steps are
// exact, so the values are those of a scalar conversion.
typedef int Ints __attribute__((vector_size(16)));

// Source samples as floats, four at a time.
template <typename T>
void ConvertToFloat(const T* samples, std::size_t count, float* out)
{
    typedef T Narrow __attribute__((vector_size(4 * sizeof(T))));
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        Narrow narrow;
        std::memcpy(&narrow, samples + k, sizeof narrow);
        Lanes lanes;
        if constexpr (std::is_integral_v<T>)
            lanes = __builtin_convertvector(__builtin_convertvector(narrow, Ints), Lanes);
        else
            lanes = __builtin_convertvector(narrow, Lanes);
        std::memcpy(out + k, &lanes, sizeof lanes);
    }
    for (; k < count; ++k)
        out[k] = static_cast<float>(samples[k]);
}

template <typename T, int Taps>
class SeparableResampler
{
public:
    SeparableResampler(Image<T>& tile, const Image<T>& source, const std::vector<float>& table, float range)
        : tile(tile), source(source), table(table), range(range), tileBounds(tile.Bounds()),
          sourceBounds(source.Bounds()), tileWidth(tileBounds.Width()), channels(source.pixelStride),
          samplesPerPixel(std::min(source.pixelStride, tile.pixelStride)),
          rowLength(static_cast<std::size_t>(tileWidth) * static_cast<std::size_t>(source.pixelStride))
    {
    }

    void Run(double scaleX, double scaleY)
    {
        // Working arrays are allocated once per call, never per row: the taps of every
        // column, then the ring together with the converted source span (padded so that a
        // four-lane load of its last pixel stays inside).
        std::vector<int> offsets(static_cast<std::size_t>(tileWidth) * Taps);
        std::vector<float> weights(static_cast<std::size_t>(tileWidth) * Taps);
        columnOffsets = offsets.data();
        columnWeights = weights.data();
        PrepareColumns(scaleX);
        std::vector<float> rows(rowLength * Taps + spanLength + LanePadding);
        ring = rows.data();
        span = ring + rowLength * Taps;

        for (int j = 0; j < tileBounds.Height(); ++j)
            ProduceRow(j, scaleY);
    }

private:
    static constexpr std::size_t LanePadding = 4;

    // The weights of every column's taps, and their source columns, mirrored into the
    // source, as offsets into the span of source samples the tile needs: only that span
    // is converted to floats per row.
    void PrepareColumns(double scaleX)
    {
        int first = 0;
        int last = 0;
        for (int i = 0; i < tileWidth; ++i) {
            const int firstTap = Weights(ScaledPosition(tileBounds.left + i, scaleX), columnWeights + i * Taps);
            for (int m = 0; m < Taps; ++m) {
                const int column = MirroredIndex(firstTap + m - sourceBounds.left, sourceBounds.Width());
                columnOffsets[i * Taps + m] = column;
                first = i == 0 && m == 0 ? column : std::min(first, column);
                last = std::max(last, column);
            }
        }
        spanFirst = static_cast<std::size_t>(first) * channels;
        spanLength = tileWidth > 0 ? static_cast<std::size_t>(last - first + 1) * channels : 0;
        for (int k = 0; k < tileWidth * Taps; ++k)
            columnOffsets[k] = (columnOffsets[k] - first) * channels;
    }

    int Weights(float position, float* weights) const
    {
        return FilterTapWeights<Taps>(position, table.data(), static_cast<int>(table.size()) - 1, range, weights);
    }

    // The window of Taps source rows advances with the tile rows; rows still in it keep
    // their ring slot, rows that enter it are filtered into the slots of rows that left.
    void ProduceRow(int j, double scaleY)
    {
        float rowWeights[Taps];
        const int top = Weights(ScaledPosition(tileBounds.top + j, scaleY), rowWeights);
        if (!windowFilled || top < windowTop || top - windowTop >= Taps) {
            for (int m = 0; m < Taps; ++m) {
                slots[m] = m;
                FilterSourceRow(top + m, RingRow(m));
            }
        } else if (top > windowTop) {
            const int advance = top - windowTop;
            int rotated[Taps];
            for (int m = 0; m < Taps; ++m)
                rotated[m] = slots[(m + advance) % Taps];
            std::copy(rotated, rotated + Taps, slots);
            for (int m = Taps - advance; m < Taps; ++m)
                FilterSourceRow(top + m, RingRow(m));
        }
        windowTop = top;
        windowFilled = true;
        FilterVertically(j, rowWeights);
    }

    float* RingRow(int windowPosition) const
    {
        return ring + static_cast<std::size_t>(slots[windowPosition]) * rowLength;
    }

    void FilterSourceRow(int row, float* out) const
    {
        const T* samples = source.Data()
                           + static_cast<std::ptrdiff_t>(MirroredIndex(row - sourceBounds.top, sourceBounds.Height()))
                                 * source.rowStride
                           + spanFirst;
        ConvertToFloat(samples, spanLength, span);

        // Photos have three or four samples per pixel: one vector of lanes holds them.
        if (channels == 3)
            FilterSpanInLanes<3>(out);
        else if (channels == 4)
            FilterSpanInLanes<4>(out);
        else
            FilterSpan(out);
    }

    template <int Channels>
    void FilterSpanInLanes(float* out) const
    {
        for (int i = 0; i < tileWidth; ++i) {
            const int* offsets = columnOffsets + i * Taps;
            const float* weights = columnWeights + i * Taps;
            Lanes sum = LoadLanes(span + offsets[0]) * weights[0];
            for (int m = 1; m < Taps; ++m)
                sum = sum + LoadLanes(span + offsets[m]) * weights[m];
            std::memcpy(out + static_cast<std::size_t>(i) * Channels, &sum, Channels * sizeof(float));
        }
    }

    void FilterSpan(float* out) const
    {
        for (int i = 0; i < tileWidth; ++i) {
            const int* offsets = columnOffsets + i * Taps;
            const float* weights = columnWeights + i * Taps;
            float* pixel = out + static_cast<std::size_t>(i) * channels;
            for (int s = 0; s < channels; ++s) {
                float sum = span[offsets[0] + s] * weights[0];
                for (int m = 1; m < Taps; ++m)
                    sum = sum + span[offsets[m] + s] * weights[m];
                pixel[s] = sum;
            }
        }
    }

    void FilterVertically(int j, const float* rowWeights) const
    {
        const float* rows[Taps];
        for (int m = 0; m < Taps; ++m)
            rows[m] = RingRow(m);
        T* out = tile.Data() + static_cast<std::ptrdiff_t>(j) * tile.rowStride;
        if (tile.pixelStride == channels)
            FilterPackedRow(rows, rowWeights, out);
        else
            FilterPixels(rows, rowWeights, out);
    }

    // Tile pixels as wide as the source's: the row is one run of samples, four at a time.
    void FilterPackedRow(const float* const* rows, const float* rowWeights, T* out) const
    {
        std::size_t at = 0;
        for (; at + 4 <= rowLength; at += 4) {
            Lanes sum = LoadLanes(rows[0] + at) * rowWeights[0];
            for (int m = 1; m < Taps; ++m)
                sum = sum + LoadLanes(rows[m] + at) * rowWeights[m];
            for (int k = 0; k < 4; ++k)
                out[at + k] = ToSample<T>(sum[k]);
        }
        for (; at < rowLength; ++at)
            out[at] = ToSample<T>(VerticalSum(rows, rowWeights, at));
    }

    void FilterPixels(const float* const* rows, const float* rowWeights, T* out) const
    {
        for (int i = 0; i < tileWidth; ++i)
            for (int s = 0; s < samplesPerPixel; ++s)
                out[i * tile.pixelStride + s] =
                    ToSample<T>(VerticalSum(rows, rowWeights, static_cast<std::size_t>(i) * channels + s));
    }

    static float VerticalSum(const float* const* rows, const float* rowWeights, std::size_t at)
    {
        float sum = rows[0][at] * rowWeights[0];
        for (int m = 1; m < Taps; ++m)
            sum = sum + rows[m][at] * rowWeights[m];
        return sum;
    }

    Image<T>& tile;
    const Image<T>& source;
    const std::vector<float>& table;
    const float range;
    const IntRect tileBounds;
    const IntRect sourceBounds;
    const int tileWidth;
    const int channels;
    const int samplesPerPixel;
    const std::size_t rowLength;

    int* columnOffsets = nullptr;
    float* ring = nullptr;
    float* columnWeights = nullptr;
    float* span = nullptr;
    std::size_t spanFirst = 0;
    std::size_t spanLength = 0;
    int slots[Taps] = {};
    int windowTop = 0;
    bool windowFilled = false;
};

template <typename T, int Taps>
void ResampleSeparable(Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
                       const IntRect& destinationRect, const std::vector<float>& table, float range)
{
    if (tile.Bounds().IsEmpty() || source.Bounds().IsEmpty() || table.empty()
        || destinationRect.Width() == 0 || destinationRect.Height() == 0)
        return;
    SeparableResampler<T, Taps>(tile, source, table, range)
        .Run(ScaleBetween(sourceRect.Width(), destinationRect.Width()),
             ScaleBetween(sourceRect.Height(), destinationRect.Height()));
}

} // namespace

template <typename T>
void ResampleFiltered(Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
                      const IntRect& destinationRect, const std::vector<float>& table)
{
    ResampleSeparable<T, 4>(tile, source, sourceRect, destinationRect, table, 2.0f);
}

template <typename T>
void ResampleFilteredWide(Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
                          const IntRect& destinationRect, const std::vector<float>& table)
{
    ResampleSeparable<T, 8>(tile, source, sourceRect, destinationRect, table, 4.0f);
}

template void ResampleFiltered<unsigned char>(Image<unsigned char>&, const Image<unsigned char>&, const IntRect&,
                                              const IntRect&, const std::vector<float>&);
template void ResampleFiltered<unsigned short>(Image<unsigned short>&, const Image<unsigned short>&, const IntRect&,
                                               const IntRect&, const std::vector<float>&);
template void ResampleFiltered<float>(Image<float>&, const Image<float>&, const IntRect&, const IntRect&,
                                      const std::vector<float>&);
template void ResampleFilteredWide<unsigned char>(Image<unsigned char>&, const Image<unsigned char>&,
                                                  const IntRect&, const IntRect&, const std::vector<float>&);
template void ResampleFilteredWide<unsigned short>(Image<unsigned short>&, const Image<unsigned short>&,
                                                   const IntRect&, const IntRect&, const std::vector<float>&);
template void ResampleFilteredWide<float>(Image<float>&, const Image<float>&, const IntRect&, const IntRect&,
                                          const std::vector<float>&);

} // namespace ImageResize
