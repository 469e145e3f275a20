#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <boost/make_shared.hpp>
#include <chrono>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "filters/CreateFilter.h"
#include "filters/SettingXml.h"
#include "memory/PixelMemoryPool.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/host/ProgressAbortDelegate.h"
#include "output/render/FinalRenderingAbort.h"
#include "output/render/FullSizeRenderRequest.h"
#include "output/render/PatternBuffer.h"
#include "output/render/RenderFullSize.h"
#include "output/render/ViewWorkPipeline.h"
#include "parameters/ParameterCodes.h"
#include "parameters/PreferenceKeys.h"
#include "render/framework/RenderException.h"
#include "render/framework/VectorInstructionsLimit.h"
#include "support/AddressSpaceLimit.h"
#include "support/BusyFilmParameters.h"
#include "support/ImagingPrinters.h"
#include "support/PoolThreads.h"
#include "support/SettingsSandbox.h"
#include "threads/RowProgress.h"

namespace {

using namespace ParameterCodes;

const PixelLayout Rgb{0, 3, false, 1, 1, 3};

// A destination whose every byte starts as 0xAB, so that undelivered tiles show.
boost::shared_ptr<BVImageBuffer> SentinelBuffer(const IntRect& rect, int bytesPerChannel)
{
    auto buffer = boost::make_shared<BVImageBuffer>(rect.left, rect.top, rect.right, rect.bottom, bytesPerChannel, 3);
    for (int y = rect.top; y < rect.bottom; ++y)
        std::memset(buffer->PixelAddress(rect.left, y), 0xAB, std::size_t(rect.Width()) * buffer->bytesPerPixel);
    return buffer;
}

bool Untouched(const BVImageBuffer& buffer)
{
    for (int y = buffer.bounds.top; y < buffer.bounds.bottom; ++y) {
        const unsigned char* row = buffer.PixelAddress(buffer.bounds.left, y);
        for (int i = 0; i < buffer.bounds.Width() * buffer.bytesPerPixel; ++i)
            if (row[i] != 0xAB)
                return false;
    }
    return true;
}

// The rows of a render, one after the other.
std::vector<unsigned char> RenderedBytes(const BVImageBuffer& rendered)
{
    std::vector<unsigned char> bytes;
    const auto rowBytes = std::size_t(rendered.bounds.Width()) * rendered.bytesPerPixel;
    for (int y = rendered.bounds.top; y < rendered.bounds.bottom; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(rendered.PixelAddress(rendered.bounds.left, y));
        bytes.insert(bytes.end(), row, row + rowBytes);
    }
    return bytes;
}

// Counts the delegate's polls, records the progress it is told and reports a cancel once
// it has been asked abortOnPoll times (never when 0).
// Polls done until it holds, for at most ten seconds: for work on a pool thread that must
// wait for what another thread does. False when the time ran out.
template <typename Condition>
bool WaitUntilTrue(Condition done)
{
    for (int waited = 0; waited < 10000; ++waited) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

bool WaitForFlag(const std::atomic<bool>& flag)
{
    return WaitUntilTrue([&flag] { return flag.load(); });
}

class CountingDelegate : public ProgressAbortDelegate
{
public:
    explicit CountingDelegate(int abortOnPoll = 0) : abortOnPoll(abortOnPoll) {}
    bool IsAborted() override { return abortOnPoll > 0 && ++polls >= abortOnPoll; }
    void SetProgress(double fraction) override { progress.push_back(fraction); }

    int abortOnPoll;
    int polls = 0;
    std::vector<double> progress;
};

// Counts the passes of the waiting thread's wait, in each of which it passes on the progress.
class PassCountingDelegate : public CountingDelegate
{
public:
    void SetProgress(double fraction) override
    {
        CountingDelegate::SetProgress(fraction);
        ++passes;
    }

    std::atomic<int> passes{0};
};

template <typename T>
FullSizeRenderRequest RequestFor(const IntRect& rect, boost::shared_ptr<BVImageBuffer> source,
                                 boost::shared_ptr<BVImageBuffer> destination)
{
    FullSizeRenderRequest request(ParameterMap(), Rgb);
    request.filterRect = request.inputBoundsRect = request.imageRect = rect;
    request.sourceBuffer = std::move(source);
    request.destinationBuffer = std::move(destination);
    return request;
}

// Reads the source with a margin and inverts it.
template <typename T>
ViewWork<T> Invert()
{
    return [](RenderContext<T>& context, Image<T>& view) {
        const Image<T>& input = *context.inputImage;
        ForEachPixel(context, view, [&input](int x, int y, T* samples) {
            for (int c = 0; c < 3; ++c)
                samples[c] = static_cast<T>(FullScale<T> - input.PixelAddress(x, y)[c]);
        });
    };
}

// Works in place with a value that depends on the pixel's place in the whole picture.
template <typename T>
ViewWork<T> HalveAndMark()
{
    return [](RenderContext<T>& context, Image<T>& view) {
        ForEachPixel(context, view, [](int x, int y, T* samples) {
            for (int c = 0; c < 3; ++c)
                samples[c] = static_cast<T>(samples[c] / 2 + (x * 3 + y * 5 + c) % 7);
        });
    };
}

template <typename T>
ViewWork<T> WaitForAbort()
{
    return [](RenderContext<T>& context, Image<T>&) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            context.abortTester->ThrowIfAborted();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
}

template <typename T>
void ExpectEveryTileRenderedThroughEveryStage(bool threaded, int perStage)
{
    SCOPED_TRACE(testing::Message() << sizeof(T) * 8 << "-bit, threaded " << threaded << ", " << perStage
                                    << " tasks per stage");
    const IntRect rect(0, 0, 2300, 1200); // six base tiles
    auto destination = SentinelBuffer(rect, sizeof(T));
    FullSizeRenderRequest request = RequestFor<T>(rect, PatternBuffer<T>(rect), destination);
    request.threaded = threaded;
    CountingDelegate delegate;
    request.delegate = &delegate;
    ViewWorkPipeline<T> pipeline;
    auto& first = pipeline.AddStage(2, Invert<T>());
    pipeline.AddStage(-1, HalveAndMark<T>());

    ASSERT_EQ(RenderFullSize<T>(request, pipeline), BVResult::Success);

    EXPECT_EQ(first.taskCounts, std::vector<int>(6, perStage)) << "a stage's tasks are not one per worker";
    int wrong = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int c = 0; c < 3; ++c) {
                const int expected = (FullScale<T> - Pattern<T>(x, y, c)) / 2 + (x * 3 + y * 5 + c) % 7;
                wrong += reinterpret_cast<const T*>(destination->PixelAddress(x, y))[c] != expected;
            }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(std::is_sorted(delegate.progress.begin(), delegate.progress.end())) << "the bar went back";
    for (double fraction : delegate.progress) {
        EXPECT_GE(fraction, 0.0);
        EXPECT_LE(fraction, 1.0);
    }
}

// Threaded, a stage has a task for each of the program's workers (OMBREL_WORKERS, which
// the pool's limit stands for here), whatever the processor's count.
TEST(RenderFullSizeTest, EveryTileGoesThroughEveryStageWithOneTaskOrOnePerWorker)
{
    const struct
    {
        bool threaded;
        int workers;
        int perStage;
    } cases[] = {{false, 3, 1}, {true, 1, 1}, {true, 3, 3}};
    for (const auto& c : cases) {
        const PoolThreads workers(c.workers);
        ExpectEveryTileRenderedThroughEveryStage<unsigned char>(c.threaded, c.perStage);
        ExpectEveryTileRenderedThroughEveryStage<unsigned short>(c.threaded, c.perStage);
    }
}

// Mixes each pixel with the source a margin away on both diagonals, so that a tile reads
// its neighbours' source and shows any of it that was rendered over too early.
template <typename T>
ViewWork<T> MixWithDiagonals(int margin)
{
    return [margin](RenderContext<T>& context, Image<T>& view) {
        const Image<T>& input = *context.inputImage;
        const IntRect b = input.Bounds();
        ForEachPixel(context, view, [&](int x, int y, T* samples) {
            const T* before = input.PixelAddress(std::max(x - margin, b.left), std::max(y - margin, b.top));
            const T* after = input.PixelAddress(std::min(x + margin, b.right - 1), std::min(y + margin, b.bottom - 1));
            for (int c = 0; c < 3; ++c)
                samples[c] = static_cast<T>((before[c] + after[c] * 3) / 4);
        });
    };
}

template <typename T>
void ExpectOverTheSourceAsBesideIt(int margin, bool threaded)
{
    SCOPED_TRACE(testing::Message() << sizeof(T) * 8 << "-bit, margin " << margin << ", threaded " << threaded);
    // Three tiles across and two rows of them, the top one short.
    const IntRect rect(0, 0, 2300, 1200);
    const std::size_t rowBytes = std::size_t(rect.Width()) * 3 * sizeof(T);
    std::vector<unsigned char> beside;
    // Rows told finished (they may be written while the rest renders) that were not yet
    // what the render beside the source gives there.
    std::atomic<int> toldEarly{0};
    // The fresh memory each render mapped, beside and over the source.
    std::size_t mapped[2] = {0, 0};
    const auto render = [&](bool overSource) {
        auto source = PatternBuffer<T>(rect);
        FullSizeRenderRequest request =
            RequestFor<T>(rect, source, overSource ? source : SentinelBuffer(rect, sizeof(T)));
        request.threaded = threaded;
        request.destinationRows = std::make_shared<RowProgress>(rect.Height());
        ViewWorkPipeline<T> pipeline;
        pipeline.AddStage(margin, MixWithDiagonals<T>(margin));
        pipeline.AddStage(-1, HalveAndMark<T>());
        // Between two stages no tile is written: the rows told finished hold still.
        pipeline.AddStage(-1, [&](RenderContext<T>& context, Image<T>& view) {
            const IntRect tile = context.outputImage->Bounds();
            if (!overSource || view.Bounds().left != tile.left || view.Bounds().top != tile.top)
                return;
            for (int y = 0; y < request.destinationRows->CompleteRows(); ++y)
                toldEarly += std::memcmp(request.destinationBuffer->PixelAddress(0, y), &beside[y * rowBytes], rowBytes)
                             != 0;
        });
        EXPECT_EQ(request.RendersOverSource(), overSource);
        const std::size_t mappedBefore = PixelMemoryPool::MappedBytes();
        EXPECT_EQ(RenderFullSize<T>(request, pipeline), BVResult::Success);
        mapped[overSource] = PixelMemoryPool::MappedBytes() - mappedBefore;
        // All of them are told finished by the last tile (the caller ends the rows).
        EXPECT_EQ(request.destinationRows->CompleteRows(), rect.Height());
        return RenderedBytes(*request.destinationBuffer);
    };
    beside = render(false);
    EXPECT_TRUE(render(true) == beside) << "the render over its source differs from one beside it";
    EXPECT_EQ(toldEarly, 0) << "rows were told finished before their rendered pixels were in place";
    // Only the margins still to be read are held, not whole tiles beside the next one.
    if (margin < RenderPipeline<T>::DefaultTileEdge) {
        EXPECT_LE(mapped[true], mapped[false]) << "the render over its source held whole tiles";
    }
}

// A render over its own source holds each finished tile until no tile to come reads the
// source under it, whatever the margins (one wider than a tile reaches two rows down).
TEST(RenderFullSizeTest, ARenderOverItsSourceGivesTheBytesOfARenderBesideIt)
{
    for (const int margin : {0, 3, 150, 1100})
        for (const bool threaded : {false, true}) {
            ExpectOverTheSourceAsBesideIt<unsigned char>(margin, threaded);
            ExpectOverTheSourceAsBesideIt<unsigned short>(margin, threaded);
        }
}

// Over its source a render holds copies of the margins the tiles to come still read; the
// reads of neighbouring tiles overlap, and however wide the margins the copies never come
// to more than the photo-sized buffer a render beside the source would need.
TEST(RenderFullSizeTest, ARenderOverItsSourceHoldsNoMoreThanThePhoto)
{
    // Five tiles across and three rows of them.
    const IntRect rect(0, 0, 5000, 3000);
    const std::size_t photoBytes = std::size_t(rect.Width()) * std::size_t(rect.Height()) * 3;
    for (const int margin : {700, 1500, 2500}) {
        SCOPED_TRACE(testing::Message() << "margin " << margin);
        std::size_t mapped[2] = {0, 0};
        std::vector<unsigned char> rendered[2];
        for (const bool overSource : {false, true}) {
            auto source = PatternBuffer<unsigned char>(rect);
            FullSizeRenderRequest request =
                RequestFor<unsigned char>(rect, source, overSource ? source : SentinelBuffer(rect, 1));
            ViewWorkPipeline<unsigned char> pipeline;
            pipeline.AddStage(margin, MixWithDiagonals<unsigned char>(margin));
            const std::size_t mappedBefore = PixelMemoryPool::MappedBytes();
            EXPECT_EQ(RenderFullSize<unsigned char>(request, pipeline), BVResult::Success);
            mapped[overSource] = PixelMemoryPool::MappedBytes() - mappedBefore;
            rendered[overSource] = RenderedBytes(*request.destinationBuffer);
        }
        EXPECT_TRUE(rendered[true] == rendered[false]) << "the render over its source differs from one beside it";
        EXPECT_LE(mapped[true], mapped[false] + photoBytes)
            << "the margins held over the source took more memory than a second photo";
    }
}

// A source that must be resampled to the render's size cannot take the tiles rendered
// from it: the caller renders beside it, and a render asked to anyway fails untouched.
TEST(RenderFullSizeTest, AScaledRenderCannotRenderOverItsSource)
{
    const IntRect full(0, 0, 300, 200);
    auto source = PatternBuffer<unsigned char>(full);
    FullSizeRenderRequest request = RequestFor<unsigned char>(full, source, source);
    EXPECT_TRUE(request.CanRenderOverSource());
    request.scale = 0.5;
    EXPECT_FALSE(request.CanRenderOverSource());
    ViewWorkPipeline<unsigned char> pipeline;
    pipeline.AddStage(1, Invert<unsigned char>());
    EXPECT_EQ(RenderFullSize<unsigned char>(request, pipeline), BVResult::Failed);
    EXPECT_TRUE(RenderedBytes(*source) == RenderedBytes(*PatternBuffer<unsigned char>(full)))
        << "the source changed";
}

TEST(RenderFullSizeTest, AScaledRenderReadsTheWholeSourceAtRenderSize)
{
    // A full-resolution source of one colour, rendered at half size: every rendered pixel
    // is the inverted colour, and the steps learn that a rendered pixel covers two.
    const IntRect full(0, 0, 3001, 2001);
    auto source = boost::make_shared<BVImageBuffer>(0, 0, 3001, 2001, 1, 3);
    for (int y = 0; y < 2001; ++y)
        for (int x = 0; x < 3001; ++x)
            std::memcpy(source->PixelAddress(x, y), "\x28\x50\xC8", 3);
    const IntRect scaled(0, 0, 1501, 1001); // floor(1500.5 + 0.5)
    auto destination = SentinelBuffer(scaled, 1);
    FullSizeRenderRequest request = RequestFor<unsigned char>(full, source, destination);
    request.scale = 0.5;
    // Every task writes it, each on a thread of its own.
    std::atomic<double> inverseScale{0.0};
    ViewWorkPipeline<unsigned char> pipeline;
    pipeline.AddStage(1, [&inverseScale](RenderContext<unsigned char>& context, Image<unsigned char>& view) {
        inverseScale = context.inverseScale;
        EXPECT_EQ(context.scaledFilterRect, IntRect(0, 0, 1501, 1001));
        Invert<unsigned char>()(context, view);
    });

    ASSERT_EQ(RenderFullSize<unsigned char>(request, pipeline), BVResult::Success);

    EXPECT_EQ(inverseScale, 2.0);
    int wrong = 0;
    for (int y = 0; y < 1001; ++y)
        for (int x = 0; x < 1501; ++x)
            wrong += std::memcmp(destination->PixelAddress(x, y), "\xD7\xAF\x37", 3) != 0;
    EXPECT_EQ(wrong, 0);
}

TEST(RenderFullSizeTest, TheSelectionMasksReachTheSteps)
{
    const IntRect rect(0, 0, 300, 200);
    auto destination = SentinelBuffer(rect, 1);
    FullSizeRenderRequest request = RequestFor<unsigned char>(rect, PatternBuffer<unsigned char>(rect), destination);
    auto mask = boost::make_shared<BVImageBuffer>(0, 0, 300, 200, 1, 1);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            *mask->PixelAddress(x, y) = static_cast<unsigned char>(x ^ y);
    request.selectionMaskBuffer = mask;
    request.fullSelectionMaskBuffer = mask;
    ViewWorkPipeline<unsigned char> pipeline;
    pipeline.AddStage(-1, [](RenderContext<unsigned char>& context, Image<unsigned char>& view) {
        ForEachPixel(context, view, [&context](int x, int y, unsigned char* samples) {
            samples[0] = *context.selectionMask->PixelAddress(x, y);
            samples[1] = *context.fullSelectionMask->PixelAddress(x, y);
            samples[2] = 0;
        });
    });

    ASSERT_EQ(RenderFullSize<unsigned char>(request, pipeline), BVResult::Success);

    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const unsigned char* p = destination->PixelAddress(x, y);
            wrong += p[0] != static_cast<unsigned char>(x ^ y) || p[1] != p[0];
        }
    EXPECT_EQ(wrong, 0);
}

TEST(RenderFullSizeTest, AFailureEndsTheRenderWithItsResult)
{
    const IntRect rect(0, 0, 2000, 1500); // four base tiles
    struct Case {
        const char* name;
        bool source;
        bool destination;
        bool selectionWithoutMask;
        IntRect inputBounds;
        ViewWork<unsigned char> work;
        int abortOnPoll;
        int expected;
        int stageRuns; // of the first stage
    };
    const Case cases[] = {
        {"no destination: the first tile renders, its delivery fails", true, false, false, rect,
         Invert<unsigned char>(), 0, BVResult::Failed, 1},
        {"no source for a stage that reads one", false, true, false, rect, Invert<unsigned char>(), 0,
         BVResult::Failed, 0},
        {"a selection without its full-resolution mask", true, true, true, rect, Invert<unsigned char>(), 0,
         BVResult::Failed, 0},
        // The driver's own allocations end as a result too, never as an exception.
        {"a selection mask larger than memory", true, true, true, IntRect(0, 0, 400000, 400000),
         Invert<unsigned char>(), 0, BVResult::OutOfMemory, 0},
        {"a task runs out of memory", true, true, false, rect,
         [](RenderContext<unsigned char>&, Image<unsigned char>&) { throw std::bad_alloc(); }, 0,
         BVResult::OutOfMemory, 1},
        {"one task fails while the others are cancelled", true, true, false, rect,
         [](RenderContext<unsigned char>& context, Image<unsigned char>& view) {
             if (view.Bounds().left == context.outputImage->Bounds().left
                 && view.Bounds().top == context.outputImage->Bounds().top)
                 throw std::runtime_error("broken");
             WaitForAbort<unsigned char>()(context, view);
         },
         3, BVResult::Failed, 1},
        {"cancelled while the first of four tiles renders", true, true, false, rect, WaitForAbort<unsigned char>(), 3,
         BVResult::Aborted, 1},
    };
    for (const Case& c : cases) {
        auto destination = SentinelBuffer(rect, 1);
        FullSizeRenderRequest request =
            RequestFor<unsigned char>(rect, c.source ? PatternBuffer<unsigned char>(rect) : nullptr,
                                      c.destination ? destination : nullptr);
        request.inputBoundsRect = c.inputBounds;
        if (c.selectionWithoutMask)
            request.selectionMaskBuffer = boost::make_shared<BVImageBuffer>(0, 0, 2000, 1500, 1, 1);
        CountingDelegate delegate(c.abortOnPoll);
        request.delegate = &delegate;
        ViewWorkPipeline<unsigned char> pipeline;
        auto& first = pipeline.AddStage(2, c.work);

        EXPECT_EQ(RenderFullSize<unsigned char>(request, pipeline).Code(), c.expected) << c.name;
        EXPECT_EQ(int(first.taskCounts.size()), c.stageRuns) << c.name;
        EXPECT_TRUE(Untouched(*destination)) << c.name << ": no tile may be delivered";
    }

    // The abort stays raised after a cancel, and the next render starts afresh.
    auto destination = SentinelBuffer(rect, 1);
    FullSizeRenderRequest request = RequestFor<unsigned char>(rect, PatternBuffer<unsigned char>(rect), destination);
    ViewWorkPipeline<unsigned char> pipeline;
    pipeline.AddStage(0, Invert<unsigned char>());
    EXPECT_EQ(RenderFullSize<unsigned char>(request, pipeline), BVResult::Success);
}

// A photo being saved lets events through while it renders; one of them may render a
// thumbnail, whose start lowers the abort flag every full-size render shares. A cancel the
// saving dialog reported before must still end the save's render as cancelled.
TEST(RenderFullSizeTest, ACancelHoldsWhenARenderStartedDuringItsEventsLowersTheAbort)
{
    const IntRect rect(0, 0, 64, 64);
    FullSizeRenderRequest request =
        RequestFor<unsigned char>(rect, PatternBuffer<unsigned char>(rect), SentinelBuffer(rect, 1));
    request.mode = FullSizeRenderRequest::OutputMode;
    request.threaded = false;
    CountingDelegate cancelled(1);
    request.delegate = &cancelled;
    // The save's stage holds its worker until the thumbnail has rendered: with a single
    // worker (OMBREL_WORKERS=1) the thumbnail's run must not queue behind it.
    // The two renders hand over to each other through these, each on a pool thread: the
    // save's stage waits until its cancel has raised the abort, starts the thumbnail through
    // the save's events, and polls the abort once, while the thumbnail renders.
    std::atomic<bool> thumbnailRunning{false};
    std::atomic<bool> savePolled{false};
    bool thumbnailRendered = false;
    const auto renderThumbnail = [&thumbnailRunning, &savePolled, &thumbnailRendered] {
        const IntRect small(0, 0, 8, 8);
        FullSizeRenderRequest thumbnail =
            RequestFor<unsigned char>(small, PatternBuffer<unsigned char>(small), SentinelBuffer(small, 1));
        thumbnail.mode = FullSizeRenderRequest::ThumbnailMode;
        thumbnail.threaded = false;
        ViewWorkPipeline<unsigned char> slow;
        slow.AddStage(-1, [&thumbnailRunning, &savePolled](RenderContext<unsigned char>&, Image<unsigned char>&) {
            thumbnailRunning = true;
            EXPECT_TRUE(WaitForFlag(savePolled));
        });
        thumbnailRendered = RenderFullSize<unsigned char>(thumbnail, slow) == BVResult::Success;
    };
    ViewWorkPipeline<unsigned char> pipeline;
    pipeline.AddStage(-1, [&](RenderContext<unsigned char>& context, Image<unsigned char>&) {
        EXPECT_TRUE(WaitUntilTrue([&context] { return context.abortTester->IsAborted(); }));
        QMetaObject::invokeMethod(QCoreApplication::instance(), renderThumbnail, Qt::QueuedConnection);
        EXPECT_TRUE(WaitForFlag(thumbnailRunning));
        const bool aborted = context.abortTester->IsAborted();
        savePolled = true;
        if (aborted)
            throw RenderAbortException();
    });

    EXPECT_EQ(RenderFullSize<unsigned char>(request, pipeline), BVResult::Aborted);
    EXPECT_TRUE(thumbnailRendered) << "a cancel of one render leaves the next one alone";
}

// One of two renders of the pattern over rect, each task after the other, whose delegate
// cancels it at its first poll when cancelled.
struct OneOfTwoRenders
{
    OneOfTwoRenders(const IntRect& rect, bool cancelled)
        : pixels(SentinelBuffer(rect, 1)),
          request(RequestFor<unsigned char>(rect, PatternBuffer<unsigned char>(rect), pixels)),
          delegate(cancelled ? 1 : 0)
    {
        request.threaded = false;
        request.delegate = &delegate;
    }

    boost::shared_ptr<BVImageBuffer> pixels;
    FullSizeRenderRequest request;
    CountingDelegate delegate;
};

// Two renders at once, one started through the other's events: a cancel of either stops
// that one only, and the other delivers every pixel.
TEST(RenderFullSizeTest, ACancelOfOneOfTwoRunningRendersLeavesTheOtherToFinish)
{
    for (const bool outerCancelled : {true, false}) {
        SCOPED_TRACE(outerCancelled ? "the outer render cancelled" : "the inner render cancelled");
        const IntRect rect(0, 0, 64, 48);
        OneOfTwoRenders outer(rect, outerCancelled);
        OneOfTwoRenders inner(rect, !outerCancelled);

        // The cancelled render's stage waits for its abort; the other one inverts.
        const auto stageOf = [](bool cancelled) {
            return cancelled ? WaitForAbort<unsigned char>() : Invert<unsigned char>();
        };
        // The inner render runs while the outer one's stage is running, and the outer one's
        // stage goes on only once the inner render has ended.
        std::atomic<bool> innerEnded{false};
        BVResult innerResult = BVResult::Failed;
        const auto renderInner = [&] {
            ViewWorkPipeline<unsigned char> pipeline;
            pipeline.AddStage(2, stageOf(!outerCancelled));
            innerResult = RenderFullSize<unsigned char>(inner.request, pipeline);
            innerEnded = true;
        };
        ViewWorkPipeline<unsigned char> pipeline;
        pipeline.AddStage(2, [&](RenderContext<unsigned char>& context, Image<unsigned char>& view) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), renderInner, Qt::QueuedConnection);
            EXPECT_TRUE(WaitForFlag(innerEnded));
            stageOf(outerCancelled)(context, view);
        });

        const BVResult outerResult = RenderFullSize<unsigned char>(outer.request, pipeline);

        ASSERT_TRUE(innerEnded);
        EXPECT_EQ(outerResult.Code(), outerCancelled ? BVResult::Aborted : BVResult::Success);
        EXPECT_EQ(innerResult.Code(), outerCancelled ? BVResult::Success : BVResult::Aborted);
        const auto& finished = outerCancelled ? *inner.pixels : *outer.pixels;
        int wrong = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                for (int c = 0; c < 3; ++c)
                    wrong += finished.PixelAddress(x, y)[c] != 255 - Pattern<unsigned char>(x, y, c);
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(Untouched(outerCancelled ? *outer.pixels : *inner.pixels));
    }
}

TEST(RenderFullSizeTest, ARegionOutsideTheInputBoundsRendersNothingAndSucceeds)
{
    const IntRect rect(0, 0, 400, 300);
    auto destination = SentinelBuffer(rect, 1);
    FullSizeRenderRequest request = RequestFor<unsigned char>(rect, PatternBuffer<unsigned char>(rect), destination);
    request.inputBoundsRect = IntRect(500, 0, 600, 300);
    ViewWorkPipeline<unsigned char> pipeline;
    auto& stage = pipeline.AddStage(0, Invert<unsigned char>());

    EXPECT_EQ(RenderFullSize<unsigned char>(request, pipeline), BVResult::Success);
    EXPECT_TRUE(stage.taskCounts.empty());
    EXPECT_TRUE(Untouched(*destination));
}

TEST(RenderFullSizeTest, OnlyOutputRendersProcessEventsWhileTheyWait)
{
    const struct {
        int mode;
        bool eventsProcessed;
    } cases[] = {
        {FullSizeRenderRequest::OutputMode, true},
        {FullSizeRenderRequest::NoEventsMode, false},
        {FullSizeRenderRequest::ThumbnailMode, false},
    };
    for (const auto& c : cases) {
        const IntRect rect(0, 0, 64, 64);
        FullSizeRenderRequest request =
            RequestFor<unsigned char>(rect, PatternBuffer<unsigned char>(rect), SentinelBuffer(rect, 1));
        request.mode = c.mode;
        request.threaded = false;
        PassCountingDelegate delegate;
        request.delegate = &delegate;
        ViewWorkPipeline<unsigned char> pipeline;
        // The stage lasts until the waiting thread has been once through its wait, in which
        // it serves the caller's events or not.
        bool passSeen = false;
        pipeline.AddStage(-1, [&delegate, &passSeen](RenderContext<unsigned char>&, Image<unsigned char>&) {
            const int seen = delegate.passes;
            passSeen = WaitUntilTrue([&] { return delegate.passes > seen; });
        });
        bool eventSeen = false;
        QTimer::singleShot(0, [&eventSeen] { eventSeen = true; });

        EXPECT_EQ(RenderFullSize<unsigned char>(request, pipeline), BVResult::Success);

        ASSERT_TRUE(passSeen) << "mode " << c.mode;
        EXPECT_EQ(eventSeen, c.eventsProcessed) << "mode " << c.mode;
        EXPECT_FALSE(delegate.progress.empty()) << "mode " << c.mode << ": progress is still forwarded";
        // A few passes at most: the waiting thread sleeps between them instead of spinning.
        EXPECT_LT(delegate.progress.size(), 40u) << "mode " << c.mode;
        QCoreApplication::processEvents();
    }
}

} // namespace

namespace {

boost::shared_ptr<Filter> ProductFilter()
{
    return CreateFilter(OmbrelFilterType);
}

TEST(RenderFullSizeTest, TheFilterPipelineIsChosenBySampleWidth)
{
    const IntRect rect(0, 0, 120, 80);
    const struct {
        int bytesPerChannel; // 0: no source at all
        bool filter;
        int expected;
    } cases[] = {
        {1, true, BVResult::Success}, {2, true, BVResult::Success}, {4, true, BVResult::Failed},
        {0, true, BVResult::Failed},  {1, false, BVResult::Failed},
    };
    for (const auto& c : cases) {
        const boost::shared_ptr<Filter> filter = ProductFilter();
        ParameterMap parameters;
        filter->GetDefaultParameters(parameters);
        parameters.insert(RandomSeed, 77);
        FullSizeRenderRequest request(parameters, Rgb);
        request.filterRect = request.inputBoundsRect = request.imageRect = rect;
        if (c.bytesPerChannel)
            request.sourceBuffer = SentinelBuffer(rect, c.bytesPerChannel);
        request.destinationBuffer = SentinelBuffer(rect, std::max(c.bytesPerChannel, 1));
        if (c.filter)
            request.filter = filter;

        EXPECT_EQ(RenderFullSize(request).Code(), c.expected) << c.bytesPerChannel << " bytes";
        // Only a finished render leaves its parameters with the filter.
        EXPECT_EQ(filter->parameters.value(RandomSeed).toInt() == 77,
                  c.expected == BVResult::Success && c.filter)
            << c.bytesPerChannel << " bytes";
    }
}

// Renders beside the source, or over it with overSource.
template <typename T>
boost::shared_ptr<BVImageBuffer> RenderBusy(const boost::shared_ptr<BVImageBuffer>& source, bool threaded,
                                            bool overSource = false)
{
    const boost::shared_ptr<Filter> filter = ProductFilter();
    ParameterMap defaults;
    filter->GetDefaultParameters(defaults);
    FullSizeRenderRequest request(BusyFilmParameters(defaults), Rgb);
    request.filter = filter;
    request.filterRect = request.inputBoundsRect = request.imageRect = source->bounds;
    request.randomSeed = 99;
    request.threaded = threaded;
    request.sourceBuffer = source;
    request.destinationBuffer = overSource ? source : SentinelBuffer(source->bounds, sizeof(T));
    EXPECT_EQ(RenderFullSize(request), BVResult::Success);
    return request.destinationBuffer;
}

template <typename T>
void ExpectTaskCountChangesNoByte()
{
    SCOPED_TRACE(testing::Message() << sizeof(T) * 8 << "-bit");
    // Wider than one render tile, so that tile joins are compared as well.
    const auto source = PatternBuffer<T>(IntRect(0, 0, 2300, 300));
    const auto single = RenderBusy<T>(source, false);
    const auto perCore = RenderBusy<T>(source, true);
    int differing = 0;
    for (int y = 0; y < 300; ++y)
        differing += std::memcmp(single->PixelAddress(0, y), perCore->PixelAddress(0, y),
                                 std::size_t(2300) * single->bytesPerPixel) != 0;
    EXPECT_EQ(differing, 0) << "rows differ between one task and one task per core";
    EXPECT_FALSE(Untouched(*single));
    // A source at render size is read where it lies; the photo must come out unchanged.
    const auto pristine = PatternBuffer<T>(IntRect(0, 0, 2300, 300));
    int changed = 0;
    for (int y = 0; y < 300; ++y)
        changed += std::memcmp(source->PixelAddress(0, y), pristine->PixelAddress(0, y),
                               std::size_t(2300) * source->bytesPerPixel) != 0;
    EXPECT_EQ(changed, 0) << "rows of the source changed";
}

TEST(RenderFullSizeTest, OneTaskAndOneTaskPerCoreGiveTheSameBytes)
{
    ExpectTaskCountChangesNoByte<unsigned char>();
    ExpectTaskCountChangesNoByte<unsigned short>();
}

template <typename T>
void ExpectASmallerPhotoAfterALargerOneRendersAsAlone(bool overSource)
{
    SCOPED_TRACE(testing::Message() << sizeof(T) * 8 << "-bit, over the source " << overSource);
    // Both wider than one render tile; the smaller one's buffers are small enough to take
    // the larger one's freed blocks, which the pool hands on with their old samples. One
    // task, so that the buffers asked for are the same on every processor.
    const IntRect largerRect(0, 0, 2400, 320);
    const IntRect smallerRect(0, 0, 2150, 290);
    const std::size_t mappedBefore = PixelMemoryPool::MappedBytes();
    const std::vector<unsigned char> alone = RenderedBytes(*RenderBusy<T>(PatternBuffer<T>(smallerRect), false));
    const std::size_t mappedAlone = PixelMemoryPool::MappedBytes() - mappedBefore;

    const PixelMemoryPool::Session batch;
    {
        // Other samples than the smaller photo's at every place, so that any left over show.
        const auto larger = PatternBuffer<T>(largerRect);
        for (int y = 0; y < largerRect.bottom; ++y)
            for (int x = 0; x < largerRect.right; ++x)
                for (int c = 0; c < 3; ++c)
                    reinterpret_cast<T*>(larger->PixelAddress(x, y))[c] = Pattern<T>(y + 5, x, 2 - c);
        RenderBusy<T>(larger, false, overSource);
    }
    ASSERT_GT(PixelMemoryPool::CachedBytes(), 0u) << "the larger photo's buffers were not kept for the next";
    const std::size_t mapped = PixelMemoryPool::MappedBytes();
    const std::vector<unsigned char> afterLarger =
        RenderedBytes(*RenderBusy<T>(PatternBuffer<T>(smallerRect), false, overSource));
    // Nearly all of it: a buffer of a size the larger photo never asked for may still be new.
    EXPECT_LT(PixelMemoryPool::MappedBytes() - mapped, mappedAlone / 4)
        << "the smaller photo did not render in the larger one's memory";
    EXPECT_TRUE(afterLarger == alone) << "the smaller photo rendered after the larger one differs from it alone";
}

// A batch hands each photo the memory the one before it freed, samples and all: no step
// may read what it has not written.
TEST(RenderFullSizeTest, ASmallerPhotoAfterALargerOneInABatchRendersAsAlone)
{
    for (const bool overSource : {false, true}) {
        ExpectASmallerPhotoAfterALargerOneRendersAsAlone<unsigned char>(overSource);
        ExpectASmallerPhotoAfterALargerOneRendersAsAlone<unsigned short>(overSource);
    }
}

// A tile that the picture's edge cuts narrow works in the blocks the full tile before it
// freed, that tile's samples still in them: its pixels come out as where the whole photo
// is one tile, in memory that no tile wrote before.
TEST(RenderFullSizeTest, ATileCutNarrowByThePicturesEdgeRendersAsInOneTile)
{
    SettingsSandbox settings;
    // Tiles of 2000 pixels leave one 700 wide: its working images, between a quarter and
    // a half of the full tile's, take the full tile's blocks. Tiles of 3000 leave one tile.
    const IntRect rect(0, 0, 2700, 290);
    settings.Set(PreferenceKeys::FavorSpeedFactor, 100);
    const std::vector<unsigned char> oneTile =
        RenderedBytes(*RenderBusy<unsigned char>(PatternBuffer<unsigned char>(rect), false));
    settings.Set(PreferenceKeys::FavorSpeedFactor, 50);
    const std::vector<unsigned char> twoTiles =
        RenderedBytes(*RenderBusy<unsigned char>(PatternBuffer<unsigned char>(rect), false));
    EXPECT_TRUE(twoTiles == oneTile) << "the photo rendered in two tiles differs from it in one";
}

// The memory a render of an inverting pipeline maps afresh, of a photo tiles wide and one
// tile of the base tiling high.
std::size_t MappedToRender(int tiles)
{
    const IntRect rect(0, 0, tiles * RenderPipeline<unsigned char>::DefaultTileEdge, 400);
    const auto source = PatternBuffer<unsigned char>(rect);
    const auto destination = SentinelBuffer(rect, 1);
    FullSizeRenderRequest request = RequestFor<unsigned char>(rect, source, destination);
    ViewWorkPipeline<unsigned char> pipeline;
    pipeline.AddStage(0, Invert<unsigned char>());
    const std::size_t mapped = PixelMemoryPool::MappedBytes();
    EXPECT_EQ(RenderFullSize<unsigned char>(request, pipeline), BVResult::Success);
    EXPECT_FALSE(Untouched(*destination));
    return PixelMemoryPool::MappedBytes() - mapped;
}

// A render holds one tile's picture at a time: each tile's image takes the memory of the
// one before it, so a photo of many tiles needs the memory of a photo of one.
TEST(RenderFullSizeTest, EachTileTakesTheMemoryOfTheTileBefore)
{
    // Tiles alike, each picture over a megabyte, so that their memory comes from the pool.
    const std::size_t oneTile = MappedToRender(1);
    ASSERT_GT(oneTile, 0u);
    EXPECT_EQ(MappedToRender(3), oneTile) << "the tiles' pictures took memory of their own";
}

// The busy render's bytes with the steps' vector instructions held to at most those given.
template <typename T>
std::vector<unsigned char> BusyBytesWith(VectorInstructions widest)
{
    const VectorInstructionsLimit limit(widest);
    // Wider than one render tile, and of a width no vector divides, so that tile joins and
    // every count of pixels left over at a row's end are compared as well.
    const auto source = PatternBuffer<T>(IntRect(0, 0, 2301, 181));
    const auto rendered = RenderBusy<T>(source, true);
    std::vector<unsigned char> bytes;
    for (int y = 0; y < 181; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(rendered->PixelAddress(0, y));
        bytes.insert(bytes.end(), row, row + std::size_t(2301) * rendered->bytesPerPixel);
    }
    return bytes;
}

class RenderFullSizeVectors : public testing::TestWithParam<VectorInstructions>
{
};

// Each of the processor's wider vector instructions renders what the plain ones render, in
// every sample width; those the processor lacks cannot run here.
TEST_P(RenderFullSizeVectors, GiveThePlainBytes)
{
    const VectorInstructions instructions = GetParam();
    if (!ProcessorHas(instructions))
        GTEST_SKIP() << "this processor has no " << VectorInstructionsName(instructions) << " instructions";
    EXPECT_TRUE(BusyBytesWith<unsigned char>(instructions) == BusyBytesWith<unsigned char>(VectorInstructions::Plain))
        << "the 8-bit render with " << VectorInstructionsName(instructions) << " differs from the plain one";
    EXPECT_TRUE(BusyBytesWith<unsigned short>(instructions) == BusyBytesWith<unsigned short>(VectorInstructions::Plain))
        << "the 16-bit render with " << VectorInstructionsName(instructions) << " differs from the plain one";
}

INSTANTIATE_TEST_SUITE_P(Wider, RenderFullSizeVectors,
                         testing::Values(VectorInstructions::Avx2, VectorInstructions::Avx512),
                         [](const testing::TestParamInfo<VectorInstructions>& info) {
                             return std::string(VectorInstructionsName(info.param));
                         });

// A small photo rendered with the absurd numbers of a damaged or hostile setting file (such
// a file once made a 64 x 48 render allocate until the system stopped the program). Read
// from the file, the numbers are held to their ranges; put into the parameters by any
// other way, they still cannot make a blur reach beyond its largest padding. Either way the
// render needs little memory beyond the photo's own.
TEST(RenderFullSizeTest, AbsurdSettingsRenderASmallPhotoInLittleMemory)
{
    const std::pair<int, const char*> absurd[] = {
        {SharpenAmount, "50"},   {SharpenRadius, "1718175281"}, {HalationOpacity, "50"}, {HalationSpread, "1e9"},
        {GrainStrength, "50"},   {RelativeGrainSize, "1e9"},    {PushProcessing, "1"},
    };
    const boost::shared_ptr<Filter> filter = ProductFilter();
    ParameterMap defaults;
    filter->GetDefaultParameters(defaults);

    ParameterMap fromFile = defaults;
    QString body;
    for (const auto& [code, text] : absurd)
        body += QStringLiteral("<param keyid=\"%1\">%2</param>").arg(code).arg(QLatin1String(text));
    SettingXml::ReadString(QStringLiteral("<setting set=\"Ombrel\" filter=\"ColorFilm\" bvxml_version=\"1\">"
                                          "<parameters>%1</parameters></setting>")
                               .arg(body),
                           fromFile);
    ParameterMap direct = defaults;
    for (const auto& [code, text] : absurd) {
        const bool isInt = defaults.value(code).userType() == QMetaType::Int;
        direct.insert(code, isInt ? QVariant(QString(text).toInt()) : QVariant(QString(text).toDouble()));
    }

    const IntRect rect(0, 0, 64, 48);
    // Every worker reserves address space it hardly touches (a stack and a malloc arena,
    // some 136 MB between them), as many workers as the machine has cores. With a single
    // one the limit measures the render's own allocations on any machine; without it the
    // reserves alone could exhaust the limit.
    const PoolThreads oneWorker(1);
    const AddressSpaceLimit limit(512 << 20);
    const std::pair<const char*, const ParameterMap*> ways[] = {{"read from a file", &fromFile}, {"direct", &direct}};
    for (const auto& [way, parameters] : ways) {
        FullSizeRenderRequest request(*parameters, Rgb);
        request.filter = filter;
        request.filterRect = request.inputBoundsRect = request.imageRect = rect;
        request.threaded = false;
        request.sourceBuffer = PatternBuffer<unsigned char>(rect);
        request.destinationBuffer = SentinelBuffer(rect, 1);
        EXPECT_EQ(RenderFullSize(request), BVResult::Success) << way;
    }
}

} // namespace
