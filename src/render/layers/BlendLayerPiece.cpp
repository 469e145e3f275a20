#include "render/layers/BlendLayerPiece.h"

#include "render/layers/SingleLayer.h"

namespace {

template <int Mode>
float Blended(float t, float g);

template <>
float Blended<SingleLayer::Normal>(float t, float)
{
    return t;
}

template <>
float Blended<SingleLayer::Multiply>(float t, float g)
{
    return t * g;
}

template <>
float Blended<SingleLayer::Screen>(float t, float g)
{
    return 1.0f - (1.0f - t) * (1.0f - g);
}

// Overlay is decided by the photo's value, so the texture's contrast is laid over the
// photo's tones rather than the reverse.
template <>
float Blended<SingleLayer::Overlay>(float t, float g)
{
    return g <= 0.5f ? 2.0f * t * g : 1.0f - 2.0f * (1.0f - t) * (1.0f - g);
}

// The walk of the tile that follows the piece's rows: where a piece row starts in the
// tile, and how far apart its pixels and its rows land there.
struct TileWalk
{
    float* firstRow;
    std::ptrdiff_t pixelStep;
    std::ptrdiff_t rowStep;
};

TileWalk WalkFor(Image<float>& tile, bool turned)
{
    const IntRect& bounds = tile.Bounds();
    if (!turned)
        return {tile.PixelAddress(bounds.left, bounds.top), tile.pixelStride, tile.rowStride};
    // The piece's first row lies along the tile's rightmost column, top down; each next
    // row one column to the left.
    return {tile.PixelAddress(bounds.right - 1, bounds.top), tile.rowStride, -tile.pixelStride};
}

template <int Mode, bool HasAlpha>
void Blend(const Image<unsigned char>& piece, const TileWalk& walk, int channels, float opacity)
{
    const IntRect& bounds = piece.Bounds();
    const int alphaIndex = piece.layout.AlphaIndex();
    const int width = bounds.Width();
    float* tileRow = walk.firstRow;
    for (int y = bounds.top; y < bounds.bottom; ++y, tileRow += walk.rowStep) {
        const unsigned char* texel = piece.PixelAddress(bounds.left, y);
        float* sample = tileRow;
        for (int x = 0; x < width; ++x, texel += piece.pixelStride, sample += walk.pixelStep) {
            const float weight = HasAlpha ? opacity * (static_cast<float>(texel[alphaIndex]) / 255.0f) : opacity;
            for (int k = 0; k < channels; ++k) {
                const float t = static_cast<float>(texel[k]) / 255.0f;
                const float g = sample[k];
                sample[k] = g + weight * (Blended<Mode>(t, g) - g);
            }
        }
    }
}

template <int Mode>
void BlendInMode(const Image<unsigned char>& piece, const TileWalk& walk, int channels, float opacity)
{
    if (piece.layout.hasAlpha)
        Blend<Mode, true>(piece, walk, channels, opacity);
    else
        Blend<Mode, false>(piece, walk, channels, opacity);
}

bool PieceFitsTile(const IntRect& piece, const IntRect& tile, bool turned)
{
    return turned ? piece.Width() == tile.Height() && piece.Height() == tile.Width()
                  : piece.Width() == tile.Width() && piece.Height() == tile.Height();
}

} // namespace

void BlendLayerPiece(const Image<unsigned char>& piece, Image<float>& tile, int channels, float opacity,
                     int blendMode, bool turned)
{
    if (piece.Bounds().IsEmpty() || !PieceFitsTile(piece.Bounds(), tile.Bounds(), turned))
        return;
    const TileWalk walk = WalkFor(tile, turned);
    switch (blendMode) {
    case SingleLayer::Normal:
        BlendInMode<SingleLayer::Normal>(piece, walk, channels, opacity);
        break;
    case SingleLayer::Multiply:
        BlendInMode<SingleLayer::Multiply>(piece, walk, channels, opacity);
        break;
    case SingleLayer::Screen:
        BlendInMode<SingleLayer::Screen>(piece, walk, channels, opacity);
        break;
    case SingleLayer::Overlay:
        BlendInMode<SingleLayer::Overlay>(piece, walk, channels, opacity);
        break;
    default:
        break;
    }
}
