// Texture files, as a layer names them: read by the reader their bytes choose (the
// program's JPEG and PNG decoders; GIF, BMP, icons and every other kind refused from their
// first bytes), reduced and turned by the file's metadata, then fitted and blended into a
// tile, so that textures of every shape a file can give reach the fitting code.

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "FuzzInput.h"
#include "imaging/color/ColorModel.h"
#include "imaging/model/Image.h"
#include "render/layers/LoadTextureImage.h"
#include "render/layers/SingleLayer.h"

namespace {

const IntRect Picture(0, 0, 31, 20);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // No suffix: the reader goes by the contents, as for a texture whatever its name.
    const QString path = WriteFuzzFile(data, size, QString());
    SingleLayer layer;
    TextureFailure failure;
    if (LoadTextureImage(layer.texture, path, nullptr, &failure) != BVResult::Success) {
        // Every failure but a cancel (there is none here) names the file.
        RequireFuzz(!failure.why.isEmpty());
        return 0;
    }
    layer.visible = true;
    layer.textureLoaded = true;
    Image<float> tile(PixelLayout{RgbModel, 3, false, 1, 1, 3}, Picture);
    for (int y = Picture.top; y < Picture.bottom; ++y)
        for (int x = Picture.left; x < Picture.right; ++x)
            for (int s = 0; s < 3; ++s)
                tile.PixelAddress(x, y)[s] = 0.25f;
    layer.FitToImage(Picture, tile);
    return 0;
}
