#include "imaging/memory/PhotoMemoryLedger.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <limits>

#include "imaging/memory/PhotoMemoryBudget.h"
#include "platform/KeptMemory.h"

namespace {

// A waiting request looks at its cancel flag this often: the flags are plain atomics that
// their owners set without telling the ledger. Short beside a decode, and a stopped read
// ends this soon.
constexpr std::chrono::milliseconds CancelLookInterval{20};

std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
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
    : ledger(std::exchange(other.ledger, nullptr)), hold(other.hold), bytes(std::exchange(other.bytes, 0))
{
}

PhotoMemoryLedger::Reservation& PhotoMemoryLedger::Reservation::operator=(Reservation&& other) noexcept
{
    if (this != &other) {
        Release();
        ledger = std::exchange(other.ledger, nullptr);
        hold = other.hold;
        bytes = std::exchange(other.bytes, 0);
    }
    return *this;
}

PhotoMemoryLedger::Reservation::~Reservation()
{
    Release();
}

void PhotoMemoryLedger::Reservation::ShrinkTo(std::uint64_t smaller)
{
    if (!ledger || smaller >= bytes)
        return;
    ledger->Give(hold, bytes, smaller);
    bytes = smaller;
}

void PhotoMemoryLedger::Reservation::Release()
{
    if (ledger)
        ledger->Give(hold, bytes, 0);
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
    return CapacityNow();
}

std::uint64_t PhotoMemoryLedger::CapacityNow() const
{
    if (fixedCapacity > 0)
        return fixedCapacity;
    const std::uint64_t pictures = SaturatingSum(PhotoMemoryBudget::AvailableMemory(), passing + shown + kept);
    return pictures / PhotoMemoryBudget::ShareDenominator * PhotoMemoryBudget::ShareNumerator;
}

PhotoMemoryLedger::Answer PhotoMemoryLedger::Reserve(std::uint64_t bytes, Hold hold, const std::atomic<bool>* cancel)
{
    const bool mayWait = cancel && !OnGuiThread();
    Answer answer;
    bool keptGivenBack = false;
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        const std::uint64_t capacity = CapacityNow();
        // A photo to be shown takes the place of the one shown now, and of no other: which
        // of the shown holds that is the ledger cannot tell, so the largest.
        const std::uint64_t replaced = hold == Hold::Shown ? LargestShown() : 0;
        const std::uint64_t held = passing + shown + kept - replaced;
        if (bytes <= capacity && held <= capacity - bytes) {
            HeldBy(hold) += bytes;
            if (hold == Hold::Shown)
                shownHolds.insert(bytes);
            mostHeld = std::max(mostHeld, passing + shown + kept);
            answer.outcome = Answer::Outcome::Granted;
            answer.reservation = Reservation(this, hold, bytes);
            return answer;
        }
        // What stays held however long the request waits. A shown photo waits for the
        // other shown holds too: besides the photo it replaces, they are reads that were
        // stopped, which let go once their decode ends, or photos read and no longer wanted
        // (one read to be shown runs at a time, and only off the GUI thread may it wait).
        const std::uint64_t staying = !mayWait ? held : hold == Hold::Shown ? kept : shown + kept;
        if (!mayWait || bytes > capacity || staying > capacity - bytes) {
            // What is kept for reuse counts as held memory until it gives way: then the
            // request is judged again.
            if (fixedCapacity == 0 && !keptGivenBack) {
                keptGivenBack = true;
                KeptMemory::GiveBack();
                continue;
            }
            answer.outcome = Answer::Outcome::Refused;
            answer.limit = fixedCapacity > 0 ? PhotoMemoryBudget::Limit::SystemMemory : PhotoMemoryBudget::Available().limit;
            answer.spare = capacity - std::min(staying, capacity);
            return answer;
        }
        if (cancel->load()) {
            answer.outcome = Answer::Outcome::Cancelled;
            return answer;
        }
        ++waiting;
        givenBack.wait_for(guard, CancelLookInterval);
        --waiting;
    }
}

void PhotoMemoryLedger::Give(Hold hold, std::uint64_t holding, std::uint64_t keeping)
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        std::uint64_t& held = HeldBy(hold);
        held -= std::min(held, holding - keeping);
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
