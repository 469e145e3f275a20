#pragma once

#include <QImage>
#include <QWidget>

// The carousel panel's picture: painted at whatever size its owner scaled it to, over the
// strips and under the buttons. Transparent for the mouse, so clicks on the picture's
// transparent windows reach the strips below it. Paints nothing until it is first scaled.
class ScalingBackgroundWidget : public QWidget
{
public:
    ScalingBackgroundWidget(QWidget* parent, const QString& imagePath);

    const QImage& SourceImage() const { return sourceImage; }
    // Scales the picture to fit size, keeping its aspect ratio, and takes its size.
    void ScaleToFit(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage sourceImage;
    QImage scaledImage;
};
