#include "memory/WorkShare.h"

#include <gtest/gtest.h>

#include "memory/MemoryNeed.h"
#include "memory/PhotoMemoryBudget.h"

namespace {

using Hold = PhotoMemoryLedger::Hold;
using Outcome = PhotoMemoryLedger::Answer::Outcome;

// A share granted with a work's photo is drawn on by the work's reads without a judgement
// of their own, and only up to what is left of it; what is drawn is held for the read's own
// hold, outliving the work, and the rest goes back with the share. The ledger counts the
// bytes once throughout: a photo shown later takes the place of what is left of the one
// shown, never of a texture drawn from its share.
TEST(WorkShare, DrawsUpToWhatIsLeftAndHoldsItForTheReadsHold)
{
    const struct
    {
        const char* name;
        Hold workHold;
        std::uint64_t draw;
        std::uint64_t drawn;
        // Held once the work and its share are gone.
        std::uint64_t heldAfter;
    } cases[] = {
        {"within_the_share", Hold::Passing, 30, 30, 30},
        {"all_of_the_share", Hold::Passing, 40, 40, 40},
        {"more_than_is_left", Hold::Passing, 41, 0, 0},
        {"within_the_share_of_a_photo_shown", Hold::Shown, 30, 30, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhotoMemoryLedger ledger(100);
        PhotoMemoryLedger::Reservation work = ledger.Reserve(100, c.workHold, nullptr).reservation;
        ASSERT_EQ(work.Bytes(), 100u);
        PhotoMemoryLedger::Reservation read;
        {
            WorkShare share(work.Split(40, c.workHold));
            EXPECT_EQ(work.Bytes(), 60u);
            EXPECT_EQ(share.Left(), 40u);
            read = share.Draw(c.draw, Hold::Kept);
            EXPECT_EQ(read.Bytes(), c.drawn);
            EXPECT_EQ(share.Left(), 40u - c.drawn);
            EXPECT_EQ(ledger.Held(), 100u);
            // Nothing more fits beside the work, its share and what was drawn.
            EXPECT_EQ(ledger.Reserve(1, Hold::Passing, nullptr).outcome, Outcome::Refused);
        }
        EXPECT_EQ(ledger.Held(), 60u + c.drawn);
        if (c.workHold == Hold::Shown) {
            // The next photo shown takes the place of the 60 left of this one, not of the
            // texture drawn beside it.
            const PhotoMemoryLedger::Answer next = ledger.Reserve(71, Hold::Shown, nullptr);
            EXPECT_EQ(next.outcome, Outcome::Refused);
            EXPECT_EQ(next.spare, 100u - c.drawn);
            EXPECT_EQ(ledger.Reserve(70, Hold::Shown, nullptr).outcome, Outcome::Granted);
        }
        work = PhotoMemoryLedger::Reservation();
        EXPECT_EQ(ledger.Held(), c.heldAfter);
    }
}

std::uint64_t available = 0;
std::uint64_t Available()
{
    return available;
}

// A share is granted before the read takes its memory: the machine's measure does not count
// it until the read's picture is in use, and the room other work is judged by leaves it out
// meanwhile, whichever hold it is drawn for.
TEST(WorkShare, WhatIsDrawnCountsAsNotYetInUseUntilTheReadsPictureIs)
{
    PhotoMemoryBudget::SetAvailableMemoryQuery(&Available);
    available = 1000;
    PhotoMemoryLedger ledger;
    PhotoMemoryLedger::Reservation work = ledger.Reserve(600, Hold::Passing, nullptr).reservation;
    WorkShare share(work.Split(200, Hold::Passing));
    // The work's own 400 in use, its share not yet.
    work.ShrinkTo(400);
    PhotoMemoryLedger::Reservation read = share.Draw(200, Hold::Kept);
    ASSERT_EQ(read.Bytes(), 200u);
    const PhotoMemoryLedger::Answer before = ledger.Reserve(900, MemoryNeed{900, 900}, Hold::Passing, nullptr);
    EXPECT_EQ(before.outcome, Outcome::Refused);
    EXPECT_EQ(before.spare, 800u);
    read.ShrinkTo(200);
    EXPECT_EQ(ledger.Reserve(900, MemoryNeed{900, 900}, Hold::Passing, nullptr).outcome, Outcome::Granted);
    PhotoMemoryBudget::SetAvailableMemoryQuery(nullptr);
}

} // namespace
