#pragma once

#include "filters/ColorFilm.h"
#include "render/colorfilm/OmbrelRenderPipeline.h"

// The product's own filter: a colour-film filter (its parameters, class name and setting
// files) that renders through the product's pipelines. The inherited colour-film
// pipelines are built with it but never handed out.
class OmbrelFilter : public ColorFilm
{
public:
    const char* ProductKey() const override { return "Brevane Ombrel Ombrel"; }
    RenderPipeline<unsigned char>* PipelineUChar() override { return &productPipelineUChar; }
    RenderPipeline<unsigned short>* PipelineUShort() override { return &productPipelineUShort; }
    RenderPipeline<float>* PipelineFloat() override { return &productPipelineFloat; }

private:
    OmbrelRenderPipeline<unsigned char> productPipelineUChar;
    OmbrelRenderPipeline<unsigned short> productPipelineUShort;
    OmbrelRenderPipeline<float> productPipelineFloat;
};
