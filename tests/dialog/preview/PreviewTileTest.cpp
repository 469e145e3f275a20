#include "dialog/preview/PreviewTile.h"

#include <QSignalSpy>

#include "dialog/preview/PreviewTestHost.h"
#include "dialog/preview/RenderSectionDepth.h"
#include "formats/metadata/SrgbIccProfile.h"
#include "support/TestIccProfiles.h"
#include "threads/WorkerPool.h"

namespace {

// The large photo at the fit of a 1000 x 800 view: 978 x 735 pixels on screen.
class PreviewTileTest : public PreviewHostTest
{
protected:
    static void ShowWholePhoto(PreviewTile& tile)
    {
        tile.SetView(QRectF(0, 0, 4000, 3000), QRectF(0, 0, 978, 735), 978, 735, 0.245);
    }
};

TEST_F(PreviewTileTest, SourceIsFetchedOncePerView)
{
    PreviewTile tile(1.0);
    ShowWholePhoto(tile);
    ShowWholePhoto(tile);
    EXPECT_TRUE(tile.IsSourceStale());
    QPixmap* first = tile.GetSourcePixmap();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tile.GetSourcePixmap(), first);
    EXPECT_EQ(host->scaledFetches, 1);
    EXPECT_EQ(first->size(), QSize(978, 735));
    EXPECT_TRUE(Near(RgbAt(first->toImage(), 244, 183), 220, 40, 30));
}

TEST_F(PreviewTileTest, NoFetchWhileAnotherRenderSectionRuns)
{
    PreviewTile tile(3.0);
    ShowWholePhoto(tile);
    {
        const RenderSectionDepth navigatorPicture;
        EXPECT_EQ(tile.GetSourcePixmap(), nullptr);
    }
    EXPECT_TRUE(tile.IsSourceStale());
    EXPECT_EQ(host->scaledFetches, 0);
    EXPECT_NE(tile.GetSourcePixmap(), nullptr);
}

TEST_F(PreviewTileTest, ViewChangeDuringARenderDropsItQuietly)
{
    ScriptedFilter& filter = UseScriptedFilter();
    filter.script.setup = ScriptedFilter::Setup::WaitForAbort;
    PreviewTile tile(1.0);
    QSignalSpy done(&tile, &PreviewTile::processDone);
    QSignalSpy errors(&tile, &PreviewTile::renderingError);
    QSignalSpy rerun(&tile, &PreviewTile::forcePipelineRerun);
    ShowWholePhoto(tile);
    tile.GetSourcePixmap();
    ASSERT_TRUE(tile.Start());
    // A second start while the stage runs cancels instead.
    EXPECT_FALSE(tile.Start());
    ShowWholePhoto(tile);
    ASSERT_TRUE(WaitUntil([&] { return !tile.IsBusy(); }));
    ASSERT_TRUE(DrainRenders());
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(rerun.count(), 0);
    EXPECT_EQ(tile.GetResultPixmap(), nullptr);
    EXPECT_EQ(filter.script.paintedTiles, 0);
}

// A view change that comes between two stages (the first done, the next not yet begun)
// cannot be cancelled on the pool: the render stops at the boundary and asks for another.
TEST_F(PreviewTileTest, ViewChangeBetweenStagesAsksForAnotherRender)
{
    ScriptedFilter& filter = UseScriptedFilter();
    PreviewTile tile(1.0);
    QSignalSpy done(&tile, &PreviewTile::processDone);
    QSignalSpy rerun(&tile, &PreviewTile::forcePipelineRerun);
    ShowWholePhoto(tile);
    tile.GetSourcePixmap();
    ASSERT_TRUE(tile.Start());
    // The setup stage finishes on the workers while no event is handled here: its finish
    // is announced but not yet handled.
    WorkerPool::Shared().WaitForIdle();
    ASSERT_EQ(filter.script.finishedSetups, 1);
    ShowWholePhoto(tile);
    ASSERT_TRUE(WaitUntil([&] { return !tile.IsBusy(); }));
    EXPECT_EQ(rerun.count(), 1);
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(filter.script.paintedTiles, 0);
}

// A stage that fails stops the render there: the stages after it never run on what it
// left, and nothing is shown as if it had worked.
TEST_F(PreviewTileTest, EveryStageResultIsExaminedBeforeTheNext)
{
    ScriptedFilter& filter = UseScriptedFilter();
    const struct
    {
        ScriptedFilter::Setup setup;
        BVResult expected;
    } cases[] = {
        {ScriptedFilter::Setup::Fail, BVResult::Failed},
        {ScriptedFilter::Setup::RunOutOfMemory, BVResult::OutOfMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.Code());
        filter.script.setup = c.setup;
        filter.script.paintedTiles = 0;
        PreviewTile tile(1.0);
        QSignalSpy done(&tile, &PreviewTile::processDone);
        QSignalSpy errors(&tile, &PreviewTile::renderingError);
        ShowWholePhoto(tile);
        tile.GetSourcePixmap();
        ASSERT_TRUE(tile.Start());
        ASSERT_TRUE(WaitUntil([&] { return !tile.IsBusy(); }));
        ASSERT_TRUE(DrainRenders());
        EXPECT_EQ(done.count(), 0);
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.at(0).at(0).value<PreviewErrorException>().Message(),
                  PreviewErrorException(c.expected).Message());
        EXPECT_EQ(filter.script.paintedTiles, 0);
        EXPECT_EQ(tile.GetResultPixmap(), nullptr);
    }
}

TEST_F(PreviewTileTest, FinishedRenderShowsTheLastStagesPicture)
{
    ScriptedFilter& filter = UseScriptedFilter();
    PreviewTile tile(3.0);
    QSignalSpy done(&tile, &PreviewTile::processDone);
    ShowWholePhoto(tile);
    tile.GetSourcePixmap();
    ASSERT_TRUE(tile.Start());
    ASSERT_TRUE(done.wait(10000));
    EXPECT_GT(filter.script.paintedTiles, 0);
    EXPECT_DOUBLE_EQ(tile.Progress(), 1.0);
    // Rendered at a third of the size, shown at full size in the painted colour.
    EXPECT_EQ(tile.RenderRect(), IntRect(0, 0, 326, 245));
    const QImage picture = tile.GetResultPixmap()->toImage();
    ASSERT_EQ(picture.size(), QSize(978, 735));
    for (const QPoint& at : {QPoint(0, 0), QPoint(977, 734), QPoint(500, 300)})
        EXPECT_EQ(RgbAt(picture, at.x(), at.y()), 0xff00ffu);
}

// What the screen shows is corrected from the photo's colours to the display's profile.
TEST_F(PreviewTileTest, PicturesAreCorrectedForTheDisplay)
{
    TempFolder folder;
    TestJpegOptions options;
    options.width = 320;
    options.height = 240;
    WriteTestJpeg(folder.filePath("small.jpg"), options);
    const QByteArray display = WideGamutIccProfile();
    UseOwnPhoto(folder.filePath("small.jpg"), display);
    PreviewTile tile(1.0);
    tile.SetView(QRectF(0, 0, 320, 240), QRectF(0, 0, 320, 240), 320, 240, 1.0);
    const QImage shown = tile.GetSourcePixmap()->toImage();

    host->clearLeftHalf = false;
    Image<unsigned char> photo(PixelLayout{0, 3, false, 1, 1, 3}, IntRect(0, 0, 320, 240));
    ASSERT_EQ(host->GetScaledImage(photo, IntPoint(320, 240), 1), BVResult::Success);
    for (const QPoint& at : {QPoint(40, 30), QPoint(280, 30), QPoint(40, 200), QPoint(280, 200)}) {
        const unsigned char* pixel = photo.PixelAddress(at.x(), at.y());
        const std::vector<unsigned char> expected =
            ReferenceRgbConversion(SrgbIccProfile(), display, {pixel[0], pixel[1], pixel[2]});
        EXPECT_EQ(QColor(shown.pixel(at)), QColor(expected[0], expected[1], expected[2])) << at.x() << "," << at.y();
        EXPECT_NE(QColor(shown.pixel(at)), QColor(pixel[0], pixel[1], pixel[2]));
    }
}

} // namespace
