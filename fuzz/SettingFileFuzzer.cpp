// Setting files (".f1s"): read by both readers (the setting reader every dialog uses, as a
// file and as the text kept in the preferences, and the filter's own), then a small photo
// is rendered with what was read, so that any value a file can carry reaches the render
// steps. The render must succeed and stay small.

#include <QString>
#include <boost/make_shared.hpp>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "filters/CreateFilter.h"
#include "filters/SettingXml.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/render/FullSizeRenderRequest.h"
#include "output/render/RenderFullSize.h"
#include "parameters/ParameterCodes.h"

namespace {

const IntRect Photo(0, 0, 24, 16);

boost::shared_ptr<Filter>& ProductFilter()
{
    static boost::shared_ptr<Filter> filter = CreateFilter(OmbrelFilterType);
    return filter;
}

boost::shared_ptr<BVImageBuffer> SourcePhoto()
{
    auto photo = boost::make_shared<BVImageBuffer>(Photo.left, Photo.top, Photo.right, Photo.bottom, 1, 3);
    for (int y = Photo.top; y < Photo.bottom; ++y)
        for (int i = 0; i < Photo.Width() * 3; ++i)
            photo->PixelAddress(0, y)[i] = static_cast<unsigned char>(i * 13 + y * 29);
    return photo;
}

void Render(ParameterMap parameters)
{
    // Texture files are the texture target's business; fuzzed paths must not reach the
    // machine's files, so the layers stay as declared.
    ParameterMap defaults;
    ProductFilter()->GetDefaultParameters(defaults);
    for (const int code : {ParameterCodes::TextureAndFrameLayers, ParameterCodes::MultipleExposureLayers,
                           ParameterCodes::LightLeaksLayers})
        parameters.insert(code, defaults.value(code));

    FullSizeRenderRequest request(parameters, PixelLayout{0, 3, false, 1, 1, 3});
    request.filter = ProductFilter();
    request.threaded = false;
    request.mode = FullSizeRenderRequest::NoEventsMode;
    request.filterRect = request.inputBoundsRect = request.imageRect = Photo;
    request.sourceBuffer = SourcePhoto();
    request.destinationBuffer =
        boost::make_shared<BVImageBuffer>(Photo.left, Photo.top, Photo.right, Photo.bottom, 1, 3);
    if (RenderFullSize(request) != BVResult::Success)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzTarget();
    ProductFilter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    Filter& filter = *ProductFilter();

    // As a file, listed and loaded: the reader takes the encoding from the document.
    const QString path = WriteFuzzFile(data, size, QStringLiteral(".f1s"));
    ParameterMap fromFile;
    filter.GetDefaultParameters(fromFile);
    SettingXml::ReadFile(path, fromFile);
    QString name, category, description;
    SettingXml::ReadFileHeader(path, filter.ClassName(), name, category, description);

    // As text, the way the last-used setting comes back from the preferences.
    const QString text = QString::fromUtf8(bytes);
    ParameterMap fromPreferences;
    filter.GetDefaultParameters(fromPreferences);
    SettingXml::ReadString(text, fromPreferences);
    ParameterMap fromText;
    QString errors;
    filter.ReadSetting(text, fromText, errors);

    Render(fromFile);
    Render(fromPreferences);
    Render(fromText);
    return 0;
}
