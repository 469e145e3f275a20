/*
 * Turns mouse, wheel, key, resize and drop input into zoom, scroll and tool changes on the preview
 * scene. Zoom changes go through ApplyZoom, which stores the zoom in the scene and then scales the
 * view to match; ViewChanged follows, so geometryChanged reports the new state. fitMode records
 * that the zoom follows the view's size: ZoomFit sets it, while other zooms and scrolling clear
 * it. selectedTool is the lasting choice, and activeTool is what a held key may put in its place.
 * The zoom rectangle lives from press to release and is painted over the finished scene.
 */
#include "dialog/preview/PreviewView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QScrollBar>
#include <QTransform>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "application/BaseGraphicsApplication.h"
#include "application/Clock.h"
#include "bridge/GeneralFilter.h"
#include "dialog/preview/Preview.h"
#include "dialog/preview/PreviewZoom.h"
#include "filters/Filter.h"

namespace {

// The filter's wish to start every photo zoomed to fit.
constexpr int ZoomToFitMode = 3;
// A zoom-tool drag shorter than this on both axes is a click.
constexpr int ClickSlop = 5;
// Wheel steps closer together than this are one gesture about one anchor point.
constexpr qint64 WheelGestureMilliseconds = 200;
// The two factors are reciprocal, 10/9 * 0.9 = 1, so one wheel step in and one out lead back to
// the same zoom.
constexpr double WheelZoomIn = 10.0 / 9.0;
constexpr double WheelZoomOut = 0.9;
// The zoom rectangle's dashes move one step this often; eight steps make a cycle.
constexpr int DashStepMilliseconds = 100;
// Equals the length of the dash pattern in DrawZoomRectangle, 4 + 4, so the wrap from phase 7 to 0
// shows no jump.
constexpr int DashPhases = 8;

// A tool cursor from the filter window's resources, or Qt's own while they are missing.
QCursor ToolCursor(const char* resource, int hotX, int hotY, Qt::CursorShape fallback)
{
    const QPixmap image(QString::fromLatin1(resource));
    return image.isNull() ? QCursor(fallback) : QCursor(image, hotX, hotY);
}

// False as well while there is no current filter or it holds no filter object.
bool FilterStartsZoomedToFit()
{
    return CurrentGeneralFilter && CurrentGeneralFilter->filter
           && CurrentGeneralFilter->filter->InitialPreviewZoomMode() == ZoomToFitMode;
}

} // namespace

PreviewView::PreviewView(IHostAdapter* previewHost, Preview* scene, QWidget* parent)
    : QGraphicsView(scene, parent), host(previewHost), preview(scene)
{
    // Lets geometryChanged carry its reason through queued connections, which look the type up by
    // name.
    qRegisterMetaType<RedrawReason>("RedrawReason");
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    preview->UpdateSceneRect();
    if (FilterStartsZoomedToFit()) {
        fitMode = true;
        // Deferred to the event loop because the view has no final size during construction, and
        // the fit is computed from size(). fitMode is already set, so a resize arriving earlier
        // fits too.
        QTimer::singleShot(1, this, &PreviewView::ZoomFit);
    }
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    // The timer only asks for repaints; the dashes advance in DrawZoomRectangle.
    connect(&rubberBandTimer, &QTimer::timeout, preview, [this] { preview->update(); });
    // Already in the past, so the first rectangle drawn takes a dash step at once.
    nextDashStep = Now() - DashStepMilliseconds;
}

qint64 PreviewView::Now() const
{
    return Clock::Current().MonotonicMilliseconds();
}

bool PreviewView::SpaceKeyDown()
{
    const auto* application = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance());
    return application && application->spaceKeyDown;
}

// A filter without the wish to fit leaves the zoom and fitMode as they are.
void PreviewView::ScheduleZoomFit()
{
    preview->UpdateSceneRect();
    if (FilterStartsZoomedToFit()) {
        fitMode = true;
        QTimer::singleShot(1, this, &PreviewView::ZoomFit);
    }
}

// Leaves fitMode and the ViewChanged call to the caller. The zoom is read back from the scene, so
// view and scene agree on the value the scene holds. The translation goes in before the scale: an
// offset of 10 stays 10 at zoom 2, whereas the reverse order would make it 20.
void PreviewView::ApplyZoom(double zoom, bool keepTranslation)
{
    preview->SetZoom(zoom);
    const QTransform previous = transform();
    resetTransform();
    if (keepTranslation)
        translate(previous.dx(), previous.dy());
    scale(preview->Zoom(), preview->Zoom());
}

void PreviewView::ViewChanged()
{
    emit geometryChanged(RedrawViewChanged);
}

void PreviewView::ZoomIn()
{
    ApplyZoom(PreviewZoom::StepIn(preview->Zoom()), true);
    fitMode = false;
    ViewChanged();
}

void PreviewView::ZoomOut()
{
    ApplyZoom(PreviewZoom::StepOut(preview->Zoom()), true);
    fitMode = false;
    ViewChanged();
}

void PreviewView::ZoomOneToOne()
{
    ApplyZoom(1.0, true);
    preview->update();
    fitMode = false;
    ViewChanged();
}

void PreviewView::ZoomFit()
{
    const QRectF photo = preview->sceneRect();
    ApplyZoom(PreviewZoom::Fit(size(), photo.size(), preview->CaptionSize().height()), false);
    preview->update();
    // Set last: applying the zoom may scroll, and scrolling leaves fit mode.
    fitMode = true;
    ViewChanged();
}

void PreviewView::setZoomLevel(double zoom)
{
    ApplyZoom(zoom, false);
    preview->update();
    fitMode = false;
    ViewChanged();
}

// Takes viewport points, a being the top left. Both are mapped before the zoom changes, since the
// mapping depends on it. The smaller ratio wins so that the whole area fits: 200 x 100 scene units
// in an 800 x 600 view give min(4, 6) = 4.
void PreviewView::ZoomInArea(QPoint a, QPoint b)
{
    const QPointF topLeft = mapToScene(a);
    const QPointF bottomRight = mapToScene(b);
    // The floor prevents a division by zero when the drag was a straight line; the other axis then
    // decides the zoom.
    const double width = std::max(bottomRight.x() - topLeft.x(), 1e-9);
    const double height = std::max(bottomRight.y() - topLeft.y(), 1e-9);
    ApplyZoom(std::min(this->width() / width, this->height() / height), false);
    centerOn((topLeft + bottomRight) / 2.0);
    fitMode = false;
    ViewChanged();
}

// fx and fy are fractions of the photo's size: 0.5, 0.5 on a 4000 x 3000 photo centres on 2000,
// 1500.
void PreviewView::recenterView(double fx, double fy)
{
    const QRectF photo = preview->sceneRect();
    centerOn(photo.width() * fx, photo.height() * fy);
    // Needed besides the call in scrollContentsBy, because centerOn scrolls nothing when the point
    // is already centred.
    preview->GeometryHasChanged();
    fitMode = false;
    ViewChanged();
}

// centre is in scene coordinates, so it still names the same spot of the photo after the zoom.
void PreviewView::ClickZoom(double zoom, const QPointF& centre)
{
    ApplyZoom(zoom, true);
    fitMode = false;
    ViewChanged();
    centerOn(centre);
    // The first report carried the new zoom at the old position; this one carries the final
    // position.
    ViewChanged();
}

// Sets both tools, which also ends a temporary switch made by a held key.
void PreviewView::SelectTool(ViewTool tool, DragMode mode)
{
    setDragMode(mode);
    selectedTool = activeTool = tool;
    UpdateToolCursor();
}

void PreviewView::useHandDrag()
{
    SelectTool(ViewToolHand, ScrollHandDrag);
}

void PreviewView::useZoomTool()
{
    SelectTool(ViewToolZoomIn, NoDrag);
}

void PreviewView::useInPreviewTool()
{
    SelectTool(ViewToolInPreview, NoDrag);
}

// selectedTool stays untouched, so spaceReleased can return to it.
void PreviewView::spacePressed()
{
    activeTool = ViewToolHand;
    UpdateToolCursor();
}

void PreviewView::spaceReleased()
{
    activeTool = selectedTool;
    UpdateToolCursor();
}

void PreviewView::UpdateToolCursor()
{
    // The drag mode is set before the cursor, since QGraphicsView changes the viewport's cursor
    // itself when hand drag begins or ends.
    switch (activeTool) {
    case ViewToolHand:
        setDragMode(ScrollHandDrag);
        viewport()->setCursor(Qt::OpenHandCursor);
        break;
    case ViewToolZoomIn:
        setDragMode(NoDrag);
        viewport()->setCursor(ToolCursor(":/cursors/magnifying_glass_zoom_in_16_cursor.png", 6, 5, Qt::CrossCursor));
        break;
    case ViewToolZoomOut:
        setDragMode(NoDrag);
        viewport()->setCursor(
            ToolCursor(":/cursors/magnifying_glass_zoom_out_16_cursor.png", 6, 5, Qt::CrossCursor));
        break;
    case ViewToolInPreview:
        setDragMode(NoDrag);
        // -1, -1: the hot spot at the image's centre.
        viewport()->setCursor(ToolCursor(":/cursors/arrow_16_cursor.png", -1, -1, Qt::ArrowCursor));
        break;
    default:
        break;
    }
}

void PreviewView::keyPressEvent(QKeyEvent* event)
{
    // Control turns only the hand into zoom in, while Alt turns any selected tool into zoom out.
    // Auto-repeats of a held key change nothing.
    if (!event->isAutoRepeat()) {
        if (event->key() == Qt::Key_Control && selectedTool == ViewToolHand)
            activeTool = ViewToolZoomIn;
        else if (event->key() == Qt::Key_Alt)
            activeTool = ViewToolZoomOut;
    }
    UpdateToolCursor();
}

void PreviewView::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat()) {
        if (event->key() == Qt::Key_Control && selectedTool == ViewToolHand) {
            SelectTool(ViewToolHand, ScrollHandDrag);
        } else if (event->key() == Qt::Key_Alt) {
            if (selectedTool == ViewToolHand)
                SelectTool(ViewToolHand, ScrollHandDrag);
            else if (selectedTool == ViewToolInPreview)
                SelectTool(ViewToolInPreview, NoDrag);
            else if (selectedTool == ViewToolZoomIn)
                activeTool = ViewToolZoomIn;
        }
    }
    UpdateToolCursor();
}

void PreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (selectedTool == ViewToolInPreview) {
            // The scene's items (the in-preview controls) come first.
            QGraphicsView::mousePressEvent(event);
            if (!event->isAccepted()) {
                // Reached only when no item took the press, so working an in-preview control does
                // not flip to the original.
                preview->setShowOriginal(true);
                preview->update();
            }
            return;
        }
        preview->setShowOriginal(true);
        preview->update();
    }
    // The base class is not called here, so neither scene items nor hand drag react to the press.
    if (activeTool == ViewToolZoomIn) {
        event->accept();
        if (event->button() == Qt::LeftButton) {
            rubberBandActive = true;
            pressPos = releasePos = event->pos();
            rubberBandTimer.start(DashStepMilliseconds);
        }
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void PreviewView::mouseMoveEvent(QMouseEvent* event)
{
    if (activeTool == ViewToolZoomIn) {
        event->accept();
        if (rubberBandActive && (std::abs(event->pos().x() - pressPos.x()) > ClickSlop
                                 || std::abs(event->pos().y() - pressPos.y()) > ClickSlop))
            preview->update();
    }
    QGraphicsView::mouseMoveEvent(event);
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    // On a release, buttons() holds those still down. Another button let go while the left one is
    // held must not end the original's display or the zoom rectangle.
    if (event->buttons() & Qt::LeftButton) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    // A held space bar keeps the original on show after the mouse button is up.
    if (!SpaceKeyDown())
        preview->setShowOriginal(false);
    preview->update();
    if (activeTool == ViewToolZoomIn && rubberBandActive) {
        event->accept();
        rubberBandActive = false;
        rubberBandTimer.stop();
        releasePos = event->pos();
        const QRect area = ZoomRectangle();
        // A drag from 100,100 to 103,104 spans 3 and 4 pixels and counts as a click; one to
        // 140,102 spans 40 and zooms to the area.
        if (area.right() - area.left() > ClickSlop || area.bottom() - area.top() > ClickSlop)
            ZoomInArea(area.topLeft(), area.bottomRight());
        else
            ClickZoom(PreviewZoom::StepIn(preview->Zoom()), mapToScene(area.topLeft()));
        preview->update();
        return;
    }
    if (activeTool == ViewToolZoomOut && event->button() == Qt::LeftButton) {
        event->accept();
        ClickZoom(PreviewZoom::StepOut(preview->Zoom()), mapToScene(event->pos()));
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

// Sorts the corners, so the drag may run in any direction, then limits them to the photo on
// screen. With the photo at 100 to 500 across and 100 to 400 down, a drag from 300,200 to 50,80
// gives 100,100 to 300,200.
QRect PreviewView::ZoomRectangle() const
{
    const QRect photo = mapFromScene(preview->sceneRect()).boundingRect();
    const auto clamp = [&](QPoint point) {
        // An empty QRect has its right edge left of its left edge, and std::clamp requires ordered
        // bounds; the inner max keeps them so.
        return QPoint(std::clamp(point.x(), photo.left(), std::max(photo.left(), photo.right())),
                      std::clamp(point.y(), photo.top(), std::max(photo.top(), photo.bottom())));
    };
    const QPoint topLeft(std::min(pressPos.x(), releasePos.x()), std::min(pressPos.y(), releasePos.y()));
    const QPoint bottomRight(std::max(pressPos.x(), releasePos.x()), std::max(pressPos.y(), releasePos.y()));
    return QRect(clamp(topLeft), clamp(bottomRight));
}

void PreviewView::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
    if (rubberBandActive)
        DrawZoomRectangle();
}

void PreviewView::DrawZoomRectangle()
{
    // Works only inside the viewport's paint event, so paintEvent must remain the caller.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black, 0);
    pen.setCosmetic(true);
    pen.setStyle(Qt::CustomDashLine);
    pen.setDashPattern({4, 4});
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    const qint64 now = Now();
    // Tied to the clock because mouse moves cause extra repaints, which would otherwise speed up
    // the dashes.
    if (now >= nextDashStep) {
        dashPhase = (dashPhase + 1) % DashPhases;
        nextDashStep = now + DashStepMilliseconds;
    }
    // Read from the cursor at each repaint, which is why mouseMoveEvent stores no position.
    releasePos = viewport()->mapFromGlobal(QCursor::pos());
    const QRect area = ZoomRectangle();
    const QLine sides[] = {QLine(area.topLeft(), area.topRight()), QLine(area.bottomLeft(), area.bottomRight()),
                           QLine(area.topLeft(), area.bottomLeft()), QLine(area.topRight(), area.bottomRight())};
    // White dashes fill the black dashes' gaps; both walk one step per phase.
    pen.setDashOffset(7 - dashPhase);
    painter.setPen(pen);
    painter.drawLines(sides, 4);
    pen.setColor(Qt::white);
    // The offsets stay four apart, half the pattern: 7 and 11 at phase 0, 0 and 4 at phase 7.
    pen.setDashOffset(11 - dashPhase);
    painter.setPen(pen);
    painter.drawLines(sides, 4);
}

void PreviewView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A sideways scroll (a touch pad's) carries no zoom.
    if (delta == 0) {
        event->ignore();
        return;
    }
    const QPoint cursor = event->position().toPoint();
    // Each step restarts the wait: steps at 0, 150 and 300 ms share one anchor, one at 550 ms
    // takes a new one. The flag covers the first step, when lastWheel holds no earlier step.
    const qint64 now = Now();
    if (!wheelGestureStarted || now - lastWheel > WheelGestureMilliseconds)
        wheelAnchor = mapToScene(cursor);
    wheelGestureStarted = true;
    lastWheel = now;
    // The viewport's centre, where centerOn puts a point: the widget's own centre lies off
    // it by the frame and the scroll bars, and the anchor would drift by as much.
    const QPointF centre = mapToScene(viewport()->rect().center());
    // Say the centre is at x 200 and the anchor at 300. Zooming in by 10/9 puts 290 under the
    // cursor; centring on 200 - (290 - 300) = 210 brings 300 back there.
    ApplyZoom(preview->Zoom() * (delta > 0 ? WheelZoomIn : WheelZoomOut), true);
    event->ignore();
    // Keeps the gesture's anchor under the cursor.
    centerOn(centre - (mapToScene(cursor) - wheelAnchor));
    fitMode = false;
    ViewChanged();
}

void PreviewView::resizeEvent(QResizeEvent* event)
{
    // Only a fitted zoom depends on the view's size; a zoom chosen otherwise survives the resize.
    if (fitMode)
        ZoomFit();
    ViewChanged();
    preview->GeometryHasChanged();
    QGraphicsView::resizeEvent(event);
}

// Scroll bars, hand drags and centerOn all arrive here, so moving the photo by any of them ends
// fit mode.
void PreviewView::scrollContentsBy(int dx, int dy)
{
    preview->GeometryHasChanged();
    QGraphicsView::scrollContentsBy(dx, dy);
    fitMode = false;
    ViewChanged();
}

void PreviewView::contextMenuEvent(QContextMenuEvent* event)
{
    if (contextMenu) {
        event->accept();
        contextMenu->exec(QCursor::pos());
    }
}

void PreviewView::AcceptUrls(QDropEvent* event)
{
    // Any URLs: the receiver of droppedData picks the photos and folders.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void PreviewView::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptUrls(event);
}

// Without this override QGraphicsView would offer the move to the scene's items and refuse the
// drop where none accepts it.
void PreviewView::dragMoveEvent(QDragMoveEvent* event)
{
    AcceptUrls(event);
}

void PreviewView::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit droppedData(event->mimeData()->urls());
}
