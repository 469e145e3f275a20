// Throughput of laying one texture layer over a 500 x 500 float working tile of a
// 6000 x 4000 photo (the texture stretched over the whole photo, only the texels under the
// tile resampled), in megapixels of tile per second: RGB and grey textures, with and
// without alpha, upright and turned, for each blend mode.
#include "measuring/Measurement.h"

#include <boost/make_shared.hpp>
#include <cmath>

#include "imaging/color/ColorModel.h"
#include "render/layers/SingleLayer.h"

namespace {

const IntRect Photo(0, 0, 6000, 4000);
const IntRect Tile(2500, 1500, 3000, 2000);

boost::shared_ptr<Image<unsigned char>> MakeTexture(int width, int height, bool gray, bool alpha)
{
    const PixelLayout layout = PixelLayout{gray ? GrayModel : RgbModel, gray ? 1 : 3, alpha, 1, 1, 0}.Consistent();
    auto texture = boost::make_shared<Image<unsigned char>>(layout, IntRect(0, 0, width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int s = 0; s < layout.totalChannels; ++s)
                texture->PixelAddress(x, y)[s] =
                    static_cast<unsigned char>(128 + 100 * std::sin(0.05 * x + s) * std::cos(0.07 * y));
    return texture;
}

Image<float> MakeTile()
{
    Image<float> tile(PixelLayout{RgbModel, 3, false, 1, 1, 3}, Tile);
    for (int y = Tile.top; y < Tile.bottom; ++y)
        for (int x = Tile.left; x < Tile.right; ++x)
            for (int s = 0; s < 3; ++s)
                tile.PixelAddress(x, y)[s] = 0.5f;
    return tile;
}

// Arguments: blend mode, grey texture, texture alpha, portrait texture (turned onto the
// landscape photo).
void FitLayer(benchmark::State& state)
{
    const bool portrait = state.range(3) != 0;
    SingleLayer layer;
    layer.visible = true;
    layer.blendMode = static_cast<int>(state.range(0));
    layer.opacity = 0.8f;
    layer.texture = portrait ? MakeTexture(1000, 1500, state.range(1) != 0, state.range(2) != 0)
                             : MakeTexture(1500, 1000, state.range(1) != 0, state.range(2) != 0);
    Image<float> tile = MakeTile();
    for (auto _ : state) {
        layer.FitToImage(Photo, tile);
        benchmark::ClobberMemory();
    }
    state.counters["MPixel/s"] = benchmark::Counter(static_cast<double>(Tile.Width()) * Tile.Height() * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

MEASURE(FitLayer)
    ->ArgNames({"mode", "grey", "alpha", "turned"})
    ->ArgsProduct({{SingleLayer::Normal, SingleLayer::Overlay}, {0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

MEASUREMENTS_MAIN()
