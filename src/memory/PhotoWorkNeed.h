#pragma once

#include <cstdint>
#include <functional>

#include "memory/MemoryNeed.h"

// What the work a photo is read for takes at its peak, told to the judge before a pixel is
// decoded. The read itself knows only the photo (its size, depth and what its decoder holds);
// what is done with it afterwards (a setting's steps, an output size) is known where the work
// is started, which hands its own figure down with the read (Of). The figures here are those
// of the work this layer knows: a picture shown small, the window's view of a photo, and a
// read whose work nobody told.
class PhotoWorkNeed
{
public:
    // A photo as its decoder tells it before decoding.
    struct Photo
    {
        int width = 0;
        int height = 0;
        // 1 or 2: the bytes of each of the picture's three samples.
        int sampleBytes = 1;
        // What the decoder holds besides the picture (a progressive JPEG's coefficients, a
        // TIFF's strips).
        std::uint64_t decoderBytes = 0;
    };
    // The need of the work a photo is read for, once its decoder has told what it is.
    using Of = std::function<MemoryNeed(const Photo& photo)>;

    // The bytes of a decoded picture of width x height, its rows padded as a buffer pads
    // them.
    static std::uint64_t PictureBytes(int width, int height, int sampleBytes);

    // A reduced read's, for a picture shown small (the strip's): the picture it delivers
    // (photo is that picture's size), an 8-bit copy of 16-bit samples, and the decoder's
    // memory.
    static MemoryNeed Thumbnail(const Photo& photo);
    // The window's: the photo, shown; while it decodes, the decoder's memory beside it, and
    // once it is out, the preview's levels and working tiles, which the view's size bounds.
    static MemoryNeed Window(const Photo& photo);
    // A whole read whose work nobody told: as a render and save at the photo's own size with
    // the busy setting of the benchmarks takes it.
    static MemoryNeed UntoldWork(const Photo& photo);
};
