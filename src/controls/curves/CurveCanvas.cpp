#include "controls/curves/CurveCanvas.h"

#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "controls/curves/CanvasBar.h"
#include "render/curves/ToneCurveSet.h"

namespace {

constexpr float NoPoint = -1.0f;
// The drawing frame: 256 pixels per unit inside a 2-pixel margin.
constexpr float Margin = 2.0f;
constexpr float Scale = 256.0f;
constexpr int CurveSamples = 256;
// The grid divides the unit square into four by four cells of 64 pixels.
constexpr int GridCells = 4;
constexpr int GridStep = 64;
const QColor GridGrey(205, 205, 205);

QColor ChannelColor(int c)
{
    static const Qt::GlobalColor colors[] = {Qt::black, Qt::red, Qt::green, Qt::blue};
    return colors[c];
}

int RoundToPixel(float value)
{
    return int(std::floor(value + 0.5f));
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

CurveCanvas::CurveCanvas(QWidget* parent, bool grayMode) : QWidget(parent), grayMode(grayMode)
{
    // The read-out follows the pointer without a button held.
    setMouseTracking(true);
}

QPoint CurveCanvas::CurveToWidget(float x, float y) const
{
    int px = 0;
    int py = 0;
    if (!CanvasBar::flipped) {
        px = RoundToPixel(Margin + Scale * x);
        py = RoundToPixel(Margin + Scale - Scale * y);
    } else {
        px = RoundToPixel(Margin + Scale - Scale * x);
        py = RoundToPixel(Margin + Scale * y);
    }
    return QPoint(qBound(2, px, width() - 2), qBound(2, py, height() - 2));
}

float CurveCanvas::FindPointNear(int px, int py) const
{
    if (!curveSet)
        return NoPoint;
    float best = 2.0f * hitRadius;
    float found = NoPoint;
    // Points come in increasing input, so of two at the same distance the first wins.
    for (const auto& [x, y] : curveSet->Points(channel)) {
        const float dx = float(width()) * x - float(px);
        const float dy = (1.0f - y) * float(height()) - float(py);
        if (std::abs(dx) >= hitRadius || std::abs(dy) >= hitRadius)
            continue;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < hitRadius && distance < best) {
            best = distance;
            found = x;
        }
    }
    return found;
}

float CurveCanvas::Selected() const
{
    return curveSet ? curveSet->SelectedInput(channel) : NoPoint;
}

bool CurveCanvas::HasPointAt(float input) const
{
    return curveSet->Points(channel).count(input) != 0;
}

QPoint CurveCanvas::PointerPosition(const QPoint& eventPosition) const
{
    if (!CanvasBar::flipped)
        return eventPosition;
    return QPoint(width() - 1 - eventPosition.x(), height() - 1 - eventPosition.y());
}

std::pair<float, float> CurveCanvas::PointerToCurve(const QPoint& pointer) const
{
    const float w = float(width());
    const float h = float(height());
    const float x = qBound(0.0f, (float(pointer.x()) + grabOffsetX) / w, 1.0f);
    const float y = qBound(0.0f, (h - float(pointer.y()) + grabOffsetY) / h, 1.0f);
    return {x, y};
}

bool CurveCanvas::InsideCanvas(const QPoint& eventPosition) const
{
    return rect().contains(eventPosition);
}

void CurveCanvas::MoveSelectedPointTo(float x, float y)
{
    const float selected = Selected();
    if (selected != NoPoint)
        curveSet->RemovePoint(channel, selected, false);
    curveSet->SetPoint(channel, x, y);
    curveSet->SelectPoint(channel, x);
}

void CurveCanvas::mousePressEvent(QMouseEvent* event)
{
    if (!curveSet || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint p = PointerPosition(event->pos());
    pressPointer = p;
    gestureChanged = false;
    const float grabbed = FindPointNear(p.x(), p.y());
    if (grabbed != NoPoint) {
        curveSet->SelectPoint(channel, grabbed);
        // Where on the point the pointer took hold, so that the point does not jump: the
        // point's own output, not the curve's value there, which is sampled.
        const float output = curveSet->Points(channel).at(grabbed);
        grabOffsetX = grabbed * float(width()) - float(p.x());
        grabOffsetY = float(p.y()) - (1.0f - output) * float(height());
        dragging = true;
        emit selectionChanged(true);
        update();
        emit pointSelected(grabbed, output);
    } else if (curveSet->Points(channel).size() < std::size_t(MaximumPoints)) {
        grabOffsetX = grabOffsetY = 0.0f;
        const auto [x, y] = PointerToCurve(p);
        if (HasPointAt(x))
            curveSet->RemovePoint(channel, x, false);
        curveSet->SetPoint(channel, x, y);
        curveSet->SelectPoint(channel, x);
        dragging = true;
        emit selectionChanged(true);
        update();
        // A new point off the curve changes it even if the pointer never moves.
        ReportChange();
        emit mouseMoved(x, curveSet->EvaluateCurve(channel, x), true, false);
    }
    if (dragging) {
        const float selected = Selected();
        const auto& points = curveSet->Points(channel);
        grabbedEndPoint = !points.empty() && (selected == points.begin()->first || selected == points.rbegin()->first);
    }
    event->accept();
}

void CurveCanvas::ReportChange()
{
    gestureChanged = true;
    emit curveChanged();
}

float CurveCanvas::HeldShortOfNeighbour(float x, float step) const
{
    const float selected = Selected();
    const auto& points = curveSet->Points(channel);
    if (selected == NoPoint || points.size() < 2)
        return x;
    // Passed by its neighbour, the end point would become an inner one and leave the
    // darkest or the lightest tones without a point of their own.
    if (selected == points.begin()->first)
        return std::min(x, std::max(selected, std::next(points.begin())->first - step));
    if (selected == points.rbegin()->first)
        return std::max(x, std::min(selected, std::next(points.rbegin())->first + step));
    return x;
}

void CurveCanvas::RemoveDraggedPoint()
{
    const float selected = Selected();
    if (selected == NoPoint)
        return;
    emit selectionChanged(false);
    // The model keeps at least two points whatever is dragged away.
    curveSet->RemovePoint(channel, selected, true);
    ReportChange();
    update();
}

void CurveCanvas::mouseMoveEvent(QMouseEvent* event)
{
    QToolTip::hideText();
    cursorStepX = Sign(event->globalPos().x() - lastCursorPos.x());
    lastCursorPos = event->globalPos();
    if (!curveSet) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint p = PointerPosition(event->pos());
    if (dragging) {
        if (!InsideCanvas(event->pos()) && !grabbedEndPoint) {
            // Moving back in before the release puts a point there again.
            RemoveDraggedPoint();
        } else if (p != pressPointer || gestureChanged) {
            // A press and release with the pointer still where it went down (a move event
            // comes between them at times) is a click: the point is only taken.
            auto [x, y] = PointerToCurve(p);
            if (grabbedEndPoint)
                x = HeldShortOfNeighbour(x, 1.0f / float(width()));
            if (x != Selected() && HasPointAt(x)) {
                // Inputs are unique: the point waits while the pointer is nudged past the
                // one already there, in the direction of travel.
                if (InsideCanvas(mapFromGlobal(QCursor::pos()))) {
                    QCursor::setPos(QCursor::pos() + QPoint(cursorStepX, 0));
                    QWidget::mouseMoveEvent(event);
                }
                return;
            }
            MoveSelectedPointTo(x, y);
            emit mouseMoved(x, curveSet->EvaluateCurve(channel, x), true, false);
            update();
            ReportChange();
            emit selectionChanged(true);
        }
    }
    if (Selected() == NoPoint) {
        emit mouseMoved((float(p.x()) - Margin) / Scale, (Margin + Scale - float(p.y())) / Scale,
                        InsideCanvas(event->pos()), true);
    }
    setCursor(dragging || FindPointNear(p.x(), p.y()) != NoPoint ? Qt::CrossCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void CurveCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (curveSet && !(event->buttons() & Qt::LeftButton)) {
        // A point let go outside the canvas leaves the curve, as if dragged out. The change
        // is reported before the gesture's undo step, so the step holds it.
        if (dragging && !InsideCanvas(event->pos()) && !grabbedEndPoint && Selected() != NoPoint) {
            curveSet->RemovePoint(channel, Selected(), true);
            emit selectionChanged(false);
            update();
            ReportChange();
        }
        if (dragging && gestureChanged)
            emit AddUndoStep();
        if (Selected() != NoPoint)
            emit selectionChanged(true);
        grabbedEndPoint = false;
        dragging = false;
        gestureChanged = false;
    }
    QWidget::mouseReleaseEvent(event);
    setMouseTracking(true);
}

void CurveCanvas::changeInput(double percent)
{
    if (!curveSet)
        return;
    const double bounded = qBound(0.0, percent, 100.0);
    bool clamped = bounded != percent;
    float x = float(bounded / 100.0);
    const float selected = Selected();
    if (x == selected) {
        if (clamped)
            emit mouseMoved(x, curveSet->EvaluateCurve(channel, x), true, false);
        return;
    }
    if (selected == NoPoint)
        return;
    // A typed input keeps an end point a percent short of its neighbour.
    const float held = HeldShortOfNeighbour(x, 0.01f);
    if (held != x) {
        x = held;
        clamped = true;
        if (x == selected) {
            emit mouseMoved(x, curveSet->Points(channel).at(x), true, false);
            return;
        }
    }
    if (HasPointAt(x)) {
        // Another point holds that input: one percent further, up if free, else down.
        const float above = float((bounded + 1.0) / 100.0);
        const float below = float((bounded - 1.0) / 100.0);
        if (!HasPointAt(above) && bounded < 99.0) {
            x = above;
        } else if (!HasPointAt(below) && bounded > 1.0) {
            x = below;
        } else {
            emit mouseMoved(selected, curveSet->Points(channel).at(selected), true, false);
            return;
        }
        clamped = true;
    }
    const float output = curveSet->RemovePoint(channel, selected, false);
    curveSet->SetPoint(channel, x, output);
    curveSet->SelectPoint(channel, x);
    if (clamped)
        emit mouseMoved(x, curveSet->EvaluateCurve(channel, x), true, false);
    update();
    emit curveChanged();
}

void CurveCanvas::changeOutput(double percent)
{
    if (!curveSet)
        return;
    const double bounded = qBound(0.0, percent, 100.0);
    const float selected = Selected();
    if (selected == NoPoint)
        return;
    curveSet->RemovePoint(channel, selected, false);
    curveSet->SetPoint(channel, selected, float(bounded / 100.0));
    curveSet->SelectPoint(channel, selected);
    update();
    if (bounded != percent)
        emit mouseMoved(selected, curveSet->EvaluateCurve(channel, selected), true, false);
    emit curveChanged();
}

bool CurveCanvas::SelectedPointDeletable() const
{
    if (!curveSet)
        return false;
    const float selected = Selected();
    const auto& points = curveSet->Points(channel);
    return selected != NoPoint && points.size() > 2 && selected != points.begin()->first
           && selected != points.rbegin()->first;
}

void CurveCanvas::deleteSelectedPoint()
{
    if (!SelectedPointDeletable())
        return;
    const float selected = Selected();
    curveSet->RemovePoint(channel, selected, true);
    emit selectionChanged(false);
    emit curveChanged();
    update();
    emit AddUndoStep();
}

bool CurveCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QPoint p = PointerPosition(help->pos());
        const bool onPoint = FindPointNear(p.x(), p.y()) != NoPoint;
        QToolTip::showText(help->globalPos(), onPoint
                                                  ? tr("Drag this point to reposition it or to remove it from the curve")
                                                  : tr("Add or remove control points to shape the custom curve"));
        return true;
    }
    if (event->type() == QEvent::Leave && curveSet && Selected() == NoPoint)
        emit mouseMoved(-1.0f, -1.0f, false, true);
    return QWidget::event(event);
}

void CurveCanvas::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    const auto drawBorders = [&painter, w, h]() {
        painter.setPen(GridGrey);
        painter.drawRect(2, 2, w - 6, h - 6);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, w - 2, h - 2);
    };
    drawBorders();
    painter.setPen(GridGrey);
    for (int i = 1; i < GridCells; ++i) {
        const int line = GridStep * i;
        painter.drawRect(2, 2, line - 1, line - 1);
        painter.drawRect(line + 2, line + 2, w - 6 - line, h - 6 - line);
    }
    if (curveSet) {
        // The edited channel ends on top; in the RGB channel of a colour editor the changed
        // colour curves show behind it for reference.
        for (int c = 3; c >= 0; --c) {
            const bool drawn = grayMode ? c == 0 : (channel != 0 ? c == channel : c == 0 || curveSet->IsChannelModified(c));
            if (drawn)
                DrawChannel(painter, c);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    drawBorders();
}

void CurveCanvas::DrawChannel(QPainter& painter, int c)
{
    const bool edited = c == channel;
    if (edited) {
        painter.setPen(GridGrey);
        painter.drawLine(CurveToWidget(0.0f, 0.0f), CurveToWidget(1.0f, 1.0f));
    }
    QPen pen(ChannelColor(c), edited ? 2 : 0);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, edited);
    const auto drawCurve = [this, &painter, c](auto evaluate) {
        QPolygon curve(CurveSamples);
        for (int i = 0; i < CurveSamples; ++i) {
            const float x = float(i) / float(CurveSamples - 1);
            curve[i] = CurveToWidget(x, (curveSet->*evaluate)(c, x));
        }
        painter.drawPolyline(curve);
    };
    drawCurve(&ToneCurveSet::EvaluateCurve);
    if (!edited)
        return;
    if (curveSet->HasAdjustments(c)) {
        // The curve the photo gets once contrast, shadows, midtones and highlights act.
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        drawCurve(&ToneCurveSet::Evaluate);
        pen.setStyle(Qt::SolidLine);
        painter.setPen(pen);
    }
    painter.setPen(QPen(Qt::black));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const float selected = Selected();
    for (const auto& [x, y] : curveSet->Points(c)) {
        const QPoint centre = CurveToWidget(x, y);
        if (x == selected) {
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre.x() - 5, centre.y() - 5, 10, 10);
        } else {
            painter.setBrush(Qt::white);
            painter.drawEllipse(centre.x() - 3, centre.y() - 3, 6, 6);
        }
    }
    painter.setBrush(Qt::NoBrush);
}
