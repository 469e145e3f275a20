// Layer-composition texts, as setting files carry them: parsed into a fresh composition and
// into one that already holds layers (the render reuses its compositions), left valid
// either way, written back unchanged, and blended with stand-in textures, so that every
// blend mode, resize mode and opacity a text can give reaches the fitting code.

#include <boost/make_shared.hpp>
#include <cstdint>

#include "FuzzInput.h"
#include "imaging/color/ColorModel.h"
#include "imaging/model/Image.h"
#include "render/layers/LayerComposition.h"

namespace {

const IntRect Picture(0, 0, 24, 17);
// A tile that does not start at the picture's corner, as most render tiles do not.
const IntRect Tile(5, 3, 19, 17);

bool IsValid(const LayerComposition& composition)
{
    const int count = static_cast<int>(composition.layers.size());
    return count == 0 ? composition.currentLayer < 0
                      : composition.currentLayer >= 0 && composition.currentLayer < count;
}

// Textures of the shapes files give: grey or colour, with or without alpha, wider or
// higher than the picture, a single pixel.
boost::shared_ptr<Image<unsigned char>> StandInTexture(std::size_t index)
{
    struct Shape
    {
        int width;
        int height;
        bool gray;
        bool alpha;
    };
    static const Shape shapes[] = {{7, 3, false, false}, {1, 1, true, false}, {5, 40, false, true}, {9, 9, true, true}};
    const Shape& shape = shapes[index % (sizeof shapes / sizeof shapes[0])];
    const PixelLayout layout =
        PixelLayout{shape.gray ? GrayModel : RgbModel, shape.gray ? 1 : 3, shape.alpha, 1, 1, 0}.Consistent();
    auto texture = boost::make_shared<Image<unsigned char>>(layout, IntRect(0, 0, shape.width, shape.height));
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x)
            for (int s = 0; s < layout.totalChannels; ++s)
                texture->PixelAddress(x, y)[s] = static_cast<unsigned char>(x * 37 + y * 11 + s * 70);
    return texture;
}

Image<float> GreyTile()
{
    Image<float> tile(PixelLayout{RgbModel, 3, false, 1, 1, 3}, Tile);
    for (int y = Tile.top; y < Tile.bottom; ++y)
        for (int x = Tile.left; x < Tile.right; ++x)
            for (int s = 0; s < 3; ++s)
                tile.PixelAddress(x, y)[s] = 0.5f;
    return tile;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(FuzzBytes(data, size));

    LayerComposition fresh;
    fresh.FromString(text);
    RequireFuzz(IsValid(fresh));
    RequireFuzz(fresh.layers.size() <= std::size_t(LayerComposition::MaxLayerCount));
    LayerComposition reused;
    for (int i = 0; i < 3; ++i)
        reused.AddLayer();
    reused.FromString(text);
    RequireFuzz(IsValid(reused));

    // What was written reads back as the same composition.
    const QString written = fresh.ToString();
    LayerComposition reread;
    reread.FromString(written);
    RequireFuzz(reread.ToString() == written);

    // Textures are the texture loader's business; here each layer gets a stand-in.
    for (std::size_t i = 0; i < fresh.layers.size(); ++i) {
        fresh.layers[i]->texture = StandInTexture(i);
        fresh.layers[i]->textureLoaded = true;
    }
    Image<float> tile = GreyTile();
    fresh.FitLayersToImage(Picture, tile);
    return 0;
}
