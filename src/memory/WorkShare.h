#pragma once

#include <cstdint>
#include <mutex>

#include "memory/PhotoMemoryLedger.h"

// What a work's judgement granted, with the rest of the work, for the parts the work reads
// once it runs (a render's textures): held in the ledger from the judgement on, so that no
// other work is let start on that room meanwhile, and drawn on by those reads instead of a
// judgement of their own against the room as it is by then, which could refuse half way a
// work that was let start. What is not drawn goes back with the share. Thread-safe.
class WorkShare
{
public:
    WorkShare() = default;
    explicit WorkShare(PhotoMemoryLedger::Reservation granted);
    WorkShare(const WorkShare&) = delete;
    WorkShare& operator=(const WorkShare&) = delete;

    // bytes of the share, held for hold from now on; an empty reservation where less than
    // bytes is left: such a read asks the ledger for itself.
    PhotoMemoryLedger::Reservation Draw(std::uint64_t bytes, PhotoMemoryLedger::Hold hold);
    // What is left to draw.
    std::uint64_t Left() const;

private:
    mutable std::mutex lock;
    PhotoMemoryLedger::Reservation share;
};
