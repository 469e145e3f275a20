#pragma once

#include <QString>
#include <boost/shared_ptr.hpp>

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/PixelLayout.h"
#include "imaging/model/SingleChannelImage.h"
#include "parameters/ParameterMap.h"
#include "platform/FileVersion.h"

// One photo of the host's list: its file and the parameters and seed it is rendered with.
// Thumbnail renderers work on their own copy and fill in the scaled image, masks and
// geometry; in the host's list those stay empty. Copies share the images.
struct ImageRecord
{
    // The path exactly as it was added.
    QString fileName;
    ParameterMap parameters;
    boost::shared_ptr<Image<unsigned char>> scaledImage;
    boost::shared_ptr<SingleChannelImage<unsigned char>> scaledMask;
    // The selection over inputBoundsRect, when the host has one.
    boost::shared_ptr<SingleChannelImage<unsigned char>> mask;
    // How far a thumbnail renderer scaled filterRect down.
    double scale = 0.0;
    PixelLayout pixelLayout;
    IntRect filterRect;
    IntRect inputBoundsRect;
    IntRect imageRect;
    // Drawn when the photo was added; every render of the photo is seeded with it.
    int randomSeed = 0;
    // The file as it was when the photo was added, as the strip and the preview show it:
    // a save tells from it a file written in the photo's place since.
    FileVersion fileVersion;
};
