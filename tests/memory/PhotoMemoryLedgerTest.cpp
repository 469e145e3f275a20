#include "memory/PhotoMemoryLedger.h"

#include <QTest>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <vector>

#include "memory/MemoryNeed.h"
#include "memory/PhotoMemoryBudget.h"

namespace {

using Hold = PhotoMemoryLedger::Hold;
using Outcome = PhotoMemoryLedger::Answer::Outcome;

// How long a test waits for a request to start waiting: only a guard against a hang.
constexpr int LongestWaitMilliseconds = 20000;

struct Holding
{
    Hold hold;
    std::uint64_t bytes;
};

// On the GUI thread (the tests' main thread) no request waits: what does not fit beside
// what is held now is refused, with what the request could have had. A photo to be shown
// counts in place of the one shown.
TEST(PhotoMemoryLedger, GrantsWhatFitsBesideWhatIsHeldAndRefusesTheRest)
{
    const struct
    {
        const char* name;
        std::vector<Holding> held;
        Holding request;
        Outcome outcome;
        std::uint64_t spare;
    } cases[] = {
        {"nothing_held", {}, {Hold::Passing, 100}, Outcome::Granted, 0},
        {"more_than_all", {}, {Hold::Passing, 101}, Outcome::Refused, 100},
        {"beside_a_passing_decode", {{Hold::Passing, 60}}, {Hold::Passing, 40}, Outcome::Granted, 0},
        {"past_a_passing_decode", {{Hold::Passing, 60}}, {Hold::Passing, 41}, Outcome::Refused, 40},
        {"beside_the_photo_shown", {{Hold::Shown, 70}}, {Hold::Passing, 31}, Outcome::Refused, 30},
        {"in_place_of_the_photo_shown", {{Hold::Shown, 70}}, {Hold::Shown, 90}, Outcome::Granted, 0},
        {"in_place_of_the_photo_shown_beside_a_texture",
         {{Hold::Shown, 70}, {Hold::Kept, 20}},
         {Hold::Shown, 90},
         Outcome::Refused,
         80},
        {"a_texture_beside_both", {{Hold::Shown, 50}, {Hold::Passing, 30}}, {Hold::Kept, 21}, Outcome::Refused, 20},
        // A stopped read still decoding holds its photo beside the one shown: a third shown
        // photo takes the place of one of them, not of both.
        {"in_place_of_one_shown_photo_only", {{Hold::Shown, 80}, {Hold::Shown, 80}}, {Hold::Shown, 80}, Outcome::Refused,
         20},
        {"in_place_of_the_larger_shown_photo", {{Hold::Shown, 30}, {Hold::Shown, 60}}, {Hold::Shown, 70},
         Outcome::Granted, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhotoMemoryLedger ledger(100);
        std::vector<PhotoMemoryLedger::Reservation> held;
        for (const Holding& holding : c.held)
            held.push_back(ledger.Reserve(holding.bytes, holding.hold, nullptr).reservation);
        const std::atomic<bool> cancel{false};
        PhotoMemoryLedger::Answer answer = ledger.Reserve(c.request.bytes, c.request.hold, &cancel);
        EXPECT_EQ(answer.outcome, c.outcome);
        if (c.outcome == Outcome::Granted) {
            EXPECT_EQ(answer.reservation.Bytes(), c.request.bytes);
        } else {
            EXPECT_EQ(answer.spare, c.spare);
            EXPECT_EQ(answer.reservation.Bytes(), 0u);
        }
    }
}

// Off the GUI thread a request that passing holders make room for waits until they have,
// or until it is cancelled; one the lasting holders leave no room for is refused at once.
TEST(PhotoMemoryLedger, WaitsForPassingHoldersOnlyUntilTheyGiveBackOrItIsCancelled)
{
    PhotoMemoryLedger ledger(100);
    PhotoMemoryLedger::Reservation shown = ledger.Reserve(30, Hold::Shown, nullptr).reservation;
    PhotoMemoryLedger::Reservation decode = ledger.Reserve(60, Hold::Passing, nullptr).reservation;
    std::atomic<bool> cancel{false};
    const auto ask = [&](std::uint64_t bytes) {
        return std::async(std::launch::async, [&ledger, &cancel, bytes] {
            return ledger.Reserve(bytes, Hold::Passing, &cancel);
        });
    };

    PhotoMemoryLedger::Answer refused = ask(71).get();
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_EQ(refused.spare, 70u);

    std::future<PhotoMemoryLedger::Answer> waiting = ask(70);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger.Waiting() == 1; }, LongestWaitMilliseconds));
    // The decode gives back the coefficients it held besides its picture: still too little.
    decode.ShrinkTo(50);
    EXPECT_EQ(ledger.Held(), 80u);
    decode = PhotoMemoryLedger::Reservation();
    PhotoMemoryLedger::Answer granted = waiting.get();
    EXPECT_EQ(granted.outcome, Outcome::Granted);
    EXPECT_EQ(ledger.Held(), 100u);
    EXPECT_EQ(ledger.MostHeld(), 100u);

    std::future<PhotoMemoryLedger::Answer> cancelled = ask(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger.Waiting() == 1; }, LongestWaitMilliseconds));
    cancel = true;
    EXPECT_EQ(cancelled.get().outcome, Outcome::Cancelled);
    EXPECT_EQ(ledger.Held(), 100u);
}

// A reservation held with a picture goes with the picture's last holder.
TEST(PhotoMemoryLedger, APictureGivesItsReservationBackWhenItsLastHolderLetsGo)
{
    PhotoMemoryLedger ledger(100);
    boost::shared_ptr<int> picture = PhotoMemoryLedger::HeldWith(
        boost::make_shared<int>(7), ledger.Reserve(40, Hold::Passing, nullptr).reservation);
    boost::shared_ptr<int> second = picture;
    EXPECT_EQ(*second, 7);
    picture.reset();
    EXPECT_EQ(ledger.Held(), 40u);
    second.reset();
    EXPECT_EQ(ledger.Held(), 0u);
}

std::uint64_t availableForTest = 0;
std::uint64_t AvailableForTest()
{
    return availableForTest;
}

// Without a figure of its own the ledger grants what the machine's room has room for: the
// need of the whole work a request is for, and nothing else. A rule of its own beside it
// (the pictures held together might take three quarters of the room) refused a
// 150-megapixel progressive photo whose work fitted. A grant whose holder has not yet taken
// its memory counts against the room until it has, since the machine's measure does not
// see it yet; once in use, the measure counts it.
TEST(PhotoMemoryLedger, TheMachinesRoomAloneJudgesTheNeedBesideGrantsNotYetInUse)
{
    PhotoMemoryBudget::SetAvailableMemoryQuery(&AvailableForTest);
    availableForTest = 1000;
    // Held first by a passing holder, and whether its memory is in use (in the measure).
    struct Before
    {
        std::uint64_t bytes;
        bool inUse;
    };
    const struct
    {
        const char* name;
        Before before;
        std::uint64_t bytes;
        MemoryNeed need;
        Outcome outcome;
        std::uint64_t spare;
    } cases[] = {
        {"pictures_of_most_of_the_room", {0, false}, 800, {800, 800}, Outcome::Granted, 0},
        {"work_that_fills_the_room", {0, false}, 600, {1000, 1000}, Outcome::Granted, 0},
        {"work_that_maps_beyond_the_room", {0, false}, 100, {1001, 100}, Outcome::Refused, 1000},
        {"work_that_touches_beyond_the_room", {0, false}, 100, {100, 1001}, Outcome::Refused, 1000},
        {"beside_a_grant_not_yet_in_use", {600, false}, 500, {500, 500}, Outcome::Refused, 400},
        {"beside_a_grant_in_use", {600, true}, 500, {500, 500}, Outcome::Granted, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhotoMemoryLedger ledger;
        PhotoMemoryLedger::Reservation before;
        if (c.before.bytes > 0) {
            before = ledger.Reserve(c.before.bytes, Hold::Passing, nullptr).reservation;
            ASSERT_EQ(before.Bytes(), c.before.bytes);
            if (c.before.inUse)
                before.ShrinkTo(c.before.bytes);
        }
        const PhotoMemoryLedger::Answer answer = ledger.Reserve(c.bytes, c.need, Hold::Passing, nullptr);
        EXPECT_EQ(answer.outcome, c.outcome);
        EXPECT_EQ(answer.spare, c.spare);
    }
    PhotoMemoryLedger ledger;
    ledger.SetCapacity(2000);
    EXPECT_EQ(ledger.Capacity(), 2000u);
    ledger.SetCapacity(0);
    EXPECT_EQ(ledger.Capacity(), 0u);
    PhotoMemoryBudget::SetAvailableMemoryQuery(nullptr);
}

// Off the GUI thread, a request the machine has room for once a passing holder lets go
// waits for it, and is granted then.
TEST(PhotoMemoryLedger, AWorkThatFitsOnceAPassingHolderLetsGoWaitsForIt)
{
    PhotoMemoryBudget::SetAvailableMemoryQuery(&AvailableForTest);
    availableForTest = 1000;
    PhotoMemoryLedger ledger;
    PhotoMemoryLedger::Reservation decode = ledger.Reserve(600, Hold::Passing, nullptr).reservation;
    std::atomic<bool> cancel{false};
    std::future<PhotoMemoryLedger::Answer> waiting = std::async(std::launch::async, [&ledger, &cancel] {
        return ledger.Reserve(500, MemoryNeed{700, 700}, Hold::Passing, &cancel);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger.Waiting() == 1; }, LongestWaitMilliseconds));
    decode = PhotoMemoryLedger::Reservation();
    EXPECT_EQ(waiting.get().outcome, Outcome::Granted);
    PhotoMemoryBudget::SetAvailableMemoryQuery(nullptr);
}

// Three photos read to be shown at once, off the GUI thread (the photo shown, a read the
// user stepped past that is still decoding, the one read now): two are held, one in place
// of the other, and the third waits until one of them lets go, whichever comes first.
TEST(PhotoMemoryLedger, ThreeShownReadsAtOnceHoldOnePhotoBeyondTheCapacityAtMost)
{
    PhotoMemoryLedger ledger(100);
    std::atomic<bool> cancel{false};
    std::vector<std::future<PhotoMemoryLedger::Answer>> reads;
    for (int i = 0; i < 3; ++i)
        reads.push_back(std::async(std::launch::async, [&ledger, &cancel] {
            return ledger.Reserve(80, Hold::Shown, &cancel);
        }));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ledger.Waiting() == 1 && ledger.Held() == 160; }, LongestWaitMilliseconds));
    std::vector<PhotoMemoryLedger::Answer> granted;
    for (std::future<PhotoMemoryLedger::Answer>& read : reads)
        if (read.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            granted.push_back(read.get());
    ASSERT_EQ(granted.size(), 2u);
    granted.pop_back();
    for (std::future<PhotoMemoryLedger::Answer>& read : reads)
        if (read.valid())
            granted.push_back(read.get());
    EXPECT_EQ(granted.back().outcome, Outcome::Granted);
    EXPECT_EQ(ledger.Held(), 160u);
    EXPECT_EQ(ledger.MostHeld(), 160u);
}

} // namespace

#include "imaging/model/BVImageBuffer.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "support/LedgerCapacity.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

// A 2000 x 1000 photo's picture is 6 MB; the ledger has room for one and a half.
class PhotoMemoryLedgerPhotos : public ::testing::Test
{
protected:
    PhotoMemoryLedgerPhotos()
    {
        TestJpegOptions options;
        options.width = 2000;
        options.height = 1000;
        options.quality = 50;
        for (const char* name : {"first.jpg", "second.jpg"})
            WriteTestJpeg(folder.filePath(name), options);
    }

    static boost::shared_ptr<ImageIO> Read(const QString& path, Hold hold)
    {
        auto photo = boost::make_shared<ImageIO>();
        photo->SetMemoryHold(hold);
        photo->Load(path);
        return photo;
    }

    TempFolder folder;
    LedgerCapacity capacity{9'000'000};
};

// Read where it may not wait (the GUI thread), a photo the ledger has no room for beside
// the one held is refused with the budget's sentence, where it was decoded beside it; a
// photo to be shown takes the place of the one shown, which the window then lets go.
TEST_F(PhotoMemoryLedgerPhotos, APhotoWithoutRoomBesideTheOneHeldIsRefusedUnlessItIsShownInItsPlace)
{
    const struct
    {
        const char* name;
        Hold first;
        Hold second;
        bool opens;
    } cases[] = {
        {"passing_beside_passing", Hold::Passing, Hold::Passing, false},
        {"passing_beside_shown", Hold::Shown, Hold::Passing, false},
        {"shown_in_place_of_shown", Hold::Shown, Hold::Shown, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boost::shared_ptr<ImageIO> first = Read(folder.filePath("first.jpg"), c.first);
        ASSERT_EQ(LedgerCapacity::Ledger().Held(), 6'000'000u);
        try {
            const boost::shared_ptr<ImageIO> second = Read(folder.filePath("second.jpg"), c.second);
            EXPECT_TRUE(c.opens);
            EXPECT_EQ(second->pixels->bounds, IntRect(0, 0, 2000, 1000));
            EXPECT_EQ(LedgerCapacity::Ledger().Held(), 12'000'000u);
        } catch (const ImageIOException& refused) {
            EXPECT_FALSE(c.opens);
            EXPECT_TRUE(refused.Message().startsWith(
                "The photo is 2000 x 1000 pixels (2 megapixels) and would need about "))
                << refused.Message().toStdString();
            EXPECT_TRUE(refused.Message().endsWith(
                " of memory to render and save it; the system has 3 MB of memory free now."))
                << refused.Message().toStdString();
        }
        boost::shared_ptr<BVImageBuffer> pixels = first->pixels;
        first.reset();
        EXPECT_EQ(LedgerCapacity::Ledger().Held(), 6'000'000u) << "the pixels hold the memory, wherever they went";
        pixels.reset();
        EXPECT_NO_THROW(Read(folder.filePath("second.jpg"), Hold::Passing));
    }
    EXPECT_EQ(LedgerCapacity::Ledger().Held(), 0u);
}

// The same with photos: three shown loads at once hold two pictures at most, the third
// decoded once one of the others has gone.
TEST_F(PhotoMemoryLedgerPhotos, ThreeShownLoadsAtOnceHoldTwoPicturesAtMost)
{
    WriteTestJpeg(folder.filePath("third.jpg"), [] {
        TestJpegOptions options;
        options.width = 2000;
        options.height = 1000;
        options.quality = 50;
        return options;
    }());
    std::atomic<bool> cancel{false};
    std::vector<std::future<boost::shared_ptr<ImageIO>>> loads;
    for (const char* name : {"first.jpg", "second.jpg", "third.jpg"})
        loads.push_back(std::async(std::launch::async, [this, &cancel, name] {
            return ImageIO::Read(folder.filePath(name), cancel, Hold::Shown);
        }));
    PhotoMemoryLedger& ledger = LedgerCapacity::Ledger();
    const auto loaded = [&] {
        int count = 0;
        for (const std::future<boost::shared_ptr<ImageIO>>& load : loads)
            count += load.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        return count;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger.Waiting() == 1 && loaded() == 2; }, LongestWaitMilliseconds));
    EXPECT_EQ(ledger.Held(), 12'000'000u);
    std::vector<boost::shared_ptr<ImageIO>> shown;
    for (std::future<boost::shared_ptr<ImageIO>>& load : loads)
        if (load.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            shown.push_back(load.get());
    ASSERT_EQ(shown.size(), 2u);
    shown.pop_back();
    for (std::future<boost::shared_ptr<ImageIO>>& load : loads)
        if (load.valid())
            shown.push_back(load.get());
    EXPECT_EQ(shown.back()->pixels->bounds, IntRect(0, 0, 2000, 1000));
    EXPECT_EQ(ledger.MostHeld(), 12'000'000u);
}

} // namespace
