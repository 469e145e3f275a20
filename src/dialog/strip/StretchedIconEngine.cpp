/*
 * Scales a picture only when it is asked for. Painting goes through pixmap, which gets its square
 * size from actualSize and keeps one result per look, so repeated paints at one size scale once.
 */
#include "dialog/strip/StretchedIconEngine.h"

#include <QPainter>
#include <algorithm>

StretchedIconEngine::StretchedIconEngine(const QPixmap& normal, const QPixmap& selected, int edge)
    : normal(normal), selected(selected), edge(edge)
{
}

void StretchedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    painter->drawPixmap(rect.topLeft(), pixmap(rect.size(), mode, state));
}

QSize StretchedIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    // A 100 x 90 request with edge 120 gives 90 x 90.
    const int side = std::min({size.width(), size.height(), edge});
    return QSize(side, side);
}

QPixmap StretchedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    const QSize target = actualSize(size, mode, state);
    const bool chosen = mode == QIcon::Selected;
    QPixmap& stretched = chosen ? stretchedSelected : stretchedNormal;
    // Size alone tells whether the kept pixmap is stale, since the sources never change after
    // construction.
    if (stretched.size() != target) {
        stretched = (chosen ? selected : normal)
                        .scaled(target, Qt::IgnoreAspectRatio,
                                target.width() > normal.width() ? Qt::FastTransformation : Qt::SmoothTransformation);
    }
    return stretched;
}

QList<QSize> StretchedIconEngine::availableSizes(QIcon::Mode, QIcon::State) const
{
    return {QSize(edge, edge)};
}

QIconEngine* StretchedIconEngine::clone() const
{
    // The copy starts without stretched pixmaps and makes its own on first use.
    return new StretchedIconEngine(normal, selected, edge);
}

QString StretchedIconEngine::key() const
{
    return QStringLiteral("StretchedIconEngine");
}
