/*
 * Drives a real preview and its view over the large test photo with synthetic mouse, key, wheel
 * and drop events, then reads back zoom, active tool and scene position. The fixture builds a new
 * scene and view for each test on the host shared by the suite, and waits for the first fit before
 * the test body runs. Positions are compared in scene units, which are photo pixels, so tolerances
 * allow for scrolling by whole view pixels. Points are mapped to the scene before the event that
 * changes the zoom, since the same view point means another photo point afterwards.
 */
#include "dialog/preview/PreviewView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "dialog/preview/Preview.h"
#include "dialog/preview/PreviewTestHost.h"
#include "dialog/preview/PreviewZoom.h"
#include "support/ManualClock.h"

namespace {

TEST(PreviewZoom, StepsAndFit)
{
    const struct
    {
        // A zoom between two steps goes to its neighbours: 0.7 rises to 1.0 and falls to 0.6667.
        // At the ends it stays put, and a value beyond the range, such as 100, comes back to 32 in
        // either direction.
        double zoom, in, out;
    } steps[] = {{0.7, 1.0, 0.6667}, {32, 32, 16}, {0.01, 0.015, 0.01}, {1.0, 2.0, 0.6667}, {100, 32, 32}};
    for (const auto& c : steps) {
        EXPECT_DOUBLE_EQ(PreviewZoom::StepIn(c.zoom), c.in) << c.zoom;
        EXPECT_DOUBLE_EQ(PreviewZoom::StepOut(c.zoom), c.out) << c.zoom;
    }
    // min(1, 980 / 4000, 759 / 3000)
    EXPECT_DOUBLE_EQ(PreviewZoom::Fit(QSize(1000, 800), QSizeF(4000, 3000), 16), 0.245);
    // A small photo is not enlarged: 980 / 100 and 759 / 50 are both above 1, so the cap of 1
    // decides.
    EXPECT_DOUBLE_EQ(PreviewZoom::Fit(QSize(1000, 800), QSizeF(100, 50), 16), 1.0);
    // An empty photo size has nothing to divide by and gives 1.
    EXPECT_DOUBLE_EQ(PreviewZoom::Fit(QSize(1000, 800), QSizeF(), 16), 1.0);
}

// The large photo in a 1000 x 800 view.
class PreviewViewTest : public PreviewHostTest
{
protected:
    void SetUp() override
    {
        // The base sets host, which both constructors below take.
        PreviewHostTest::SetUp();
        preview = std::make_unique<Preview>(nullptr, host);
        view = std::make_unique<PreviewView>(host, preview.get());
        view->resize(1000, 800);
        view->show();
        // The view fits the photo 1 ms after it is made.
        ASSERT_TRUE(WaitUntil([&] { return preview->Zoom() > 0.0; }));
    }

    void TearDown() override
    {
        // The view was built on a plain pointer to the preview, so it goes first.
        view.reset();
        preview.reset();
    }

    QWidget* Viewport() const { return view->viewport(); }
    QPoint ViewportCentre() const { return Viewport()->rect().center(); }

    // Sent straight to the view, so the test needs no keyboard focus. The event carries no
    // modifiers: the tool has to follow from the key itself.
    void Key(QEvent::Type type, Qt::Key key)
    {
        QKeyEvent event(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    }

    // A delta of 120 is one notch of an ordinary wheel in Qt's eighths of a degree; positive zooms
    // in.
    void Wheel(const QPoint& at, int delta)
    {
        QWheelEvent event(at, Viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Viewport(), &event);
    }

    std::unique_ptr<Preview> preview;
    std::unique_ptr<PreviewView> view;
};

TEST_F(PreviewViewTest, FitsThePhotoAndRefitsWhenResized)
{
    EXPECT_TRUE(view->IsFitMode());
    // Reads the view's size and the caption's height at each call, so the same lambda gives the
    // expected zoom after a resize too.
    const auto fit = [&] {
        return PreviewZoom::Fit(view->size(), QSizeF(4000, 3000), preview->CaptionSize().height());
    };
    EXPECT_DOUBLE_EQ(preview->Zoom(), fit());
    view->resize(600, 500);
    EXPECT_DOUBLE_EQ(preview->Zoom(), fit());
    EXPECT_TRUE(view->IsFitMode());

    // Zooming by hand ends fit mode, so the next resize must leave the zoom as it is.
    view->ZoomIn();
    EXPECT_FALSE(view->IsFitMode());
    const double zoomed = preview->Zoom();
    view->resize(700, 500);
    EXPECT_DOUBLE_EQ(preview->Zoom(), zoomed);
}

TEST_F(PreviewViewTest, ZoomSlotsGoThroughTheSceneAndReportTheChange)
{
    QSignalSpy changes(view.get(), &PreviewView::geometryChanged);
    view->setZoomLevel(50);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 32.0);
    EXPECT_DOUBLE_EQ(view->transform().m11(), 32.0);
    view->ZoomIn();
    EXPECT_DOUBLE_EQ(preview->Zoom(), 32.0);
    view->ZoomOut();
    EXPECT_DOUBLE_EQ(preview->Zoom(), 16.0);
    view->ZoomOneToOne();
    EXPECT_DOUBLE_EQ(preview->Zoom(), 1.0);
    EXPECT_DOUBLE_EQ(view->transform().m11(), 1.0);
    // The arguments are fractions of the photo: half of 4000 x 3000 is the point 2000, 1500.
    view->recenterView(0.5, 0.5);
    const QPointF centre = view->mapToScene(ViewportCentre());
    EXPECT_NEAR(centre.x(), 2000, 1.0);
    EXPECT_NEAR(centre.y(), 1500, 1.0);
    // One report for each of the five calls at least. Without this check an empty spy would let
    // the loop below pass unnoticed.
    ASSERT_GE(changes.count(), 5);
    for (const QList<QVariant>& change : changes)
        EXPECT_EQ(change.at(0).value<RedrawReason>(), RedrawViewChanged);
    EXPECT_FALSE(view->IsFitMode());
}

TEST_F(PreviewViewTest, ZoomToolClickZoomsAStepAboutThePointAndDragZoomsToTheArea)
{
    view->useZoomTool();
    view->setZoomLevel(0.5);
    const QPoint click(480, 380);
    const QPointF clicked = view->mapToScene(click);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, click);
    EXPECT_TRUE(preview->ShowsOriginal());
    // Five pixels of movement still count as a click, so this zooms one step, from 0.5 to 0.6667,
    // and brings the pressed point to the centre.
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, click + QPoint(5, 5));
    EXPECT_FALSE(preview->ShowsOriginal());
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.6667);
    const QPointF centre = view->mapToScene(ViewportCentre());
    EXPECT_NEAR(centre.x(), clicked.x(), 4.0);
    EXPECT_NEAR(centre.y(), clicked.y(), 4.0);

    // Six pixels are a drag: the dragged rectangle fills the view.
    const struct
    {
        QPoint from, to;
    } drags[] = {{{400, 300}, {406, 306}}, {{400, 300}, {600, 450}}};
    for (const auto& drag : drags) {
        // Each drag starts from the same fit, whatever zoom the last one left.
        view->ZoomFit();
        const QPointF a = view->mapToScene(drag.from), b = view->mapToScene(drag.to);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, drag.from);
        EXPECT_TRUE(view->IsDraggingZoomRectangle());
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, drag.to);
        EXPECT_FALSE(view->IsDraggingZoomRectangle());
        // The tighter side decides, up to the limit of 32. At a fit of 0.245, six pixels span
        // about 24.5 photo pixels and 800 / 24.5 is over 32, so the limit holds; 200 x 150 pixels
        // span about 816 x 612, and the width gives 1.225.
        EXPECT_NEAR(preview->Zoom(), std::min(32.0, std::min(1000 / (b.x() - a.x()), 800 / (b.y() - a.y()))), 1e-9);
        const QPointF centre = view->mapToScene(ViewportCentre());
        EXPECT_NEAR(centre.x(), (a.x() + b.x()) / 2, 4.0);
    }
}

TEST_F(PreviewViewTest, HeldKeysLendToolsForAsLongAsTheyAreHeld)
{
    using Tool = PreviewView::ViewTool;
    const struct
    {
        const char* name;
        void (PreviewView::*select)();
        Qt::Key key;
        Tool whileHeld;
        Tool afterwards;
    } cases[] = {
        {"Ctrl turns the hand into zoom", &PreviewView::useHandDrag, Qt::Key_Control, Tool::ViewToolZoomIn,
         Tool::ViewToolHand},
        {"Ctrl leaves the zoom tool alone", &PreviewView::useZoomTool, Qt::Key_Control, Tool::ViewToolZoomIn,
         Tool::ViewToolZoomIn},
        {"Alt zooms out from the hand", &PreviewView::useHandDrag, Qt::Key_Alt, Tool::ViewToolZoomOut,
         Tool::ViewToolHand},
        {"Alt zooms out from the zoom tool", &PreviewView::useZoomTool, Qt::Key_Alt, Tool::ViewToolZoomOut,
         Tool::ViewToolZoomIn},
        {"Alt zooms out from the in-preview tool", &PreviewView::useInPreviewTool, Qt::Key_Alt,
         Tool::ViewToolZoomOut, Tool::ViewToolInPreview},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (view.get()->*c.select)();
        const int selected = view->SelectedTool();
        Key(QEvent::KeyPress, c.key);
        EXPECT_EQ(view->ActiveTool(), c.whileHeld);
        Key(QEvent::KeyRelease, c.key);
        EXPECT_EQ(view->ActiveTool(), c.afterwards);
        // The key changes only the active tool; the user's own choice is the same after the
        // release.
        EXPECT_EQ(view->SelectedTool(), selected);
    }

    view->useZoomTool();
    view->spacePressed();
    EXPECT_EQ(view->ActiveTool(), Tool::ViewToolHand);
    EXPECT_EQ(view->dragMode(), QGraphicsView::ScrollHandDrag);
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::OpenHandCursor);
    view->spaceReleased();
    EXPECT_EQ(view->ActiveTool(), Tool::ViewToolZoomIn);
    EXPECT_EQ(view->dragMode(), QGraphicsView::NoDrag);
}

TEST_F(PreviewViewTest, ZoomOutClickZoomsAStepAboutThePoint)
{
    view->setZoomLevel(1.0);
    view->useHandDrag();
    Key(QEvent::KeyPress, Qt::Key_Alt);
    // At zoom 1.0 the click is 30 and 20 photo pixels off centre, well beyond the tolerance of 3,
    // so a zoom about the view's centre would fail here.
    const QPoint click = ViewportCentre() + QPoint(30, 20);
    const QPointF clicked = view->mapToScene(click);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, click);
    Key(QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.6667);
    const QPointF centre = view->mapToScene(ViewportCentre());
    EXPECT_NEAR(centre.x(), clicked.x(), 3.0);
    EXPECT_NEAR(centre.y(), clicked.y(), 3.0);
}

TEST_F(PreviewViewTest, WheelStepsOfOneGestureKeepTheirAnchorUnderTheCursor)
{
    ManualClock clock;
    view->setZoomLevel(0.5);
    // Off centre on purpose: two steps about the view's centre would move the photo under the
    // cursor by some 23 pixels across, more than the 4 allowed.
    const QPoint cursor = ViewportCentre() + QPoint(-60, 40);
    const QPointF anchor = view->mapToScene(cursor);
    Wheel(cursor, 120);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.5 * 10.0 / 9.0);
    clock.Advance(50);
    Wheel(cursor, 120);
    // Each notch multiplies the zoom by 10 / 9, without snapping to the steps of ZoomIn: 0.5,
    // 0.556, 0.617.
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.5 * 10.0 / 9.0 * 10.0 / 9.0);
    // Within the scroll bars' whole pixels.
    EXPECT_NEAR(view->mapToScene(cursor).x(), anchor.x(), 4.0);
    EXPECT_NEAR(view->mapToScene(cursor).y(), anchor.y(), 4.0);

    // Later steps start a new gesture about what is under the cursor then.
    clock.Advance(300);
    // At zoom 0.617 this is about 162 photo pixels from the old anchor, so holding on to that one
    // would show.
    const QPoint moved = cursor + QPoint(100, 0);
    const QPointF newAnchor = view->mapToScene(moved);
    Wheel(moved, -120);
    EXPECT_NEAR(view->mapToScene(moved).x(), newAnchor.x(), 4.0);
    EXPECT_FALSE(view->IsFitMode());
}

TEST_F(PreviewViewTest, DroppedUrlsArePassedOnAndOtherDataIsRefused)
{
    QSignalSpy dropped(view.get(), &PreviewView::droppedData);
    const QList<QUrl> urls{QUrl::fromLocalFile("/photos/a.jpg"), QUrl::fromLocalFile("/photos/folder")};
    QMimeData withUrls;
    withUrls.setUrls(urls);
    QMimeData text;
    text.setText(QStringLiteral("no photos here"));
    for (QMimeData* data : {&withUrls, &text}) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), data == &withUrls);
        // The drop is sent even after a refused enter, so the drop handler has to turn the text
        // away by itself; the single report counted below proves it.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Viewport(), &drop);
    }
    ASSERT_EQ(dropped.count(), 1);
    // File and folder arrive together, unchanged and in order.
    EXPECT_EQ(dropped.at(0).at(0).value<QList<QUrl>>(), urls);
}

} // namespace
