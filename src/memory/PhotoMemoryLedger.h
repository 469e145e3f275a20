#pragma once

#include <array>
#include <atomic>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

#include "memory/MemoryNeed.h"
#include "memory/PhotoMemoryBudget.h"

// The one judge of whether the machine has room for a photo's work, and the count of the
// memory the program's decoded pictures hold together: the photo shown, the strip's
// decodes, the batch's photo and the one read ahead of it, textures and double exposures.
// Each decode asks, before it decodes, for what its picture holds (and a decoder's
// coefficients while it decodes), with the need of the whole work it is read for. The need
// is judged against the room the machine gives now in each kind (PhotoMemoryBudget), less
// what was granted to decodes that have not yet taken their memory (the photo shown is in
// use while the one to replace it decodes). A request that fits is granted; one that would
// fit once passing holders have finished waits for them, on a thread that may wait; any
// other is refused, and the photo is refused with the budget's sentence. So two large
// photos are never decoded beside each other where the machine has room for one, however
// many threads read photos, and a photo whose work fits is never refused by a rule of the
// ledger's own.
//
// Thread-safe. The program has one ledger (Process); a test may make its own.
class PhotoMemoryLedger
{
public:
    // How long a holder keeps what it asked for: a request may wait only for what is let go
    // of by itself.
    enum class Hold {
        // Until its work is done: a strip thumbnail's decode until it is reduced, a batch's
        // photo until it is rendered, the photo read ahead of it.
        Passing,
        // While the window shows the photo. One photo is shown at a time: a photo read to be
        // shown next counts in place of the one shown now, which the window lets go of
        // once the new one has arrived. Only one: a read that was stopped and is still
        // decoding, or a second read beside it, counts in full until it lets go, so the
        // pictures never hold more than a capacity set and one shown photo.
        Shown,
        // As long as its holder lives: textures and double exposures.
        Kept,
    };

    // Bytes granted to one holder, given back when the reservation goes. Move-only; an
    // empty one holds nothing.
    class Reservation
    {
    public:
        Reservation() = default;
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

        std::uint64_t Bytes() const { return bytes; }
        // Gives back all but bytes: what a decoder held besides the picture, once the
        // picture is out. The memory kept is in use from then on, and the machine's own
        // measure counts it.
        void ShrinkTo(std::uint64_t bytes);
        // Parts bytes (at most all) off into a reservation of their own, held for hold from
        // now on and, like this one, not yet known to be in use: what a work's judgement
        // granted for a part it reads later, which outlives the work once read.
        Reservation Split(std::uint64_t bytes, Hold hold);

    private:
        friend class PhotoMemoryLedger;
        Reservation(PhotoMemoryLedger* ledger, Hold hold, std::uint64_t bytes);
        void Release();

        PhotoMemoryLedger* ledger = nullptr;
        Hold hold = Hold::Passing;
        std::uint64_t bytes = 0;
        // Granted and not yet known to be in use: the machine's measure may not count it.
        bool pending = true;
    };

    // What a request got.
    struct Answer
    {
        enum class Outcome { Granted, Refused, Cancelled };
        Outcome outcome = Outcome::Refused;
        // Holds the bytes when granted.
        Reservation reservation;
        // When refused: the most the request could have been given in the kind of memory it
        // did not fit, and what limits that kind (the system's memory for a capacity set).
        std::uint64_t spare = 0;
        PhotoMemoryBudget::Limit limit = PhotoMemoryBudget::Limit::SystemMemory;
    };

    // capacity 0: the machine's room alone judges (see SetCapacity).
    explicit PhotoMemoryLedger(std::uint64_t capacity = 0);
    // Every reservation must have gone before.
    ~PhotoMemoryLedger() = default;
    PhotoMemoryLedger(const PhotoMemoryLedger&) = delete;
    PhotoMemoryLedger& operator=(const PhotoMemoryLedger&) = delete;

    // The program's one ledger, which every holder of a decoded picture asks.
    static PhotoMemoryLedger& Process();

    // What the pictures may hold together from now on, beside the machine's room, which
    // still judges each need; 0 leaves the machine's room alone. A test's seam, so that a
    // small photo can stand for one the machine has no room for twice.
    void SetCapacity(std::uint64_t bytes);
    // The figure set; 0 where none is.
    std::uint64_t Capacity() const;

    // Asks for bytes for a holder, for work that needs need at its peak. Granted when need
    // fits the machine's room beside what is held (and bytes the capacity set). Otherwise,
    // with cancel given and off the GUI thread (whose events must go on), waits while
    // passing holders will make room once they let go, until they have or cancel is set
    // (Cancelled), and is refused when even they would leave too little; on the GUI thread
    // or without cancel it is refused at once. What is kept for reuse gives way before a
    // refusal.
    Answer Reserve(std::uint64_t bytes, const MemoryNeed& need, Hold hold, const std::atomic<bool>* cancel);
    // For a holder whose work needs no more than what it holds.
    Answer Reserve(std::uint64_t bytes, Hold hold, const std::atomic<bool>* cancel);

    // What is held now, the most held at once since the ledger began (or since
    // ForgetMostHeld), and how many requests wait: for tests and benchmarks.
    std::uint64_t Held() const;
    std::uint64_t MostHeld() const;
    void ForgetMostHeld();
    int Waiting() const;

    // The picture, made to hold the reservation until the last of its holders lets it go.
    template <typename Picture>
    static boost::shared_ptr<Picture> HeldWith(boost::shared_ptr<Picture> picture, Reservation reservation)
    {
        if (!picture)
            return picture;
        struct Both
        {
            boost::shared_ptr<Picture> picture;
            Reservation reservation;
        };
        auto both = boost::make_shared<Both>(Both{std::move(picture), std::move(reservation)});
        return boost::shared_ptr<Picture>(both, both->picture.get());
    }

private:
    // Takes a holder's bytes from what is held, keeping those it still holds, in use from
    // now on where it kept any.
    void Give(Hold hold, std::uint64_t holding, std::uint64_t keeping, bool wasPending);
    // Moves part of a holder's bytes (holding before, part of them moved) to another hold.
    void Move(Hold from, Hold to, std::uint64_t holding, std::uint64_t part, bool wasPending);
    std::uint64_t& HeldBy(Hold hold);
    std::uint64_t& PendingBy(Hold hold);
    // The largest shown hold: what a new shown photo takes the place of.
    std::uint64_t LargestShown() const;

    mutable std::mutex lock;
    std::condition_variable givenBack;
    std::uint64_t fixedCapacity = 0;
    std::uint64_t passing = 0;
    std::uint64_t shown = 0;
    std::uint64_t kept = 0;
    // Of what each hold holds, what was granted and is not yet known to be in use.
    std::array<std::uint64_t, 3> pending{};
    // Each shown hold's bytes.
    std::multiset<std::uint64_t> shownHolds;
    std::uint64_t mostHeld = 0;
    int waiting = 0;
};
