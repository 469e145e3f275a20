#include "controls/slider/CustomSlider.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <cstdlib>

namespace {

// Room above the groove for the caption.
constexpr int CaptionHeight = 13;
// Below this a caption is not worth reading.
constexpr int MinimumCaptionPixels = 7;
// How close (in pixels) to the centre a drag snaps to 0.
constexpr int CentreSnapDistance = 5;

} // namespace

CustomSlider::CustomSlider() : QSlider(Qt::Horizontal)
{
    setFocusPolicy(Qt::NoFocus);
    // Tick marks are never drawn; their room above the groove holds the caption, and
    // both the painting and Qt's own handle hit test place the handle below it.
    setTickPosition(QSlider::TicksAbove);
}

QRect CustomSlider::SubControlRect(const QStyleOptionSlider& option, int subControl) const
{
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SubControl(subControl), this);
}

QSize CustomSlider::sizeHint() const
{
    return QSlider::sizeHint() + QSize(0, CaptionHeight);
}

QFont CustomSlider::CaptionFont() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const int room = SubControlRect(option, QStyle::SC_SliderHandle).top();
    QFont captionFont = font();
    const QFontMetrics metrics(captionFont);
    const int pixels = QFontInfo(captionFont).pixelSize();
    int fitting = pixels;
    // Low enough to stay above the handle, and narrow enough for a long caption to end
    // within the slider rather than be cut off.
    if (metrics.ascent() > room && room > 0)
        fitting = pixels * room / metrics.ascent();
    const int captionWidth = metrics.horizontalAdvance(caption);
    if (captionWidth > width() && width() > 0)
        fitting = qMin(fitting, pixels * width() / captionWidth);
    if (fitting < pixels)
        captionFont.setPixelSize(qMax(MinimumCaptionPixels, fitting));
    return captionFont;
}

void CustomSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = SubControlRect(option, QStyle::SC_SliderGroove);
        const QRect handle = SubControlRect(option, QStyle::SC_SliderHandle);
        // The handle's centre travels between half a handle in from each end of the groove.
        const int half = handle.width() / 2;
        const int trackStart = groove.left() + half;
        const int trackLength = groove.right() - half - trackStart;
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), event->pos().x() - trackStart, trackLength,
                                                 option.upsideDown));
        event->accept();
    }
    // With the handle now under the pointer, Qt's press starts a drag from there.
    QSlider::mousePressEvent(event);
}

void CustomSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (IsSymmetric() && (event->buttons() & Qt::LeftButton)) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = SubControlRect(option, QStyle::SC_SliderGroove);
        const int centre = (groove.left() + groove.right()) / 2;
        if (std::abs(event->pos().x() - centre) < CentreSnapDistance) {
            setValue(0);
            event->accept();
            return;
        }
    }
    QSlider::mouseMoveEvent(event);
}

void CustomSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The slider holds 0 to its range, so a range without 0 takes its nearer bound.
    setValue(0);
    event->accept();
}

void CustomSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        emit AddUndoStep();
    QSlider::mouseReleaseEvent(event);
}

void CustomSlider::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void CustomSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(CaptionFont());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop,
                     painter.fontMetrics().elidedText(caption, Qt::ElideRight, width()));

    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    if (IsSymmetric()) {
        painter.setPen(Qt::black);
        painter.drawLine(width() / 2, 10, width() / 2, (height() - CaptionHeight) / 4 + 7);
    }

    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
