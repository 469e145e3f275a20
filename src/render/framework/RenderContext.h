#pragma once

#include <boost/shared_ptr.hpp>

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/SingleChannelImage.h"
#include "parameters/ParameterMap.h"
#include "render/framework/AbortTester.h"

class WorkShare;

// The record of one render run, filled by the driver and read by stages and tasks. The
// driver owns the masks, the parameters and the abort tester for the whole run; the two
// images change between stages, never while a stage's tasks run.
template <typename T>
struct RenderContext
{
    // Region to render, in full-resolution image coordinates.
    IntRect filterRect;
    // Region whose source pixels may be read, full resolution.
    IntRect inputBoundsRect;
    // The whole image at full resolution: effect sizes are measured on it.
    IntRect imageRect;
    IntRect scaledFilterRect;
    IntRect scaledInputBoundsRect;
    // Source pixels of the current stage's input region at render scale; null when the
    // stage reads none.
    boost::shared_ptr<Image<T>> inputImage;
    // The current render tile; tasks write into views of it.
    boost::shared_ptr<Image<T>> outputImage;
    SingleChannelImage<T>* selectionMask = nullptr;
    SingleChannelImage<T>* fullSelectionMask = nullptr;
    ParameterMap* parameters = nullptr;
    AbortTester* abortTester = nullptr;
    // What the work's judgement granted for the textures the render reads; null for none.
    WorkShare* workShare = nullptr;
    // Full-resolution pixels per rendered pixel: steps divide their full-resolution sizes
    // by it.
    double inverseScale = 1.0;
    int randomSeed = 0;
    // Apply the effect at full strength instead of the "Output Intensity" parameter.
    bool fullIntensity = false;
};
