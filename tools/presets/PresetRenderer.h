#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <boost/shared_ptr.hpp>

#include "parameters/ParameterMap.h"

class Filter;

// A factory setting file as the settings tree lists it.
struct PresetFile
{
    QString path;
    QString name;
    QString category;
};

// Renders factory presets the way the carousels preview them: over the filter's defaults
// with the "Neutral" setting loaded, one preset on top, through the product filter's
// 8-bit pipeline at full scale on the calling thread, so the result is repeatable.
class PresetRenderer
{
public:
    // settingsFolder holds the ".f1s" files; texturesParent is the shared data folder
    // whose Textures/ the presets name.
    PresetRenderer(const QString& settingsFolder, const QString& texturesParent);

    // The setting files of the folder, "Neutral" (no category) first, then by category
    // and name. Files that are not settings of the filter are left out.
    QList<PresetFile> Presets() const;
    // The parameters a preset's preview renders with; false when its file cannot be read.
    bool ParametersFor(const PresetFile& preset, ParameterMap& parameters) const;
    // photo rendered with parameters and seed; a null image when the render fails.
    QImage Render(const ParameterMap& parameters, const QImage& photo, int seed) const;

private:
    QString settingsFolder;
    boost::shared_ptr<Filter> filter;
    ParameterMap neutralParameters;
};
