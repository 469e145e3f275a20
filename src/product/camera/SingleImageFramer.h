#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include "product/camera/CameraLayout.h"

class myPushButton;

// The camera picture that fills the product window: scaled to the widget with one band
// stretched (CameraLayout), painted over the preview and the photo strip, which show
// through its transparent windows. It tells its owner where the strip, the preview and the
// carousels go, and places and scales the image buttons on it. Every mouse event passes
// through it to the widgets and the window under it.
class SingleImageFramer : public QWidget
{
    Q_OBJECT

public:
    // A picture that cannot be read leaves the frame empty; the areas and buttons are
    // still placed as on a picture of the design size.
    SingleImageFramer(QWidget* parent, const QString& picturePath);

    // A point in pixels of the picture at its design size mapped into the widget.
    virtual QPoint MapPoint(const QPoint& point) const;

    // The areas mapped into the widget; null until the first resize.
    QRect StripRect() const { return mappedStrip; }
    QRect PreviewRect() const { return mappedPreview; }
    QRect CarouselRect() const { return mappedCarousels; }
    double Scale() const { return layout.scale; }
    const CameraLayout& Layout() const { return layout; }

    // Buttons placed at their anchors on every resize, in the order appended.
    void AddButton(myPushButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PaintCanvas();

    QImage picture;
    // The picture as painted, of the widget's size.
    QImage canvas;
    CameraLayout layout;
    QRect mappedStrip;
    QRect mappedPreview;
    QRect mappedCarousels;
    QList<myPushButton*> buttons;
};
