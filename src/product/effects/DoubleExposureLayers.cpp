/*
 * Turns photo paths into the text of a layer composition and reads such text back: the builders
 * fill a local composition and return its ToString, the check parses with FromString.
 */
#include "product/effects/DoubleExposureLayers.h"

#include <QDir>

#include "render/layers/LayerComposition.h"

namespace {

// Faint enough that the photo underneath stays the picture.
constexpr float DoubleExposureOpacity = 0.25f;

} // namespace

QString DoubleExposureLayers(const QStringList& photoPaths)
{
    LayerComposition layers;
    layers.Clear();
    for (const QString& path : photoPaths) {
        // Tested before each AddLayer, so the paths past the limit are dropped silently.
        if (!layers.HasRoomForLayer())
            break;
        layers.AddLayer();
        SingleLayer& layer = *layers.GetLayer(int(layers.layers.size()) - 1);
        layer.SetTextureFile(QDir::fromNativeSeparators(path));
        layer.blendMode = SingleLayer::Normal;
        layer.resizeMode = SingleLayer::NoRotate;
        layer.opacity = DoubleExposureOpacity;
        layer.visible = true;
    }
    return layers.ToString();
}

QString NoDoubleExposure()
{
    LayerComposition layers;
    layers.Clear();
    return layers.ToString();
}

bool ShowsDoubleExposure(const QString& layers)
{
    LayerComposition composition;
    composition.FromString(layers);
    // The empty test must come first: front() on an empty container is undefined.
    return !composition.layers.empty() && composition.layers.front()->visible;
}
