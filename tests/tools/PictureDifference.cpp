/*
 * Scans two pictures of equal size row by row, as straight ARGB32, for the pixel whose
 * premultiplied colour or alpha differs most.
 */
#include "PictureDifference.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Premultiplied here rather than by Qt, whose conversions take the CPU's vector paths.
int Premultiplied(int channel, int alpha)
{
    // Adding 127 rounds to the nearest level: 203 at alpha 7 gives 1548 / 255 = 6, where 1421 /
    // 255 would give 5.
    return (channel * alpha + 127) / 255;
}

int LargestChannelDifference(QRgb a, QRgb b)
{
    const int alphaA = qAlpha(a), alphaB = qAlpha(b);
    // Alpha is compared as well, since opaque and transparent black have the same premultiplied
    // colour.
    return std::max({std::abs(Premultiplied(qRed(a), alphaA) - Premultiplied(qRed(b), alphaB)),
                     std::abs(Premultiplied(qGreen(a), alphaA) - Premultiplied(qGreen(b), alphaB)),
                     std::abs(Premultiplied(qBlue(a), alphaA) - Premultiplied(qBlue(b), alphaB)),
                     std::abs(alphaA - alphaB)});
}

} // namespace

PictureDifference PictureDifference::Between(const QImage& a, const QImage& b)
{
    PictureDifference difference;
    if (a.size() != b.size()) {
        // One more than two channels can differ by, so a limit of up to 255 still rejects it.
        difference.largest = 256;
        return difference;
    }
    // Pictures read from PNG files are straight ARGB32 already: no conversion rounds them.
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < first.height(); ++y) {
        const QRgb* one = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const QRgb* other = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            const int channel = LargestChannelDifference(one[x], other[x]);
            // Strictly greater, so the first of equally different pixels stays and identical
            // pictures keep (-1, -1).
            if (channel > difference.largest) {
                difference.largest = channel;
                difference.where = QPoint(x, y);
            }
        }
    }
    return difference;
}
