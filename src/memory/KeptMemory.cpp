#include "memory/KeptMemory.h"

#include <algorithm>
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

KeptMemory::Registration::Registration(std::function<void()> giveBack) : giveBack(std::move(giveBack))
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
