/*
 * Shows the host's current photo reduced in a fixed frame, marks a rectangle on it and turns
 * left-button presses and drags into requests to recentre. NewImage fetches the photo, called from
 * outside or by a paint that finds no attempt made yet; MakePicture builds the new pixels and the
 * image that views them, then swaps both in. The placement stored with them serves the marker and
 * the mouse mapping alike. After a failed fetch only the frame is drawn, and paints do not try
 * again by themselves.
 */
#include "dialog/navigator/ThumbnailWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstring>
#include <new>

#include "application/BaseGraphicsApplication.h"
#include "application/MemoryShortage.h"
#include "dialog/navigator/NavigatorGeometry.h"
#include "dialog/preview/PreviewErrorException.h"
#include "dialog/preview/RenderSectionDepth.h"
#include "imaging/color/ColorModel.h"
#include "imaging/compose/CompositeOver.h"
#include "imaging/model/IntPoint.h"
#include "imaging/model/PixelLayout.h"
#include "output/host/IHostAdapter.h"
#include "render/framework/RenderException.h"
#include "render/layers/ExpandGrayToRgb.h"

namespace {

constexpr PixelLayout RgbLayout{RgbModel, 3, false, 1, 1, 3};
// The grey around the reduced photo, and the white a transparent photo is shown over.
constexpr unsigned char BackgroundGrey = 192;
constexpr unsigned char MatteWhite = 255;
const QColor MarkerColour(255, 74, 74);
constexpr int MarkerWidth = 2;
// The host's scaled fetch for thumbnails (the sharper resampling).
constexpr int ThumbnailFetch = 2;

// Goes row by row through each row's own address, so bytes between the end of one row and the
// start of the next are left alone.
void Fill(Image<unsigned char>& image, unsigned char value)
{
    const IntRect bounds = image.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y)
        std::memset(image.PixelAddress(bounds.left, y), value,
                    std::size_t(bounds.Width()) * std::size_t(image.pixelStride));
}

// The host's photo reduced to rect's size, over rect, as RGB without alpha (a transparent
// photo composited over white).
boost::shared_ptr<Image<unsigned char>> ReducedPhoto(IHostAdapter& host, const IntRect& rect)
{
    const PixelLayout layout = host.GetPixelLayout(nullptr);
    Image<unsigned char> fetched(layout, IntRect(0, 0, rect.Width(), rect.Height()));
    const BVResult result = host.GetScaledImage(fetched, IntPoint(rect.Width(), rect.Height()), ThumbnailFetch);
    // Kept apart from other failures because NewImage tells the user about a memory shortage but
    // drops the picture silently for the rest.
    if (result == BVResult::OutOfMemory)
        throw std::bad_alloc();
    if (result != BVResult::Success)
        throw RenderException();
    // Only the bounds change, not the pixels: the host filled an image that starts at 0,0, while
    // the steps below address it by its place in the picture.
    fetched.buffer.bounds = rect;

    const Image<unsigned char>* colour = &fetched;
    boost::shared_ptr<Image<unsigned char>> expanded;
    if (layout.colourModel == GrayModel) {
        expanded = boost::make_shared<Image<unsigned char>>(PixelLayout{RgbModel, 3, layout.hasAlpha, 1, 1, 0}, rect);
        ExpandGrayToRgb(fetched, *expanded);
        colour = expanded.get();
    } else if (layout.colourModel != RgbModel) {
        // Neither grey nor RGB: MakePicture takes null as nothing to copy and shows the plain grey
        // background, which does not count as a failure.
        return nullptr;
    }
    auto reduced = boost::make_shared<Image<unsigned char>>(RgbLayout, rect);
    if (colour->layout.hasAlpha) {
        Fill(*reduced, MatteWhite);
        CompositeOver(rect, *colour, *reduced, *reduced);
    } else {
        reduced->CopyFrom(*colour, rect);
    }
    return reduced;
}

} // namespace

ThumbnailWidget::ThumbnailWidget(IHostAdapter* navigatorHost) : host(navigatorHost)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFixedSize(BoxSize, BoxSize);
}

// displayRect is relative to the picture, which starts inside the frame. Adding the contents'
// origin gives the widget coordinates that the painter and mouse events use: with a frame one
// pixel wide, a left of 0 becomes 1.
IntRect ThumbnailWidget::PhotoOnScreen() const
{
    IntRect onScreen = displayRect;
    onScreen.Translate(IntPoint(contentsRect().left(), contentsRect().top()));
    return onScreen;
}

void ThumbnailWidget::NewImage()
{
    // An earlier picture stays as it is. If there was none, hasPicture remains false and the next
    // paint tries again.
    if (!host || host->GetImageCount() == 0)
        return;
    // Set before the attempt, so that a failure does not make every later paint fetch again;
    // paintEvent checks displayImage as well before it draws.
    hasPicture = true;
    try {
        MakePicture();
    } catch (const std::bad_alloc&) {
        DropPicture();
        // Shown after the current event: this may run inside a paint.
        const QString text = PreviewErrorException(BVResult::OutOfMemory).Message();
        // The text is captured by value because it is used after this function has returned. With
        // the widget as context, the queued call is dropped if the widget is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [text] {
                MemoryShortage::ShowBox(QApplication::focusWidget(),
                                                          BaseGraphicsApplication::ProductName(), text);
            },
            Qt::QueuedConnection);
    } catch (...) {
        DropPicture();
    }
}

void ThumbnailWidget::DropPicture()
{
    pictureFailed = true;
    // The image goes before the pixels it views.
    displayImage.reset();
    picture.reset();
    update();
}

// Fetches and allocates into locals first, so that an exception leaves the members untouched until
// NewImage's handlers drop the picture. It must run with a host set, which NewImage checks.
void ThumbnailWidget::MakePicture()
{
    const QSize box = contentsRect().size();
    const IntRect photo = host->GetFilterRect();
    const IntRect reducedRect =
        NavigatorGeometry::ReducedPhotoRect(box, QSize(photo.Width(), photo.Height()));

    auto newPicture = boost::make_shared<Image<unsigned char>>(RgbLayout, IntRect(0, 0, box.width(), box.height()));
    Fill(*newPicture, BackgroundGrey);
    if (const auto reduced = ReducedPhoto(*host, reducedRect))
        newPicture->CopyFrom(*reduced, reducedRect);
    // This QImage constructor does not copy: it reads newPicture's rows in place, using their real
    // length in bytes, so those pixels must outlive it.
    auto newDisplayImage = boost::make_shared<QImage>(newPicture->Data(), box.width(), box.height(),
                                                      newPicture->buffer.rowBytes, QImage::Format_RGB888);

    imageRect = photo;
    displayRect = reducedRect;
    // The marker encloses the whole photo until setCurrentRectangle is told of a part.
    // PhotoOnScreen reads displayRect, which therefore has to be assigned first.
    currentRectangle = QRectF(PhotoOnScreen().left, PhotoOnScreen().top, displayRect.Width(), displayRect.Height());
    // Replaced together, so the painted image never views freed pixels.
    displayImage = newDisplayImage;
    picture = newPicture;
    pictureFailed = false;
    update();
}

void ThumbnailWidget::setCurrentRectangle(QRectF rectangle)
{
    const QRectF marked = NavigatorGeometry::MarkedRectangle(
        rectangle, QSize(imageRect.Width(), imageRect.Height()), PhotoOnScreen());
    if (marked == currentRectangle)
        return;
    currentRectangle = marked;
    update();
}

void ThumbnailWidget::Recentre(QMouseEvent* event)
{
    // Tests the buttons held down, not the one that caused the event, because a move event names
    // none.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    event->accept();
    if (displayRect.IsEmpty())
        return;
    // Points on the grey surround, or outside the widget during a drag, are held to the photo's
    // nearest edge.
    const QPointF fractions = NavigatorGeometry::Fractions(event->pos(), PhotoOnScreen());
    emit viewRecentered(fractions.x(), fractions.y());
}

void ThumbnailWidget::mousePressEvent(QMouseEvent* event)
{
    Recentre(event);
}

void ThumbnailWidget::mouseMoveEvent(QMouseEvent* event)
{
    Recentre(event);
}

void ThumbnailWidget::paintEvent(QPaintEvent*)
{
    // A paint that comes while a render section fetches waits for it to end.
    if (RenderSectionDepth::Current() != 0) {
        update();
        return;
    }
    QPainter painter(this);
    if (hasPicture && displayImage) {
        PaintPicture(painter);
        return;
    }
    if (!hasPicture && !pictureFailed) {
        // Held during the fetch, so a paint that arrives meanwhile is put off by the check above
        // instead of starting a second fetch.
        const RenderSectionDepth section;
        NewImage();
        // This paint draws the frame alone; the picture appears with the next one.
        if (hasPicture)
            update();
    }
    drawFrame(&painter);
}

void ThumbnailWidget::PaintPicture(QPainter& painter)
{
    const QRect contents = contentsRect();
    painter.drawImage(contents, *displayImage);
    // The pen is two pixels wide and reaches one to each side of its line, so the marker keeps one
    // pixel inside the contents. For contents from 1 to 99 the lines stay within 2 to 98, and a
    // right edge at 130 is drawn at 98.
    const QRectF clip = QRectF(contents).adjusted(1, 1, -1, -1);
    const double left = std::clamp(currentRectangle.left(), clip.left(), clip.right());
    const double right = std::clamp(currentRectangle.right(), clip.left(), clip.right());
    const double top = std::clamp(currentRectangle.top(), clip.top(), clip.bottom());
    const double bottom = std::clamp(currentRectangle.bottom(), clip.top(), clip.bottom());
    const QRectF marker(QPointF(left, top), QPointF(right, bottom));
    if (!contents.contains(marker.toAlignedRect()))
        return;
    painter.setPen(QPen(MarkerColour, MarkerWidth));
    painter.drawLine(QPointF(left, top), QPointF(right, top));
    painter.drawLine(QPointF(right, top), QPointF(right, bottom));
    painter.drawLine(QPointF(right, bottom), QPointF(left, bottom));
    painter.drawLine(QPointF(left, bottom), QPointF(left, top));
    drawFrame(&painter);
}
