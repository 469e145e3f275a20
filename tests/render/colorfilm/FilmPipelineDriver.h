#pragma once

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "filters/Filter.h"
#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"
#include "imaging/model/SingleChannelImage.h"
#include "output/render/FinalRenderingAbort.h"
#include "parameters/ParameterMap.h"
#include "render/framework/RenderPipeline.h"
#include "render/framework/RenderStage.h"
#include "render/framework/RenderStageRun.h"

// Renders source into destination (same bounds and layout) with pipeline, the way a
// full-size render drives a pipeline: the pipeline's render tiles, for each tile every
// stage's input region read from the source and copied into the tile's output image, the
// stage's tasks on the pool. The result is the first failing stage's. With an
// inverseScale above 1 source stands for a photo that many times larger, as a preview
// renders it.
template <typename T>
BVResult RenderWithPipeline(RenderPipeline<T>& pipeline, const Image<T>& source, Image<T>& destination,
                            const ParameterMap& parameters, int taskCount, int seed = 0,
                            SingleChannelImage<T>* mask = nullptr, double inverseScale = 1.0)
{
    FinalRenderingAbort abort;
    ParameterMap renderParameters = parameters;
    RenderContext<T> context;
    const IntRect whole = source.Bounds();
    context.filterRect = context.inputBoundsRect = context.imageRect = whole.Scaled(inverseScale);
    context.scaledFilterRect = context.scaledInputBoundsRect = whole;
    context.inverseScale = inverseScale;
    context.parameters = &renderParameters;
    context.abortTester = &abort;
    context.randomSeed = seed;
    context.selectionMask = mask;
    for (const IntRect& tile : pipeline.GetTiles(whole)) {
        auto output = boost::make_shared<Image<T>>(source.layout, tile);
        pipeline.SetFinalRendering(true);
        pipeline.PrepareRender(&context);
        for (const auto& stage : pipeline.GetStages()) {
            IntRect input;
            stage->GetInputRect(tile, whole, &context, IntPoint(whole.Width(), whole.Height()), input);
            input.Intersect(whole);
            context.inputImage.reset();
            if (!input.IsEmpty()) {
                context.inputImage = boost::make_shared<Image<T>>(source.layout, input);
                context.inputImage->CopyFrom(source, input);
                output->CopyFrom(*context.inputImage, input);
            }
            context.outputImage = output;
            RenderStageRun<T> run(*stage, taskCount, &context);
            const BVResult result = run.Result();
            if (result != BVResult::Success)
                return result;
        }
        destination.CopyFrom(*output, tile);
    }
    return BVResult::Success;
}

// The filter's pipeline for samples of type T (8 or 16 bits, as the full-size render picks).
template <typename T>
RenderPipeline<T>& PipelineOf(Filter& filter);

template <>
inline RenderPipeline<unsigned char>& PipelineOf(Filter& filter)
{
    return *filter.PipelineUChar();
}

template <>
inline RenderPipeline<unsigned short>& PipelineOf(Filter& filter)
{
    return *filter.PipelineUShort();
}

// A selection mask keeps a film to the selected pixels: render(mask) renders the 16-bit
// photo (at least 120 x 80 pixels) with a busy setting, through the mask when one is given.
// The mask leaves the left half unselected, selects the right half and ends above the
// bottom rows; selected pixels must match the unmasked render, the others the photo.
template <typename Render>
void ExpectSelectionMaskLimitsTheEffect(const Image<unsigned short>& photo, const Render& render)
{
    const Image<unsigned short> unmasked = render(nullptr);
    SingleChannelImage<unsigned short> mask(IntRect(0, 0, 120, 60));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            *mask.PixelAddress(x, y) = x < 60 ? 0 : 32768;
    const Image<unsigned short> masked = render(&mask);
    // The working image stops at the mask's edge, so selected pixels are compared away from it.
    for (int y : {10, 30, 60, 79})
        for (int x : {0, 30, 59, 60, 90, 119}) {
            const bool selected = x >= 60 && y < 60;
            const Image<unsigned short>& expected = selected ? unmasked : photo;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(masked.PixelAddress(x, y)[c], expected.PixelAddress(x, y)[c]) << x << ", " << y;
        }
}
