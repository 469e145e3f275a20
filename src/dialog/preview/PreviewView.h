#pragma once

#include <QGraphicsView>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QTimer>
#include <QUrl>

#include "dialog/preview/RedrawReason.h"

class IHostAdapter;
class Preview;
class QMenu;

// The view that shows the preview scene. It owns the zoom (fixed steps, fit, 1:1, a typed
// level, a dragged rectangle, the wheel about the point under the cursor) and applies the
// tools the dialog chooses (hand, zoom, in-preview adjustment) with their cursors; Ctrl,
// Alt and the space bar switch tools for as long as they are held. Holding the left
// button shows the unfiltered photo. Every zoom, scroll and resize is reported as
// geometryChanged(RedrawViewChanged) for the dialog to redraw; dropped URLs come out as
// droppedData.
//
// The zoom factor lives in the scene; the view's transform is a scale by it.
class PreviewView : public QGraphicsView
{
    Q_OBJECT

public:
    // The tool in effect: the one chosen, or one that a held key lends.
    enum ViewTool {
        ViewToolNone = 0,
        ViewToolHand = 1,
        ViewToolZoomIn = 2,
        ViewToolZoomOut = 3,
        ViewToolInPreview = 4,
    };

    PreviewView(IHostAdapter* host, Preview* scene, QWidget* parent = nullptr);

    // For a new current photo: takes its size and fits it when the filter asks for that.
    void ScheduleZoomFit();
    // The menu shown on a context-menu request (not owned).
    void SetContextMenu(QMenu* menu) { contextMenu = menu; }

    int SelectedTool() const { return selectedTool; }
    int ActiveTool() const { return activeTool; }
    bool IsFitMode() const { return fitMode; }
    bool IsDraggingZoomRectangle() const { return rubberBandActive; }
    // The zoom rectangle between the press and the current end of a drag, in viewport
    // coordinates, held inside the photo.
    QRect ZoomRectangle() const;

public slots:
    void ZoomIn();
    void ZoomOut();
    void ZoomOneToOne();
    void ZoomFit();
    void setZoomLevel(double zoom);
    // a and b: viewport points, top-left and bottom-right.
    void ZoomInArea(QPoint a, QPoint b);
    // Centres on a point given as fractions of the photo's width and height.
    void recenterView(double fx, double fy);
    void useHandDrag();
    void useZoomTool();
    void useInPreviewTool();
    void spacePressed();
    void spaceReleased();

signals:
    void geometryChanged(RedrawReason reason);
    void droppedData(QList<QUrl> urls);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Lets the scene clamp the zoom and scales the view by it; keepTranslation keeps the
    // transform's translation, else it is dropped.
    void ApplyZoom(double zoom, bool keepTranslation);
    // The step zooms of a click: zoom, then centre on a scene point taken before zooming.
    void ClickZoom(double zoom, const QPointF& centre);
    void ViewChanged();
    void UpdateToolCursor();
    void SelectTool(ViewTool tool, DragMode mode);
    void AcceptUrls(QDropEvent* event);
    void DrawZoomRectangle();
    static bool SpaceKeyDown();
    qint64 Now() const;

    IHostAdapter* host;
    Preview* preview;
    qint64 lastWheel = 0;
    bool wheelGestureStarted = false;
    QPointF wheelAnchor;
    QPoint pressPos;
    QPoint releasePos;
    bool rubberBandActive = false;
    int selectedTool = ViewToolNone;
    int activeTool = ViewToolNone;
    QMenu* contextMenu = nullptr;
    QTimer rubberBandTimer;
    int dashPhase = 0;
    qint64 nextDashStep = 0;
    bool fitMode = false;
};
