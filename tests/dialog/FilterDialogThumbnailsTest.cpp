/*
 * Renders the photo strip's thumbnails tick by tick and checks which photo is drawn, with which
 * parameters and from which pixels. A scripted filter paints the value of one parameter as red, so
 * a single pixel of an item's icon tells which map it was rendered with. Photos enter through the
 * host, whose signals reach the dialog and its strip; each tick then waits for photos being read
 * and lets the dialog render. Loading a photo to show it runs on its own, so tests that depend on
 * the shown photo wait for it before they go on.
 */
#include "dialog/core/FilterDialog.h"

#include <QCoreApplication>
#include <QFile>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <memory>

#include "DialogTestSupport.h"
#include "dialog/core/BatchThumbnailRenderer.h"
#include "dialog/film/ColorFilmDialog.h"
#include "dialog/preview/PreviewTestHost.h"
#include "dialog/preview/ScriptedFilter.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "filters/CreateFilter.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/host/ImageRecord.h"
#include "parameters/ParameterCodes.h"
#include "support/FilterBridgeSandbox.h"
#include "support/ImagingPrinters.h"

namespace {

// The parameter whose value the scripted thumbnail filter paints as red: which map a
// thumbnail was rendered with shows in its pixels.
constexpr int PaintedCode = ParameterCodes::MasterSaturation;

// A film window with the photo strip, wired to the host as the stand-alone window wires it.
class StripDialog : public ColorFilmDialog
{
public:
    // scripted: thumbnails are rendered by the scripted filter instead of the window's own.
    explicit StripDialog(bool scripted = true) : ColorFilmDialog(nullptr)
    {
        // The order matters: the strip is the receiver of the FilesRemoved connection below, so it
        // has to be created first.
        SetPreviewArea(std::make_unique<RecordingPreviewArea>());
        CreateThumbnailsWidget();
        auto* host = CurrentGeneralFilter->host->GetQObject();
        // The connections are made by signature text because the host is at hand only as a plain
        // QObject.
        connect(host, SIGNAL(FilesAdded(QList<int>)), this, SLOT(filesAdded(QList<int>)));
        connect(host, SIGNAL(FilesRemoved(QList<int>)), thumbnailStrip, SLOT(filesRemoved(QList<int>)));
        if (scripted)
            thumbnailFilter = filter;
        // Set on the scripted filter even when the window keeps its own, where it has no effect on
        // the thumbnails.
        filter->script.redFromCode = PaintedCode;
    }

    void UpdateForNewImage(int previousImage, int newImage) override
    {
        // Recorded before the base class runs, so the pair is noted even if loading the new photo
        // then fails.
        newImageCalls.append({previousImage, newImage});
        ColorFilmDialog::UpdateForNewImage(previousImage, newImage);
    }

    // One tick of the redraw timer once the preview is done, after the photos being read
    // have arrived.
    void Tick()
    {
        // Without this wait a tick could find the photo still being read, and the number of ticks
        // a test needs would depend on the machine.
        batchThumbnails->WaitForPhotos();
        RenderNextThumbnail();
    }
    void RenderAll()
    {
        // A bounded number of ticks, so that a photo that cannot be rendered does not hang the
        // test. Two items give 4 * (2 + 2) = 16 ticks; the count is read anew each round, so the
        // bound shrinks when a photo is dropped.
        for (int tick = 0; tick < 4 * (strip().count() + 2); ++tick)
            Tick();
    }

    MultipleThumbnailsWidget& strip() const { return *thumbnailStrip; }
    // The tests go by photo id rather than by row, since rows shift when a photo is removed.
    QListWidgetItem* Item(int imageId) const { return thumbnailStrip->FindItem(imageId); }
    // The colour in the middle of a photo's picture.
    QRgb Middle(int imageId) const
    {
        // For a size of 100 this is pixel (50, 50), well inside the picture and clear of the frame
        // around it. The photo must have an item in the strip, as the result of the search is used
        // unchecked.
        const int size = thumbnailStrip->ThumbnailSize();
        return Item(imageId)->icon().pixmap(size, size).toImage().pixel(size / 2, size / 2);
    }

    using FilterDialog::thumbnailFilter;
    // Shared with the dialog, so a test can change the script between ticks and the next render
    // follows it.
    boost::shared_ptr<ScriptedFilter> filter = boost::make_shared<ScriptedFilter>();
    QList<QPair<int, int>> newImageCalls;
};

QRgb Painted(int red)
{
    // Green 0 and blue 255 are the scripted filter's fixed part; red alone carries the parameter.
    // Tests compare the whole colour, so a blank frame does not pass for a rendered picture.
    return qRgb(red, 0, 255);
}

// The sandbox is declared before the dialog and so outlives it. The dialog is made in SetUp, once
// the sandbox is in place, because its constructor already asks the current filter for its host.
class FilterDialogThumbnailsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FilterDialog::firstTimerTick = false;
        dialog = std::make_unique<StripDialog>();
    }

    IHostAdapter& Host() { return *sandbox.host; }
    void SetPainted(int imageId, int red)
    {
        // Takes the photo's map, changes one value and stores it back, so the other parameters
        // stay. To have a finished picture drawn again, the tests also call
        // InvalidateAllThumbnails.
        ParameterMap parameters = Host().GetImageParameters(imageId);
        parameters.insert(PaintedCode, red);
        Host().SetImageParameters(imageId, parameters);
    }
    QString CopyOfLargePhoto(const QString& name)
    {
        // A copy in the sandbox's folder, so that a test may delete it without touching the shared
        // test photo.
        const QString path = sandbox.folders.filePath(name);
        EXPECT_TRUE(QFile::copy(LargeTestPhoto(), path));
        return path;
    }

    FilterBridgeSandbox sandbox{ColorFilmFilterType};
    std::unique_ptr<StripDialog> dialog;
};

// A dialog without a strip must accept added files and ticks quietly. One with a strip has a
// thumbnail filter of the same type as the preview's, but a separate object.
TEST_F(FilterDialogThumbnailsTest, StripAndItsOwnFilter)
{
    FilterDialog plain(nullptr);
    plain.filesAdded(sandbox.AddPhotos(1)); // no strip: nothing to do
    plain.RenderNextThumbnail();
    StripDialog made(false);
    EXPECT_EQ(made.strip().ThumbnailSize(), 100);
    EXPECT_EQ(made.strip().toolTip(),
              "Select the photo to process. Use the Ctrl and Shift keys to select multiple photos.");
    ASSERT_NE(made.thumbnailFilter, nullptr);
    EXPECT_NE(made.thumbnailFilter, sandbox.Bridge().filter) << "thumbnails never use the preview's filter";
    EXPECT_EQ(made.thumbnailFilter->filterType, ColorFilmFilterType);
}

TEST_F(FilterDialogThumbnailsTest, AddingPhotosToAStripOfTwo)
{
    const QList<int> first = sandbox.AddPhotos(2);
    ASSERT_EQ(dialog->strip().count(), 2);
    const QRgb blank = dialog->Middle(first[0]);

    // Three more, one of which already has parameters of its own.
    QObject::disconnect(Host().GetQObject(), SIGNAL(FilesAdded(QList<int>)), dialog.get(),
                        SLOT(filesAdded(QList<int>)));
    // With the signal disconnected the dialog does not hear of these photos yet. That leaves time
    // to give one of them its own map and to set the current one before filesAdded is called by
    // hand.
    const QList<int> added = sandbox.AddPhotos(3);
    ParameterMap own;
    own.insert(PaintedCode, 99);
    Host().SetImageParameters(added[1], own);
    sandbox.Current().insert(PaintedCode, 77);
    // Forgets the calls made for the first two photos, so that first() below belongs to the new
    // ones.
    dialog->newImageCalls.clear();
    dialog->filesAdded(added);
    ASSERT_TRUE(WaitUntilPhotoShown(*dialog));

    MultipleThumbnailsWidget& strip = dialog->strip();
    ASSERT_EQ(strip.count(), 5);
    // Rows 0 and 1 belong to the first two photos, so row 2 is added[0]. The file numbers run on
    // across both AddPhotos calls, which is why photo2.jpg stands in row 2.
    for (int row = 2; row < 5; ++row) {
        const int id = MultipleThumbnailsWidget::ImageId(strip.item(row));
        EXPECT_EQ(id, added[row - 2]);
        EXPECT_EQ(dialog->Middle(id), blank) << "only the frame until rendered";
        EXPECT_TRUE(strip.pendingItems.contains(strip.item(row)));
        EXPECT_EQ(strip.item(row)->toolTip(), QStringLiteral("photo%1.jpg").arg(row));
        EXPECT_TRUE(strip.item(row)->text().isEmpty());
    }
    // The first one added is shown, its item current and alone selected.
    EXPECT_EQ(Host().GetCurrentImageIndex(), added[0]);
    EXPECT_EQ(dialog->newImageCalls.first().second, added[0]);
    EXPECT_EQ(strip.currentRow(), 2);
    EXPECT_EQ(strip.GetSelectedImageIndexes(), QList<int>{added[0]});
    // Photos without parameters start with the current ones, as a copy; the other keeps its own.
    EXPECT_EQ(Host().GetImageParameters(added[0]).value(PaintedCode).toInt(), 77);
    EXPECT_EQ(Host().GetImageParameters(added[2]).value(PaintedCode).toInt(), 77);
    EXPECT_EQ(Host().GetImageParameters(added[1]).value(PaintedCode).toInt(), 99);
    // Changing the current map afterwards shows that the photo holds a copy: with shared values it
    // would now read 5 instead of 77.
    sandbox.Current().insert(PaintedCode, 5);
    EXPECT_EQ(Host().GetImageParameters(added[2]).value(PaintedCode).toInt(), 77);
}

TEST_F(FilterDialogThumbnailsTest, OneThumbnailPerTickEachWithItsOwnParameters)
{
    const QList<int> ids = sandbox.AddPhotos(4);
    const int reds[] = {40, 80, 120, 160};
    // Four different reds, so a thumbnail rendered with another photo's map matches none of the
    // expected colours.
    for (int i = 0; i < 4; ++i)
        SetPainted(ids[i], reds[i]);
    dialog->strip().setCurrentRow(2);

    int rendered = 0;
    QList<int> order;
    // A tick may finish no picture, so there are more ticks than photos, with 20 as the limit.
    for (int tick = 0; tick < 20 && rendered < 4; ++tick) {
        dialog->Tick();
        int now = 0;
        for (int i = 0; i < 4; ++i) {
            if (dialog->Middle(ids[i]) == Painted(reds[i])) {
                ++now;
                if (!order.contains(ids[i]))
                    order.append(ids[i]);
            }
        }
        // Counts finished pictures before and after the tick; a rise of two would mean that one
        // tick rendered more than one photo.
        EXPECT_LE(now - rendered, 1) << "tick " << tick;
        rendered = now;
    }
    ASSERT_EQ(rendered, 4);
    // The photo shown comes first, then outwards.
    EXPECT_EQ(order.first(), ids[2]);
    // From row 2 the distances are 2, 1, 0 and 1. Rows 1 and 3 are equally near, so just the first
    // and the last place in the order are checked.
    EXPECT_EQ(order.last(), ids[0]);
    EXPECT_TRUE(dialog->strip().pendingItems.isEmpty());
}

TEST_F(FilterDialogThumbnailsTest, LargePhotoIsReducedOnceAndKeptInItsRecord)
{
    const QString path = CopyOfLargePhoto("large.jpg");
    Host().AddFiles({path});
    const int id = Host().GetImageIds().last();
    SetPainted(id, 200);
    dialog->RenderAll();

    // 4000 x 3000 in a box of 100: 90 x 68 at (5, 16).
    const ImageRecord record = Host().GetImageRecord(id);
    ASSERT_TRUE(record.scaledImage);
    EXPECT_EQ(record.scaledImage->Bounds(), IntRect(0, 0, 90, 68));
    // 90 / 4000 = 0.0225, and 3000 * 0.0225 = 67.5 gives the height of 68.
    EXPECT_DOUBLE_EQ(record.scale, 0.0225);
    EXPECT_EQ(record.filterRect, IntRect(0, 0, 4000, 3000));
    const QImage picture = dialog->Item(id)->icon().pixmap(100, 100).toImage();
    EXPECT_EQ(picture.pixel(5, 16), Painted(200));
    // The last painted pixel: 5 + 90 - 1 = 94 across and 16 + 68 - 1 = 83 down. The two checks
    // after it look one pixel outside, to the left and below.
    EXPECT_EQ(picture.pixel(94, 83), Painted(200));
    EXPECT_NE(picture.pixel(4, 16), Painted(200));
    EXPECT_NE(picture.pixel(94, 84), Painted(200));

    // New parameters at the same size: rendered again from the record, the file untouched.
    ASSERT_TRUE(QFile::remove(path));
    SetPainted(id, 60);
    dialog->strip().InvalidateAllThumbnails();
    // One tick is enough, as this is the only photo and its reduced pixels are already in the
    // record. With the file gone, a new read would end in a warning and the loss of the photo.
    dialog->Tick();
    EXPECT_EQ(dialog->Middle(id), Painted(60));
    EXPECT_TRUE(sandbox.dialogs.warnings.isEmpty());
    EXPECT_TRUE(Host().GetImageIds().contains(id));
}

TEST_F(FilterDialogThumbnailsTest, GrowingStripRendersEveryPhotoAgainFromTheFile)
{
    const QString path = CopyOfLargePhoto("large.jpg");
    Host().AddFiles({path});
    const QList<int> small = sandbox.AddPhotos(1);
    const int id = Host().GetImageIds().first();
    dialog->RenderAll();
    ASSERT_EQ(Host().GetImageRecord(id).scaledImage->Bounds(), IntRect(0, 0, 90, 68));

    dialog->strip().setGeometry(0, 0, 600, 100);
    dialog->show();
    // Pins the size before the growth, so that the pending items counted below come from the step
    // from 100 to 144.
    ASSERT_EQ(dialog->strip().ThumbnailSize(), 100);
    dialog->strip().setGeometry(0, 0, 600, 124); // icons of 120: pictures of 144
    ASSERT_EQ(dialog->strip().ThumbnailSize(), 144);
    EXPECT_EQ(dialog->strip().pendingItems.size(), 2);
    SetPainted(id, 30);
    dialog->RenderAll();
    // The figures agree with nine tenths of the box: 144 * 0.9 = 129.6 gives 130, and three
    // quarters of that, 97.2, gives 97. The record's old 90 x 68 picture is replaced, not
    // stretched.
    EXPECT_EQ(Host().GetImageRecord(id).scaledImage->Bounds(), IntRect(0, 0, 130, 97));
    EXPECT_EQ(Host().GetImageRecord(small[0]).scaledImage->Bounds(), IntRect(0, 0, 130, 65));
    const QImage picture = dialog->Item(id)->icon().pixmap(144, 144).toImage();
    EXPECT_EQ(picture.size(), QSize(144, 144));
    // The picture starts at (144 - 130) / 2 = 7 across and (144 - 97) / 2 = 23.5, cut to 23, down.
    EXPECT_EQ(picture.pixel(7, 23), Painted(30));
    EXPECT_NE(picture.pixel(6, 23), Painted(30));
}

TEST_F(FilterDialogThumbnailsTest, VanishedPhotoIsDroppedAndTheOthersGoOn)
{
    const QList<int> ids = sandbox.AddPhotos(3);
    ASSERT_TRUE(WaitUntilPhotoShown(*dialog));
    for (int id : ids)
        SetPainted(id, 50);
    // The vanishing photo lies between the two selected ones, so its removal moves ids[2] from row
    // 2 to row 1 and the selection has to move with it.
    dialog->strip().item(0)->setSelected(true);
    dialog->strip().item(2)->setSelected(true);
    ASSERT_TRUE(QFile::remove(Host().GetImageRecord(ids[1]).fileName));
    dialog->RenderAll();

    // The warning need not be up when the ticks end, so the test waits for it before counting.
    ASSERT_TRUE(sandbox.dialogs.WaitForWarnings(1));
    ASSERT_EQ(sandbox.dialogs.warnings.size(), 1);
    EXPECT_TRUE(sandbox.dialogs.warnings.first().startsWith("Unable to load")) << sandbox.dialogs.warnings.first().toStdString();
    EXPECT_FALSE(Host().GetImageIds().contains(ids[1]));
    EXPECT_EQ(dialog->strip().count(), 2);
    EXPECT_EQ(dialog->Middle(ids[0]), Painted(50));
    EXPECT_EQ(dialog->Middle(ids[2]), Painted(50));
    // The photo shown and the photos selected are the user's still.
    EXPECT_EQ(Host().GetCurrentImageIndex(), ids[0]);
    EXPECT_EQ(MultipleThumbnailsWidget::ImageId(dialog->strip().currentItem()), ids[0]);
    EXPECT_EQ(dialog->strip().selectedItems().size(), 2);
}

// The photo shown is in memory already: its picture is reduced from those pixels, never
// from a second decode of its file beside them (hundreds of megabytes for a large photo).
// Its file gone shows which: a decode would fail and drop the photo.
TEST_F(FilterDialogThumbnailsTest, ShownPhotoIsReducedFromThePixelsAlreadyRead)
{
    const QList<int> ids = sandbox.AddPhotos(2);
    ASSERT_TRUE(WaitUntilPhotoShown(*dialog));
    const int shown = Host().GetCurrentImageIndex();
    ASSERT_EQ(shown, ids[0]);
    // The host hands out pixels for the photo shown and a null pointer for another one, which is
    // how a caller knows that it must read the file.
    const boost::shared_ptr<BVImageBuffer> pixels = Host().CurrentPhotoPixels(shown);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(Host().GetImageRect(), pixels->bounds);
    EXPECT_FALSE(Host().CurrentPhotoPixels(ids[1])) << "only the photo shown is in memory";
    for (int id : ids)
        SetPainted(id, 70);
    // Safe to delete only after the wait above, once the photo's pixels are in memory. The other
    // photo keeps its file and is read from it as usual.
    ASSERT_TRUE(QFile::remove(Host().GetImageRecord(shown).fileName));
    dialog->RenderAll();

    EXPECT_TRUE(sandbox.dialogs.warnings.isEmpty());
    EXPECT_TRUE(Host().GetImageIds().contains(shown));
    EXPECT_EQ(dialog->Middle(shown), Painted(70));
    EXPECT_EQ(dialog->Middle(ids[1]), Painted(70));
}

TEST_F(FilterDialogThumbnailsTest, FailedRenderKeepsThePictureTheItemShows)
{
    const QList<int> ids = sandbox.AddPhotos(2);
    SetPainted(ids[0], 90);
    dialog->RenderAll();
    ASSERT_EQ(dialog->Middle(ids[0]), Painted(90));

    // The render fails: the picture rendered before stays, and a photo never rendered
    // keeps its blank frame, never the unwritten output.
    const QRgb blank = dialog->Middle(sandbox.AddPhotos(1).first());
    const int fresh = Host().GetImageIds().last();
    dialog->filter->script.setup = ScriptedFilter::Setup::Fail;
    // A new value and the invalidation make the dialog try again. If the render went through, the
    // picture would turn to red 10.
    SetPainted(ids[0], 10);
    dialog->strip().InvalidateAllThumbnails();
    dialog->RenderAll();
    EXPECT_EQ(dialog->Middle(ids[0]), Painted(90));
    EXPECT_EQ(dialog->Middle(fresh), blank);
    EXPECT_TRUE(sandbox.dialogs.criticals.isEmpty());
}

TEST_F(FilterDialogThumbnailsTest, FailedLoadGoesBackToThePhotoShown)
{
    const QList<int> ids = sandbox.AddPhotos(2);
    ASSERT_TRUE(WaitUntilPhotoShown(*dialog));
    ParameterMap second;
    second.insert(PaintedCode, 55);
    // Stored before the row is selected, because showing the photo makes its map the current one;
    // the 55 checked below has come that way.
    Host().SetImageParameters(ids[1], second);
    dialog->strip().SelectRow(1, QItemSelectionModel::ClearAndSelect, true, false, false);
    ASSERT_TRUE(WaitUntilPhotoShown(*dialog));
    ASSERT_EQ(Host().GetCurrentImageIndex(), ids[1]);
    ASSERT_EQ(sandbox.Current().value(PaintedCode).toInt(), 55);

    // A photo that cannot be loaded comes in while the second is shown (ids start at 0:
    // going back to "photo 0" would show the first one under the second one's parameters).
    const QString broken = sandbox.folders.filePath("broken.jpg");
    WriteNotAPhoto(broken);
    dialog->newImageCalls.clear();
    Host().AddFiles({broken});
    ASSERT_TRUE(WaitUntilPhotoShown(*dialog));

    ASSERT_TRUE(sandbox.dialogs.WaitForWarnings(1));
    ASSERT_EQ(sandbox.dialogs.warnings.size(), 1);
    // The dialog was told which photo it was leaving. That id is what it needs to return after the
    // failed load.
    EXPECT_EQ(dialog->newImageCalls.first().first, ids[1]);
    EXPECT_EQ(Host().GetCurrentImageIndex(), ids[1]);
    EXPECT_EQ(MultipleThumbnailsWidget::ImageId(dialog->strip().currentItem()), ids[1]);
    EXPECT_EQ(sandbox.Current().value(PaintedCode).toInt(), 55);
    EXPECT_EQ(dialog->strip().count(), 2);
}

// The unreadable file comes first and there is no earlier photo to go back to, so the dialog has
// to move on to the next one. The broken photo leaves both host and strip, and the good one ends
// up alone, in row 0, current and selected.
TEST(FilterDialogThumbnails, WithNothingShownTheFirstPhotoThatLoadsIsShown)
{
    FilterDialog::firstTimerTick = false;
    FilterBridgeSandbox sandbox(ColorFilmFilterType);
    StripDialog dialog;
    const QString broken = sandbox.folders.filePath("broken.jpg");
    const QString good = sandbox.folders.filePath("good.jpg");
    WriteNotAPhoto(broken);
    WriteTestJpeg(good, TestJpegOptions{});

    sandbox.host->AddFiles({broken, good});
    ASSERT_TRUE(WaitUntilPhotoShown(dialog));
    ASSERT_EQ(sandbox.host->GetImageIds().size(), 1);
    EXPECT_EQ(sandbox.host->GetCurrentImageIndex(), sandbox.host->GetImageIds().first());
    EXPECT_EQ(dialog.strip().count(), 1);
    EXPECT_EQ(dialog.strip().currentRow(), 0);
    EXPECT_EQ(dialog.strip().GetSelectedImageIndexes(), sandbox.host->GetImageIds());
}

} // namespace
