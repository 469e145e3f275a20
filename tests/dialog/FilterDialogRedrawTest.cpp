#include <gtest/gtest.h>

#include <QSignalSpy>

#include "dialog/DialogTestSupport.h"
#include "parameters/ParameterCodes.h"
#include "support/FilterBridgeSandbox.h"
#include "support/ManualClock.h"

namespace {

// The heartbeat is driven by hand here, with a clock that moves only when told, so
// every millisecond of the schedule can be looked at.
class RedrawTest : public ::testing::Test
{
protected:
    RedrawTest()
        : step1(&dialog, &FilterDialog::FilterStep1), step2(&dialog, &FilterDialog::FilterStep2),
          cancelled(&dialog, &FilterDialog::rerunFilterComingSoon)
    {
        FilterDialog::firstTimerTick = false;
    }

    void Tick() { dialog.TriggerRedraw(RedrawTimerTick); }

    // Ticks at the given times (ms after the start of the test clock).
    void TickAt(qint64 time)
    {
        clock.elapsed = time;
        Tick();
    }

    ManualClock clock;
    FilterBridgeSandbox run{1};
    TestFilterDialog dialog;
    QSignalSpy step1;
    QSignalSpy step2;
    QSignalSpy cancelled;
};

TEST_F(RedrawTest, NothingIsComputedBeforeTheFirstChange)
{
    for (qint64 time : {0, 10, 500, 100000})
        TickAt(time);
    EXPECT_EQ(step1.count(), 0);
    EXPECT_EQ(step2.count(), 0);
}

TEST_F(RedrawTest, AChangeLeadsToEachStepOnceAfterItsPause)
{
    const struct
    {
        qint64 time;
        int step1;
        int step2;
    } ticks[] = {{0, 0, 0}, {9, 0, 0}, {10, 1, 0}, {20, 1, 0}, {499, 1, 0}, {500, 1, 1}, {5000, 1, 1}};
    dialog.UpdateView();
    for (const auto& tick : ticks) {
        SCOPED_TRACE(tick.time);
        TickAt(tick.time);
        EXPECT_EQ(step1.count(), tick.step1);
        EXPECT_EQ(step2.count(), tick.step2);
    }
    EXPECT_EQ(cancelled.count(), 0);
}

TEST_F(RedrawTest, ALateTickEmitsBothStepsInOrder)
{
    QStringList order;
    QObject::connect(&dialog, &FilterDialog::FilterStep1, [&] { order << "1"; });
    QObject::connect(&dialog, &FilterDialog::FilterStep2, [&] { order << "2"; });
    dialog.OnUIParameterChanged(ParameterCodes::GrainStrength, 3.0);
    TickAt(800);
    EXPECT_EQ(order, QStringList({"1", "2"}));
}

TEST_F(RedrawTest, AViewChangeCancelsThePreviewOnlyWhenTheLastChangeIsNotFresh)
{
    // Before the clock ever ran, the preview's work is old.
    dialog.TriggerRedraw(RedrawViewChanged);
    EXPECT_EQ(cancelled.count(), 1);
    const struct
    {
        qint64 zoomAfter;
        int cancels;
    } cases[] = {{5, 0}, {10, 0}, {11, 1}, {20, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoomAfter);
        cancelled.clear();
        dialog.OnUIParameterChanged(ParameterCodes::GrainStrength, 1.0);
        clock.Advance(c.zoomAfter);
        dialog.TriggerRedraw(RedrawViewChanged);
        EXPECT_EQ(cancelled.count(), c.cancels);
    }
    // A view change restarts the schedule too.
    step1.clear();
    clock.Advance(10);
    Tick();
    EXPECT_EQ(step1.count(), 1);
}

TEST_F(RedrawTest, ThumbnailsWaitUntilThePreviewOfTheLastChangeIsDone)
{
    dialog.UpdateView();
    TickAt(10);
    EXPECT_EQ(dialog.thumbnailsRendered, 0);
    dialog.PreviewProcessingDone();
    TickAt(20);
    TickAt(30);
    EXPECT_EQ(dialog.thumbnailsRendered, 2);
    dialog.OnUIParameterChanged(ParameterCodes::GrainStrength, 2.0);
    TickAt(600);
    EXPECT_EQ(dialog.thumbnailsRendered, 2);
    dialog.PreviewProcessingDone();
    TickAt(610);
    EXPECT_EQ(dialog.thumbnailsRendered, 3);
}

// A render of the values before a change can end after the change, before the change's
// own first step: it is not the change's preview, and thumbnails still wait.
TEST_F(RedrawTest, ARenderEndingBeforeTheChangesFirstStepIsNotItsPreview)
{
    dialog.UpdateView();
    TickAt(10);
    dialog.OnUIParameterChanged(ParameterCodes::GrainStrength, 2.0);
    dialog.PreviewProcessingDone();
    TickAt(15);
    EXPECT_EQ(dialog.thumbnailsRendered, 0);
    TickAt(20);
    ASSERT_EQ(step1.count(), 2);
    dialog.PreviewProcessingDone();
    TickAt(30);
    EXPECT_EQ(dialog.thumbnailsRendered, 1);
}

TEST_F(RedrawTest, TheFirstTickOfTheProgramShowsTheHostsCurrentPhotoOnce)
{
    const QList<int> ids = run.AddPhotos(2);
    ASSERT_TRUE(run.host->SetCurrentImage(ids.at(1), false));
    FilterDialog::firstTimerTick = true;
    Tick();
    Tick();
    EXPECT_EQ(dialog.newImageCalls, (QList<QPair<int, int>>{{ids.at(1), ids.at(1)}}));
    TestFilterDialog second;
    second.TriggerRedraw(RedrawTimerTick);
    EXPECT_TRUE(second.newImageCalls.isEmpty());
}

TEST_F(RedrawTest, APyramidThatIsReadyStartsTheScheduleAgain)
{
    dialog.UpdateView();
    TickAt(600);
    clock.Advance(50);
    dialog.ForceReloadOfImages();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_TRUE(dialog.area->calls.contains("ShowNewImageInNavigator"));
    step1.clear();
    clock.Advance(10);
    Tick();
    EXPECT_EQ(step1.count(), 1);
}

} // namespace
