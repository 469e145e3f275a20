#pragma once

#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>

// A picture to look at before committing: the camera assembled the way the window
// assembles it (buttons at their anchors, the carousel panel scaled into its area, the
// stretch bands repeated for a wide and a tall window), and every button in every state.
// `images` maps each resource path (":/...") to its picture.
QImage ComposePreviewSheet(const QMap<QString, QImage>& images);

// The camera window as the program assembles it at `size`, with stand-in photos in the
// strip, the preview and the carousels.
QImage AssembleCameraWindow(const QMap<QString, QImage>& images, const QSize& size);
