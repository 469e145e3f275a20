#include "dialog/preview/TileRenderer.h"

#include <QSettings>
#include <QSignalSpy>
#include <string>
#include <vector>

#include "dialog/preview/PreviewTestHost.h"
#include "memory/PixelMemoryPool.h"
#include "parameters/PreferenceKeys.h"

namespace {

// The large photo fitted into a 1000 x 800 view, as the view's fit gives it with a
// 16-pixel caption: 978 x 735 on screen, centred.
constexpr double FitZoom = 0.245;
const QRectF Photo(0, 0, 4000, 3000);
const QRectF Viewport(0, 0, 1000, 800);

// The part of the scene a viewport shows at a zoom, centred on the photo as the view does.
QRectF Exposed(double zoom, const QRectF& viewport = Viewport)
{
    const QSizeF size(viewport.width() / zoom, viewport.height() / zoom);
    return QRectF(Photo.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// The top left corner of the first edge x edge block (whole blocks, row by row) where after
// still equals before, or (-1, -1) when every block has changed.
QPoint FirstUnchangedBlock(const QImage& after, const QImage& before, int edge)
{
    const auto unchanged = [&](int left, int top) {
        for (int y = top; y < top + edge; ++y)
            for (int x = left; x < left + edge; ++x)
                if (RgbAt(after, x, y) != RgbAt(before, x, y))
                    return false;
        return true;
    };
    for (int top = 0; top + edge <= after.height(); top += edge)
        for (int left = 0; left + edge <= after.width(); left += edge)
            if (unchanged(left, top))
                return QPoint(left, top);
    return QPoint(-1, -1);
}

class TileRendererTest : public PreviewHostTest
{
protected:
    // Records the renderer's milestones in order: each quick picture, each full one.
    void Record(TileRenderer& renderer)
    {
        QObject::connect(&renderer.LowResTile(), &PreviewTile::processDone, [&] { events.push_back("quick"); });
        QObject::connect(&renderer, &TileRenderer::FullResCompleted, [&] { events.push_back("completed"); });
    }

    bool WaitForCompletions(TileRenderer& renderer, int count)
    {
        return WaitUntil([&] {
            return std::count(events.begin(), events.end(), "completed") >= count && !renderer.IsBusy();
        });
    }

    void SetProgressive(bool on)
    {
        QSettings().setValue(QStringLiteral("FilterDialog/%1/Use Progressive Preview").arg(bridge->filter->ClassName()),
                             on);
    }

    std::vector<std::string> events;
};

TEST_F(TileRendererTest, ProgressivePreviewShowsTheQuickPictureFirstThenTheFullOne)
{
    SetBusy();
    TileRenderer renderer;
    Record(renderer);
    QObject::connect(&renderer.LowResTile(), &PreviewTile::processDone, [&] {
        if (renderer.GetCurrentPixmap() == renderer.LowResTile().GetResultPixmap())
            events.push_back("quick shown");
    });
    EXPECT_EQ(renderer.SetUpForView(Exposed(FitZoom), Photo, Viewport, FitZoom), QPoint(11, 32));
    renderer.Step1();
    ASSERT_TRUE(WaitForCompletions(renderer, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"quick", "quick shown", "completed"}));

    // Both pictures fill the photo's place on screen; the full one is the one shown.
    EXPECT_EQ(renderer.LowResTile().RenderRect(), IntRect(0, 0, 326, 245));
    EXPECT_EQ(renderer.FullResTile().RenderRect(), IntRect(0, 0, 978, 735));
    QPixmap* shown = renderer.GetCurrentPixmap();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, renderer.FullResTile().GetResultPixmap());
    EXPECT_EQ(shown->size(), QSize(978, 735));
    EXPECT_EQ(renderer.LowResTile().GetResultPixmap()->size(), QSize(978, 735));

    // The film look everywhere, not the photo: the whole picture is the full render's.
    // The grain, drawn from the photo's own seed, leaves some single pixels of the plain
    // grey quadrant as they were, but never a 4 x 4 block; a part the render missed would.
    const QPoint unchanged = FirstUnchangedBlock(shown->toImage(), renderer.GetOriginalPixmap()->toImage(), 4);
    EXPECT_EQ(unchanged, QPoint(-1, -1)) << "unfiltered at " << unchanged.x() << ", " << unchanged.y();
}

TEST_F(TileRendererTest, NeutralSettingShowsThePhotoWhereItLies)
{
    TileRenderer renderer;
    Record(renderer);
    renderer.SetUpForView(Exposed(FitZoom), Photo, Viewport, FitZoom);
    renderer.Step1();
    ASSERT_TRUE(WaitForCompletions(renderer, 1));
    const QImage result = renderer.GetCurrentPixmap()->toImage();
    EXPECT_EQ(result, renderer.GetOriginalPixmap()->toImage().convertToFormat(result.format()));
    // Quadrant colours (red, green, blue, grey) in their quarters of the 978 x 735 picture.
    EXPECT_TRUE(Near(RgbAt(result, 244, 183), 220, 40, 30));
    EXPECT_TRUE(Near(RgbAt(result, 733, 183), 30, 200, 60));
    EXPECT_TRUE(Near(RgbAt(result, 244, 551), 40, 50, 210));
    EXPECT_TRUE(Near(RgbAt(result, 733, 551), 128, 128, 128));
}

TEST_F(TileRendererTest, SecondChangeDuringTheQuickRenderWaitsForIt)
{
    SetBusy();
    TileRenderer renderer;
    Record(renderer);
    renderer.SetUpForView(Exposed(FitZoom), Photo, Viewport, FitZoom);
    renderer.Step1();
    ASSERT_TRUE(renderer.LowResTile().IsBusy());
    renderer.Step1();
    ASSERT_TRUE(WaitForCompletions(renderer, 1));
    // Both quick renders finished; only the second change got its full picture.
    EXPECT_EQ(events, (std::vector<std::string>{"quick", "quick", "completed"}));
}

TEST_F(TileRendererTest, ChangeDuringTheFullRenderCancelsIt)
{
    ScriptedFilter& filter = UseScriptedFilter();
    TileRenderer renderer;
    Record(renderer);
    // The first change's full render hangs until it is aborted.
    const QMetaObject::Connection hang = QObject::connect(
        &renderer.LowResTile(), &PreviewTile::processDone,
        [&] { filter.script.setup = ScriptedFilter::Setup::WaitForAbort; });
    renderer.SetUpForView(Exposed(FitZoom), Photo, Viewport, FitZoom);
    renderer.Step1();
    ASSERT_TRUE(WaitUntil([&] { return renderer.FullResTile().IsBusy(); }));
    filter.script.setup = ScriptedFilter::Setup::Succeed;
    renderer.Step1();
    QObject::disconnect(hang);
    ASSERT_TRUE(WaitForCompletions(renderer, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"quick", "quick", "completed"}));
}

TEST_F(TileRendererTest, LaterRendersReuseTheWorkingMemoryOfTheFirst)
{
    SetBusy();
    {
        TileRenderer renderer;
        Record(renderer);
        renderer.SetUpForView(Exposed(FitZoom), Photo, Viewport, FitZoom);
        // The quick and the full render of the first changes ask for their blocks in
        // either order; from then on every size has its block.
        for (int change = 1; change <= 2; ++change) {
            renderer.Step1();
            ASSERT_TRUE(WaitForCompletions(renderer, change));
        }
        const std::size_t mapped = PixelMemoryPool::MappedBytes();
        EXPECT_GT(PixelMemoryPool::CachedBytes(), 0u);

        for (int change = 3; change <= 4; ++change) {
            renderer.Step1();
            ASSERT_TRUE(WaitForCompletions(renderer, change));
        }
        EXPECT_EQ(PixelMemoryPool::MappedBytes(), mapped);
    }
    // A closed preview holds none of it.
    EXPECT_EQ(PixelMemoryPool::CachedBytes(), 0u);
}

TEST_F(TileRendererTest, OnlyTheFullTileRendersWithoutProgressivePreviewOrAtTwiceTheSize)
{
    UseScriptedFilter();
    const struct
    {
        const char* name;
        bool progressive;
        double zoom;
        std::vector<std::string> expected;
    } cases[] = {
        {"progressive preview off", false, FitZoom, {"completed"}},
        {"zoom 2", true, 2.0, {"completed"}},
        {"zoom 1.99", true, 1.99, {"quick", "completed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetProgressive(c.progressive);
        TileRenderer renderer;
        events.clear();
        Record(renderer);
        renderer.SetUpForView(Exposed(c.zoom), Photo, Viewport, c.zoom);
        renderer.Step1();
        ASSERT_TRUE(WaitForCompletions(renderer, 1));
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(TileRendererTest, PhotoSizeOnScreenAndItsPlaceInTheView)
{
    const struct
    {
        double zoom;
        QSize quick;     // ScaledImageSize at the quick tile's scale
        QSize full;      // and at the full tile's
        QPoint origin;   // in the 1000 x 800 view
        IntRect fullRender;
    } cases[] = {
        // Below a zoom of 2 the size is a multiple of 3, so the quick tile covers a third.
        {FitZoom, {978, 735}, {980, 735}, {11, 32}, {0, 0, 978, 735}},
        {0.1, {399, 300}, {400, 300}, {300, 250}, {0, 0, 399, 300}},
        // Larger than the view: drawn from the view's edge; the full tile works at the
        // photo's own size once the zoom passes 1.
        {1.5, {6000, 4500}, {6000, 4500}, {0, 0}, {0, 0, 4000, 3000}},
        {2.5, {10000, 7500}, {10000, 7500}, {0, 0}, {0, 0, 4000, 3000}},
        {0.0001, {1, 1}, {1, 1}, {499, 399}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(TileRenderer::ScaledImageSize(c.zoom, 3.0), c.quick);
        EXPECT_EQ(TileRenderer::ScaledImageSize(c.zoom, 1.0), c.full);
        TileRenderer renderer;
        EXPECT_EQ(renderer.SetUpForView(Exposed(c.zoom), Photo, Viewport, c.zoom), c.origin);
        EXPECT_EQ(renderer.FullResTile().RenderRect(), c.fullRender);
    }
    // At 1.5 the quick tile renders a third of the photo's size on screen.
    TileRenderer renderer;
    renderer.SetUpForView(Exposed(1.5), Photo, Viewport, 1.5);
    EXPECT_EQ(renderer.LowResTile().RenderRect(), IntRect(0, 0, 2000, 1500));
}

TEST_F(TileRendererTest, ProgressCountsOnlyTheFullRender)
{
    ScriptedFilter& filter = UseScriptedFilter();
    filter.script.setup = ScriptedFilter::Setup::WaitForAbort;
    TileRenderer renderer;
    renderer.SetUpForView(Exposed(FitZoom), Photo, Viewport, FitZoom);
    renderer.Step1();
    ASSERT_TRUE(renderer.LowResTile().IsBusy());
    EXPECT_EQ(renderer.Progress(), 0.0);
    renderer.Step2();
    EXPECT_TRUE(renderer.LowResTile().IsBusy());
    renderer.WaitUntilIdle();
    EXPECT_FALSE(renderer.IsBusy());
}

// A fetch that fails in a timer slot ends the attempt with one message instead of taking
// the program down.
TEST_F(TileRendererTest, FailedFetchInTheFullRenderSlotIsReportedOnce)
{
    UseScriptedFilter();
    const struct
    {
        BVResult failure;
        const char* message;
    } cases[] = {
        {BVResult::OutOfMemory, "The filter ran out of available memory while rendering the preview image."},
        {BVResult::Failed, "A general error occurred during previewing.  Restarting the application may fix the problem."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        host->failFetchesWith = BVResult::Success;
        TileRenderer renderer;
        events.clear();
        Record(renderer);
        QSignalSpy errors(&renderer, &TileRenderer::renderingError);
        QObject::connect(&renderer.LowResTile(), &PreviewTile::processDone, [&] { host->failFetchesWith = c.failure; });
        renderer.SetUpForView(Exposed(FitZoom), Photo, Viewport, FitZoom);
        renderer.Step1();
        ASSERT_TRUE(WaitUntil([&] { return !errors.isEmpty() && !renderer.IsBusy(); }));
        ASSERT_TRUE(DrainRenders());
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.at(0).at(0).value<PreviewErrorException>().Message(), QString::fromUtf8(c.message));
        EXPECT_EQ(events, std::vector<std::string>{"quick"});
    }
}

} // namespace
