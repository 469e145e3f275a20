#pragma once

#include <QFont>
#include <QGraphicsScene>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include "dialog/preview/SplitMode.h"
#include "dialog/preview/DropShadow.h"
#include "dialog/preview/PreviewErrorException.h"
#include "dialog/preview/TileRenderer.h"

class IHostAdapter;
class QPainter;

// The scene that shows the filtered photo in the filter window. It holds no items: its
// background paints everything in device pixels (the grey surround, a matte behind
// transparent photos, the picture its tile renderer has ready, the drop shadow, the split
// view, a progress bar while rendering runs and the photo's file name as a caption, its
// path in the caption's tool tip). It answers
// the dialog's redraw steps by starting the renderer, reports the visible part of the photo
// and the zoom, and turns rendering failures into one message box at a time.
//
// Connections the dialog makes: FilterStep1() -> RunFilterStep1(), FilterStep2() ->
// RunFilterStep2(), rerunFilterComingSoon() -> abortRendering(); forcePipelineRerun() ->
// the dialog's UpdateView(), PreviewProcessingDone() -> the dialog's
// PreviewProcessingDone(); CurrentRectangleChanged(QRectF) -> the navigator,
// CurrentZoomChanged(double) -> the zoom field.
class Preview : public QGraphicsScene
{
    Q_OBJECT

public:
    // Zoom limits: screen pixels per photo pixel.
    static constexpr double MinimumZoom = 0.01;
    static constexpr double MaximumZoom = 32.0;

    Preview(QObject* parent, IHostAdapter* host);
    // Waits until both tiles are idle before anything is torn down.
    ~Preview() override;

    // Takes the current photo's rectangle and path (call after the photo changes).
    void UpdateSceneRect();
    // Cancels rendering and waits (processing events) until it has stopped.
    bool WaitForRenderingToStop();
    // Clamps the zoom to its limits and so that the photo stays at least 3 pixels wide
    // and high, and announces it.
    void SetZoom(double z);

    double Zoom() const { return zoom; }
    // What the empty preview says, in its middle, until a photo arrives (how to add some);
    // nothing by default.
    void SetEmptyHint(const QString& hint) { emptyHint = hint; }
    QSize CaptionSize() const { return captionSize; }
    // Where the caption was last painted, in the painted device's pixels; empty when it
    // was not (no photo, or the photo reaches down into its line).
    QRect CaptionRect() const { return captionRect; }
    bool ShowsOriginal() const { return showOriginal; }
    // Whether the last paint showed the finished picture of the current view (the full
    // render, no progress bar; white without a photo) and it stays: nothing renders or waits
    // to, and no progress bar is due.
    bool ShowsFinishedPicture() const;
    SPLITMODE SplitMode() const { return splitMode; }
    TileRenderer& Renderer() { return renderer; }

public slots:
    void GeometryHasChanged();
    void RunFilterStep1();
    void RunFilterStep2();
    void abortRendering();
    void setSplitMode(SPLITMODE mode);
    void showError(PreviewErrorException error);
    void setShowOriginal(bool show);
    void allDone();
    void forwardRerunRequest();
    void updateProgress();

signals:
    // The part of the photo painted, in photo coordinates, after a change of view.
    void CurrentRectangleChanged(QRectF visible);
    void CurrentZoomChanged(double zoom);
    void forcePipelineRerun();
    void PreviewProcessingDone();

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    // Over the caption: the photo's whole path.
    void helpEvent(QGraphicsSceneHelpEvent* event) override;

private:
    bool HasImage() const;
    void ViewHasChanged();
    // The caption and its tool tip for the photo's path, with the notes on it.
    void UpdateCaption();
    // Adds the caption's notes on the layers of the last render, and their sentences to its tool tip.
    void NoteLayers(QStringList& notes);
    void PaintFrame(QPainter& painter, const QRectF& rect);
    // The frame in device pixels: surround, photo, shadow, split, progress and caption.
    void DrawPicture(QPainter& painter, const QRectF& visible, const QSize& viewport);
    QBrush MatteBrush() const;
    void DrawSplit(QPainter& painter, const QPoint& origin);
    // Whether it drew the bar.
    bool DrawProgressBar(QPainter& painter, const QSize& viewport);
    bool ProgressBarDue() const;
    void DrawCaption(QPainter& painter, const QSize& viewport, int imageBottom);
    void DrawEmptyHint(QPainter& painter);
    // Runs a redraw step or a paint, turning its failure into the error shown.
    template <typename Body>
    void Guarded(const Body& body);
    void FailFrame(const PreviewErrorException& error);
    // A redraw step that came before the renderer knew the view runs after the next paint.
    void RunStep1AfterPaint();
    qint64 Now() const;
    qint64 ProgressClockElapsed() const { return Now() - progressClockStart; }

    IHostAdapter* host;
    double zoom = 0.0;
    bool geometryChanged = true;
    bool showOriginal = false;
    qint64 progressClockStart = 0;
    TileRenderer renderer;
    QPoint imageOrigin;
    bool rendererReady = false;
    SPLITMODE splitMode = SplitNone;
    bool errorBoxOpen = false;
    bool renderFailed = false;
    QMap<int, QVariant> lastParameters;
    double progress = 0.0;
    QFont captionFont;
    QSize captionSize{-1, -1};
    // The photo's file name, and its path.
    QString caption;
    QString captionPath;
    QString emptyHint;
    // The caption's tool tip: the whole path, and what the host notes of the photo.
    QString captionTip;
    // What the last finished render of the whole view left out of the effect.
    QStringList layersLeftOut;
    // Those of them whose layer is in the picture, read without something of its file.
    QStringList layersReadInPart;
    // Where the caption was last painted, in the view's pixels; empty when it was not.
    QRect captionRect;
    bool painting = false;
    // The last paint showed the finished picture (see ShowsFinishedPicture).
    bool finishedPainted = false;
    bool step1AfterPaint = false;
    DropShadow dropShadow;
    QTimer progressTimer;
    qint64 lastProgressPaint = 0;
};
