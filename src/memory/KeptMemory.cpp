#include "memory/KeptMemory.h"

#include <algorithm>
#include <limits>
#include <malloc.h>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Keepers
{
    std::mutex lock;
    std::vector<const KeptMemory::Registration*> registered;
};

// Never destroyed: keepers made as statics register and leave after main's end.
Keepers& Registered()
{
    static Keepers* const keepers = new Keepers;
    return *keepers;
}

} // namespace

KeptMemory::Registration::Registration(std::function<void()> giveBack, std::function<MemoryNeed()> keeping)
    : giveBack(std::move(giveBack)), keeping(std::move(keeping))
{
    Keepers& keepers = Registered();
    const std::lock_guard<std::mutex> guard(keepers.lock);
    keepers.registered.push_back(this);
}

KeptMemory::Registration::~Registration()
{
    Keepers& keepers = Registered();
    // Waits for a GiveBack that may be asking this keeper.
    const std::lock_guard<std::mutex> guard(keepers.lock);
    keepers.registered.erase(std::find(keepers.registered.begin(), keepers.registered.end(), this));
}

void KeptMemory::GiveBack()
{
    {
        Keepers& keepers = Registered();
        const std::lock_guard<std::mutex> guard(keepers.lock);
        // Twice round: what a holder of pictures lets go of may be kept by a keeper of freed
        // blocks asked before it, which gives it back the second time.
        for (int round = 0; round < 2; ++round) {
            for (const Registration* keeper : keepers.registered)
                keeper->giveBack();
        }
    }
    // The allocator keeps the free pages of its arenas for the next allocation.
    malloc_trim(0);
}

MemoryNeed KeptMemory::Keeping()
{
    Keepers& keepers = Registered();
    const std::lock_guard<std::mutex> guard(keepers.lock);
    // Each keeper tells only what it holds itself: what one would let go of into another's
    // keeping is counted once, by the one that holds it now.
    MemoryNeed kept;
    const auto add = [](std::uint64_t bytes, std::uint64_t more) {
        return bytes + std::min(more, std::numeric_limits<std::uint64_t>::max() - bytes);
    };
    for (const Registration* keeper : keepers.registered) {
        if (!keeper->keeping)
            continue;
        const MemoryNeed held = keeper->keeping();
        kept.mapped = add(kept.mapped, held.mapped);
        kept.resident = add(kept.resident, held.resident);
    }
    return kept;
}
