/*
 * Draws a strip picture in its frame on demand and remembers the result. paint goes through
 * pixmap, which settles the side with actualSize, looks in the shared cache and calls Framed on a
 * miss. The strip changes the shared edge to resize its pictures at once.
 */
#include "dialog/strip/FramedPictureEngine.h"

#include <QPainter>
#include <algorithm>

#include "dialog/strip/StripGeometry.h"

namespace {

// Enough framed pictures for every item a maximised strip shows, in both looks, at a
// large edge; the rest are drawn again when they come into view.
constexpr int PaintedKilobytes = 24 * 1024;

} // namespace

FramedPictureEngine::FramedPictures::FramedPictures(int edge) : edge(edge), painted(PaintedKilobytes) {}

// The cache key is read through this->shared, since the parameter of that name has been moved
// from; the member is declared first and so is already set.
FramedPictureEngine::FramedPictureEngine(std::shared_ptr<FramedPictures> shared, const QImage& picture, int madeAt,
                                         boost::shared_ptr<QImage> normalFrame,
                                         boost::shared_ptr<QImage> selectedFrame)
    : shared(std::move(shared)), picture(picture), madeAt(madeAt), normalFrame(std::move(normalFrame)),
      selectedFrame(std::move(selectedFrame)), cacheKey(this->shared->nextKey++)
{
}

QPixmap FramedPictureEngine::Framed(int side, bool selected) const
{
    QPixmap framed(side, side);
    if (framed.isNull())
        return framed;
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    // Smoothing is for shrinking; at the size it was made for, the picture is copied pixel for
    // pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, side < madeAt);
    if (const QImage* frame = selected ? selectedFrame.get() : normalFrame.get())
        painter.drawImage(QRect(0, 0, side, side), *frame);
    const QPoint offset = StripGeometry::PictureOffset(madeAt, picture.size());
    if (side == madeAt) {
        painter.drawImage(offset, picture);
    } else {
        // Offset and size grow together: made at 200 and painted at 300, the scale is 1.5 and an
        // offset of 10 becomes 15.
        const double scale = double(side) / madeAt;
        painter.drawImage(QRectF(offset.x() * scale, offset.y() * scale, picture.width() * scale,
                                 picture.height() * scale),
                          picture);
    }
    return framed;
}

QPixmap FramedPictureEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    const int side = actualSize(size, mode, state).width();
    const bool selected = mode == QIcon::Selected;
    // Two keys a picture: cacheKey 5 gives 10 for the normal look and 11 for the selected one.
    const quint64 key = cacheKey * 2 + (selected ? 1 : 0);
    // A pixmap painted at another side counts as a miss, and the insert below replaces it.
    if (const QPixmap* cached = shared->painted.object(key); cached && cached->width() == side)
        return *cached;
    const QPixmap framed = Framed(side, selected);
    // A side of 160 costs 100 kilobytes; tiny ones cost at least 1. The cache owns its copy and
    // may drop it at once, so framed itself is returned.
    if (!framed.isNull())
        shared->painted.insert(key, new QPixmap(framed), std::max(1, side * side * 4 / 1024));
    return framed;
}

void FramedPictureEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    painter->drawPixmap(rect.topLeft(), pixmap(rect.size(), mode, state));
}

QSize FramedPictureEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    const int side = std::min({size.width(), size.height(), shared->edge});
    return QSize(side, side);
}

QList<QSize> FramedPictureEngine::availableSizes(QIcon::Mode, QIcon::State) const
{
    return {QSize(shared->edge, shared->edge)};
}

QIconEngine* FramedPictureEngine::clone() const
{
    return new FramedPictureEngine(*this);
}

QString FramedPictureEngine::key() const
{
    return QStringLiteral("FramedPictureEngine");
}
