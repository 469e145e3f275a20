// Photos read ahead of their becoming current, on a thread of the pool: the window's
// event loop runs meanwhile, a later choice or closing cancels the read, and the photo then
// becomes current without being read again.

#include <QCoreApplication>
#include <QPaintEvent>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <thread>

#include "TestJpeg.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "support/PoolHold.h"
#include "support/RecordingDialogService.h"
#include "support/SettingsSandbox.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "support/TestXmpFiles.h"

namespace {

enum PhotoId { GradientPhoto = 0, WidePhoto, ManyScansPhoto, DeepXmpPhoto };

class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class ReadAheadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteTestJpeg(folder.filePath("gradient.jpg"), 64, 48, GradientPixels(64, 48)));
        ASSERT_TRUE(WriteTestJpeg(folder.filePath("wide.jpg"), 32, 24, GradientPixels(32, 24)));
        TestJpegOptions scans;
        scans.scanCount = 101;
        WriteTestJpeg(folder.filePath("scans.jpg"), scans);
        // Extended XMP nested far deeper than any camera or editor writes.
        folder.writeFile("deep.jpg",
                         WithTestXmp(ReadFileBytes(folder.filePath("wide.jpg")), QByteArray(), NestedTestXmpBody(50000)));
        host.AddFiles({folder.filePath("gradient.jpg"), folder.filePath("wide.jpg"), folder.filePath("scans.jpg"),
                       folder.filePath("deep.jpg")});
    }

    // Reads the gradient photo only once the test releases it, or gives up when the read
    // is cancelled first; every other photo is read at once.
    void HoldTheGradientPhoto()
    {
        host.SetPhotoReader([this](const QString& path, const std::atomic<bool>& cancel) {
            if (path.endsWith(QLatin1String("gradient.jpg"))) {
                while (!release.tryAcquire(1, 5))
                    if (cancel) {
                        ++cancelledReads;
                        throw ImageIOException(QStringLiteral("Cancelled."));
                    }
            }
            auto photo = boost::make_shared<ImageIO>();
            photo->Load(path);
            return photo;
        });
    }


    SettingsSandbox settings;
    RecordingDialogService dialogs;
    TempFolder folder;
    StandaloneHostAdapter host{[] { return QByteArray(); }};
    QSemaphore release;
    std::atomic<int> cancelledReads{0};
};

TEST_F(ReadAheadTest, TheWindowPaintsWhileAPhotoIsReadAndItThenBecomesCurrentWithoutAnotherRead)
{
    HoldTheGradientPhoto();
    PaintCounter window;
    window.resize(50, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bool ready = false;
    host.ReadImageAhead(GradientPhoto, [&ready] { ready = true; });

    // While the read is held, a timer fires and the window paints; then the read is let go.
    bool timerFired = false;
    const int paintsBefore = window.paints;
    QTimer::singleShot(0, [&] {
        timerFired = true;
        window.update();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return timerFired && window.paints > paintsBefore; }, 10000));
    EXPECT_FALSE(ready);
    EXPECT_EQ(host.GetCurrentImageIndex(), -1);
    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready; }, 10000));

    // The photo read ahead is the one made current: a reader that would now block shows
    // that SetCurrentImage does not read again.
    host.SetPhotoReader([](const QString&, const std::atomic<bool>&) -> boost::shared_ptr<ImageIO> {
        throw ImageIOException(QStringLiteral("read twice"));
    });
    ASSERT_TRUE(host.SetCurrentImage(GradientPhoto, true));
    EXPECT_EQ(host.GetImageRect(), IntRect(0, 0, 64, 48));
    EXPECT_TRUE(dialogs.warnings.isEmpty());
}

TEST_F(ReadAheadTest, AReadIsCancelledByTheNextChoiceOrByClosingAndNeverDelivered)
{
    const struct
    {
        const char* name;
        bool anotherPhotoChosen; // else the window closes
    } cases[] = {{"another_photo_chosen", true}, {"window_closed", false}};
    ASSERT_TRUE(host.SetCurrentImage(WidePhoto, true));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HoldTheGradientPhoto();
        cancelledReads = 0;
        bool gradientReady = false;
        bool wideReady = false;
        host.ReadImageAhead(GradientPhoto, [&gradientReady] { gradientReady = true; });
        if (c.anotherPhotoChosen) {
            host.ReadImageAhead(WidePhoto, [&wideReady] { wideReady = true; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return wideReady; }, 10000));
            EXPECT_TRUE(host.SetCurrentImage(WidePhoto, true));
        } else {
            host.CancelImageLoad();
        }
        // The stopped read ends on a thread of its own; whatever it posts is then served.
        EXPECT_TRUE(QTest::qWaitFor([this] { return cancelledReads == 1; }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(cancelledReads, 1);
        EXPECT_FALSE(gradientReady);
        // The photo shown before stays, and nothing is told.
        EXPECT_EQ(host.GetCurrentImageIndex(), int(WidePhoto));
        EXPECT_EQ(host.GetImageRect(), IntRect(0, 0, 32, 24));
        EXPECT_TRUE(host.GetImageIds().contains(GradientPhoto));
        EXPECT_TRUE(dialogs.warnings.isEmpty());
    }
}

// The preview's render tasks may hold every worker; the photo the user turned to is read
// all the same.
TEST_F(ReadAheadTest, APhotoIsReadWhileRenderTasksHoldEveryWorker)
{
    PoolHold held;
    ASSERT_TRUE(held.Holding());

    bool ready = false;
    host.ReadImageAhead(WidePhoto, [&ready] { ready = true; });
    const bool readWhileHeld = QTest::qWaitFor([&ready] { return ready; }, 10000);
    held.Release();

    EXPECT_TRUE(readWhileHeld);
    EXPECT_TRUE(host.SetCurrentImage(WidePhoto, true));
    EXPECT_EQ(host.GetImageRect(), IntRect(0, 0, 32, 24));
}

// A progressive photo of more scans than any encoder writes is refused by name, and the
// photo shown before stays.
TEST_F(ReadAheadTest, APhotoOfTooManyScansIsRefusedWithItsName)
{
    ASSERT_TRUE(host.SetCurrentImage(WidePhoto, true));
    bool ready = false;
    host.ReadImageAhead(ManyScansPhoto, [&ready] { ready = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready; }, 10000));
    EXPECT_FALSE(host.SetCurrentImage(ManyScansPhoto, true));
    ASSERT_TRUE(dialogs.WaitForWarnings(1));
    const QString path = folder.filePath("scans.jpg");
    EXPECT_EQ(dialogs.warnings.value(0).toStdString(),
              QStringLiteral("Unable to load '%1': The JPEG file is stored in more than 100 progressive scans, "
                             "far more than cameras and editors write.")
                  .arg(path)
                  .toStdString());
    EXPECT_FALSE(host.GetImageIds().contains(ManyScansPhoto));
    EXPECT_EQ(host.GetCurrentImageIndex(), int(WidePhoto));
}

// A photo whose metadata is refused opens and shows. Why is told while it is the current
// photo, for the preview's caption, never in a box: a box per photo would stop the user at
// every step through the strip. Read in its turn or ahead, the note is the same, and the
// next photo has none.
TEST_F(ReadAheadTest, APhotoWhoseMetadataIsRefusedOpensWithANoteAndNoBox)
{
    const QString path = folder.filePath("deep.jpg");
    ImageIO direct;
    direct.Load(path);
    ASSERT_TRUE(direct.metadataRefused.contains(QLatin1String("nests more than 128 levels deep")))
        << direct.metadataRefused.toStdString();
    const QString note = QStringLiteral("Some of the metadata of '%1' was left out: %2.").arg(path, direct.metadataRefused);

    for (const PhotoId id : {DeepXmpPhoto, WidePhoto, DeepXmpPhoto}) {
        ASSERT_TRUE(host.SetCurrentImage(id, true));
        EXPECT_EQ(host.GetCurrentImageIndex(), int(id));
        EXPECT_EQ(host.GetCurrentImageNote(), id == DeepXmpPhoto ? note : QString());
    }
    EXPECT_EQ(host.GetImageRect(), IntRect(0, 0, 32, 24));
    bool ready = false;
    host.ReadImageAhead(DeepXmpPhoto, [&ready] { ready = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready; }, 10000));
    ASSERT_TRUE(host.SetCurrentImage(DeepXmpPhoto, true));
    EXPECT_EQ(host.GetCurrentImageNote(), note);
    PixelLayout layout;
    EXPECT_NE(host.LoadFullImage(path, layout, DeepXmpPhoto), nullptr);

    // The first message after all this holds only the failure that followed.
    EXPECT_FALSE(host.SetCurrentImage(ManyScansPhoto, true));
    ASSERT_TRUE(dialogs.WaitForWarnings(1));
    EXPECT_EQ(dialogs.warnings.size(), 1);
    EXPECT_TRUE(dialogs.warnings.value(0).startsWith(QStringLiteral("Unable to load '%1'").arg(folder.filePath("scans.jpg"))))
        << dialogs.warnings.value(0).toStdString();
    EXPECT_FALSE(dialogs.warnings.value(0).contains(path)) << dialogs.warnings.value(0).toStdString();
    EXPECT_EQ(host.GetCurrentImageIndex(), int(DeepXmpPhoto));
}

} // namespace
