#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <vector>

// How the camera picture fills a window of any proportion without distortion: it is
// scaled to fit the window keeping its aspect ratio, and the gap that leaves on one side
// is filled by repeating one band of the scaled picture, a column band in a wider window
// or a row band in a taller one. Everything left of or above the band keeps its scaled
// place, everything right of or below it moves by the whole gap, and points inside the
// band move in proportion, so the mapping is continuous.
//
// A plain value computed from two sizes; the camera frame widget only applies it.
struct CameraLayout
{
    // One copy from the scaled picture onto the window, in pixels of each.
    struct Piece
    {
        QRectF target;
        QRectF source;
    };

    // The band repeated sideways lies between these fractions of the scaled width, the one
    // repeated downwards between these fractions of the scaled height. The camera picture
    // is drawn plain there.
    static constexpr double StretchLeft = 0.253;
    static constexpr double StretchRight = 0.355;
    static constexpr double StretchTop = 0.565;
    static constexpr double StretchBottom = 0.72;

    // The layout of a picture of pictureSize in a window of windowSize. A picture or a
    // window without area gives the layout of scale 1 with nothing to paint.
    static CameraLayout Compute(const QSize& pictureSize, const QSize& windowSize);

    // A point in picture pixels mapped into the window, rounded half up.
    QPoint MapPoint(const QPoint& point) const;
    // A rectangle given by its inclusive corners, each corner mapped.
    QRect MapRect(const QRect& rect) const;

    // The copies that paint the window, corners first; together they cover the window
    // exactly once.
    std::vector<Piece> Pieces() const;

    QSize window;
    // The picture scaled to fit the window; one of its edges equals the window's.
    QSize scaled;
    // Scaled width divided by the picture's width.
    double scale = 1.0;
    // How much wider or taller the window is than the scaled picture; one is always 0.
    int extraWidth = 0;
    int extraHeight = 0;
    // The band's edges in scaled-picture pixels.
    int cutLeft = 0;
    int cutTop = 0;
    int cutRight = 0;
    int cutBottom = 0;
};
