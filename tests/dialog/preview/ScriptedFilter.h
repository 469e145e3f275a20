#pragma once

#include <QThread>
#include <atomic>
#include <boost/make_shared.hpp>
#include <new>
#include <stdexcept>
#include <vector>

#include "filters/Filter.h"
#include "render/framework/CreateTileTasks.h"
#include "render/framework/RenderPipeline.h"
#include "render/framework/RenderStage.h"
#include "render/framework/TileRenderStageTask.h"

// A filter whose pipeline does what a test says: a setup stage (one task) that succeeds,
// fails, runs out of memory or waits to be aborted, then a stage that paints the whole
// output in one colour (its red taken from a parameter when the script names one, so that
// which parameters a render got shows in its pixels). Faults and colours show at once.
class ScriptedFilter : public Filter
{
public:
    enum class Setup { Succeed, Fail, RunOutOfMemory, WaitForAbort };

    struct Script
    {
        std::atomic<Setup> setup{Setup::Succeed};
        unsigned char colour[3] = {255, 0, 255};
        // When not 0: the red is this code's value in the render's parameters.
        std::atomic<int> redFromCode{0};
        std::atomic<int> paintedTiles{0};
        std::atomic<int> finishedSetups{0};
    };

    ScriptedFilter() : pipeline(script) {}

    const char* ProductKey() const override { return ""; }
    void DeclareParameters() override {}
    QString ClassName() const override { return QStringLiteral("ScriptedFilter"); }
    RenderPipeline<unsigned char>* PipelineUChar() override { return &pipeline; }
    RenderPipeline<unsigned short>* PipelineUShort() override { return nullptr; }
    QString SettingsFolder() const override { return QString(); }

    Script script;

private:
    class SetupTask : public RenderStageTask<unsigned char>
    {
    public:
        SetupTask(RenderStage<unsigned char>* stage, RenderContext<unsigned char>* context, Script& script)
            : RenderStageTask<unsigned char>(stage, context), script(script)
        {
        }
        void Run() override
        {
            switch (script.setup.load()) {
            case Setup::Succeed:
                script.finishedSetups++;
                return;
            case Setup::Fail:
                throw std::runtime_error("setup failed");
            case Setup::RunOutOfMemory:
                throw std::bad_alloc();
            case Setup::WaitForAbort:
                while (true) {
                    context->abortTester->ThrowIfAborted();
                    QThread::msleep(1);
                }
            }
        }

    private:
        Script& script;
    };

    class SetupStage : public RenderStage<unsigned char>
    {
    public:
        SetupStage(RenderPipeline<unsigned char>* owner, Script& script) : RenderStage(owner), script(script) {}
        std::vector<TaskPointer> CreateTasks(int, RenderContext<unsigned char>* context) override
        {
            return {boost::make_shared<SetupTask>(this, context, script)};
        }
        double GetProgressWeight(RenderContext<unsigned char>*) override { return 0.0; }

    private:
        Script& script;
    };

    class PaintTask : public TileRenderStageTask<unsigned char>
    {
    public:
        using TileRenderStageTask::TileRenderStageTask;
        void Run() override
        {
            context->abortTester->ThrowIfAborted();
            if (!tile)
                return;
            const Script& script = static_cast<const ScriptedPipeline*>(stage->pipeline)->script;
            const IntRect bounds = tile->Bounds();
            // Like the film stages: the tile starts from its input (which keeps the alpha).
            tile->CopyFrom(*context->inputImage, bounds);
            unsigned char colour[3] = {script.colour[0], script.colour[1], script.colour[2]};
            if (const int code = script.redFromCode.load())
                colour[0] = static_cast<unsigned char>(context->parameters->value(code).toInt());
            for (int y = bounds.top; y < bounds.bottom; ++y)
                for (int x = bounds.left; x < bounds.right; ++x)
                    for (int c = 0; c < 3; ++c)
                        tile->PixelAddress(x, y)[c] = colour[c];
            const_cast<Script&>(script).paintedTiles++;
            ReportProgress(1.0);
        }
    };

    class PaintStage : public RenderStage<unsigned char>
    {
    public:
        using RenderStage::RenderStage;
        std::vector<TaskPointer> CreateTasks(int tileCount, RenderContext<unsigned char>* context) override
        {
            return CreateTileTasks<PaintTask>(this, tileCount, context);
        }
        // Reads the tile itself, like the film stages: the render fetches its input.
        void GetInputRect(const IntRect& tile, const IntRect&, RenderContext<unsigned char>*, const IntPoint&,
                          IntRect& inputRect) override
        {
            inputRect = tile;
        }
    };

    class ScriptedPipeline : public RenderPipeline<unsigned char>
    {
    public:
        explicit ScriptedPipeline(Script& script) : script(script)
        {
            stages.push_back(boost::make_shared<SetupStage>(this, script));
            stages.push_back(boost::make_shared<PaintStage>(this));
        }
        Script& script;
    };

    ScriptedPipeline pipeline;
};
