/*
 * Turns a left press and release into one run of the host's colour dialog and paints the result.
 * The release handler asks PickThroughHost, which stores an accepted colour in color before
 * ColorPicked is emitted, so receivers and the next repaint see the same value.
 */
#include "controls/color/ColorControlSwatch.h"

#include <QMouseEvent>
#include <QPainter>

#include "bridge/GeneralFilter.h"
#include "imaging/color/ColorModel.h"
#include "imaging/model/BVResult.h"
#include "output/host/IHostAdapter.h"

namespace {

const QSize SwatchSize(32, 24);

} // namespace

ColorControlSwatch::ColorControlSwatch(QWidget* parent) : QWidget(parent)
{
    setFixedSize(SwatchSize);
}

void ColorControlSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed = true;
}

void ColorControlSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = event->button() == Qt::LeftButton && pressed;
    // Cleared before the dialog opens, so a later release without its own press is no click.
    pressed = false;
    if (!click || picking)
        return;
    picking = true;
    const bool accepted = PickThroughHost();
    picking = false;
    if (accepted) {
        emit ColorPicked(color);
        update();
    }
}

bool ColorControlSwatch::PickThroughHost()
{
    IHostAdapter* host = CurrentHost();
    if (!host)
        return false;
    // The host's dialog reads the first three values as red, green and blue.
    const BVColor shown = color.ConvertedTo(RgbModel);
    int model = shown.model;
    short values[4] = {shown.values[0], shown.values[1], shown.values[2], shown.values[3]};
    // The host works on copies: any result but Success leaves color as it was. On success the
    // colour is rebuilt in whatever model the host left in model.
    if (host->PickColor(&model, values) != BVResult::Success)
        return false;
    color = BVColor(model, values[0], values[1], values[2], values[3]);
    return true;
}

void ColorControlSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(isEnabled() ? QColor(Qt::black) : QColor(Qt::lightGray));
    // A one-pixel outline reaches one pixel past the size given, so 31 x 23 frames all 32 x 24
    // pixels.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    // A disabled swatch shows only its frame: the colour would read as a choice.
    if (isEnabled())
        painter.fillRect(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)), color.ToQColor());
}
