#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "memory/MemoryNeed.h"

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

    // The room the machine gives now in each kind of memory, and what bounds each: the
    // address space the program's own limits (`ulimit -v`, and `ulimit -d` for its private
    // part) leave beside what it has mapped already; and the pages it may still touch, which
    // the kernel's estimate of available memory and the control groups it runs in bound,
    // the page cache they can drop counted as room. A limit bounds only its own kind: an
    // address-space limit counts every mapping, reserved or touched, a group only the pages
    // touched, so one figure against the least of them refused what fitted.
    struct Room
    {
        Availability mapped;
        Availability resident;
    };
    static Room RoomNow();
    // What is available now in the kind that bounds most tightly: the least of RoomNow.
    static Availability Available();
    static std::uint64_t AvailableMemory();
    // Where RoomNow asks for the memory the system has free; null restores the machine's own
    // answer. A test's seam, so that a small photo can stand for one too large for the
    // machine: its answer stands for the room in either kind.
    using AvailableMemoryQuery = std::uint64_t (*)();
    static void SetAvailableMemoryQuery(AvailableMemoryQuery query);
    // Where RoomNow asks for the room in each kind; null restores the machine's own answer
    // (or SetAvailableMemoryQuery's). A test's seam for a limit that bounds one kind alone, a
    // control group say, which one answer for both kinds cannot stand for.
    using RoomQuery = Room (*)();
    static void SetRoomQuery(RoomQuery query);
    // The room the work would find, where need does not fit now: what is kept for reuse
    // (blocks a decoder or the pixel pool keeps between photos, the preview's reduced
    // levels) counts against a limit like memory in use until it gives way, which it does
    // for the work itself, so it counts as room; givesWay, what the asker lets go of before
    // the work runs, too. Only asks: nothing kept is given back, which a weighing made while
    // the user merely looks would otherwise throw away to build again.
    static Room RoomFor(const MemoryNeed& need, const MemoryNeed& givesWay = {});
    // Where need does not fit room: the room of the first kind it does not fit, and what
    // bounds that; nothing where it fits both.
    static std::optional<Availability> Shortfall(const MemoryNeed& need, const Room& room);
    // The part of need that limit counts: the mapped growth for the program's own limits,
    // the resident growth for a control group and the system's memory.
    static std::uint64_t NeedAgainst(const MemoryNeed& need, Limit limit);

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

    // An empty text when need fits the room in both kinds (RoomFor: what is kept for reuse
    // counted as room, and left kept); otherwise the sentence that refuses the photo, naming its size, what it
    // would need in the kind that does not fit and what limits it. The work's need is told
    // by whoever knows the work (PhotoWorkNeed).
    static QString Refusal(int width, int height, const MemoryNeed& need, Work work = Work::Window);
    // The same where other work will hold besides beside the photo's when it runs: taken
    // from the room, which the sentence names as what is left for the photo. givesWay is
    // what the asker holds now and lets go of before that work runs (the window's pictures
    // of the photo it shows, lent while a save runs): counted as room.
    static QString Refusal(int width, int height, const MemoryNeed& need, Work work, const MemoryNeed& besides,
                           const MemoryNeed& givesWay = {});
    // The sentence that refuses the photo where only spareBytes can be spared for it, limit
    // being what sets that bound.
    static QString RefusalSentence(int width, int height, std::uint64_t peakBytes, std::uint64_t spareBytes,
                                   Limit limit = Limit::SystemMemory, Work work = Work::Window);
    // The phrase that refuses a part of a photo's work read on its own once the work has
    // started (a texture a render reads), where only spareBytes can be spared for the
    // neededBytes it would hold and limit sets that bound: "it would need about 144 MB of
    // memory to read; the control group it runs in allows it 131 MB more now".
    static QString ReadingRefusal(std::uint64_t neededBytes, std::uint64_t spareBytes, Limit limit);
    // An amount of memory as the sentences say it: "24 MB", "1.2 GB", "300 KB".
    static QString MemoryText(std::uint64_t bytes);
    // What is asked and what is spare as a refusal says them: as MemoryText does, but in
    // finer units ("1334 MB", "517400 KB", bytes) where they would read alike, since "needs
    // 1.3 GB, leaves 1.3 GB" reads as a refusal of what fits.
    static std::pair<QString, QString> AskedAndSpareTexts(std::uint64_t asked, std::uint64_t spare);
};
