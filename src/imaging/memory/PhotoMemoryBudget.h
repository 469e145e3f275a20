#pragma once

#include <QString>
#include <cstdint>

// Whether the machine can give what a photo will take, asked before its pixels are
// decoded: a photo that would not fit is refused with a sentence that says so, where the
// system would otherwise end the program, losing every photo it holds, once the memory ran
// out half-way through a decode or a render.
class PhotoMemoryBudget
{
public:
    // The bytes the machine can give now: the kernel's estimate of available memory, less
    // where the process's control group allows less, or its own limits on what it maps
    // (`ulimit -v`, a data limit) leave less beside what it has mapped already.
    static std::uint64_t AvailableMemory();
    // Where AvailableMemory is asked; null restores the machine's own answer. A test's seam,
    // so that a small photo can stand for one too large for the machine.
    using AvailableMemoryQuery = std::uint64_t (*)();
    static void SetAvailableMemoryQuery(AvailableMemoryQuery query);

    // The most that opening, previewing and rendering a photo of width x height takes at
    // once, in bytes: the decoded picture (three samples of sampleBytes), the copies the
    // render and the preview make of it, and what the decoder holds besides (decoderBytes:
    // a progressive JPEG's coefficients), which may be decoding while the photo before it
    // renders.
    static std::uint64_t PeakBytes(int width, int height, int sampleBytes, std::uint64_t decoderBytes);

    // An empty text when peakBytes lies within the share of the available memory a photo
    // may take; otherwise the sentence that refuses the photo, naming its size and what it
    // would need.
    static QString Refusal(int width, int height, std::uint64_t peakBytes);
    // The sentence that refuses the photo where only spareBytes can be spared for it.
    static QString RefusalSentence(int width, int height, std::uint64_t peakBytes, std::uint64_t spareBytes);
    // An amount of memory as the sentences say it: "24 MB", "1.2 GB", "300 KB".
    static QString MemoryText(std::uint64_t bytes);

    // The picture's copies besides the decoded one: the rendered picture, the preview's
    // reduced levels with the picture the window shows, and the render's working tiles.
    static constexpr int WorkingCopies = 3;
    // A photo may take three quarters of what is available: the rest stays for the
    // program's other work and the rest of the system.
    static constexpr int ShareNumerator = 3;
    static constexpr int ShareDenominator = 4;
};
