#pragma once

#include <boost/make_shared.hpp>
#include <functional>
#include <vector>

#include "imaging/model/Image.h"
#include "render/framework/RenderContext.h"
#include "render/framework/RenderPipeline.h"
#include "render/framework/RenderStage.h"
#include "render/framework/TileRenderStageTask.h"

// What one task does to its view of the render tile. The context carries the input image,
// masks, abort tester and parameters of the run.
template <typename T>
using ViewWork = std::function<void(RenderContext<T>& context, Image<T>& view)>;

// A stage of a test pipeline: splits the render tile into as many views as the driver
// asks for and runs the work on each view as one task. A margin of -1 reads no source.
template <typename T>
class ViewWorkStage : public RenderStage<T>
{
public:
    ViewWorkStage(RenderPipeline<T>* owner, int inputMargin, ViewWork<T> viewWork)
        : RenderStage<T>(owner), margin(inputMargin), work(std::move(viewWork))
    {
    }

    std::vector<typename RenderStage<T>::TaskPointer> CreateTasks(int tileCount, RenderContext<T>* context) override
    {
        taskCounts.push_back(tileCount);
        std::vector<typename RenderStage<T>::TaskPointer> tasks;
        const Image<T>& output = *context->outputImage;
        for (const IntRect& piece : output.Bounds().SplitIntoTiles(static_cast<unsigned>(tileCount)))
            tasks.push_back(boost::make_shared<Task>(this, context, boost::make_shared<Image<T>>(output, piece)));
        return tasks;
    }

    void GetInputRect(const IntRect& tile, const IntRect&, RenderContext<T>*, const IntPoint&, IntRect& inputRect) override
    {
        if (margin >= 0)
            inputRect = tile.Inflated(margin);
    }

    // The tile counts the driver asked for, one per stage run.
    std::vector<int> taskCounts;

private:
    class Task : public TileRenderStageTask<T>
    {
    public:
        using TileRenderStageTask<T>::TileRenderStageTask;
        void Run() override
        {
            static_cast<ViewWorkStage*>(this->stage)->work(*this->context, *this->tile);
            if (this->progressSink)
                this->progressSink->Update(1.0);
        }
    };

    int margin;
    ViewWork<T> work;
};

// A pipeline of view-work stages in the order given, with the base tiling.
template <typename T>
class ViewWorkPipeline : public RenderPipeline<T>
{
public:
    // Appends a stage and returns it, so that a test can look at what it was asked.
    ViewWorkStage<T>& AddStage(int inputMargin, ViewWork<T> work)
    {
        auto stage = boost::make_shared<ViewWorkStage<T>>(this, inputMargin, std::move(work));
        this->stages.push_back(stage);
        return *stage;
    }
};

// Calls sample(x, y, samples) for every pixel of the view, row by row, polling the abort
// tester at each row as real steps do.
template <typename T, typename Sample>
void ForEachPixel(RenderContext<T>& context, Image<T>& view, Sample sample)
{
    const IntRect b = view.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        context.abortTester->ThrowIfAborted();
        for (int x = b.left; x < b.right; ++x)
            sample(x, y, view.PixelAddress(x, y));
    }
}
