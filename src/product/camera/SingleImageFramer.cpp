/*
 * Composes the camera picture once per resize into a canvas of the widget's size, from which paint
 * events only copy. A resize computes the layout first, because the canvas, the three mapped areas
 * and the button positions all derive from it.
 */
#include "product/camera/SingleImageFramer.h"

#include <QPaintEvent>
#include <QPainter>

#include "controls/buttons/myPushButton.h"
#include "product/camera/CameraGeometry.h"

SingleImageFramer::SingleImageFramer(QWidget* parent, const QString& picturePath)
    : QWidget(parent), picture(picturePath)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    move(0, 0);
}

QPoint SingleImageFramer::MapPoint(const QPoint& point) const
{
    return layout.MapPoint(point);
}

// Only the pointer is stored, and each resize uses it; a button added after a resize is not placed
// until the next one.
void SingleImageFramer::AddButton(myPushButton* button)
{
    buttons.append(button);
}

void SingleImageFramer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layout = CameraLayout::Compute(picture.isNull() ? CameraGeometry::DesignSize : picture.size(), size());
    PaintCanvas();
    mappedStrip = layout.MapRect(CameraGeometry::StripArea);
    mappedPreview = layout.MapRect(CameraGeometry::PreviewArea);
    mappedCarousels = layout.MapRect(CameraGeometry::CarouselArea);
    for (myPushButton* button : buttons) {
        const QPoint at = MapPoint(button->Anchor());
        button->SetPositionAndScale(at.x(), at.y(), layout.scale);
    }
}

void SingleImageFramer::PaintCanvas()
{
    canvas = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; clearing them keeps the frame transparent when there
    // is no picture.
    canvas.fill(0);
    if (picture.isNull() || layout.scaled.isEmpty())
        return;
    // The layout has already fitted the proportions to whole pixels; ignoring the ratio here
    // yields exactly that size, which the pieces' source rectangles assume.
    const QImage scaled = picture.scaled(layout.scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    // Pieces meet edge to edge; replacing rather than blending keeps their seams exact.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const CameraLayout::Piece& piece : layout.Pieces())
        painter.drawImage(piece.target, scaled, piece.source);
}

void SingleImageFramer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), canvas, event->rect());
}
