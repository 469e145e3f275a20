#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "formats/jpeg/JpegXmp.h"
#include "formats/metadata/IptcIim.h"
#include "formats/metadata/PhotoshopResources.h"
#include "formats/metadata/SrgbIccProfile.h"
#include "support/ParkedThreads.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "support/TestXmpFiles.h"
#include "threads/PendingAnswer.h"
#include "threads/StartOnThread.h"

namespace {

// A starter that has no thread to give, as when the system's limit is reached.
void RefuseThread(std::function<void()>)
{
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

TEST(StartOnThreadTest, TheWorkRunsOnceOnAThreadOfItsOwnOrHereWhenNoneCanBeStarted)
{
    const struct
    {
        const char* name;
        bool threadGiven;
    } cases[] = {{"a thread given", true}, {"no thread to give", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> runs{0};
        std::thread::id ranOn;
        auto holding = std::make_shared<int>(7);
        const std::weak_ptr<int> held = holding;
        Pending<int> answer = StartOnThread(
            [&runs, &ranOn, holding = std::move(holding)] {
                ++runs;
                ranOn = std::this_thread::get_id();
                return *holding * 6;
            },
            c.threadGiven ? ThreadStarter(StartDetachedThread) : ThreadStarter(RefuseThread));

        if (!c.threadGiven) {
            // Ready at once: a wait loop polling it ends on its first look.
            EXPECT_TRUE(answer.Ready());
        }
        EXPECT_EQ(answer.Take(), 42);
        EXPECT_FALSE(answer.Valid()) << "an answer is taken once";
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(ranOn == std::this_thread::get_id(), !c.threadGiven);
        EXPECT_TRUE(held.expired()) << "what the work holds is let go before its answer is ready";
    }
}

// Whatever the work throws, a std::system_error or what no one expects, is its answer: it
// is neither taken for a thread that could not be started (and run again here), nor thrown
// at the caller that started it, nor let out of its thread, which would end the program.
TEST(StartOnThreadTest, WhateverTheWorkThrowsIsItsAnswerAndTheWorkRunsOnce)
{
    const struct
    {
        const char* name;
        void (*fail)();
        const char* caught;
    } failures[] = {
        {"a system error", [] { throw std::system_error(std::make_error_code(std::errc::no_space_on_device)); },
         "system_error"},
        {"no memory", [] { throw std::bad_alloc(); }, "bad_alloc"},
        {"a number", [] { throw 7; }, "int"},
    };
    for (const auto& failure : failures) {
        for (const bool threadGiven : {true, false}) {
            SCOPED_TRACE(std::string(failure.name) + (threadGiven ? ", a thread given" : ", no thread to give"));
            std::atomic<int> runs{0};
            Pending<void> answer;
            EXPECT_NO_THROW(answer = StartOnThread(
                                [&runs, fail = failure.fail] {
                                    ++runs;
                                    fail();
                                },
                                threadGiven ? ThreadStarter(StartDetachedThread) : ThreadStarter(RefuseThread)));
            std::string caught = "nothing";
            try {
                answer.Take();
            } catch (const std::system_error& e) {
                caught = e.code() == std::make_error_code(std::errc::no_space_on_device) ? "system_error" : "another";
            } catch (const std::bad_alloc&) {
                caught = "bad_alloc";
            } catch (int) {
                caught = "int";
            }
            EXPECT_EQ(caught, failure.caught) << "the work's failure was lost or changed";
            EXPECT_EQ(runs, 1);
        }
    }
}

// A result lives exactly as long as someone holds it: taken, it is the taker's; let go of
// untaken, it goes with its holder, or with the work's end where the holder went first,
// never with the thread, which the system may end much later.
TEST(StartOnThreadTest, AResultGoesWithItsLastHolderNeverWithItsThread)
{
    enum class Holder { Takes, LetsGoAfterTheEnd, LetsGoBeforeTheEnd };
    const struct
    {
        const char* name;
        Holder holder;
    } cases[] = {
        {"taken, then let go", Holder::Takes},
        {"let go untaken once the work has ended", Holder::LetsGoAfterTheEnd},
        {"let go untaken while the work runs", Holder::LetsGoBeforeTheEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParkedThreads threads;
        auto made = std::make_shared<std::weak_ptr<int>>();
        const WorkEnd mayEnd = WorkEnd::Fresh();
        Pending<std::shared_ptr<int>> answer = StartOnThread(
            [made, mayEnd] {
                auto result = std::make_shared<int>(7);
                *made = result;
                mayEnd.Wait();
                return result;
            },
            threads.Starter());
        if (c.holder == Holder::LetsGoBeforeTheEnd)
            answer.Reset();
        mayEnd.Set();
        threads.WaitParked(1);
        switch (c.holder) {
        case Holder::Takes: {
            std::shared_ptr<int> result = answer.Take();
            ASSERT_TRUE(result);
            EXPECT_EQ(made->use_count(), 1) << "the thread kept a copy of the result";
            break;
        }
        case Holder::LetsGoAfterTheEnd:
            EXPECT_FALSE(made->expired());
            answer.Reset();
            break;
        case Holder::LetsGoBeforeTheEnd:
            break;
        }
        EXPECT_TRUE(made->expired()) << "the result outlived its last holder";
    }
}

// Work that ends without answering (its answer let go unanswered) ends its wait with a
// failure: no holder waits for ever.
TEST(StartOnThreadTest, AnAnswerLetGoUnansweredEndsItsWaitWithAFailure)
{
    auto [pending, answer] = MakePending<int>();
    { const PendingAnswer<int> unanswered = std::move(answer); }
    ASSERT_TRUE(pending.Ready());
    EXPECT_THROW(pending.Take(), PendingSlot<int>::NoAnswer);
}

// A progressive JPEG made in folder: its decoder asks for its large blocks.
QString ProgressivePhoto(const TempFolder& folder)
{
    const QString photo = folder.filePath("progressive.jpg");
    TestJpegOptions options;
    options.width = 2000;
    options.height = 1500;
    options.progressive = true;
    WriteTestJpeg(photo, options);
    return photo;
}

// A JPEG made in folder with an ICC profile, IPTC-IIM and XMP, each found by its own header.
QString JpegWithMetadata(const TempFolder& folder)
{
    const QString plain = folder.filePath("plain.jpg");
    TestJpegOptions options;
    options.width = 320;
    options.height = 240;
    options.colourProfile = SrgbIccProfile();
    WriteTestJpeg(plain, options);
    // A keyword dataset; its segments and the XMP's are the program's own writers'.
    const QByteArray keyword = QByteArray("\x1C\x02\x19\x00\x07", 5) + "harbour";
    QByteArray segments;
    for (const QByteArray& payload : PhotoshopResources::JpegPayloads(QByteArray(), IptcIim::FromDatasets(keyword)))
        segments += JpegSegment(0xED, payload);
    for (const QByteArray& payload : JpegXmp::Payloads(TestXmpPacket("<t:Kept>yes</t:Kept>"), QByteArray()))
        segments += JpegSegment(0xE1, payload);
    const QByteArray bytes = ReadFileBytes(plain);
    return folder.writeFile("metadata.jpg", bytes.left(2) + segments + bytes.mid(2));
}

// A program that returns from main while a thumbnail read it started still runs finds
// everything the read uses intact: the read is held until the program's end has destroyed
// every object made after the program's first read began (the resampling filters, the
// decoder's and the pixels' memory and the metadata readers' headers that read made), and
// only then reads and resamples.
TEST(StartOnThreadTest, WorkStillRunningWhenMainReturnsFindsWhatItUsesIntact)
{
    if (!OMBREL_SANITIZED && QString(OMBREL_VALGRIND).isEmpty())
        GTEST_SKIP() << "valgrind is not installed (scripts/install-deps.sh --tests installs it)";
    const struct
    {
        const char* name;
        QString (*make)(const TempFolder&);
    } cases[] = {
        {"a progressive JPEG", ProgressivePhoto},
        {"a JPEG with an ICC profile, IPTC-IIM and XMP", JpegWithMetadata},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString photo = c.make(folder);

        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        if (OMBREL_SANITIZED)
            run.start(OMBREL_QUIT_WHILE_WORK_RUNS, {photo});
        else
            run.start(OMBREL_VALGRIND,
                      {"--quiet", "--error-exitcode=99", "--leak-check=no", OMBREL_QUIT_WHILE_WORK_RUNS, photo});
        ASSERT_TRUE(run.waitForFinished(-1)) << run.errorString().toStdString();
        const std::string output = run.readAll().toStdString();
        ASSERT_EQ(run.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(run.exitCode(), 0) << "what the read used had gone:\n" << output;
    }
}

} // namespace
