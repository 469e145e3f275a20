/*
 * Runs a two-stage pipeline on the worker pool through a small driver and checks pixels, progress
 * and failure handling. For each tile the driver works out a stage's input region, fills the
 * shared RenderContext, starts a RenderStageRun and polls it until its tasks are finished; the
 * second stage then works in place on the first one's output. Stage behaviour is passed in as
 * functions, so the same classes serve for correct, failing and waiting tasks. Further tests cover
 * ProcessTask's mapping of exceptions to results and the defaults of the base classes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "imaging/model/ProgressRange.h"
#include "output/render/FinalRenderingAbort.h"
#include "output/render/FinalRenderingProgress.h"
#include "render/framework/ProcessTask.h"
#include "render/framework/RenderException.h"
#include "render/framework/RenderPipeline.h"
#include "render/framework/RenderStage.h"
#include "render/framework/RenderStageRun.h"
#include "render/framework/TileRenderStageTask.h"
#include "support/ImagingPrinters.h"
#include "threads/WorkerPool.h"

namespace {

const PixelLayout Rgb{0, 3, false, 1, 1, 3};

// 16-bit samples run from 0 to 32768 here, not to 65535.
template <typename T>
constexpr int FullScale = sizeof(T) == 1 ? 255 : 32768;

// What a task does with its tile, given the input image (null for stages reading none).
template <typename T>
using TileWork = std::function<void(TileRenderStageTask<T>& task, const Image<T>* input)>;

// Runs a given function on the task's tile. It makes ReportProgress public so that ForEachRow,
// which is not a member, can call it.
template <typename T>
class WorkTask : public TileRenderStageTask<T>
{
public:
    WorkTask(RenderStage<T>* stage, RenderContext<T>* context, boost::shared_ptr<Image<T>> tile, TileWork<T> work)
        : TileRenderStageTask<T>(stage, context, std::move(tile)), work(std::move(work))
    {
    }
    void Run() override { work(*this, this->context->inputImage.get()); }
    using RenderStageTask<T>::ReportProgress;

private:
    TileWork<T> work;
};

// A stage that splits the output tile into tileCount views and runs work on each.
template <typename T>
class WorkStage : public RenderStage<T>
{
public:
    WorkStage(RenderPipeline<T>* pipeline, int margin, double weight, TileWork<T> work)
        : RenderStage<T>(pipeline), margin(margin), weight(weight), work(std::move(work))
    {
    }

    // Each piece is an image made from the output tile and a part of its bounds, so the tasks
    // write straight into the tile without overlapping. Every task receives its own copy of the
    // work function.
    std::vector<typename RenderStage<T>::TaskPointer> CreateTasks(int tileCount, RenderContext<T>* context) override
    {
        std::vector<typename RenderStage<T>::TaskPointer> tasks;
        const Image<T>& output = *context->outputImage;
        for (const IntRect& piece : output.Bounds().SplitIntoTiles(static_cast<unsigned>(tileCount)))
            tasks.push_back(boost::make_shared<WorkTask<T>>(this, context, boost::make_shared<Image<T>>(output, piece), work));
        return tasks;
    }

    // With a negative margin inputRect stays as the caller passed it. The driver passes an empty
    // one, which then means that the stage needs no source pixels.
    void GetInputRect(const IntRect& tile, const IntRect&, RenderContext<T>*, const IntPoint&, IntRect& inputRect) override
    {
        if (margin >= 0)
            inputRect = tile.Inflated(margin);
    }

    double GetProgressWeight(RenderContext<T>*) override { return weight; }

private:
    int margin; // -1: reads no source pixels
    double weight;
    TileWork<T> work;
};

template <typename T>
class TwoStagePipeline : public RenderPipeline<T>
{
public:
    TwoStagePipeline(TileWork<T> first, TileWork<T> second)
    {
        // The first stage reads the source with a margin and weighs 1, the second works
        // in place and weighs 3: ranges [0, 0.25] and [0.25, 1] of each tile.
        this->stages.push_back(boost::make_shared<WorkStage<T>>(this, 2, 1.0, std::move(first)));
        this->stages.push_back(boost::make_shared<WorkStage<T>>(this, -1, 3.0, std::move(second)));
    }
};

// Walks every sample of the task's tile row by row, polling abort and reporting progress.
template <typename T>
void ForEachRow(TileRenderStageTask<T>& task, const std::function<void(int x, int y, T* samples)>& sample)
{
    const Image<T>& tile = *task.tile;
    // Bounds are in the coordinates of the whole image, so the same x and y also address the input
    // image.
    const IntRect bounds = tile.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        // Leaves the task by an exception, at most one row after an abort.
        task.context->abortTester->ThrowIfAborted();
        for (int x = bounds.left; x < bounds.right; ++x)
            sample(x, y, tile.PixelAddress(x, y));
        // The cast requires a task made by WorkStage. Counting the finished row makes the last
        // report exactly 1.
        static_cast<WorkTask<T>&>(task).ReportProgress(double(y + 1 - bounds.top) / bounds.Height());
    }
}

template <typename T>
TileWork<T> Invert()
{
    // Reads from the input image and writes to the output tile, so it needs a stage with a margin
    // of 0 or more; otherwise input is null.
    return [](TileRenderStageTask<T>& task, const Image<T>* input) {
        ForEachRow<T>(task, [input](int x, int y, T* samples) {
            const T* source = input->PixelAddress(x, y);
            for (int c = 0; c < 3; ++c)
                samples[c] = static_cast<T>(FullScale<T> - source[c]);
        });
    };
}

// Works on the samples the previous stage left, which makes the order of stages visible: for an
// 8-bit 100, inverting first gives (255 - 100) / 2 = 77, while halving first would give 205.
template <typename T>
TileWork<T> Halve()
{
    return [](TileRenderStageTask<T>& task, const Image<T>* input) {
        // A stage keeping the base input region gets no source pixels.
        if (input)
            throw std::logic_error("a stage without an input region was given source pixels");
        ForEachRow<T>(task, [](int, int, T* samples) {
            for (int c = 0; c < 3; ++c)
                samples[c] = static_cast<T>(samples[c] / 2);
        });
    };
}

struct DriverOutcome {
    BVResult result;
    std::vector<int> progress; // every value the bar showed
    int tilesDelivered = 0;
};

// A full-size style driver, as the renders run a pipeline: square tiles, the stages of each
// tile one after another, every stage's tasks on the pool, progress polled while waiting.
template <typename T>
DriverOutcome Render(RenderPipeline<T>& pipeline, const Image<T>& source, Image<T>& destination, int taskCount,
                     bool abortWhileWaiting = false)
{
    DriverOutcome outcome;
    FinalRenderingAbort abort;
    ParameterMap parameters;
    RenderContext<T> context;
    // Source and scaled rectangles are the same, so the render runs at full size.
    context.filterRect = context.inputBoundsRect = context.imageRect = source.Bounds();
    context.scaledFilterRect = context.scaledInputBoundsRect = source.Bounds();
    // The context holds plain pointers to these locals. They stay valid because the driver waits
    // for each run to finish before it returns.
    context.parameters = &parameters;
    context.abortTester = &abort;
    const IntRect whole = source.Bounds();
    const std::vector<IntRect> tiles = pipeline.GetTiles(whole);
    FinalRenderingProgress progress(tiles);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        auto output = boost::make_shared<Image<T>>(Rgb, tiles[i]);
        pipeline.SetFinalRendering(true);
        pipeline.PrepareRender(&context);
        const auto stages = pipeline.GetStages();
        double total = 0.0;
        for (const auto& stage : stages)
            total += stage->GetProgressWeight(&context);
        double start = 0.0;
        for (const auto& stage : stages) {
            // Gives the stage its share of the tile's progress, starting where the previous
            // stage's range ended.
            ProgressRange range(&progress, start, start + stage->GetProgressWeight(&context) / total);
            start = range.end;
            IntRect input;
            stage->GetInputRect(tiles[i], context.scaledInputBoundsRect, &context,
                                IntPoint(whole.Width(), whole.Height()), input);
            // A margin can reach outside the source: the tile (0, 100, 1000, 1100) grown by 2 is
            // (-2, 98, 1002, 1102) and is cut to (0, 98, 1002, 1100).
            input.Intersect(whole);
            if (!input.IsEmpty()) {
                // The stage gets its own copy of the source region, while the output tile also
                // starts out with the source pixels.
                context.inputImage = boost::make_shared<Image<T>>(Rgb, input);
                context.inputImage->buffer.CopyRegion(input, source.buffer);
                output->buffer.CopyRegion(input, context.inputImage->buffer);
            }
            // Has to be set before the run starts, because CreateTasks splits this image.
            context.outputImage = output;
            RenderStageRun<T> run(*stage, taskCount, &context);
            auto pass = [&] {
                range.Update(run.Fraction());
                outcome.progress.push_back(progress.Progress());
            };
            while (!run.IsFinished()) {
                // Raised only once the run exists, so the abort meets tasks that are queued or
                // already working.
                if (abortWhileWaiting)
                    abort.Abort();
                pass();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            pass(); // the stage's last report, which the loop may have missed
            outcome.result = run.Result();
            // Returns before the tile is copied, so a failed tile neither reaches the destination
            // nor counts as delivered.
            if (outcome.result != BVResult::Success)
                return outcome;
            // The next stage may read no source and must then find a null input instead of this
            // stage's image.
            context.inputImage.reset();
        }
        destination.buffer.CopyRegion(tiles[i], output->buffer);
        ++outcome.tilesDelivered;
        progress.SetCurrentTile(static_cast<int>(i) + 1);
    }
    return outcome;
}

template <typename T>
void Fill(Image<T>& image)
{
    // A repeating pattern that differs between neighbouring pixels and channels and stays within
    // full scale. For x = 10, y = 20, c = 1 the sum is 70 + 260 + 101 = 431, which is 175 in 8
    // bits and 431 in 16 bits.
    const IntRect b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            for (int c = 0; c < 3; ++c)
                image.PixelAddress(x, y)[c] = static_cast<T>((x * 7 + y * 13 + c * 101) % (FullScale<T> + 1));
}

template <typename T>
void ExpectTwoStagesRenderEveryTile(int taskCount)
{
    SCOPED_TRACE(testing::Message() << sizeof(T) * 8 << "-bit samples, " << taskCount << " tasks per stage");
    // Larger than one 1000-pixel tile in both directions, which gives two columns and two rows,
    // the 4 tiles expected below.
    Image<T> source(Rgb, IntRect(0, 0, 1300, 1100));
    Fill(source);
    Image<T> destination(Rgb, source.Bounds());
    TwoStagePipeline<T> pipeline(Invert<T>(), Halve<T>());

    const DriverOutcome outcome = Render(pipeline, source, destination, taskCount);

    EXPECT_EQ(outcome.result, BVResult::Success);
    EXPECT_EQ(outcome.tilesDelivered, 4);
    ASSERT_FALSE(outcome.progress.empty());
    // Equal neighbours are fine, since the driver often polls without new progress.
    EXPECT_TRUE(std::is_sorted(outcome.progress.begin(), outcome.progress.end())) << "the bar went back";
    EXPECT_EQ(outcome.progress.back(), 1000);
    // Mismatches are counted and checked once, because a separate expectation for each of the
    // 4,290,000 samples would be slow and could flood the output.
    int wrong = 0;
    for (int y = 0; y < 1100; ++y)
        for (int x = 0; x < 1300; ++x)
            for (int c = 0; c < 3; ++c)
                wrong += destination.PixelAddress(x, y)[c] != (FullScale<T> - source.PixelAddress(x, y)[c]) / 2;
    EXPECT_EQ(wrong, 0);
}

TEST(RenderPipelineTest, TwoStagesRenderEightAndSixteenBitImagesOnThePool)
{
    // At least 4, so that a stage is split into several tasks even on a pool with few threads.
    const int ideal = std::max(WorkerPool::Shared().Threads(), 4);
    for (int taskCount : {1, ideal}) {
        ExpectTwoStagesRenderEveryTile<unsigned char>(taskCount);
        ExpectTwoStagesRenderEveryTile<unsigned short>(taskCount);
    }
}

// Only the task holding the tile's top-left pixel fails; the others do their work.
template <typename T>
TileWork<T> Throwing(std::function<void()> fault, TileWork<T> others)
{
    // Pieces do not overlap, so exactly one shares its top-left corner with the output tile. The
    // fault has to throw; if it returned, this task would go on with the ordinary work.
    return [fault, others](TileRenderStageTask<T>& task, const Image<T>* input) {
        if (task.tile->Bounds().left == task.context->outputImage->Bounds().left
            && task.tile->Bounds().top == task.context->outputImage->Bounds().top)
            fault();
        others(task, input);
    };
}

template <typename T>
TileWork<T> WaitForAbort()
{
    // The deadline keeps a lost abort from hanging the test: after 10 seconds the task returns
    // normally and the expected result fails to appear.
    return [](TileRenderStageTask<T>& task, const Image<T>*) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            task.context->abortTester->ThrowIfAborted();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
}

template <typename T>
void ExpectFailureEndsTheRender()
{
    SCOPED_TRACE(testing::Message() << sizeof(T) * 8 << "-bit samples");
    // The failing stage varies: an error in the second stage shows that a successful first stage
    // does not hide it. Throwing 7 covers an exception that is not derived from std::exception.
    const struct {
        const char* name;
        TileWork<T> first;
        TileWork<T> second;
        bool abort;
        int expected;
    } cases[] = {
        {"out of memory", Throwing<T>([] { throw std::bad_alloc(); }, Invert<T>()), Halve<T>(), false,
         BVResult::OutOfMemory},
        {"other failure", Invert<T>(), Throwing<T>([] { throw std::runtime_error("x"); }, Halve<T>()), false,
         BVResult::Failed},
        {"abort", Invert<T>(), WaitForAbort<T>(), true, BVResult::Aborted},
        // In one stage run, one task fails while the others are cancelled.
        {"failure outranks abort", Throwing<T>([] { throw 7; }, WaitForAbort<T>()), Halve<T>(), true,
         BVResult::Failed},
    };
    for (const auto& c : cases) {
        Image<T> source(Rgb, IntRect(0, 0, 1300, 1100));
        Fill(source);
        Image<T> destination(Rgb, source.Bounds());
        TwoStagePipeline<T> pipeline(c.first, c.second);
        // Four tasks, so that in the last case one fails while the others wait for the abort.
        const DriverOutcome outcome = Render(pipeline, source, destination, 4, c.abort);
        EXPECT_EQ(outcome.result.Code(), c.expected) << c.name;
        EXPECT_EQ(outcome.tilesDelivered, 0) << c.name << ": the first tile's failing stage ends the render";
    }
}

TEST(RenderPipelineTest, AFailingStageEndsTheRenderWithItsFoldedResult)
{
    ExpectFailureEndsTheRender<unsigned char>();
    ExpectFailureEndsTheRender<unsigned short>();
}

// Has neither stage nor context, so its body must not use them; it serves to end Run in a chosen
// way.
class ScriptedTask : public RenderStageTask<unsigned char>
{
public:
    explicit ScriptedTask(std::function<void()> body) : RenderStageTask<unsigned char>(nullptr, nullptr), body(std::move(body)) {}
    void Run() override { body(); }

private:
    std::function<void()> body;
};

TEST(ProcessTaskTest, EveryOutcomeOfATaskBecomesAResult)
{
    // No exception may leave ProcessTask. An abort becomes 1, exhausted memory -108 and everything
    // else that is thrown -1, including types unrelated to std::exception.
    const struct {
        const char* name;
        std::function<void()> body;
        int expected;
    } cases[] = {
        {"returns", [] {}, 0},
        {"aborted", [] { throw RenderAbortException(); }, 1},
        {"out of memory", [] { throw std::bad_alloc(); }, -108},
        {"render failure", [] { throw RenderException(); }, -1},
        {"standard failure", [] { throw std::runtime_error("broken"); }, -1},
        {"foreign exception", [] { throw 42; }, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessTask<unsigned char>()(boost::make_shared<ScriptedTask>(c.body)).Code(), c.expected) << c.name;
}

// Adds nothing, so the tests see the base class's own tiles and stage list.
class BasePipeline : public RenderPipeline<unsigned char>
{
};

// Overrides nothing but CreateTasks, which leaves the base class's input region and progress
// weight to be tested.
class IdleStage : public RenderStage<unsigned char>
{
public:
    IdleStage() : RenderStage<unsigned char>(nullptr) {}
    std::vector<TaskPointer> CreateTasks(int, RenderContext<unsigned char>*) override { return {}; }
};

TEST(RenderStageRunTest, AStageWithoutTasksSucceedsAtOnce)
{
    IdleStage stage;
    RenderContext<unsigned char> context;
    // Eight tasks are requested but the stage creates none. The run has to report success without
    // waiting, and a fraction of 1 rather than a division by zero tasks.
    RenderStageRun<unsigned char> run(stage, 8, &context);
    EXPECT_EQ(run.Result(), BVResult::Success);
    EXPECT_EQ(run.TaskCount(), 0);
    EXPECT_EQ(run.Fraction(), 1.0);
    // A non-empty rectangle, so that a base implementation that cleared or replaced it would be
    // noticed.
    IntRect untouched(1, 2, 3, 4);
    stage.GetInputRect(IntRect(0, 0, 10, 10), IntRect(0, 0, 10, 10), &context, IntPoint(10, 10), untouched);
    EXPECT_EQ(untouched, IntRect(1, 2, 3, 4)) << "the base stage needs no source pixels";
    EXPECT_EQ(stage.GetProgressWeight(&context), 1.0);
}

TEST(RenderPipelineTest, BaseTilesAreAnchoredAtTheBottomLeft)
{
    BasePipeline pipeline;
    // Full tiles start at the left and bottom edges, so the remainders of 500 columns and 200 rows
    // fall at the right and the top. The bottom row comes first, each row from left to right.
    const std::vector<IntRect> expected = {
        IntRect(0, 200, 1000, 1200), IntRect(1000, 200, 2000, 1200), IntRect(2000, 200, 2500, 1200),
        IntRect(0, 0, 1000, 200),    IntRect(1000, 0, 2000, 200),    IntRect(2000, 0, 2500, 200),
    };
    EXPECT_EQ(pipeline.GetTiles(IntRect(0, 0, 2500, 1200)), expected);
    EXPECT_TRUE(pipeline.GetStages().empty());
}

} // namespace
