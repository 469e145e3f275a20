/*
 * Resizes a tile with a weighted filter in two passes, using 4 taps per axis or 8 in the wide
 * form. Run works out the source offsets and weights of each tile column once, then makes the tile
 * from top to bottom. For each tile row, the source rows in its window are filtered horizontally
 * into a ring of float rows, which are then weighted vertically and converted to the tile's sample
 * type. Rows shared with the previous window stay in the ring, so tile rows depend on being made
 * in order.
 */
#include "imaging/ResampleFiltered.h"

#include "imaging/ClampToPixelRange.h"
#include "imaging/ClampToRange.h"
#include "imaging/FilterTapWeights.h"
#include "imaging/ReflectIndex.h"
#include "imaging/ResamplePosition.h"
#include "imaging/RoundHalfUp.h"

#include <algorithm>

namespace ImageResize {
namespace {

// Has no general body: a sample type needs its own specialization. Integer types are rounded and
// then clamped before the narrowing cast; without the clamp, a sum of 255.6 would round to 256 and
// wrap to 0 in a byte.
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
    // Float samples are not rounded, but values outside 0..1 are cut to that range, including
    // those the source itself held.
    return ClampToRange<float>(v, 0.0f, 1.0f);
}

// A tap index relative to the source's first row or column, brought inside [0, size - 1].
// One mirror suffices for ordinary images; sources of a few pixels (a 2 x 3000 photo
// reduced for a thumbnail) have taps further out, which the clamp holds at the edge.
int MirroredIndex(int index, int size)
{
    return std::clamp(ReflectIndex(index, 0, size - 1), 0, size - 1);
}

// The state of one resize. Tile, source and table are references and must outlive the object. Run
// is meant to be called once per object, because the window state it leaves behind describes a
// ring that is gone when it returns.
template <typename T, int Taps>
class SeparableResampler
{
public:
    SeparableResampler(Image<T>& tile, const Image<T>& source, const std::vector<float>& table, float range)
        : tile(tile), source(source), table(table), range(range), tileBounds(tile.Bounds()),
          sourceBounds(source.Bounds()), tileWidth(tileBounds.Width()),
          samplesPerPixel(std::min(source.pixelStride, tile.pixelStride)),
          rowLength(static_cast<std::size_t>(tileWidth) * static_cast<std::size_t>(source.pixelStride))
    {
    }

    void Run(double scaleX, double scaleY)
    {
        // One allocation for all column weights and the ring, one for the column offsets.
        std::vector<float> floats(static_cast<std::size_t>(tileWidth) * Taps + rowLength * Taps);
        std::vector<int> offsets(static_cast<std::size_t>(tileWidth) * Taps);
        // These pointers borrow from the two local vectors and are valid only until Run returns.
        // For 100 columns, 4 taps and 3 source samples per pixel, the weights take 400 floats and
        // the ring the next 1200.
        columnWeights = floats.data();
        ring = columnWeights + static_cast<std::size_t>(tileWidth) * Taps;
        columnOffsets = offsets.data();

        PrepareColumns(scaleX);
        for (int j = 0; j < tileBounds.Height(); ++j)
            ProduceRow(j, scaleY);
    }

private:
    // Weights returns the source column of the first tap, in absolute coordinates. With first 12,
    // a source starting at column 10, stride 3 and 4 taps, a wide enough source gives the offsets
    // 6, 9, 12 and 15. Mirroring the edges here keeps the pixel loops free of bounds checks.
    void PrepareColumns(double scaleX)
    {
        const int stride = source.pixelStride;
        for (int i = 0; i < tileWidth; ++i) {
            float* weights = columnWeights + i * Taps;
            const int first = Weights(ScaledPosition(tileBounds.left + i, scaleX), weights);
            for (int m = 0; m < Taps; ++m)
                columnOffsets[i * Taps + m] =
                    MirroredIndex(first + m - sourceBounds.left, sourceBounds.Width()) * stride;
        }
    }

    int Weights(float position, float* weights) const
    {
        // The table's last index is passed, not its size, so the table must not be empty;
        // ResampleSeparable checks that before it builds the object.
        return FilterTapWeights<Taps>(position, table.data(), static_cast<int>(table.size()) - 1, range, weights);
    }

    // The window of Taps source rows advances with the tile rows; rows still in it keep
    // their ring slot, rows that enter it are filtered into the slots of rows that left.
    void ProduceRow(int j, double scaleY)
    {
        float rowWeights[Taps];
        const int top = Weights(ScaledPosition(tileBounds.top + j, scaleY), rowWeights);
        // The whole window is filtered anew for the first tile row, when the window moves back, or
        // when it jumps so far that no row is shared. When top has not changed, neither branch
        // runs and the ring serves again as it is.
        if (!windowFilled || top < windowTop || top - windowTop >= Taps) {
            for (int m = 0; m < Taps; ++m) {
                slots[m] = m;
                FilterSourceRow(top + m, RingRow(m));
            }
        } else if (top > windowTop) {
            // With 4 taps, slots 0 1 2 3 and top going from 10 to 11, the slots become 1 2 3 0.
            // Only row 14 is then filtered, into slot 0, where row 10 was. The separate array is
            // needed because the rotation still reads entries that writing in place would have
            // replaced.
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

    // Maps a position in the window to its place in the ring, so advancing the window moves slot
    // numbers and no pixel data. Slots must be up to date before this is called.
    float* RingRow(int windowPosition) const
    {
        return ring + static_cast<std::size_t>(slots[windowPosition]) * rowLength;
    }

    void FilterSourceRow(int row, float* out) const
    {
        // Photos have one, three or four samples per pixel; a fixed count lets the
        // compiler keep each pixel's sums in registers.
        switch (source.pixelStride) {
        case 1:
            FilterSourceRow<1>(SourceRow(row), out, 1);
            break;
        case 3:
            FilterSourceRow<3>(SourceRow(row), out, 3);
            break;
        case 4:
            FilterSourceRow<4>(SourceRow(row), out, 4);
            break;
        default:
            FilterSourceRow<0>(SourceRow(row), out, source.pixelStride);
            break;
        }
    }

    // Channels 0 stands for a count known only at run time (given as stride).
    template <int Channels>
    void FilterSourceRow(const T* samples, float* out, int stride) const
    {
        // With a count fixed by the template this is a compile-time constant; 0 falls back to
        // stride.
        const int count = Channels > 0 ? Channels : stride;
        for (int i = 0; i < tileWidth; ++i) {
            const int* offsets = columnOffsets + i * Taps;
            const float* weights = columnWeights + i * Taps;
            float* pixel = out + static_cast<std::size_t>(i) * count;
            for (int s = 0; s < count; ++s) {
                float sum = static_cast<float>(samples[offsets[0] + s]) * weights[0];
                for (int m = 1; m < Taps; ++m)
                    sum = sum + static_cast<float>(samples[offsets[m] + s]) * weights[m];
                // The sum stays an unrounded, unclamped float, so precision is lost only once, in
                // the final conversion.
                pixel[s] = sum;
            }
        }
    }

    // Takes an absolute source row that may lie outside the image. Mirroring happens only on this
    // read: the window keeps the unmirrored numbers, so its advance stays a simple difference even
    // at the edges.
    const T* SourceRow(int row) const
    {
        const T* first = source.Data();
        return first + static_cast<std::ptrdiff_t>(MirroredIndex(row - sourceBounds.top, sourceBounds.Height()))
                           * source.rowStride;
    }

    void FilterVertically(int j, const float* rowWeights) const
    {
        const float* rows[Taps];
        for (int m = 0; m < Taps; ++m)
            rows[m] = RingRow(m);
        T* out = tile.Data() + static_cast<std::ptrdiff_t>(j) * tile.rowStride;
        const int inStride = source.pixelStride;
        const int outStride = tile.pixelStride;
        for (int i = 0; i < tileWidth; ++i) {
            for (int s = 0; s < samplesPerPixel; ++s) {
                // Ring rows keep the source's pixel spacing while the output uses the tile's. With
                // 4 source samples and 3 tile samples, pixel 2 reads from index 8 and writes from
                // index 6. Only the samples both have are written.
                const int at = i * inStride + s;
                float sum = rows[0][at] * rowWeights[0];
                for (int m = 1; m < Taps; ++m)
                    sum = sum + rows[m][at] * rowWeights[m];
                out[i * outStride + s] = ToSample<T>(sum);
            }
        }
    }

    // Members are initialized in the order declared here, whatever the constructor's list says.
    // tileWidth reads tileBounds and rowLength reads tileWidth, so each must stay below what it
    // reads.
    Image<T>& tile;
    const Image<T>& source;
    const std::vector<float>& table;
    const float range;
    const IntRect tileBounds;
    const IntRect sourceBounds;
    const int tileWidth;
    const int samplesPerPixel;
    const std::size_t rowLength;

    float* columnWeights = nullptr;
    int* columnOffsets = nullptr;
    float* ring = nullptr;
    int slots[Taps] = {};
    int windowTop = 0;
    bool windowFilled = false;
};

template <typename T, int Taps>
void ResampleSeparable(Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
                       const IntRect& destinationRect, const std::vector<float>& table, float range)
{
    // Returns with the tile unchanged. An empty source would leave MirroredIndex no valid index,
    // and an empty table would make the last index -1.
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
    // The range is half the number of taps, here 2 for 4 and in the wide form 4 for 8; the two
    // values belong together.
    ResampleSeparable<T, 4>(tile, source, sourceRect, destinationRect, table, 2.0f);
}

template <typename T>
void ResampleFilteredWide(Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
                          const IntRect& destinationRect, const std::vector<float>& table)
{
    ResampleSeparable<T, 8>(tile, source, sourceRect, destinationRect, table, 4.0f);
}

// The template bodies are visible only in this source file, so a further sample type needs its own
// instantiation here as well as a ToSample specialization.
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
