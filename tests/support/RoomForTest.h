#pragma once

#include <algorithm>
#include <cstdint>

#include "memory/PhotoMemoryBudget.h"
#include "memory/PhotoMemoryLedger.h"

// Has the machine answer a room of its own while it lives, in both kinds of memory: the
// bytes set, less what the program's pictures hold beyond what they held as it was set, as
// a limit on the whole program would. So a picture held, and one let go of, shows in the
// room a judgement is made against.
class RoomForTest
{
public:
    explicit RoomForTest(std::uint64_t bytes)
    {
        Set() = bytes;
        HeldWhenSet() = PhotoMemoryLedger::Process().Held();
        PhotoMemoryBudget::SetAvailableMemoryQuery(&Room);
    }
    ~RoomForTest() { PhotoMemoryBudget::SetAvailableMemoryQuery(nullptr); }
    RoomForTest(const RoomForTest&) = delete;
    RoomForTest& operator=(const RoomForTest&) = delete;

private:
    static std::uint64_t& Set()
    {
        static std::uint64_t bytes = 0;
        return bytes;
    }
    static std::uint64_t& HeldWhenSet()
    {
        static std::uint64_t bytes = 0;
        return bytes;
    }
    static std::uint64_t Room()
    {
        const std::uint64_t held = PhotoMemoryLedger::Process().Held();
        const std::uint64_t grown = held - std::min(held, HeldWhenSet());
        return Set() - std::min(Set(), grown);
    }
};
