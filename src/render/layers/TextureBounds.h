#pragma once

#include <QSize>
#include <QtGlobal>

// The sizes a layer texture may have, and the size it is kept at.
class TextureBounds
{
public:
    // Textures are photographs of paper, stains and light leaks, a few megapixels at most. A
    // file's header may declare any size up to 65535 on each side, and a few hundred bytes
    // of such a file make a reader allocate gigabytes and decode for half a minute, so a
    // size no real texture reaches is refused before a single pixel is read.
    static constexpr qint64 MostPixels = qint64(64) * 1024 * 1024;

    // A texture is stretched over the whole photo, so it shows no detail past the photo's
    // own; pixels beyond the largest photos common cameras make (6000 x 4000) only cost
    // memory, and time in every layer of every tile, which resamples the whole texture width
    // it covers. A larger file, a double exposure of a high-resolution photo say, is read at
    // the size that fits (a JPEG decoded reduced in the first place).
    static constexpr qint64 MostKeptPixels = qint64(6000) * 4000;

    // The most bytes of pixels a texture's file may store where its decoder inflates and
    // unfilters all of them, whatever size they are kept at (a PNG's): those of the largest
    // texture of four 8-bit samples a pixel. A PNG of 16-bit samples stores twice as many
    // for its pixels, and one of 64 megapixels took over three seconds to decode.
    static constexpr qint64 MostStoredBytes = MostPixels * 4;
    // An interlaced picture arrives in passes over the whole of it and is held at its own
    // size before it is reduced: half as much of it is allowed.
    static constexpr qint64 MostInterlacedBytes = MostStoredBytes / 2;

    // Whether a texture may declare size (an invalid size, which tells nothing, may).
    static bool Allows(const QSize& size);
    // The size at most MostKeptPixels large with size's shape.
    static QSize KeptSize(const QSize& size);
};
