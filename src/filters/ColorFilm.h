/*
 * Describes the colour-film effect to the rest of the program and owns one render pipeline for
 * each sample type.
 */
#pragma once

#include "filters/TessaryFilter.h"
#include "render/colorfilm/ColorFilmRenderPipeline.h"

// The colour-film filter, and the base of the product's filter, whose setting files are
// colour-film setting files.
class ColorFilm : public TessaryFilter
{
public:
    bool IsFlag6() const override { return false; }
    const char* ProductKey() const override { return "Brevane Ombrel Color Film"; }
    void DeclareParameters() override;
    // OmbrelFilter inherits this name, so both filters use the same setting folder name and
    // setting files.
    QString ClassName() const override { return QStringLiteral("ColorFilm"); }
    RenderPipeline<unsigned char>* PipelineUChar() override { return &colorFilmPipelineUChar; }
    RenderPipeline<unsigned short>* PipelineUShort() override { return &colorFilmPipelineUShort; }
    RenderPipeline<float>* PipelineFloat() override { return &colorFilmPipelineFloat; }

private:
    // Private, so a derived filter has to bring pipelines of its own and override the getters.
    ColorFilmRenderPipeline<unsigned char> colorFilmPipelineUChar;
    ColorFilmRenderPipeline<unsigned short> colorFilmPipelineUShort;
    ColorFilmRenderPipeline<float> colorFilmPipelineFloat;
};
