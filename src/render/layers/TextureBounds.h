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
    // unfilters all of them, whatever size they are kept at (a PNG's): about what the largest
    // texture kept holds with four samples a pixel. Inflating and unfiltering the data of a
    // photograph's noise runs at about 70 MB a second, and a file of half a megabyte can hold
    // 537 MB of 16-bit samples for 64 megapixels: this much keeps any such file within two
    // seconds (a panorama of 8192 x 4096 RGB pixels stays within it).
    static constexpr qint64 MostStoredBytes = qint64(96) * 1024 * 1024;
    // An interlaced picture arrives in passes over the whole of it and is held at its own
    // size in decoded samples before it is reduced, which makes each byte slower: half as
    // much of it, counted as it is held (a palette of four bits with transparency stores an
    // eighth of its decoded colour and alpha).
    static constexpr qint64 MostInterlacedBytes = MostStoredBytes / 2;
    // A picture's samples as they are delivered: a palette or grey of few bits is widened
    // to colour (and alpha) of 8 bits a sample, row by row, and the rows reduced. Widening
    // and reducing the 268 MB a 64-megapixel palette of one bit with transparency gives
    // (16 KB of a file) takes over two seconds; twice the stored bound keeps any file within
    // about one and a half.
    static constexpr qint64 MostDecodedBytes = MostStoredBytes * 2;

    // The most bytes of coefficients a JPEG texture may hold while it is decoded. A
    // progressive file, or one whose components arrive in scans of their own (CMYK files
    // often), is decoded through every coefficient of the whole picture at its full size,
    // whatever size it is read at: two bytes for each of its samples, for a 64-megapixel
    // CMYK file 512 MB and five seconds. This much takes any file of the size a texture is
    // kept at (a CMYK one of 24 megapixels, all samples full-size, holds 192 MB) within two
    // seconds and 300 MB beside the texture; a larger one of its kind is refused.
    static constexpr qint64 MostWholePictureBytes = qint64(192) * 1024 * 1024;
    // The most work reading a JPEG texture may take, counted as JpegDecodingWork counts
    // it: a pass over a block, six bytes of Huffman-coded data (three of a progressive scan
    // refining coefficients), a byte of arithmetic-coded data. libjpeg's usual scans of a 32-megapixel colour file, every sample full-size,
    // pass over 7.3 million blocks, those of a 64-megapixel file with colour at half size
    // 8.4 million, and take about as long as a baseline 64-megapixel photo of fine detail (3
    // million blocks and 13 MB), a second and more; a file of a hundred scans over the same
    // blocks, as a hostile one may be, or of 130 MB of noise, or 40 MB of it coded
    // arithmetically, takes several times as long. This much keeps reading any texture
    // within about a second (an arithmetic-coded one's decisions are counted as it is read).
    static constexpr qint64 MostReadingWork = qint64(8) * 1024 * 1024;

    // Whether a texture may declare size (an invalid size, which tells nothing, may).
    static bool Allows(const QSize& size);
    // The size at most MostKeptPixels large with size's shape.
    static QSize KeptSize(const QSize& size);
};
