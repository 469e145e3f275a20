#pragma once

#include <functional>

#include "memory/MemoryNeed.h"

// Memory the program keeps for reuse while nothing uses it: the freed blocks a decoder
// or the pixel pool keeps for the next photo or tile, and the free pages the C library's
// allocator holds. Under a limit on what the process maps, or in a control group, it
// counts as memory in use: before a photo is refused for want of memory, or a block cannot
// be mapped, every keeper gives back what it keeps (GiveBack) and the need is judged
// again, one way for all of them. A judgement that only asks (whether a save would fit,
// weighed while the user looks at a photo) counts what the keepers would give back as room
// (Keeping) and leaves it kept: given back, it would be built again for nothing. Thread-safe.
class KeptMemory
{
public:
    // A keeper's way of giving back what it keeps, asked while the registration lives.
    // Made last and so gone first in its keeper, it never asks a keeper half made or
    // half destroyed.
    class Registration
    {
    public:
        // keeping tells what giveBack would let go of now; a keeper that cannot tell counts
        // as keeping nothing, so that no judgement counts on room that may not come.
        explicit Registration(std::function<void()> giveBack, std::function<MemoryNeed()> keeping = {});
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        std::function<void()> giveBack;
        std::function<MemoryNeed()> keeping;
        friend class KeptMemory;
    };

    // Has every registered keeper, and the allocator, give back what it keeps now, what one
    // keeper lets go of into another's keeping included.
    static void GiveBack();
    // What the registered keepers would give back now, asking none of them to: the room a
    // GiveBack would make, less what the allocator's free pages would add.
    static MemoryNeed Keeping();
};
