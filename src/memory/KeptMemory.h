#pragma once

#include <functional>

// Memory the program keeps for reuse while nothing uses it: the freed blocks a decoder
// or the pixel pool keeps for the next photo or tile, and the free pages the C library's
// allocator holds. Under a limit on what the process maps, or in a control group, it
// counts as memory in use: before a photo is refused for want of memory, or a block cannot
// be mapped, every keeper gives back what it keeps (GiveBack) and the need is judged
// again, one way for all of them. Thread-safe.
class KeptMemory
{
public:
    // A keeper's way of giving back what it keeps, asked while the registration lives.
    // Made last and so gone first in its keeper, it never asks a keeper half made or
    // half destroyed.
    class Registration
    {
    public:
        explicit Registration(std::function<void()> giveBack);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        std::function<void()> giveBack;
        friend class KeptMemory;
    };

    // Has every registered keeper, and the allocator, give back what it keeps now, what one
    // keeper lets go of into another's keeping included.
    static void GiveBack();
};
