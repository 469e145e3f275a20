#pragma once

#include <QIconEngine>
#include <QPixmap>

// A strip item's picture shown at a larger size than it was made for, until it is rendered
// again: the normal and the selected picture are stretched when the item is painted, so
// that growing a strip of many items costs nothing per item up front. Square pictures.
class StretchedIconEngine : public QIconEngine
{
public:
    StretchedIconEngine(const QPixmap& normal, const QPixmap& selected, int edge);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QPixmap normal;
    QPixmap selected;
    int edge;
    // The last picture stretched for each of the two looks: items are painted at one size.
    QPixmap stretchedNormal;
    QPixmap stretchedSelected;
};
