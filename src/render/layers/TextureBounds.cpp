#include "render/layers/TextureBounds.h"

#include <algorithm>
#include <cmath>

namespace {

qint64 Pixels(const QSize& size)
{
    return qint64(size.width()) * qint64(size.height());
}

} // namespace

bool TextureBounds::Allows(const QSize& size)
{
    return Pixels(size) <= MostPixels;
}

QSize TextureBounds::KeptSize(const QSize& size)
{
    if (Pixels(size) <= MostKeptPixels)
        return size;
    const double factor = std::sqrt(double(MostKeptPixels) / double(Pixels(size)));
    return QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
}
