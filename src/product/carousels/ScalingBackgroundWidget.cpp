/*
 * Keeps the loaded picture at its own size and paints a copy that ScaleToFit makes from it.
 */
#include "product/carousels/ScalingBackgroundWidget.h"

#include <QPainter>

ScalingBackgroundWidget::ScalingBackgroundWidget(QWidget* parent, const QString& imagePath)
    : QWidget(parent), sourceImage(imagePath)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ScalingBackgroundWidget::ScaleToFit(const QSize& size)
{
    // Scaling from the source each time keeps repeated resizes from adding blur; 400x200 fitted
    // into 100x100 gives 100x50.
    scaledImage = sourceImage.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    resize(scaledImage.size());
}

void ScalingBackgroundWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (scaledImage.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, scaledImage);
}
