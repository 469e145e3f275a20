#include "dialog/preview/TileRenderer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <new>

#include "bridge/GeneralFilter.h"
#include "filters/Filter.h"
#include "output/host/IHostAdapter.h"
#include "parameters/PreferenceKeys.h"
#include "render/framework/RenderException.h"

namespace {

// The quick tile renders a third of the display's pixels; the layout is made for it, so
// that it covers exactly a third of the photo's size on screen.
constexpr double LowResScale = 3.0;
// At this zoom and above both tiles render at the photo's own resolution.
constexpr double FullResolutionZoom = 2.0;
// How often the full tile looks whether both tiles have become idle.
constexpr int FullResRetryMilliseconds = 5;
// How long the working images' memory outlives the last render: long enough to span the
// pauses of someone trying settings, short enough that an idle window holds none.
constexpr int WorkingMemoryKeptMilliseconds = 10000;

} // namespace

TileRenderer::TileRenderer()
{
    connect(&lowResTile, &PreviewTile::processDone, this, &TileRenderer::LowResProcessingDone);
    connect(&fullResTile, &PreviewTile::processDone, this, &TileRenderer::FullResProcessingDone);
    connect(&lowResTile, &PreviewTile::renderingError, this, &TileRenderer::processError);
    connect(&fullResTile, &PreviewTile::renderingError, this, &TileRenderer::processError);
    connect(&lowResTile, &PreviewTile::forcePipelineRerun, this, &TileRenderer::forwardRerunRequest);
    connect(&fullResTile, &PreviewTile::forcePipelineRerun, this, &TileRenderer::forwardRerunRequest);
    connect(&retryTimer, &QTimer::timeout, this, &TileRenderer::ProcessFullRes);
    workingMemoryRelease.setSingleShot(true);
    workingMemoryRelease.setInterval(WorkingMemoryKeptMilliseconds);
    connect(&workingMemoryRelease, &QTimer::timeout, this, &TileRenderer::ReleaseWorkingMemoryWhenIdle);
}

TileRenderer::~TileRenderer() = default;

QSize TileRenderer::ScaledImageSize(double zoom, double scale)
{
    const IntRect photo = CurrentGeneralFilter && CurrentGeneralFilter->host ? CurrentGeneralFilter->host->GetFilterRect()
                                                                             : IntRect();
    const int grid = zoom >= FullResolutionZoom ? 1 : static_cast<int>(scale);
    const auto side = [&](int length) {
        return std::max(1, grid * (static_cast<int>(std::floor(length * zoom + 0.5)) / grid));
    };
    return QSize(side(photo.Width()), side(photo.Height()));
}

bool TileRenderer::ProgressivePreviewSetting()
{
    if (!CurrentGeneralFilter || !CurrentGeneralFilter->filter)
        return PreferenceKeys::UseProgressivePreviewDefault;
    QSettings settings;
    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    settings.beginGroup(CurrentGeneralFilter->filter->ClassName());
    return settings.value(PreferenceKeys::UseProgressivePreview, PreferenceKeys::UseProgressivePreviewDefault).toBool();
}

QPoint TileRenderer::SetUpForView(const QRectF& exposedRect, const QRectF& sceneRect, const QRectF& viewportRect,
                                  double zoom)
{
    progressive = zoom < FullResolutionZoom && ProgressivePreviewSetting();
    const QRectF visible = exposedRect.intersected(sceneRect);
    const QSize display = ScaledImageSize(zoom, LowResScale);
    // A photo smaller than the view is centred; a larger one shows its visible part from
    // the view's edge.
    const auto layOut = [&](int viewLength, int displayLength, double visibleStart, double visibleLength,
                            int& origin, double& start, double& length) {
        if (displayLength <= viewLength) {
            origin = (viewLength - displayLength) / 2;
            start = 0.0;
            length = displayLength;
        } else {
            origin = 0;
            start = std::floor(zoom * visibleStart + 0.5);
            length = std::trunc(zoom * visibleLength);
        }
    };
    QPoint origin;
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    layOut(static_cast<int>(viewportRect.width()), display.width(), visible.x(), visible.width(), origin.rx(), x,
           width);
    layOut(static_cast<int>(viewportRect.height()), display.height(), visible.y(), visible.height(), origin.ry(), y,
           height);
    const QRectF onScreen(x, y, width, height);

    lowResTile.Cancel();
    fullResTile.Cancel();
    lowResTile.SetView(visible, onScreen, display.width(), display.height(), zoom);
    fullResTile.SetView(visible, onScreen, display.width(), display.height(), zoom);
    return origin;
}

bool TileRenderer::EitherTileBusy() const
{
    return lowResTile.IsBusy() || fullResTile.IsBusy();
}

void TileRenderer::KeepWorkingMemory()
{
    if (!workingMemory)
        workingMemory = std::make_unique<PixelMemoryPool::Session>();
    workingMemoryRelease.start();
}

void TileRenderer::ReleaseWorkingMemoryWhenIdle()
{
    if (EitherTileBusy())
        workingMemoryRelease.start();
    else
        workingMemory.reset();
}

void TileRenderer::StartLowRes()
{
    KeepWorkingMemory();
    lowResPending = false;
    lowResTile.GetSourcePixmap();
    lowResTile.Start();
    emit newPixmapAvailable();
}

void TileRenderer::StartFullRes()
{
    KeepWorkingMemory();
    fullResPending = false;
    retryTimer.stop();
    fullResTile.GetSourcePixmap();
    fullResTile.Start();
}

void TileRenderer::WaitForFullRes()
{
    fullResPending = true;
    fullResTile.Cancel();
    retryTimer.start(FullResRetryMilliseconds);
}

void TileRenderer::Step1()
{
    if (progressive) {
        lowResPending = true;
        StartLowResWhenIdle();
        return;
    }
    if (EitherTileBusy())
        WaitForFullRes();
    else
        StartFullRes();
}

void TileRenderer::Step2() {}

void TileRenderer::StartLowResWhenIdle()
{
    fullResPending = false;
    retryTimer.stop();
    fullResTile.Cancel();
    // A running quick render is waited for, never cancelled: it is the first picture of a
    // change, and the next change's picture comes right after it.
    if (EitherTileBusy())
        QTimer::singleShot(0, this, &TileRenderer::ProcessLowRes);
    else
        StartLowRes();
}

void TileRenderer::ProcessLowRes()
{
    if (lowResPending)
        Guarded([this] { StartLowResWhenIdle(); });
}

void TileRenderer::ProcessFullRes()
{
    if (!fullResPending) {
        retryTimer.stop();
        return;
    }
    Guarded([this] {
        if (EitherTileBusy())
            WaitForFullRes();
        else
            StartFullRes();
    });
}

void TileRenderer::LowResProcessingDone()
{
    // The fresh quick picture replaces the previous full one on screen.
    if (progressive)
        fullResTile.InvalidateResult();
    emit newPixmapAvailable();
    if (!lowResPending) {
        fullResPending = true;
        QTimer::singleShot(0, this, &TileRenderer::ProcessFullRes);
    }
}

void TileRenderer::FullResProcessingDone()
{
    emit FullResCompleted();
    emit newPixmapAvailable();
}

void TileRenderer::processError(PreviewErrorException error)
{
    emit renderingError(error);
}

void TileRenderer::forwardRerunRequest()
{
    emit forcePipelineRerun();
}

void TileRenderer::AbortRendering()
{
    lowResTile.Cancel();
    fullResTile.Cancel();
}

void TileRenderer::WaitUntilIdle()
{
    // Nothing may start while the caller waits to change the photo or to go away.
    lowResPending = false;
    fullResPending = false;
    retryTimer.stop();
    lowResTile.Cancel();
    fullResTile.Cancel();
    // The tiles become idle through their futures' signals, which wake the event loop.
    while (EitherTileBusy())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

QPixmap* TileRenderer::GetCurrentPixmap()
{
    if (QPixmap* full = fullResTile.GetResultPixmap())
        return full;
    if (progressive)
        if (QPixmap* quick = lowResTile.GetResultPixmap())
            return quick;
    return lowResTile.GetSourcePixmap();
}

QPixmap* TileRenderer::GetOriginalPixmap()
{
    return fullResTile.GetSourcePixmap();
}

QPixmap* TileRenderer::GetSplitPixmap()
{
    return fullResTile.IsSourceStale() ? lowResTile.GetSourcePixmap() : fullResTile.GetSourcePixmap();
}

bool TileRenderer::IsBusy() const
{
    return EitherTileBusy();
}

bool TileRenderer::IsIdle() const
{
    return !EitherTileBusy() && !lowResPending && !fullResPending;
}

double TileRenderer::Progress() const
{
    return fullResTile.IsBusy() ? fullResTile.Progress() : 0.0;
}

template <typename Body>
void TileRenderer::Guarded(const Body& body)
{
    // Timer slots have no caller to pass a failure to.
    try {
        body();
    } catch (const RenderAbortException&) {
    } catch (const std::bad_alloc&) {
        emit renderingError(PreviewErrorException(BVResult::OutOfMemory));
    } catch (...) {
        emit renderingError(PreviewErrorException(BVResult::Failed));
    }
}
