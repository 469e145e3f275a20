#pragma once

#include <QImage>
#include <QPoint>

// How far apart two pictures are, judged as they are composited: premultiplied, so a
// colour behind a nearly transparent pixel counts only as much as it shows. Qt rounds the
// straight colour of partly transparent pixels differently per CPU (one level of straight
// colour at alpha 42 is six levels of straight colour at alpha 7, but stays within one
// level premultiplied), so pictures drawn on two machines agree here to about a level.
struct PictureDifference
{
    // The largest difference in any channel, in levels; 256 when the sizes differ.
    int largest = 0;
    // The first pixel that differs by `largest`, or (-1, -1).
    QPoint where{-1, -1};

    static PictureDifference Between(const QImage& a, const QImage& b);
};
