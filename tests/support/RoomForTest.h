#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "memory/PhotoMemoryBudget.h"
#include "memory/PhotoMemoryLedger.h"

// Has the machine answer a room of its own while it lives, in both kinds of memory: the
// bytes set, less what the program's pictures hold beyond what they held as it was set, as
// a limit on the whole program would. So a picture held, and one let go of, shows in the
// room a judgement is made against. Given a control group as its limit, the room bounds the
// memory touched alone, as a group does, and the address space is left unbounded.
class RoomForTest
{
public:
    explicit RoomForTest(std::uint64_t bytes, PhotoMemoryBudget::Limit limit = PhotoMemoryBudget::Limit::SystemMemory)
    {
        Set() = bytes;
        HeldWhenSet() = PhotoMemoryLedger::Process().Held();
        if (limit == PhotoMemoryBudget::Limit::ControlGroup)
            PhotoMemoryBudget::SetRoomQuery(&GroupRoom);
        else
            PhotoMemoryBudget::SetAvailableMemoryQuery(&Room);
    }
    ~RoomForTest()
    {
        PhotoMemoryBudget::SetRoomQuery(nullptr);
        PhotoMemoryBudget::SetAvailableMemoryQuery(nullptr);
    }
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
    static PhotoMemoryBudget::Room GroupRoom()
    {
        return {{std::numeric_limits<std::uint64_t>::max(), PhotoMemoryBudget::Limit::AddressSpace},
                {Room(), PhotoMemoryBudget::Limit::ControlGroup}};
    }
};
