/*
 * Draws a framed colour, turns a full click on it into a request to the host's colour picker and
 * reports the outcome. The swatch's color member is the only place the value is held: GetColor
 * reads it, while SetValueWithKey and SwatchClicked write it and then ask for a repaint. Only the
 * picker path emits ValueChanged, so a value pushed in does not echo.
 */
#include "controls/ColorControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "bridge/GeneralFilter.h"
#include "imaging/BVResult.h"
#include "imaging/ColorModel.h"
#include "output/IHostAdapter.h"

// The swatch: the colour in a thin dark frame; a full left click asks for a new colour.
class ColorSwatch : public QWidget
{
    Q_OBJECT

public:
    explicit ColorSwatch(QWidget* parent) : QWidget(parent) { setFixedSize(32, 24); }

    BVColor color;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override { pressed = event->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A left press that is dragged off the swatch before the release asks for nothing.
        if (event->button() == Qt::LeftButton && pressed && rect().contains(event->pos()))
            emit clicked();
        pressed = false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        // On the fixed 32 by 24 widget this leaves 30 by 22 pixels of colour inside the frame.
        painter.fillRect(rect().adjusted(1, 1, -1, -1), color.ToQColor());
    }

private:
    bool pressed = false;
};

ColorControl::ColorControl(int key, const QString& labelText, const QString& toolTip, bool)
    : key(key), label(new QLabel(labelText, this)), swatch(new ColorSwatch(this))
{
    setToolTip(toolTip);
    auto* layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft);
    layout->addWidget(label);
    layout->addWidget(swatch);
    connect(swatch, &ColorSwatch::clicked, this, &ColorControl::SwatchClicked);
}

BVColor ColorControl::GetColor() const
{
    return swatch->color;
}

void ColorControl::SetValueWithKey(int k, const QVariant& value)
{
    if (k != key)
        return;
    BVColor color;
    color.FromString(value.toString());
    swatch->color = color;
    swatch->update();
}

void ColorControl::SwatchClicked()
{
    IHostAdapter* host = CurrentGeneralFilter ? CurrentGeneralFilter->host : nullptr;
    if (!host)
        return;
    const BVColor shown = swatch->color.ConvertedTo(RgbModel);
    int model = shown.model;
    // The picker works on copies, so any outcome other than Success leaves the swatch as it was.
    short values[4] = {shown.values[0], shown.values[1], shown.values[2], shown.values[3]};
    if (host->PickColor(&model, values) != BVResult::Success)
        return;
    // The model is passed by pointer too, so the picker can answer in another model than RGB;
    // model and values are taken over together.
    swatch->color = BVColor(model, values[0], values[1], values[2], values[3]);
    swatch->update();
    emit ValueChanged(key, swatch->color.ToString());
}

#include "ColorControl.moc"
