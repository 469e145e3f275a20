// Writes the factory settings of the product window's carousels into the shared data's
// settings folder (data/ColorFilm): the "Neutral" setting and the Film, Mood and Frame
// presets. The output is committed; run the program again only to change a preset:
//
//     build/tools/ombrel_make_factory_presets data/ColorFilm
//
// Every preset is partial: it stores each parameter of its part of the effect (film:
// colour and tone; mood: lens, grain and light leaks; frame: vignette, frame textures,
// dust) and its carousel's name parameter, so that choosing it replaces the whole part
// chosen before and leaves the other two parts alone.

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "filters/CreateFilter.h"
#include "filters/SettingXml.h"
#include "parameters/ParameterCodes.h"
#include "presets/FactoryPresetTable.h"

namespace {

QString FileNameFor(const FactoryPreset& preset)
{
    QString base = preset.category.isEmpty() ? preset.name : preset.category + QLatin1Char(' ') + preset.name;
    base.replace(QLatin1Char(' '), QLatin1Char('_'));
    return base + QStringLiteral(".f1s");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SETTINGS-FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const boost::shared_ptr<Filter> filter = CreateFilter(OmbrelFilterType);
    ParameterMap defaults;
    filter->GetDefaultParameters(defaults);
    for (const FactoryPreset& preset : FactoryPresetTable(defaults)) {
        const QString path = folder + QLatin1Char('/') + FileNameFor(preset);
        if (!SettingXml::WriteFile(path, preset.parameters, filter->ClassName())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
