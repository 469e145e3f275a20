#include "dialog/preview/Preview.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGraphicsSceneHelpEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QToolTip>
#include <algorithm>
#include <new>

#include "application/BaseGraphicsApplication.h"
#include "application/Clock.h"
#include "application/MemoryShortage.h"
#include "bridge/GeneralFilter.h"
#include "imaging/color/BVColor.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/PixelLayout.h"
#include "output/host/IHostAdapter.h"
#include "parameters/PreferenceKeys.h"

namespace {

const QColor SurroundColour(DropShadow::SurroundGrey, DropShadow::SurroundGrey, DropShadow::SurroundGrey);
// The progress bar stays this long after the renderer was last seen busy, and is redrawn
// this often while it shows.
constexpr qint64 ProgressLingerMilliseconds = 500;
constexpr int ProgressRepaintMilliseconds = 100;
// The bar's least fill, so that a render that has just begun still shows.
constexpr double LeastProgress = 0.05;
constexpr int CaptionPointSize = 10;
// The empty preview's hint: larger than the caption, in a quiet grey on the white.
constexpr int EmptyHintPointSize = 12;
const QColor EmptyHintColour(96, 96, 96);
// Room kept free at either end of the caption's line.
constexpr int CaptionMargin = 4;
// The photo is never shown smaller than this many pixels on a side.
constexpr double SmallestShownSide = 3.0;

enum PreviewMatteChoice { MatteCheckerboard = 0, MatteBlack = 1, MatteGrey = 2, MatteWhite = 3, MatteCustom = 4 };

QColor ColourFromText(const QString& text)
{
    BVColor colour;
    colour.FromString(text);
    unsigned char red = 0, green = 0, blue = 0;
    colour.ToRgb8(red, green, blue);
    return QColor(red, green, blue);
}

QBrush CheckerboardBrush(const QSettings& settings)
{
    const int size = std::max(1, settings.value(PreferenceKeys::PreviewCheckerboardSize,
                                                PreferenceKeys::PreviewCheckerboardSizeDefault)
                                     .toInt());
    const QColor first = ColourFromText(
        settings.value(PreferenceKeys::PreviewCheckerboardColor1, PreferenceKeys::PreviewCheckerboardColor1Default)
            .toString());
    const QColor second = ColourFromText(
        settings.value(PreferenceKeys::PreviewCheckerboardColor2, PreferenceKeys::PreviewCheckerboardColor2Default)
            .toString());
    QImage pattern(2 * size, 2 * size, QImage::Format_RGB32);
    pattern.fill(first);
    QPainter painter(&pattern);
    painter.fillRect(size, 0, size, size, second);
    painter.fillRect(0, size, size, size, second);
    return QBrush(pattern);
}

} // namespace

Preview::Preview(QObject* parent, IHostAdapter* previewHost) : QGraphicsScene(parent), host(previewHost)
{
    qRegisterMetaType<SPLITMODE>("SPLITMODE");
    UpdateSceneRect();
    connect(&renderer, &TileRenderer::newPixmapAvailable, this, [this] { update(); });
    connect(&renderer, &TileRenderer::renderingError, this, &Preview::showError);
    connect(&renderer, &TileRenderer::FullResCompleted, this, &Preview::allDone);
    connect(&renderer, &TileRenderer::forcePipelineRerun, this, &Preview::forwardRerunRequest);
    progressClockStart = Now();
    connect(&progressTimer, &QTimer::timeout, this, &Preview::updateProgress);
    lastProgressPaint = Now();
}

Preview::~Preview()
{
    // No event may run from here on: the window that owns this preview is already half
    // destroyed, and a timer of its would use what is gone. Each tile, as it goes, waits for
    // its cancelled stage, whose tasks stop at their next abort test.
    renderer.AbortRendering();
}

qint64 Preview::Now() const
{
    return Clock::Current().MonotonicMilliseconds();
}

bool Preview::HasImage() const
{
    return host && host->GetImageCount() > 0 && host->GetCurrentImageIndex() != -1;
}

void Preview::UpdateSceneRect()
{
    const IntRect photo = host ? host->GetFilterRect() : IntRect();
    setSceneRect(0, 0, photo.Width(), photo.Height());
    ViewHasChanged();
    renderFailed = false;
    captionFont = QFont(font().family(), CaptionPointSize);
    captionPath = CurrentGeneralFilter && CurrentGeneralFilter->host ? CurrentGeneralFilter->host->GetCurrentFileName()
                                                                     : QString();
    // What a render of the photo before left out is no news of this one's.
    layersLeftOut.clear();
    layersReadInPart.clear();
    UpdateCaption();
}

void Preview::UpdateCaption()
{
    // The name tells the photos apart; the folder, often long, is in the caption's tool tip.
    caption = QFileInfo(captionPath).fileName();
    captionTip = captionPath;
    // Notes on the photo (its metadata partly left out, a layer its setting asks for left
    // out of the render) are told on the caption's line, where they take no focus and stop
    // no one stepping through the strip; the whole sentences are in the tool tip.
    const QString note = CurrentGeneralFilter && CurrentGeneralFilter->host && !caption.isEmpty()
                             ? CurrentGeneralFilter->host->GetCurrentImageNote()
                             : QString();
    QStringList notes;
    if (!note.isEmpty()) {
        notes << tr("some metadata left out");
        captionTip += QLatin1Char('\n') + note;
    }
    const QString saveNote = CurrentGeneralFilter && CurrentGeneralFilter->host && !caption.isEmpty()
                                 ? CurrentGeneralFilter->host->GetCurrentImageSaveNote()
                                 : QString();
    if (!saveNote.isEmpty()) {
        notes << tr("too large to save at full size here");
        captionTip += QLatin1Char('\n') + saveNote;
    }
    if (!caption.isEmpty())
        NoteLayers(notes);
    if (!notes.isEmpty())
        caption = tr("%1 (%2)").arg(caption, notes.join(QStringLiteral(", ")));
    captionSize = caption.isEmpty() ? QSize(0, 0) : QFontMetrics(captionFont).size(Qt::TextSingleLine, caption);
    update();
}

void Preview::NoteLayers(QStringList& notes)
{
    // A layer read without something of its file (its XMP, say) is in the picture: it is
    // told apart from the layers truly left out.
    QStringList leftOut;
    for (const QString& layer : layersLeftOut)
        if (!layersReadInPart.contains(layer))
            leftOut << layer;
    if (!leftOut.isEmpty()) {
        notes << (leftOut.size() == 1 ? tr("a layer left out") : tr("layers left out"));
        captionTip += QLatin1Char('\n')
                      + tr("Layers of the setting were left out of the preview: %1.")
                            .arg(leftOut.join(QStringLiteral("; ")));
    }
    if (!layersReadInPart.isEmpty()) {
        notes << (layersReadInPart.size() == 1 ? tr("a layer read in part") : tr("layers read in part"));
        captionTip += QLatin1Char('\n')
                      + tr("Layers of the setting are shown, but their files were not read whole: %1.")
                            .arg(layersReadInPart.join(QStringLiteral("; ")));
    }
}

bool Preview::WaitForRenderingToStop()
{
    renderer.WaitUntilIdle();
    return true;
}

void Preview::SetZoom(double z)
{
    z = std::clamp(z, MinimumZoom, MaximumZoom);
    // Before the first photo the scene is empty and has no smallest size to keep.
    const QRectF scene = sceneRect();
    if (scene.width() > 0.0 && z * scene.width() < SmallestShownSide)
        z = SmallestShownSide / scene.width();
    if (scene.height() > 0.0 && z * scene.height() < SmallestShownSide)
        z = SmallestShownSide / scene.height();
    zoom = z;
    ViewHasChanged();
    emit CurrentZoomChanged(zoom);
}

void Preview::GeometryHasChanged()
{
    ViewHasChanged();
}

void Preview::ViewHasChanged()
{
    geometryChanged = true;
    // A redraw step that comes before the paint that lays the new view out waits for it;
    // started now, it would render the old view and be cancelled by that paint.
    rendererReady = false;
}

void Preview::abortRendering()
{
    renderer.AbortRendering();
}

void Preview::setSplitMode(SPLITMODE mode)
{
    splitMode = mode;
    update();
}

void Preview::setShowOriginal(bool show)
{
    showOriginal = show;
    update();
}

void Preview::allDone()
{
    progress = 1.0;
    const QStringList leftOut = renderer.FullResTile().LeftOut();
    const QStringList readInPart = renderer.FullResTile().ReadInPart();
    if (leftOut != layersLeftOut || readInPart != layersReadInPart) {
        layersLeftOut = leftOut;
        layersReadInPart = readInPart;
        UpdateCaption();
    }
    // Whether the photo could be saved at its own size follows its setting (a layer added,
    // a blur's working pictures): weighed again now that this setting is rendered and the
    // render's memory has gone back, in the background.
    if (host) {
        QPointer<Preview> self(this);
        host->WeighCurrentImageSave([self] {
            if (self)
                self->UpdateCaption();
        });
    }
    emit PreviewProcessingDone();
}

void Preview::forwardRerunRequest()
{
    emit forcePipelineRerun();
}

void Preview::updateProgress()
{
    if (lastProgressPaint < Now())
        update();
}

void Preview::showError(PreviewErrorException error)
{
    if (errorBoxOpen)
        return;
    errorBoxOpen = true;
    // Shown once the current event is done: a modal box opened inside a paint or a render
    // callback would run a nested event loop in the middle of it.
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            MemoryShortage::ShowBox(QApplication::focusWidget(),
                                                      BaseGraphicsApplication::ProductName(), error.Message());
            errorBoxOpen = false;
        },
        Qt::QueuedConnection);
}

void Preview::FailFrame(const PreviewErrorException& error)
{
    renderFailed = true;
    showError(error);
    geometryChanged = false;
}

template <typename Body>
void Preview::Guarded(const Body& body)
{
    try {
        body();
    } catch (const PreviewErrorException& error) {
        FailFrame(error);
    } catch (const std::bad_alloc&) {
        FailFrame(PreviewErrorException(BVResult::OutOfMemory));
    } catch (...) {
        // A fetch that failed for any other reason leaves the picture as it was.
    }
}

void Preview::RunStep1AfterPaint()
{
    // Not a timer: while the window is minimised no paint comes, and nothing runs either.
    step1AfterPaint = true;
    update();
}

void Preview::RunFilterStep1()
{
    if (!HasImage())
        return;
    if (!rendererReady) {
        RunStep1AfterPaint();
        return;
    }
    Guarded([this] {
        progress = 0.0;
        progressClockStart = Now();
        QTimer::singleShot(ProgressRepaintMilliseconds, this, [this] { update(); });
        renderer.Step1();
    });
}

void Preview::RunFilterStep2()
{
    if (!host || host->GetImageCount() == 0)
        return;
    if (!rendererReady) {
        RunStep1AfterPaint();
        return;
    }
    Guarded([this] {
        progressClockStart = Now();
        renderer.Step2();
        QTimer::singleShot(ProgressRepaintMilliseconds, this, [this] { update(); });
    });
}

void Preview::drawBackground(QPainter* painter, const QRectF& rect)
{
    if (zoom == 0.0 || painting)
        return;
    if (!HasImage()) {
        geometryChanged = false;
        rendererReady = true;
        painter->fillRect(rect, Qt::white);
        DrawEmptyHint(*painter);
        finishedPainted = true;
        return;
    }
    if (renderFailed) {
        // A failed frame is tried again only for another view or other parameters.
        const bool sameParameters =
            CurrentGeneralFilter && QMap<int, QVariant>(CurrentGeneralFilter->currentParameters) == lastParameters;
        if (!geometryChanged && sameParameters)
            return;
        renderFailed = false;
    }
    painting = true;
    Guarded([&] { PaintFrame(*painter, rect); });
    painting = false;
    if (step1AfterPaint && rendererReady) {
        step1AfterPaint = false;
        QTimer::singleShot(0, this, &Preview::RunFilterStep1);
    }
}

void Preview::PaintFrame(QPainter& painter, const QRectF& rect)
{
    if (CurrentGeneralFilter)
        lastParameters = CurrentGeneralFilter->currentParameters;
    const QRectF visible = rect.intersected(sceneRect());
    // Everything below is in device pixels: the view's viewport, or the image a test
    // renders the scene into.
    const QSize viewport(painter.device()->width(), painter.device()->height());
    if (geometryChanged) {
        imageOrigin = renderer.SetUpForView(rect, sceneRect(), QRectF(0, 0, viewport.width(), viewport.height()), zoom);
        rendererReady = true;
    }

    {
        // Restored however the frame ends: a failed fetch throws.
        struct SavedPainter
        {
            QPainter& painter;
            explicit SavedPainter(QPainter& saved) : painter(saved) { painter.save(); }
            ~SavedPainter() { painter.restore(); }
        } saved(painter);
        painter.resetTransform();
        DrawPicture(painter, visible, viewport);
    }
    if (geometryChanged)
        emit CurrentRectangleChanged(visible);
    geometryChanged = false;
}

void Preview::DrawPicture(QPainter& painter, const QRectF& visible, const QSize& viewport)
{
    const QPen pen = painter.pen();
    painter.setPen(Qt::NoPen);
    painter.setBrush(SurroundColour);
    painter.drawRect(0, 0, viewport.width(), viewport.height());
    painter.setPen(pen);

    const bool hasAlpha = host->GetPixelLayout(nullptr).hasAlpha;
    QPixmap* pixmap = showOriginal ? renderer.GetOriginalPixmap() : renderer.GetCurrentPixmap();
    int imageBottom = imageOrigin.y();
    if (pixmap) {
        const int x = imageOrigin.x(), y = imageOrigin.y(), w = pixmap->width(), h = pixmap->height();
        if (hasAlpha) {
            painter.setBrushOrigin(static_cast<int>(visible.x() * zoom), static_cast<int>(visible.y() * zoom));
            painter.fillRect(x, y, w, h, MatteBrush());
        }
        painter.drawPixmap(x, y, *pixmap);
        dropShadow.Draw(painter, x, y, w, h);
        imageBottom = y + h;
    }
    if (splitMode != SplitNone)
        DrawSplit(painter, imageOrigin);
    const bool barDrawn = DrawProgressBar(painter, viewport);
    DrawCaption(painter, viewport, imageBottom);
    finishedPainted = pixmap && pixmap == renderer.FullResTile().GetResultPixmap() && !barDrawn;
}

bool Preview::ShowsFinishedPicture() const
{
    return finishedPainted && !geometryChanged && !step1AfterPaint && renderer.IsIdle()
           && !(HasImage() && ProgressBarDue());
}

bool Preview::ProgressBarDue() const
{
    return renderer.IsBusy() || ProgressClockElapsed() < ProgressLingerMilliseconds;
}

QBrush Preview::MatteBrush() const
{
    QSettings settings;
    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    switch (settings.value(PreferenceKeys::PreviewMatte, PreferenceKeys::PreviewMatteDefault).toInt()) {
    case MatteCheckerboard:
        return CheckerboardBrush(settings);
    case MatteBlack:
        return QBrush(Qt::black);
    case MatteGrey:
        return QBrush(Qt::gray);
    case MatteWhite:
        return QBrush(Qt::white);
    case MatteCustom:
        return QBrush(ColourFromText(
            settings.value(PreferenceKeys::CustomMatteColor, PreferenceKeys::CustomMatteColorDefault).toString()));
    default:
        return QBrush(SurroundColour);
    }
}

void Preview::DrawSplit(QPainter& painter, const QPoint& origin)
{
    const QPixmap* split = renderer.GetSplitPixmap();
    if (!split)
        return;
    const int x = origin.x(), y = origin.y(), w = split->width(), h = split->height();
    const int halfWidth = w / 2, halfHeight = h / 2;
    QLine divider;
    switch (splitMode) {
    case SplitOriginalTop:
        painter.drawPixmap(x, y, *split, 0, 0, w, halfHeight);
        divider = QLine(x, y + halfHeight, x + w, y + halfHeight);
        break;
    case SplitOriginalLeft:
        painter.drawPixmap(x, y, *split, 0, 0, halfWidth, h);
        divider = QLine(x + halfWidth, y, x + halfWidth, y + h);
        break;
    case SplitOriginalBottom:
        painter.drawPixmap(x, y + halfHeight, *split, 0, halfHeight, w, h - halfHeight);
        divider = QLine(x, y + halfHeight, x + w, y + halfHeight);
        break;
    case SplitOriginalRight:
        painter.drawPixmap(x + halfWidth, y, *split, halfWidth, 0, w - halfWidth, h);
        divider = QLine(x + halfWidth, y, x + halfWidth, y + h);
        break;
    default:
        return;
    }
    painter.setPen(Qt::gray);
    painter.drawLine(divider);
}

bool Preview::DrawProgressBar(QPainter& painter, const QSize& viewport)
{
    if (!ProgressBarDue()) {
        // One more paint after the bar's last one takes it away.
        if (progressTimer.isActive())
            update();
        progressTimer.stop();
        return false;
    }
    lastProgressPaint = Now();
    if (!progressTimer.isActive())
        progressTimer.start(ProgressRepaintMilliseconds);
    if (renderer.IsBusy()) {
        progressClockStart = Now();
        progress = std::max(LeastProgress, renderer.Progress());
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int barHeight = std::max(2, static_cast<int>(0.02 * viewport.height()));
    const QRect bar(static_cast<int>(0.4 * viewport.width()), static_cast<int>(0.9 * viewport.height()),
                    static_cast<int>(0.2 * viewport.width()), barHeight);
    const int radius = static_cast<int>(barHeight * 0.33);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::black);
    painter.drawRoundedRect(bar, radius, radius, Qt::AbsoluteSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::gray);
    QRect filled = bar.adjusted(radius, radius, -radius, -radius);
    filled.setWidth(static_cast<int>(filled.width() * progress));
    painter.drawRect(filled);
    return true;
}

void Preview::DrawEmptyHint(QPainter& painter)
{
    if (emptyHint.isEmpty())
        return;
    // In the view's pixels: an empty scene has no size to place it in.
    painter.save();
    painter.resetTransform();
    const QRect area(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height()));
    painter.setFont(QFont(font().family(), EmptyHintPointSize));
    painter.setPen(EmptyHintColour);
    painter.drawText(area.adjusted(CaptionMargin, CaptionMargin, -CaptionMargin, -CaptionMargin),
                     Qt::AlignCenter | Qt::TextWordWrap, emptyHint);
    painter.restore();
}

void Preview::DrawCaption(QPainter& painter, const QSize& viewport, int imageBottom)
{
    captionRect = QRect();
    const int height = viewport.height();
    if (caption.isEmpty() || imageBottom > height - 1 - captionSize.height())
        return;
    const QFontMetrics metrics(captionFont);
    const QString shown = metrics.elidedText(caption, Qt::ElideMiddle, viewport.width() - 2 * CaptionMargin);
    const int width = metrics.horizontalAdvance(shown);
    captionRect = QRect((viewport.width() - width) / 2, height - 1 - captionSize.height(), width, captionSize.height());
    painter.setFont(captionFont);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, height - 1 - captionSize.height()), QPoint(viewport.width() - 1, height - 1)),
                     Qt::AlignHCenter | Qt::AlignTop, shown);
}

void Preview::helpEvent(QGraphicsSceneHelpEvent* event)
{
    // The caption is painted in the view's pixels, not placed in the scene.
    const QWidget* view = event->widget();
    if (view && captionRect.contains(view->mapFromGlobal(event->screenPos()))) {
        QToolTip::showText(event->screenPos(), captionTip, event->widget());
        event->accept();
        return;
    }
    QGraphicsScene::helpEvent(event);
}
