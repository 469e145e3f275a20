// Writes the inputs of the render-and-save benchmark: a large photo with detail everywhere
// (so that decoding, every film step and encoding do real work), a paper texture in a
// shared data folder, and a busy setting file that turns on grain, halation, blur,
// sharpening, vignette, dust and scratches and a texture layer.
//
//   bench_MakeBenchInputs --photo photo.jpg [--size 6000x4000] --setting busy.f1s --data folder
//                         [--double-exposure other.jpg]
//
// --double-exposure lays that photo over every photo the setting renders, as the
// double-exposure button does.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <cmath>
#include <cstdio>

#include "filters/CreateFilter.h"
#include "filters/SettingXml.h"
#include "parameters/ParameterCodes.h"
#include "product/effects/DoubleExposureLayers.h"
#include "render/layers/LayerComposition.h"
#include "support/BusyFilmParameters.h"
#include "BenchScene.h"

namespace {

using namespace ParameterCodes;

// A warm paper with fibres, for the texture layer.
QImage Paper(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int fibre = Speckle(x / 3, y) * 2 + Speckle(x, y / 5);
            row[3 * x] = Clamp(225 + fibre);
            row[3 * x + 1] = Clamp(215 + fibre);
            row[3 * x + 2] = Clamp(190 + fibre);
        }
    }
    return image;
}

bool WriteJpeg(const QImage& image, const QString& path, bool progressive = false)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"photo", "The photo to write.", "path"});
    parser.addOption({"size", "Width x height of the photo.", "WxH", "6000x4000"});
    parser.addOption({"progressive", "Write the photo as a progressive JPEG."});
    parser.addOption({"setting", "The busy setting file to write.", "path"});
    parser.addOption({"data", "Shared data folder that receives Textures/bench/paper.jpg.", "folder"});
    parser.addOption({"double-exposure", "A photo the setting lays over every photo.", "path"});
    parser.process(app);

    if (parser.isSet("photo")) {
        const QStringList size = parser.value("size").split('x');
        if (size.size() != 2 || size[0].toInt() < 1 || size[1].toInt() < 1) {
            std::fprintf(stderr, "bad size %s\n", qPrintable(parser.value("size")));
            return 2;
        }
        if (!WriteJpeg(Scene(size[0].toInt(), size[1].toInt()), parser.value("photo"), parser.isSet("progressive")))
            return 1;
    }
    const bool texture = parser.isSet("data");
    if (texture) {
        const QString folder = parser.value("data") + "/Textures/bench";
        if (!QDir().mkpath(folder) || !WriteJpeg(Paper(1500, 1000), folder + "/paper.jpg"))
            return 1;
    }
    if (parser.isSet("setting")) {
        const boost::shared_ptr<Filter> filter = CreateFilter(OmbrelFilterType);
        ParameterMap map;
        filter->GetDefaultParameters(map);
        map = BusyFilmParameters(map);
        if (texture) {
            LayerComposition layers;
            layers.AddLayer();
            SingleLayer& paper = *layers.GetLayer(0);
            paper.SetTextureFile("bench/paper.jpg");
            paper.visible = true;
            paper.opacity = 0.6f;
            map.insert(TextureAndFrameLayers, layers.ToString());
        }
        if (parser.isSet("double-exposure"))
            map.insert(MultipleExposureLayers,
                       DoubleExposureLayers({QFileInfo(parser.value("double-exposure")).absoluteFilePath()}));
        if (!SettingXml::WriteFile(parser.value("setting"), map, filter->ClassName())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value("setting")));
            return 1;
        }
    }
    return 0;
}
