#pragma once

#include <algorithm>
#include <cstdint>

// What a render step holds while it runs, declared by the step so that what a render takes
// can be told before it starts: pictures of the working rectangle (a render tile grown by
// the margin its stage reads) in float samples of the photo's channels, and bytes whatever
// the photo's size (a texture). A pipeline adds its steps' up, with the float working image
// its stage makes for them (RenderPipeline::WorkingMemory); the tile's output image is the
// render's own.
struct StepMemory
{
    double workingPictures = 0.0;
    std::uint64_t fixedBytes = 0;
    // Of fixedBytes, what the steps read from files once the render runs (textures).
    std::uint64_t readBytes = 0;

    // Both held at once.
    StepMemory operator+(const StepMemory& other) const
    {
        return {workingPictures + other.workingPictures, fixedBytes + other.fixedBytes, readBytes + other.readBytes};
    }
    // One after the other: the more of each.
    static StepMemory Larger(const StepMemory& a, const StepMemory& b)
    {
        return {std::max(a.workingPictures, b.workingPictures), std::max(a.fixedBytes, b.fixedBytes),
                std::max(a.readBytes, b.readBytes)};
    }
};
