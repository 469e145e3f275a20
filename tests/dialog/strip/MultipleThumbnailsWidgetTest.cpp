#include "dialog/strip/MultipleThumbnailsWidget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>

#include "bridge/FilterWindowResources.h"
#include "imaging/color/ColorModel.h"
#include "imaging/model/Image.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"
#include "support/RecordingDialogService.h"

namespace {

constexpr QRgb Teal = 0xff208080;

// A picture of one colour, as the thumbnail render hands them in.
Image<unsigned char> Picture(int width, int height, QRgb colour = Teal)
{
    Image<unsigned char> picture(PixelLayout{RgbModel, 3, false, 1, 1, 3}, IntRect(0, 0, width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = picture.PixelAddress(x, y);
            pixel[0] = qRed(colour);
            pixel[1] = qGreen(colour);
            pixel[2] = qBlue(colour);
        }
    return picture;
}

QImage PictureOf(const QListWidgetItem* item, int size, QIcon::Mode mode = QIcon::Normal)
{
    return item->icon().pixmap(QSize(size, size), mode, QIcon::Off).toImage();
}

// Items carry ids 10 + row, so that rows and ids never pass for each other.
constexpr int FirstId = 10;

// A photo strip as the filter window makes one, in a shown window (so that it scrolls
// with its animation), with the frame images, a manual clock and recorded message boxes.
class StripTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterFilterWindowResources(); }
    static void TearDownTestSuite() { UnregisterFilterWindowResources(); }

    MultipleThumbnailsWidget& MakeStrip(int items, QSize size = {1000, 100}, bool wrapAround = false)
    {
        strip = new MultipleThumbnailsWidget(&window, 50, 0.0f, Qt::Horizontal, false, 0.0f, wrapAround);
        for (int row = 0; row < items; ++row)
            strip->AddThumbnail(FirstId + row, Picture(90, 68), QStringLiteral("photo%1.jpg").arg(row), QString());
        strip->setGeometry(QRect(QPoint(0, 0), size));
        window.resize(size);
        window.show();
        strip->show();
        QCoreApplication::processEvents();
        return *strip;
    }

    QPoint CentreOfRow(int row) const { return strip->visualItemRect(strip->item(row)).center(); }

    void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, modifiers);
        QCoreApplication::sendEvent(strip->viewport(), &event);
    }
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, at, modifiers);
        Mouse(QEvent::MouseButtonRelease, at, modifiers);
    }
    void Key(int key, bool autoRepeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(strip, &press);
    }

    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (int row = 0; row < strip->count(); ++row)
            if (strip->item(row)->isSelected())
                rows.append(row);
        return rows;
    }

    int ScrollValue() const { return strip->ScrollBar()->value(); }

    ManualClock clock;
    RecordingDialogService dialogs;
    QWidget window;
    MultipleThumbnailsWidget* strip = nullptr;
};

TEST_F(StripTest, FreshPhotoStrip)
{
    strip = new MultipleThumbnailsWidget(&window, 50, 0.0f, Qt::Horizontal, false, 0.0f, false);
    // Made before any layout sizes it, the strip keeps pictures of twice its base size.
    EXPECT_EQ(strip->ThumbnailSize(), 100);
    EXPECT_EQ(strip->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(strip->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(strip->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(strip->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
    EXPECT_FALSE(strip->isWrapping());
    EXPECT_EQ(strip->ListMode(), MultipleThumbnailsWidget::BatchMode);
    EXPECT_EQ(strip->styleSheet(), QStringLiteral("QListView::item {border: 0px none #000000;selection-color: "
                                                  "black;selection-background-color: black;}"));
    EXPECT_EQ(strip->heightForWidth(300), -1);
    EXPECT_EQ(strip->ScrollBar()->minimum(), -10000);
    EXPECT_EQ(strip->ScrollBar()->maximum(), 10000);

    // One made larger than that keeps pictures of its extent across the flow (a window's
    // first size is 640 x 480); a vertical strip wraps and scrolls up and down.
    MultipleThumbnailsWidget wide(nullptr, 50, 0.0f, Qt::Vertical, false, 0.0f, false);
    EXPECT_EQ(wide.ThumbnailSize(), 640);
    EXPECT_TRUE(wide.isWrapping());
    EXPECT_EQ(wide.ScrollBar(), wide.verticalScrollBar());

    // The carousels: captions, a height for their width, single items scrolled whole.
    auto* carousel = new MultipleThumbnailsWidget(&window, 50, 0.0f, Qt::Horizontal, true, 1.2f, true);
    carousel->SetListMode(MultipleThumbnailsWidget::CarouselMode);
    EXPECT_EQ(carousel->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(carousel->horizontalScrollMode(), QAbstractItemView::ScrollPerItem);
    EXPECT_EQ(carousel->heightForWidth(120), 100);
    carousel->AddThumbnail(3, Picture(10, 10), "Faded", "");
    carousel->AddThumbnail(4, Picture(10, 10), "Teal", "Cold shadows");
    EXPECT_EQ(carousel->item(0)->text(), "Faded");
    EXPECT_EQ(carousel->item(0)->toolTip(), "Faded");
    EXPECT_EQ(carousel->item(1)->toolTip(), "Cold shadows");
    EXPECT_EQ(strip->count(), 0);
}

TEST_F(StripTest, PictureSitsCentredInItsFrame)
{
    MakeStrip(2);
    // A 4000 x 3000 photo renders into 90 x 68 in a 100 x 100 cell: drawn at (5, 16).
    strip->SetThumbnail(FirstId + 1, Picture(90, 68), false);
    const QImage normal = PictureOf(strip->item(1), 100);
    ASSERT_EQ(normal.size(), QSize(100, 100));
    for (const QPoint inside : {QPoint(5, 16), QPoint(94, 16), QPoint(5, 83), QPoint(94, 83)})
        EXPECT_EQ(normal.pixel(inside), Teal) << inside.x() << "," << inside.y();
    for (const QPoint outside : {QPoint(4, 16), QPoint(95, 16), QPoint(5, 15), QPoint(94, 84)})
        EXPECT_NE(normal.pixel(outside), Teal) << outside.x() << "," << outside.y();
    // The frame shows around it, the selected one differently.
    const QImage selected = PictureOf(strip->item(1), 100, QIcon::Selected);
    EXPECT_EQ(selected.pixel(50, 50), Teal);
    EXPECT_GT(qAlpha(normal.pixel(50, 8)), 0);
    EXPECT_NE(selected.pixel(50, 6), normal.pixel(50, 6));
    // Photos are found by id, not row: an unknown id changes nothing.
    strip->SetThumbnail(99, Picture(90, 68, 0xffff0000), false);
    EXPECT_EQ(PictureOf(strip->item(0), 100).pixel(50, 50), Teal);
}

TEST_F(StripTest, QueueHandsOutTheNearestToTheCurrentRowFirst)
{
    MakeStrip(10);
    const auto queue = [this](std::initializer_list<int> rows) {
        strip->pendingItems.clear();
        for (int row : rows)
            strip->pendingItems.append(strip->item(row));
    };
    strip->setCurrentRow(5);
    queue({0, 9, 4});
    EXPECT_EQ(strip->TakeNextThumbnailToUpdate(), FirstId + 4);
    EXPECT_EQ(strip->TakeNextThumbnailToUpdate(), FirstId + 9);
    EXPECT_EQ(strip->TakeNextThumbnailToUpdate(), FirstId + 0);
    EXPECT_EQ(strip->TakeNextThumbnailToUpdate(), -1);

    queue({3, 7}); // as near: the one queued first
    EXPECT_EQ(strip->TakeNextThumbnailToUpdate(), FirstId + 3);
    queue({7, 3});
    EXPECT_EQ(strip->TakeNextThumbnailToUpdate(), FirstId + 7);

    // Selected items are queued once however often they change, their ids reported each time.
    strip->pendingItems.clear();
    strip->SetAllSelected(false);
    strip->item(2)->setSelected(true);
    strip->item(6)->setSelected(true);
    std::vector<int> ids;
    strip->InvalidateSelectedThumbnails(ids);
    strip->InvalidateSelectedThumbnails(ids);
    EXPECT_EQ(strip->pendingItems.size(), 2);
    EXPECT_EQ(ids.size(), 2u);
    strip->InvalidateAllThumbnails();
    EXPECT_EQ(strip->pendingItems.size(), 10);
    EXPECT_EQ(strip->pendingItems.first(), strip->item(0));
}

TEST_F(StripTest, PicturesInViewAreDrawnOnceNoneAwaitsItsOwn)
{
    MakeStrip(10, {500, 100});
    const auto inView = [this](int row) {
        return strip->visualItemRect(strip->item(row)).intersects(strip->viewport()->rect());
    };
    ASSERT_TRUE(inView(0) && inView(1) && inView(2));
    ASSERT_FALSE(inView(9));
    // New items are queued for their pictures.
    EXPECT_FALSE(strip->PicturesInViewDrawn());

    // Taken from the queue, an item awaits its picture until it comes, or until it keeps the
    // one it shows (its render failed); items out of view count for nothing.
    std::vector<int> taken;
    for (int id = strip->TakeNextThumbnailToUpdate(); id >= 0; id = strip->TakeNextThumbnailToUpdate())
        taken.push_back(id);
    ASSERT_EQ(taken.size(), 10u);
    EXPECT_FALSE(strip->PicturesInViewDrawn());
    for (int row = 0; row < 9; ++row)
        if (row != 1)
            strip->SetThumbnail(FirstId + row, Picture(90, 68), false);
    EXPECT_FALSE(strip->PicturesInViewDrawn());
    strip->KeepPicture(FirstId + 1);
    EXPECT_TRUE(strip->PicturesInViewDrawn());

    // Queued again (new parameters): it awaits its new picture while in view.
    strip->InvalidateThumbnail(FirstId + 9);
    EXPECT_TRUE(strip->PicturesInViewDrawn());
    strip->InvalidateThumbnail(FirstId + 2);
    EXPECT_FALSE(strip->PicturesInViewDrawn());
    EXPECT_EQ(strip->TakeNextThumbnailToUpdate(), FirstId + 2);
    EXPECT_FALSE(strip->PicturesInViewDrawn());
    // Emptied (a carousel filled anew), the queue leaves nothing awaited.
    strip->ClearQueue();
    EXPECT_TRUE(strip->PicturesInViewDrawn());
}

TEST_F(StripTest, PicturesGrowOnceWhenTheStripOutgrowsThem)
{
    MakeStrip(3);
    QSignalSpy grown(strip, &MultipleThumbnailsWidget::MaximumItemSizeChanged);
    EXPECT_EQ(strip->iconSize(), QSize(96, 96)); // inside the two-pixel frame
    EXPECT_EQ(strip->gridSize(), QSize(96, 96));
    EXPECT_EQ(strip->ThumbnailSize(), 100);

    strip->resize(1000, 124); // icons of 120
    EXPECT_EQ(strip->iconSize(), QSize(120, 120));
    EXPECT_EQ(strip->ThumbnailSize(), 144);
    ASSERT_EQ(grown.size(), 1);
    EXPECT_EQ(grown.first().first().toInt(), 144);
    // Until rendered again the pictures are stretched to the new size.
    const QImage stretched = PictureOf(strip->item(2), 144);
    EXPECT_EQ(stretched.size(), QSize(144, 144));
    EXPECT_EQ(stretched.pixel(72, 72), Teal);

    strip->resize(1000, 104);
    strip->resize(1000, 140);
    EXPECT_EQ(grown.size(), 1);
    EXPECT_EQ(strip->ThumbnailSize(), 144);

    // Growing again before a new picture came stretches the picture that was rendered.
    strip->SetThumbnail(FirstId, Picture(90, 68, 0xffff0000), false);
    strip->resize(1000, 154); // icons of 150
    EXPECT_EQ(strip->ThumbnailSize(), 180);
    EXPECT_EQ(grown.size(), 2);
    const QImage again = PictureOf(strip->item(2), 180);
    EXPECT_EQ(again.size(), QSize(180, 180));
    EXPECT_EQ(again.pixel(90, 90), Teal);
    // A picture rendered at 144 is stretched from 144: its margin grew by a fifth too.
    const QImage red = PictureOf(strip->item(0), 180);
    EXPECT_EQ(red.pixel(90, 90), 0xffff0000);
    EXPECT_NE(red.pixel(90, 28), 0xffff0000); // (144 - 68) / 2 = 38 above the picture, 47 once stretched
    EXPECT_EQ(red.pixel(90, 49), 0xffff0000);
    // Painted at the strip's icon size, the picture fills the icon.
    EXPECT_EQ(strip->item(2)->icon().actualSize(QSize(150, 150)), QSize(150, 150));
}

// The heap in use, mapped blocks included.
std::size_t HeapBytes()
{
    const struct mallinfo2 now = mallinfo2();
    return now.uordblks + now.hblkhd;
}

// A strip of thousands of photos keeps little for each photo it does not show: those
// waiting for their picture share the one they show, and a rendered picture is kept
// without its frames, which are drawn for the photos in view alone.
TEST_F(StripTest, PhotosNotShownCostLittleMemory)
{
    constexpr int Photos = 2000;
    strip = new MultipleThumbnailsWidget(&window, 50, 0.0f, Qt::Horizontal, false, 0.0f, false);
    strip->setGeometry(0, 0, 1000, 100);
    window.resize(1000, 100);
    window.show();
    Image<unsigned char> placeholder(PixelLayout{RgbModel, 3, true, 1, 1, 4}, IntRect(0, 0, 100, 100));
    std::fill(placeholder.Data(), placeholder.Data() + placeholder.buffer.rowBytes * 100, 0x80);
    QCoreApplication::processEvents();

    const std::size_t empty = HeapBytes();
    for (int id = 0; id < Photos; ++id)
        strip->AddThumbnail(id, placeholder, QStringLiteral("photo%1.jpg").arg(id), QString());
    QCoreApplication::processEvents();
    const double waitingBytes = double(HeapBytes() - empty) / Photos;
    for (int id = 0; id < Photos; ++id) // each photo its own picture
        strip->SetThumbnail(id, Picture(100, 75, qRgb(id % 256, id / 256, 7)), false);
    strip->repaint();
    for (int step = 0; step < 20; ++step) { // scrolled along half the strip, painted all the way
        strip->ScrollBar()->setValue(step * 100 * Photos / 40);
        strip->repaint();
    }
    const double renderedBytes = double(HeapBytes() - empty) / Photos;
    std::printf("bytes a photo: %.0f waiting, %.0f rendered\n", waitingBytes, renderedBytes);
    // A 100 x 75 picture is 22.5 KB; framed twice at 100 x 100 it took 80 KB.
    EXPECT_LT(waitingBytes, 4000);
    EXPECT_LT(renderedBytes, 30000);
}

TEST_F(StripTest, RemovingFilesMovesTheCurrentPhotoOnlyWhenItWent)
{
    MakeStrip(6);
    QSignalSpy changed(strip, &MultipleThumbnailsWidget::CurrentItemChangedSignal);

    // Nothing of the strip's removed: the photo shown and the selection stay.
    strip->setCurrentRow(2);
    strip->item(1)->setSelected(true);
    strip->item(4)->setSelected(true);
    strip->filesRemoved({99});
    EXPECT_EQ(strip->currentRow(), 2);
    EXPECT_EQ(SelectedRows(), (QList<int>{1, 2, 4}));

    // Another photo went (a thumbnail that failed to load): still the same photo shown and
    // the same photos selected.
    strip->filesRemoved({FirstId + 3});
    EXPECT_EQ(strip->count(), 5);
    EXPECT_EQ(MultipleThumbnailsWidget::ImageId(strip->currentItem()), FirstId + 2);
    QList<int> selected = strip->GetSelectedImageIndexes();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (QList<int>{FirstId + 1, FirstId + 2, FirstId + 4}));
    EXPECT_TRUE(changed.isEmpty());

    // The photo shown went with its neighbour: the one before the first removed is shown.
    strip->pendingItems = {strip->item(2), strip->item(3), strip->item(0)};
    strip->filesRemoved({FirstId + 2, FirstId + 4});
    EXPECT_EQ(strip->count(), 3);
    EXPECT_EQ(strip->pendingItems, QList<QListWidgetItem*>{strip->item(0)});
    EXPECT_EQ(MultipleThumbnailsWidget::ImageId(strip->currentItem()), FirstId + 1);
    EXPECT_EQ(strip->GetSelectedImageIndexes(), QList<int>{FirstId + 1});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(1).toInt(), FirstId + 1);

    // Every photo gone: (0, 0) says so.
    changed.clear();
    strip->filesRemoved({FirstId, FirstId + 1, FirstId + 5});
    EXPECT_EQ(strip->count(), 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first(), (QList<QVariant>{0, 0}));
}

TEST_F(StripTest, PressMoveReleaseIsAClickUpToTenPixelsAndADragBeyond)
{
    const struct
    {
        int move;
        bool drag;
    } cases[] = {{8, false}, {-8, false}, {10, false}, {11, true}, {-11, true}};
    for (const auto& c : cases) {
        MakeStrip(20);
        strip->setCurrentRow(4);
        strip->ScrollBar()->setValue(200);
        const QPoint start = CentreOfRow(5);
        Mouse(QEvent::MouseButtonPress, start);
        Mouse(QEvent::MouseMove, start - QPoint(c.move, 0));
        Mouse(QEvent::MouseButtonRelease, start - QPoint(c.move, 0));
        if (c.drag) {
            EXPECT_EQ(strip->currentRow(), 4) << c.move;
            EXPECT_EQ(strip->ScrollAnimation().startValue().toInt(), 200 + c.move) << c.move;
        } else {
            EXPECT_EQ(strip->currentRow(), 5) << c.move;
        }
        delete strip;
    }
}

TEST_F(StripTest, DraggingPastTheStartResistsAndSpringsBack)
{
    MakeStrip(20);
    const int current = strip->currentRow();
    const QPoint start = CentreOfRow(2);
    Mouse(QEvent::MouseButtonPress, start);
    Mouse(QEvent::MouseMove, start + QPoint(30, 0));
    Mouse(QEvent::MouseMove, start + QPoint(60, 0));
    EXPECT_EQ(ScrollValue(), -20);
    // The pointer rests, then lets go: back to the first item, quickly, overshooting.
    clock.Advance(150);
    Mouse(QEvent::MouseButtonRelease, start + QPoint(60, 0));
    const QPropertyAnimation& glide = strip->ScrollAnimation();
    EXPECT_EQ(glide.state(), QAbstractAnimation::Running);
    EXPECT_EQ(glide.startValue().toInt(), -20);
    EXPECT_EQ(glide.endValue().toInt(), 0);
    EXPECT_EQ(glide.duration(), 250);
    EXPECT_EQ(glide.easingCurve().type(), QEasingCurve::OutBack);
    EXPECT_EQ(strip->currentRow(), current) << "a drag chooses nothing";
}

TEST_F(StripTest, FlickGlidesOnAtAQuarterOfItsSpeed)
{
    MakeStrip(20); // 1920 pixels of items in a 996-pixel view
    EXPECT_EQ(strip->LogicalScrollRange().minimum, 0);
    EXPECT_EQ(strip->LogicalScrollRange().maximum, 1920 - 996);
    strip->ScrollBar()->setValue(300);
    Mouse(QEvent::MouseButtonPress, {500, 48});
    clock.Advance(10);
    Mouse(QEvent::MouseMove, {480, 48});
    clock.Advance(90);
    Mouse(QEvent::MouseMove, {300, 48}); // 2 pixels a millisecond to the left
    EXPECT_EQ(ScrollValue(), 500);
    Mouse(QEvent::MouseButtonRelease, {300, 48});
    const QPropertyAnimation& glide = strip->ScrollAnimation();
    EXPECT_EQ(glide.startValue().toInt(), 500);
    EXPECT_EQ(glide.endValue().toInt(), 750);
    EXPECT_EQ(glide.duration(), 500);
    EXPECT_EQ(glide.easingCurve().type(), QEasingCurve::OutCubic);

    // A flick that would run past the end stops there, overshooting a little.
    Mouse(QEvent::MouseButtonPress, {500, 48});
    clock.Advance(100);
    Mouse(QEvent::MouseMove, {100, 48}); // 4 pixels a millisecond
    Mouse(QEvent::MouseButtonRelease, {100, 48});
    EXPECT_EQ(glide.endValue().toInt(), 924);
    EXPECT_EQ(glide.easingCurve().type(), QEasingCurve::OutBack);
}

TEST_F(StripTest, ClicksChooseThePhotoAndShiftOrCtrlTheSelection)
{
    MakeStrip(8);
    strip->setCurrentRow(6);
    QSignalSpy changed(strip, &MultipleThumbnailsWidget::CurrentItemChangedSignal);
    QSignalSpy selection(strip, &QListWidget::itemSelectionChanged);

    // Shift+click on row 2 while row 6 is current selects 2 to 6; 6 stays current.
    Click(CentreOfRow(2), Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(strip->currentRow(), 6);
    EXPECT_EQ(selection.size(), 1);
    EXPECT_TRUE(changed.isEmpty());

    // Ctrl+click toggles another photo, never the current one.
    Click(CentreOfRow(4), Qt::ControlModifier);
    Click(CentreOfRow(0), Qt::ControlModifier);
    Click(CentreOfRow(6), Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{0, 2, 3, 5, 6}));
    EXPECT_EQ(selection.size(), 3);
    Click(CentreOfRow(1), Qt::AltModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{0, 2, 3, 5, 6}));

    // A plain click on the current photo while others are selected leaves it alone
    // selected and says so, with the same id twice.
    Click(CentreOfRow(6));
    EXPECT_EQ(SelectedRows(), QList<int>{6});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first(), (QList<QVariant>{FirstId + 6, FirstId + 6}));
    // ... and once it is alone, a click on it says nothing.
    Click(CentreOfRow(6));
    EXPECT_EQ(changed.size(), 1);

    Click(CentreOfRow(3));
    EXPECT_EQ(strip->currentRow(), 3);
    EXPECT_EQ(SelectedRows(), QList<int>{3});
    EXPECT_EQ(changed.last(), (QList<QVariant>{FirstId + 6, FirstId + 3}));

    // Beside the items: nothing.
    Click(CentreOfRow(7) + QPoint(200, 0));
    EXPECT_EQ(strip->currentRow(), 3);

    // Ctrl+A and Ctrl+D of the window.
    selection.clear();
    strip->SetAllSelected(true);
    EXPECT_EQ(SelectedRows().size(), 8);
    EXPECT_EQ(selection.size(), 1);
    strip->SelectCurrentOnly();
    EXPECT_EQ(SelectedRows(), QList<int>{3});
    EXPECT_EQ(selection.size(), 3);
}

TEST_F(StripTest, ArrowsStepAndWrapOnlyWhenAsked)
{
    for (const bool wrap : {false, true}) {
        MakeStrip(4, {1000, 100}, wrap);
        QSignalSpy changed(strip, &MultipleThumbnailsWidget::CurrentItemChangedSignal);
        strip->setCurrentRow(3);
        Key(Qt::Key_Right);
        EXPECT_EQ(strip->currentRow(), wrap ? 0 : 3);
        EXPECT_EQ(changed.size(), wrap ? 1 : 0);
        Key(Qt::Key_Left);
        EXPECT_EQ(strip->currentRow(), wrap ? 3 : 2);
        Key(Qt::Key_Up, true); // held down: the repeats do nothing
        EXPECT_EQ(strip->currentRow(), wrap ? 3 : 2);
        Key(Qt::Key_Up);
        Key(Qt::Key_Down);
        EXPECT_EQ(strip->currentRow(), wrap ? 3 : 2);
        strip->GotoPreviousImage();
        EXPECT_EQ(strip->currentRow(), wrap ? 2 : 1);
        EXPECT_EQ(SelectedRows(), QList<int>{strip->currentRow()});
        delete strip;
    }

    // Other keys stop at the strip too, and an empty strip ignores the arrows.
    MakeStrip(0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    escape.ignore();
    QCoreApplication::sendEvent(strip, &escape);
    EXPECT_TRUE(escape.isAccepted());
    Key(Qt::Key_Right);
    EXPECT_EQ(strip->currentRow(), -1);
}

TEST_F(StripTest, CarouselFlickSettlesOnACentredCell)
{
    strip = new MultipleThumbnailsWidget(&window, 50, 0.0f, Qt::Horizontal, true, 1.2f, true);
    strip->SetListMode(MultipleThumbnailsWidget::CarouselMode);
    for (int row = 0; row < 12; ++row)
        strip->AddThumbnail(FirstId + row, Picture(60, 60), QStringLiteral("Preset %1").arg(row), QString());
    strip->setGeometry(0, 0, 370, 120);
    window.resize(400, 150);
    window.show();
    QCoreApplication::processEvents();
    strip->SelectRow(0, QItemSelectionModel::ClearAndSelect, false, false, false);
    const int cell = strip->gridSize().width();
    ASSERT_GT(cell, 0);
    EXPECT_EQ(strip->LogicalScrollRange().minimum, -(370 - cell) / 2);

    QSignalSpy changed(strip, &MultipleThumbnailsWidget::CurrentItemChangedSignal);
    Mouse(QEvent::MouseButtonPress, {300, 50});
    clock.Advance(60);
    Mouse(QEvent::MouseMove, {200, 50});
    Mouse(QEvent::MouseButtonRelease, {200, 50});
    ASSERT_EQ(changed.size(), 1);
    const int row = strip->currentRow();
    EXPECT_GT(row, 1);
    EXPECT_EQ(changed.first(), (QList<QVariant>{FirstId, FirstId + row}));
    // Where the glide ends, the chosen cell sits in the middle.
    const QPropertyAnimation& glide = strip->ScrollAnimation();
    ASSERT_EQ(glide.state(), QAbstractAnimation::Running);
    strip->ScrollBar()->setValue(glide.endValue().toInt());
    EXPECT_NEAR(strip->visualItemRect(strip->currentItem()).center().x(), strip->viewport()->width() / 2, 1);
}

} // namespace
