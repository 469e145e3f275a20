#pragma once

#include <QPoint>
#include <QWidget>
#include <utility>

class ToneCurveSet;

// The drawing area of the tone-curve editor: the curves of the editor's model on a
// four-by-four grid, and the control points of the channel being edited. A click adds a
// point or grabs one, a drag moves it, dragging it out of the canvas removes it (the first
// and last points of a channel stay, held to the border). The canvas edits the model in
// place and only signals; the editor turns that into parameter values and undo steps.
//
// Two frames: drawing maps a curve value to 2 + 256 x pixels (a 2-pixel margin); editing
// maps the pointer without margin onto the widget's size. While CanvasBar::flipped is set
// both are turned by 180 degrees.
class CurveCanvas : public QWidget
{
    Q_OBJECT

public:
    CurveCanvas(QWidget* parent, bool grayMode);

    // The editor's model; not owned. Nothing is drawn or edited while it is null.
    ToneCurveSet* curveSet = nullptr;
    // The channel edited: 0 RGB (or grey), 1 red, 2 green, 3 blue.
    int channel = 0;

    static constexpr int MaximumPoints = 25;

    // A curve value's place in the drawing frame, held inside the margin.
    QPoint CurveToWidget(float x, float y) const;
    // The input of the point within the grab distance of a pointer position (editing
    // frame, already turned), the nearest one winning; -1 when none is.
    float FindPointNear(int px, int py) const;
    // Whether a point is selected that Delete may take: an inner one. The ends stay ends,
    // as they do when dragged out, or the darkest or lightest tones lose their point.
    bool SelectedPointDeletable() const;

signals:
    // The points of the channel changed.
    void curveChanged();
    // The read-out: a point's or the pointer's input and output, whether they mean
    // anything, and whether the pointer only hovers with no point selected.
    void mouseMoved(float input, float output, bool valid, bool hover);
    // A point taken by a press, as it is: the read-out shows it without setting it.
    void pointSelected(float input, float output);
    // Ends a gesture or an edit that changed the curve; a click that changed nothing
    // sends none.
    void AddUndoStep();
    // A point is selected (true) or no longer (false).
    void selectionChanged(bool selected);

public slots:
    // The selected point's input or output, in percent, as typed in the editor's boxes.
    void changeInput(double percent);
    void changeOutput(double percent);
    void deleteSelectedPoint();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The selected point's input, -1 when none.
    float Selected() const;
    bool HasPointAt(float input) const;
    // An event position as the editing frame sees it (turned with the display).
    QPoint PointerPosition(const QPoint& eventPosition) const;
    // The curve value under a pointer position, allowing for where the point was grabbed.
    std::pair<float, float> PointerToCurve(const QPoint& pointer) const;
    bool InsideCanvas(const QPoint& eventPosition) const;
    // Moves the selected point to (x, y) and selects it there.
    void MoveSelectedPointTo(float x, float y);
    // Where the selected point may go on its way to input x: an end point stays short of
    // its neighbour by step at least (it stays where it is when closer already).
    float HeldShortOfNeighbour(float x, float step) const;
    // The points changed during the gesture.
    void ReportChange();
    // A drag that left the canvas takes its (inner) point along.
    void RemoveDraggedPoint();
    void DrawChannel(QPainter& painter, int c);

    float hitRadius = 10.0f;
    // Where on the point the pointer took hold (editing frame), and where it pressed.
    float grabOffsetX = 0.0f;
    float grabOffsetY = 0.0f;
    QPoint pressPointer;
    bool dragging = false;
    // Whether the points changed since the press.
    bool gestureChanged = false;
    QPoint lastCursorPos;
    int cursorStepX = 0;
    bool grayMode;
    bool grabbedEndPoint = false;
};
