/*
 * Lists the preset files of a folder and renders a photo with the parameters of one of them. The
 * constructor makes the filter and settles the neutral parameters; ParametersFor lays a preset
 * file over these, and Render takes the resulting map through the full-size render in one call.
 * Photos are copied into the renderer's buffers and back as three bytes per pixel.
 */
#include "presets/PresetRenderer.h"

#include <QDir>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstring>

#include "filters/CreateFilter.h"
#include "filters/SettingXml.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/render/FullSizeRenderRequest.h"
#include "output/render/RenderFullSize.h"
#include "render/layers/TexturesFolder.h"

namespace {

// The textures folder is asked through a plain function; one renderer per program.
QString texturesParentFolder;

// Has no argument to tell renderers apart, so a second renderer with another folder would change
// the answer for the first as well.
QString TexturesParent()
{
    return texturesParentFolder;
}

// The pipelines' layer compositions look the textures folder up when they are built, so
// the folder is set before the filter is made.
boost::shared_ptr<Filter> FilterReadingTexturesFrom(const QString& texturesParent)
{
    texturesParentFolder = texturesParent;
    SetSharedDataFolderQuery(TexturesParent);
    return CreateFilter(OmbrelFilterType);
}

// Goes with the packed three-byte pixels that BufferFrom writes and ImageFrom reads; the three
// must change together.
const PixelLayout Rgb{0, 3, false, 1, 1, 3};

// Expects Format_RGB888. Rows are copied one by one because QImage pads each to a multiple of four
// bytes: a row 5 pixels wide has 15 bytes of colour but takes 16.
boost::shared_ptr<BVImageBuffer> BufferFrom(const QImage& rgb)
{
    auto buffer = boost::make_shared<BVImageBuffer>(0, 0, rgb.width(), rgb.height(), 1, 3);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(buffer->PixelAddress(0, y), rgb.constScanLine(y), std::size_t(rgb.width()) * 3);
    return buffer;
}

// Reads from (0, 0), so the buffer's bounds must begin there, as those made in Render do.
QImage ImageFrom(const BVImageBuffer& buffer)
{
    QImage image(buffer.bounds.Width(), buffer.bounds.Height(), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), buffer.PixelAddress(0, y), std::size_t(image.width()) * 3);
    return image;
}

} // namespace

PresetRenderer::PresetRenderer(const QString& settingsFolder, const QString& texturesParent)
    : settingsFolder(settingsFolder), filter(FilterReadingTexturesFrom(texturesParent))
{
    // The filter's defaults come first, so they stand if the folder has no Neutral preset. Presets
    // needs the filter for its class name, so the filter must already exist here.
    filter->GetDefaultParameters(neutralParameters);
    for (const PresetFile& preset : Presets()) {
        if (preset.category.isEmpty() && preset.name == QLatin1String("Neutral"))
            SettingXml::ReadFile(preset.path, neutralParameters);
    }
}

QList<PresetFile> PresetRenderer::Presets() const
{
    QList<PresetFile> presets;
    const QDir folder(settingsFolder);
    for (const QString& entry : folder.entryList(QStringList(QStringLiteral("*.f1s")), QDir::Files, QDir::Name)) {
        PresetFile preset;
        preset.path = folder.absoluteFilePath(entry);
        QString description;
        if (SettingXml::ReadFileHeader(preset.path, filter->ClassName(), preset.name, preset.category, description))
            presets << preset;
    }
    // An empty category sorts before the others, which puts Neutral ahead of Film, Frame and Mood.
    // Presets equal in both keep the order of their file names.
    std::stable_sort(presets.begin(), presets.end(), [](const PresetFile& a, const PresetFile& b) {
        return std::make_pair(a.category, a.name) < std::make_pair(b.category, b.name);
    });
    return presets;
}

// Starts from the neutral values because a Film, Mood or Frame file stores only its own part. The
// map is overwritten even when reading fails and false is returned.
bool PresetRenderer::ParametersFor(const PresetFile& preset, ParameterMap& parameters) const
{
    parameters = neutralParameters;
    return SettingXml::ReadFile(preset.path, parameters);
}

QImage PresetRenderer::Render(const ParameterMap& parameters, const QImage& photo, int seed) const
{
    const QImage rgb = photo.convertToFormat(QImage::Format_RGB888);
    FullSizeRenderRequest request(parameters, Rgb);
    request.filter = filter;
    request.threaded = false;
    request.randomSeed = seed;
    request.mode = FullSizeRenderRequest::ThumbnailMode;
    // All three rectangles cover the whole photo, so it is rendered in one piece.
    request.filterRect = request.inputBoundsRect = request.imageRect = IntRect(0, 0, rgb.width(), rgb.height());
    request.sourceBuffer = BufferFrom(rgb);
    request.destinationBuffer = boost::make_shared<BVImageBuffer>(0, 0, rgb.width(), rgb.height(), 1, 3);
    // Any result but zero is a failure and gives a null image, which callers must check for.
    if (RenderFullSize(request) != 0)
        return QImage();
    return ImageFrom(*request.destinationBuffer);
}
