#pragma once

#include "filters/Filter.h"

// Base of the film filters: what the colour-film, black-and-white and product filters
// share (output on a new layer with an output intensity, the common parameters, the
// reading of settings of the earlier form, their settings folder) and the float pipeline
// that every film filter builds and nothing renders.
class TessaryFilter : public Filter
{
public:
    bool IsFlag3() const override { return false; }
    int SupportsNewLayerOutput() const override { return 4; }
    bool SupportsOutputIntensity() const override { return true; }
    // Reads as Filter::ReadSetting, then turns values of the earlier form of "Film Format"
    // (0, 1, 2) and "Color System" (1) into their value codes, whatever the answer was.
    bool ReadSetting(const QString& text, ParameterMap& map, QString& errors) override;
    // The user's application-data folder (as the program told the engine), then
    // "Brevane/Tessary 2/" and the class name.
    QString SettingsFolder() const override;
    virtual RenderPipeline<float>* PipelineFloat() = 0;

protected:
    // The parameters every film filter has, then the setting parameters.
    void DeclareCommonParameters();
};
