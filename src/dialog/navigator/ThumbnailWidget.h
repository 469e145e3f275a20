#pragma once

#include <QFrame>
#include <QImage>
#include <QRectF>
#include <boost/shared_ptr.hpp>

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"

class IHostAdapter;

// The navigator: a small fixed frame showing the whole current photo, unfiltered and
// reduced to fit, with a red box over the part the preview shows. Pressing or dragging in
// it with the left button asks the preview to centre on that point. It fetches the photo
// from the host itself and knows nothing of the filter.
//
// Connections the dialog makes: the preview's CurrentRectangleChanged(QRectF) ->
// setCurrentRectangle(QRectF); viewRecentered(double,double) -> the view's
// recenterView(double,double); NewImage() for every new current photo and completed pyramid.
class ThumbnailWidget : public QFrame
{
    Q_OBJECT

public:
    static constexpr int BoxSize = 100;

    explicit ThumbnailWidget(IHostAdapter* host);

    // The reduced photo's place inside the picture, and the red box (widget coordinates).
    const IntRect& DisplayRect() const { return displayRect; }
    const QRectF& CurrentRectangle() const { return currentRectangle; }
    bool HasPicture() const { return hasPicture; }
    // The picture as painted, or null.
    const QImage* Picture() const { return displayImage.get(); }

public slots:
    // Makes the picture from the host's current photo.
    void NewImage();
    // The part of the photo the preview shows, in photo coordinates.
    void setCurrentRectangle(QRectF rectangle);

signals:
    // The point to centre on, as fractions of the photo's width and height.
    void viewRecentered(double fx, double fy);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakePicture();
    void DropPicture();
    void Recentre(QMouseEvent* event);
    void PaintPicture(QPainter& painter);
    IntRect PhotoOnScreen() const;

    IHostAdapter* host;
    boost::shared_ptr<Image<unsigned char>> picture;
    // Painted; views picture's pixels and is always replaced with it.
    boost::shared_ptr<QImage> displayImage;
    QRectF currentRectangle;
    IntRect displayRect;
    IntRect imageRect;
    bool hasPicture = false;
    bool pictureFailed = false;
};
