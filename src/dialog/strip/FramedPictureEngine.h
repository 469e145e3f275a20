#pragma once

#include <QCache>
#include <QIconEngine>
#include <QImage>
#include <QPixmap>
#include <boost/shared_ptr.hpp>
#include <memory>

// A strip item's picture, kept as the picture alone and drawn in its frame when the item
// is painted. What one strip's pictures share (FramedPictures) holds the strip's edge and
// the framed pictures lately painted, in a cache of bounded size: a strip of thousands of
// photos keeps one small picture for each, not two framed ones, and pictures that come
// in by the thousand alike (placeholders) share one. Painted at a larger edge than it was
// made for (the strip grew), the picture is stretched, margin and all, until it is made
// again. Square pictures.
class FramedPictureEngine : public QIconEngine
{
public:
    struct FramedPictures
    {
        explicit FramedPictures(int edge);
        // The edge the strip's pictures are painted at, at most.
        int edge;
        // Framed pictures by picture and look; costs in kilobytes.
        QCache<quint64, QPixmap> painted;
        quint64 nextKey = 0;
    };

    // picture was made for a square of madeAt; the frames are drawn behind it (either may
    // be null: no frame).
    FramedPictureEngine(std::shared_ptr<FramedPictures> shared, const QImage& picture, int madeAt,
                        boost::shared_ptr<QImage> normalFrame, boost::shared_ptr<QImage> selectedFrame);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QPixmap Framed(int side, bool selected) const;

    std::shared_ptr<FramedPictures> shared;
    QImage picture;
    int madeAt;
    boost::shared_ptr<QImage> normalFrame;
    boost::shared_ptr<QImage> selectedFrame;
    // This picture's place in the shared cache.
    quint64 cacheKey;
};
