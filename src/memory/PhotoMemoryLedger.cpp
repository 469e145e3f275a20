#include "memory/PhotoMemoryLedger.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

#include "memory/PhotoMemoryBudget.h"
#include "memory/KeptMemory.h"

namespace {

// A waiting request looks at its cancel flag this often: the flags are plain atomics that
// their owners set without telling the ledger. Short beside a decode, and a stopped read
// ends this soon.
constexpr std::chrono::milliseconds CancelLookInterval{20};

std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The room with plus given back and minus taken in each kind.
PhotoMemoryBudget::Room Shifted(PhotoMemoryBudget::Room room, std::uint64_t plus, std::uint64_t minus)
{
    for (PhotoMemoryBudget::Availability* kind : {&room.mapped, &room.resident}) {
        kind->bytes = SaturatingSum(kind->bytes, plus);
        kind->bytes -= std::min(kind->bytes, minus);
    }
    return room;
}

bool OnGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

PhotoMemoryLedger::Reservation::Reservation(PhotoMemoryLedger* ledger, Hold hold, std::uint64_t bytes)
    : ledger(ledger), hold(hold), bytes(bytes)
{
}

PhotoMemoryLedger::Reservation::Reservation(Reservation&& other) noexcept
    : ledger(std::exchange(other.ledger, nullptr)), hold(other.hold), bytes(std::exchange(other.bytes, 0)),
      pending(other.pending)
{
}

PhotoMemoryLedger::Reservation& PhotoMemoryLedger::Reservation::operator=(Reservation&& other) noexcept
{
    if (this != &other) {
        Release();
        ledger = std::exchange(other.ledger, nullptr);
        hold = other.hold;
        bytes = std::exchange(other.bytes, 0);
        pending = other.pending;
    }
    return *this;
}

PhotoMemoryLedger::Reservation::~Reservation()
{
    Release();
}

void PhotoMemoryLedger::Reservation::ShrinkTo(std::uint64_t smaller)
{
    if (!ledger || (smaller >= bytes && !pending))
        return;
    smaller = std::min(smaller, bytes);
    ledger->Give(hold, bytes, smaller, pending);
    bytes = smaller;
    pending = false;
}

PhotoMemoryLedger::Reservation PhotoMemoryLedger::Reservation::Split(std::uint64_t part, Hold as)
{
    if (!ledger)
        return {};
    part = std::min(part, bytes);
    ledger->Move(hold, as, bytes, part, pending);
    bytes -= part;
    Reservation split(ledger, as, part);
    split.pending = pending;
    return split;
}

void PhotoMemoryLedger::Reservation::Release()
{
    if (ledger)
        ledger->Give(hold, bytes, 0, pending);
    ledger = nullptr;
    bytes = 0;
}

PhotoMemoryLedger::PhotoMemoryLedger(std::uint64_t capacity) : fixedCapacity(capacity) {}

PhotoMemoryLedger& PhotoMemoryLedger::Process()
{
    // Never destroyed: pictures held by objects that outlive main's end give their
    // reservations back to it.
    static PhotoMemoryLedger* const ledger = new PhotoMemoryLedger;
    return *ledger;
}

void PhotoMemoryLedger::SetCapacity(std::uint64_t bytes)
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        fixedCapacity = bytes;
    }
    givenBack.notify_all();
}

std::uint64_t PhotoMemoryLedger::Capacity() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return fixedCapacity;
}

PhotoMemoryLedger::Answer PhotoMemoryLedger::Reserve(std::uint64_t bytes, Hold hold, const std::atomic<bool>* cancel)
{
    return Reserve(bytes, MemoryNeed{bytes, bytes}, hold, cancel);
}

PhotoMemoryLedger::Answer PhotoMemoryLedger::Reserve(std::uint64_t bytes, const MemoryNeed& need, Hold hold,
                                                     const std::atomic<bool>* cancel)
{
    const bool mayWait = cancel && !OnGuiThread();
    Answer answer;
    bool keptGivenBack = false;
    std::unique_lock<std::mutex> guard(lock, std::defer_lock);
    for (;;) {
        // Measured without the lock: what measures the room may ask the ledger.
        const PhotoMemoryBudget::Room room = PhotoMemoryBudget::RoomNow();
        guard.lock();
        // The machine measures what is in use; a grant whose holder has not yet taken its
        // memory is not in that measure, and is taken from the room here until it is.
        const std::uint64_t pendingNow = pending[0] + pending[1] + pending[2];
        // A photo to be shown takes the place of the one shown now, and of no other: which
        // of the shown holds that is the ledger cannot tell, so the largest. The machine
        // holds both while the new one decodes; the capacity set counts it once.
        const std::uint64_t replaced = hold == Hold::Shown ? LargestShown() : 0;
        const std::uint64_t held = passing + shown + kept - replaced;
        const auto withinCapacity = [this, bytes](std::uint64_t besides) {
            return fixedCapacity == 0 || (bytes <= fixedCapacity && besides <= fixedCapacity - bytes);
        };
        if (!PhotoMemoryBudget::Shortfall(need, Shifted(room, 0, pendingNow)) && withinCapacity(held)) {
            HeldBy(hold) += bytes;
            PendingBy(hold) += bytes;
            if (hold == Hold::Shown)
                shownHolds.insert(bytes);
            mostHeld = std::max(mostHeld, passing + shown + kept);
            answer.outcome = Answer::Outcome::Granted;
            answer.reservation = Reservation(this, hold, bytes);
            return answer;
        }
        // What goes if the request waits. A shown photo waits for the other shown holds too:
        // besides the photo it replaces, they are reads that were stopped, which let go once
        // their decode ends, or photos read and no longer wanted (one read to be shown runs
        // at a time, and only off the GUI thread may it wait).
        const std::uint64_t going = !mayWait ? 0 : hold == Hold::Shown ? passing + shown - replaced : passing;
        const std::uint64_t pendingGoing =
            !mayWait ? 0 : PendingBy(Hold::Passing) + (hold == Hold::Shown ? PendingBy(Hold::Shown) : 0);
        const std::optional<PhotoMemoryBudget::Availability> tooLittle =
            PhotoMemoryBudget::Shortfall(need, Shifted(room, going, pendingNow - std::min(pendingNow, pendingGoing)));
        const std::uint64_t staying = held - going;
        if (tooLittle || !withinCapacity(staying)) {
            // What is kept for reuse counts as memory in use until it gives way: then the
            // request is judged again.
            if (tooLittle && !keptGivenBack) {
                keptGivenBack = true;
                guard.unlock();
                KeptMemory::GiveBack();
                continue;
            }
            answer.outcome = Answer::Outcome::Refused;
            if (tooLittle) {
                answer.limit = tooLittle->limit;
                answer.spare = tooLittle->bytes;
            } else {
                answer.limit = PhotoMemoryBudget::Limit::SystemMemory;
                answer.spare = fixedCapacity - std::min(staying, fixedCapacity);
            }
            return answer;
        }
        if (cancel->load()) {
            answer.outcome = Answer::Outcome::Cancelled;
            return answer;
        }
        ++waiting;
        givenBack.wait_for(guard, CancelLookInterval);
        --waiting;
        guard.unlock();
    }
}

void PhotoMemoryLedger::Give(Hold hold, std::uint64_t holding, std::uint64_t keeping, bool wasPending)
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        std::uint64_t& held = HeldBy(hold);
        held -= std::min(held, holding - keeping);
        if (wasPending) {
            std::uint64_t& notInUse = PendingBy(hold);
            notInUse -= std::min(notInUse, holding);
        }
        if (hold == Hold::Shown) {
            const auto found = shownHolds.find(holding);
            if (found != shownHolds.end())
                shownHolds.erase(found);
            if (keeping > 0)
                shownHolds.insert(keeping);
        }
    }
    givenBack.notify_all();
}

void PhotoMemoryLedger::Move(Hold from, Hold to, std::uint64_t holding, std::uint64_t part, bool wasPending)
{
    const std::lock_guard<std::mutex> guard(lock);
    std::uint64_t& left = HeldBy(from);
    left -= std::min(left, part);
    HeldBy(to) += part;
    if (wasPending) {
        std::uint64_t& notInUse = PendingBy(from);
        notInUse -= std::min(notInUse, part);
        PendingBy(to) += part;
    }
    if (from == Hold::Shown) {
        const auto found = shownHolds.find(holding);
        if (found != shownHolds.end())
            shownHolds.erase(found);
        if (holding > part)
            shownHolds.insert(holding - part);
    }
    if (to == Hold::Shown)
        shownHolds.insert(part);
}

std::uint64_t PhotoMemoryLedger::LargestShown() const
{
    return shownHolds.empty() ? 0 : *shownHolds.rbegin();
}

std::uint64_t& PhotoMemoryLedger::HeldBy(Hold hold)
{
    switch (hold) {
    case Hold::Shown:
        return shown;
    case Hold::Kept:
        return kept;
    case Hold::Passing:
        break;
    }
    return passing;
}

std::uint64_t& PhotoMemoryLedger::PendingBy(Hold hold)
{
    return pending[static_cast<std::size_t>(hold)];
}

std::uint64_t PhotoMemoryLedger::Held() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return passing + shown + kept;
}

std::uint64_t PhotoMemoryLedger::MostHeld() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return mostHeld;
}

void PhotoMemoryLedger::ForgetMostHeld()
{
    const std::lock_guard<std::mutex> guard(lock);
    mostHeld = passing + shown + kept;
}

int PhotoMemoryLedger::Waiting() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return waiting;
}
