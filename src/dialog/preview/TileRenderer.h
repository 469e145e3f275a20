#pragma once

#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QTimer>
#include <memory>

#include "dialog/preview/PreviewErrorException.h"
#include "dialog/preview/PreviewTile.h"
#include "memory/PixelMemoryPool.h"

class QPixmap;

// Drives the preview's progressive rendering with two tiles: a quick one at a third of
// the display resolution and the full one. After a change it renders the quick tile and
// then the full one (progressive preview on, zoom below 2), else only the full one. It
// lays the photo out in the view, decides which pixmap the preview shows, and starts a
// tile only while both are idle, so one tile's stage at most uses the pool at a time.
// Waiting is done by re-posting, never by blocking (WaitUntilIdle, and a tile going away
// waits for its cancelled stage).
//
// GUI thread only. The host and the filter's class name come from CurrentGeneralFilter.
class TileRenderer : public QObject
{
    Q_OBJECT

public:
    TileRenderer();
    ~TileRenderer() override;

    // The photo's size on screen at zoom, in multiples of the tile scale's pixels below a
    // zoom of 2 (each side at least 1).
    static QSize ScaledImageSize(double zoom, double scale);

    // Lays the photo out for a view: exposed and scene rectangles in photo coordinates,
    // the viewport (origin 0, 0, the view's size in pixels) and the zoom. Cancels both
    // tiles and gives them the new view. Returns where the photo's visible part is drawn.
    QPoint SetUpForView(const QRectF& exposedRect, const QRectF& sceneRect, const QRectF& viewportRect, double zoom);

    void AbortRendering();
    // Cancels both tiles and processes events until both are idle.
    void WaitUntilIdle();

    // The best picture of the current view: the full result, the quick result (while
    // progressive), else the quick tile's unfiltered source.
    QPixmap* GetCurrentPixmap();
    // The unfiltered photo at full resolution.
    QPixmap* GetOriginalPixmap();
    // The unfiltered half of the split view: the full tile's source, or the quick
    // tile's while the former is stale.
    QPixmap* GetSplitPixmap();

    bool IsBusy() const;
    // Neither tile renders nor waits to start.
    bool IsIdle() const;
    // The full tile's progress while it renders, else 0.
    double Progress() const;

    // The tiles, for tests and measurements.
    PreviewTile& LowResTile() { return lowResTile; }
    PreviewTile& FullResTile() { return fullResTile; }

signals:
    void newPixmapAvailable();
    void renderingError(PreviewErrorException error);
    void FullResCompleted();
    void forcePipelineRerun();

public slots:
    void Step1();
    void Step2();
    void processError(PreviewErrorException error);
    void forwardRerunRequest();
    void ProcessLowRes();
    void ProcessFullRes();
    void LowResProcessingDone();
    void FullResProcessingDone();

private:
    bool EitherTileBusy() const;
    void StartLowRes();
    // Cancels the full tile and starts the quick one, or looks again as soon as both are idle.
    void StartLowResWhenIdle();
    void StartFullRes();
    // Cancels the full tile and looks again every few milliseconds until both are idle.
    void WaitForFullRes();
    // Runs a slot's body, turning a failed fetch into an error report.
    template <typename Body>
    void Guarded(const Body& body);
    static bool ProgressivePreviewSetting();
    // Keeps the working images' memory from one render to the next while renders follow
    // each other, and for a few seconds after the last one.
    void KeepWorkingMemory();
    void ReleaseWorkingMemoryWhenIdle();

    bool progressive = false;
    bool lowResPending = false;
    // A full render has been asked for and not yet started.
    bool fullResPending = false;
    // Every render of a view asks for working images of the same sizes again: kept, they
    // cost no fresh pages from the kernel. Declared before the tiles, it ends after them.
    std::unique_ptr<PixelMemoryPool::Session> workingMemory;
    QTimer workingMemoryRelease;
    PreviewTile lowResTile{3.0};
    PreviewTile fullResTile{1.0};
    QTimer retryTimer;
};
