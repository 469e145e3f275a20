#pragma once

#include <QString>
#include <cstdint>
#include <utility>

#include "imaging/memory/MemoryNeed.h"

// Whether the machine can give what a photo will take, asked before its pixels are
// decoded: a photo that would not fit is refused with a sentence that says so, where the
// system would otherwise end the program, losing every photo it holds, once the memory ran
// out half-way through a decode or a render.
class PhotoMemoryBudget
{
public:
    // What sets the bound on the memory the program can have now.
    enum class Limit {
        // The memory the system has free (the kernel's estimate of what it can give).
        SystemMemory,
        // The control group the program runs in.
        ControlGroup,
        // The program's own limit on all it maps (`ulimit -v`).
        AddressSpace,
        // The program's own limit on its private writable memory (`ulimit -d`).
        DataSize,
    };
    struct Availability
    {
        std::uint64_t bytes;
        Limit limit;
    };

    // The bytes the machine can give now, and what limits them: the kernel's estimate of
    // available memory, less where the process's control group allows less, or its own
    // limits on what it maps (`ulimit -v`, a data limit) leave less beside what it has
    // mapped already.
    static Availability Available();
    static std::uint64_t AvailableMemory();
    // Where AvailableMemory is asked; null restores the machine's own answer. A test's seam,
    // so that a small photo can stand for one too large for the machine; its answer stands
    // for the memory the system has free.
    using AvailableMemoryQuery = std::uint64_t (*)();
    static void SetAvailableMemoryQuery(AvailableMemoryQuery query);
    // What is available once the memory kept for reuse has been given back, where less
    // than needed is available now: blocks a decoder or the pixel pool keeps between
    // photos count against a limit like memory in use, and would refuse a photo that fits.
    static Availability AvailableFor(std::uint64_t needed);

    // The work a photo is judged for.
    enum class Work {
        // The window's: opened, shown in the preview and rendered there.
        Window,
        // The batch's: read, rendered and saved, its rows rendered as they decode.
        Batch,
        // A reduced read's, for a picture shown small (the strip's): the picture it
        // delivers, an 8-bit copy of 16-bit samples, and the decoder's memory; width and
        // height are the picture's it delivers.
        Thumbnail,
    };

    // An empty text when need fits in the memory available (after what is kept for reuse
    // has given way); otherwise the sentence that refuses the photo, naming its size, what
    // it would need and what limits it. The work's need is told by whoever knows the work
    // (PhotoWorkNeed).
    static QString Refusal(int width, int height, MemoryNeed need, Work work = Work::Window);
    // The sentence that refuses the photo where only spareBytes can be spared for it, limit
    // being what sets that bound.
    static QString RefusalSentence(int width, int height, std::uint64_t peakBytes, std::uint64_t spareBytes,
                                   Limit limit = Limit::SystemMemory, Work work = Work::Window);
    // An amount of memory as the sentences say it: "24 MB", "1.2 GB", "300 KB".
    static QString MemoryText(std::uint64_t bytes);
    // What is asked and what is spare as a refusal says them: as MemoryText does, but in
    // finer units ("1334 MB", "517400 KB", bytes) where they would read alike, since "needs
    // 1.3 GB, leaves 1.3 GB" reads as a refusal of what fits.
    static std::pair<QString, QString> AskedAndSpareTexts(std::uint64_t asked, std::uint64_t spare);

    // The share of what is available the pictures the program holds together may take
    // (PhotoMemoryLedger): the rest stays for the work each does on them.
    static constexpr int ShareNumerator = 3;
    static constexpr int ShareDenominator = 4;
};
