/*
 * Ties the black-and-white film effect to its name, product key and parameters, and owns one
 * render pipeline for each sample type.
 */
#pragma once

#include "filters/TessaryFilter.h"
#include "render/blackandwhite/BlackAndWhiteRenderPipeline.h"

// The black-and-white film filter. The stand-alone program never asks for it.
class BlackAndWhite : public TessaryFilter
{
public:
    const char* ProductKey() const override { return "Brevane Ombrel Black and White"; }
    void DeclareParameters() override;
    QString ClassName() const override { return QStringLiteral("BlackAndWhite"); }
    RenderPipeline<unsigned char>* PipelineUChar() override { return &pipelineUChar; }
    RenderPipeline<unsigned short>* PipelineUShort() override { return &pipelineUShort; }
    RenderPipeline<float>* PipelineFloat() override { return &pipelineFloat; }

private:
    // Held by value, so a pointer from PipelineUChar and its siblings is valid only while the
    // filter lives, and callers must not delete it.
    BlackAndWhiteRenderPipeline<unsigned char> pipelineUChar;
    BlackAndWhiteRenderPipeline<unsigned short> pipelineUShort;
    BlackAndWhiteRenderPipeline<float> pipelineFloat;
};
