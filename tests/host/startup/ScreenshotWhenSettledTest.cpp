// The picture of a run's screen waits until the camera shows what it goes on showing: the
// photos named have arrived, the photo shown is current, its preview's final redraw step
// has come and its picture is painted without the progress bar, and the strip's pictures
// are drawn. A first full picture of the preview, or one of a photo shown before, is not
// the end.

#include <QSemaphore>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>

#include "dialog/core/RedrawSchedule.h"
#include "dialog/preview/Preview.h"
#include "host/startup/ScreenshotWhenSettled.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "output/host/ImageRecord.h"
#include "product/dialog/ProductDialogFixture.h"

namespace {

// Longer than the preview's progress bar stays after its last render or redraw step.
constexpr qint64 PastTheProgressBar = 600;

// Records when the watcher would take its picture, and what the window showed then,
// instead of taking it and ending the test's event loops.
class RecordedScreenshot : public ScreenshotWhenSettled
{
public:
    RecordedScreenshot(PhotosOnTheirWay photosOnTheirWay, std::function<QStringList()> look)
        : ScreenshotWhenSettled(QString(), std::move(photosOnTheirWay), nullptr), look(std::move(look))
    {
    }

    // Waits until the watcher has looked at the screen count more times, or has finished.
    bool LooksAgain(int count)
    {
        QSignalSpy looks(findChild<QTimer*>(QStringLiteral("screenshotPoll")), &QTimer::timeout);
        return QTest::qWaitFor([&] { return looks.count() >= count || finishes > 0; }, 10000);
    }

    int finishes = 0;
    QString awaited;
    // What was not final on the screen when the picture was taken.
    QStringList notFinal;

protected:
    void Finish(const QString& awaitedThen) override
    {
        ++finishes;
        awaited = awaitedThen;
        notFinal = look();
    }

private:
    std::function<QStringList()> look;
};

class ScreenshotWhenSettledTest : public ProductDialogTest
{
protected:
    ScreenshotWhenSettledTest()
    {
        // Every photo but the one held is read at once.
        sandbox.host->SetPhotoReader([this](const QString& path, const std::atomic<bool>& cancel) {
            if (path == held)
                while (!release.tryAcquire(1, 5))
                    if (cancel)
                        throw ImageIOException(QStringLiteral("Cancelled."));
            auto photo = boost::make_shared<ImageIO>();
            photo->Load(path);
            return photo;
        });
    }

    void OpenWatched()
    {
        Open(0);
        QObject::connect(dialog.get(), &FilterDialog::FilterStep2, dialog.get(),
                         [this] { finalStepFor = sandbox.host->GetCurrentImageIndex(); });
    }

    // What on the screen is not what it will go on showing with photo current.
    QStringList NotFinal(int photo) const
    {
        QStringList faults;
        if (dialog->IsLoadingImage() || sandbox.host->GetCurrentImageIndex() != photo)
            faults << QStringLiteral("the photo shown is not current");
        if (finalStepFor != photo)
            faults << QStringLiteral("the final redraw step of the photo shown has not come");
        TileRenderer& renderer = dialog->preview->Renderer();
        if (renderer.IsBusy() || !renderer.FullResTile().GetResultPixmap())
            faults << QStringLiteral("the preview's full picture is not ready");
        for (int id : sandbox.host->GetImageIds())
            if (!sandbox.host->GetImageRecord(id).scaledImage)
                faults << QStringLiteral("no strip picture of photo %1").arg(id);
        return faults;
    }

    // The redraw clock stands still: moved past the first step, the preview renders the
    // photo shown; this waits for its first full picture. The clock moves again whenever
    // nothing renders, since the zoom fitted to the photo a moment after it shows starts
    // the redraw clock anew.
    void FirstFullPicture()
    {
        QSignalSpy done(dialog->preview, &Preview::PreviewProcessingDone);
        const TileRenderer& renderer = dialog->preview->Renderer();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (done.count() == 0 && !renderer.IsBusy())
                    clock.Advance(RedrawSchedule::Step1Delay + 1);
                return done.count() > 0;
            },
            10000));
    }

    // Moved on, the clock brings the final redraw step of the photo shown.
    void FinalStep()
    {
        finalStepFor = -1;
        clock.Advance(RedrawSchedule::Step2Delay);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finalStepFor != -1; }, 10000));
    }

    QString held;
    QSemaphore release;
    int finalStepFor = -1;
};

TEST_F(ScreenshotWhenSettledTest, WaitsForThePhotosTheFinalPreviewAndTheStripsPictures)
{
    bool onTheirWay = true;
    RecordedScreenshot shot([&] { return onTheirWay; }, [this] { return NotFinal(ids.value(0, -1)); });
    OpenWatched();
    WaitForTheStartingSetting();
    // The camera is up and empty while the photos named are still searched for.
    ASSERT_TRUE(shot.LooksAgain(3));
    EXPECT_EQ(shot.finishes, 0);

    ids = sandbox.AddPhotos(3);
    onTheirWay = false;
    WaitUntilPhotoShown();
    FirstFullPicture();
    // The first full picture is not the end: the final step and the bar's going are due.
    ASSERT_TRUE(shot.LooksAgain(5));
    EXPECT_EQ(shot.finishes, 0) << "taken while not final: " << shot.notFinal.join(", ").toStdString();
    FinalStep();
    // The final step shows the bar once more, and the clock stands.
    ASSERT_TRUE(shot.LooksAgain(3));
    EXPECT_EQ(shot.finishes, 0) << "taken while not final: " << shot.notFinal.join(", ").toStdString();

    clock.Advance(PastTheProgressBar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shot.finishes > 0; }, 30000)) << shot.Awaited().toStdString();
    EXPECT_EQ(shot.finishes, 1);
    EXPECT_EQ(shot.awaited, QString());
    EXPECT_EQ(shot.notFinal.join(", "), QString());

    // A strip picture to be drawn again (its photo's parameters changed) is waited for too.
    Strip().InvalidateThumbnail(ids[0]);
    EXPECT_TRUE(shot.Awaited().contains(QStringLiteral("strip"))) << shot.Awaited().toStdString();
}

// Photos arrive after the first one's preview has finished: the one shown next is read in
// the background, and the picture waits for that photo's own final preview.
TEST_F(ScreenshotWhenSettledTest, WaitsForThePhotoReadInTheBackground)
{
    bool onTheirWay = true;
    QList<int> later;
    RecordedScreenshot shot([&] { return onTheirWay; }, [&] { return NotFinal(later.value(0, -1)); });
    OpenWatched();
    WaitForTheStartingSetting();
    ids = sandbox.AddPhotos(1);
    WaitUntilPhotoShown();
    FirstFullPicture();
    FinalStep();
    clock.Advance(PastTheProgressBar);
    // Settled, but more photos are on their way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->PreviewSettled(); }, 10000));
    ASSERT_TRUE(shot.LooksAgain(5));
    EXPECT_EQ(shot.finishes, 0);

    held = sandbox.folders.filePath(QStringLiteral("photo1.jpg"));
    later = sandbox.AddPhotos(2);
    onTheirWay = false;
    ASSERT_TRUE(dialog->IsLoadingImage());
    ASSERT_TRUE(shot.LooksAgain(5));
    EXPECT_EQ(shot.finishes, 0) << "taken while not final: " << shot.notFinal.join(", ").toStdString();

    release.release();
    WaitUntilPhotoShown();
    ASSERT_EQ(sandbox.host->GetCurrentImageIndex(), later[0]);
    FirstFullPicture();
    FinalStep();
    clock.Advance(PastTheProgressBar);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shot.finishes > 0; }, 30000)) << shot.Awaited().toStdString();
    EXPECT_EQ(shot.awaited, QString());
    EXPECT_EQ(shot.notFinal.join(", "), QString());
}

} // namespace
