#pragma once

#include <cstdint>

#include "memory/PhotoMemoryLedger.h"

// Gives the program's memory ledger a capacity of its own while it lives, so that small
// photos stand for ones the machine has room for only one at a time; the most held at once
// is counted from its start.
class LedgerCapacity
{
public:
    explicit LedgerCapacity(std::uint64_t bytes)
    {
        PhotoMemoryLedger::Process().SetCapacity(bytes);
        PhotoMemoryLedger::Process().ForgetMostHeld();
    }
    ~LedgerCapacity() { PhotoMemoryLedger::Process().SetCapacity(0); }
    LedgerCapacity(const LedgerCapacity&) = delete;
    LedgerCapacity& operator=(const LedgerCapacity&) = delete;

    static PhotoMemoryLedger& Ledger() { return PhotoMemoryLedger::Process(); }
};
