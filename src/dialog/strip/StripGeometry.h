#pragma once

#include <QPoint>
#include <QSize>
#include <Qt>

// The strip's cells and pictures as plain functions of sizes; the widget only applies them.
namespace StripGeometry {

struct ItemSizes
{
    int iconEdge = 0;
    QSize grid;
};

// Icon and cell sizes for an area. The strip's extent across its flow (the height of a
// horizontal strip, else the width) is the icon edge; captions take textHeight from it
// (horizontal) or add it below each icon (vertical). Cells are widened by spacing times the
// icon edge (horizontal) or the cell height (otherwise). Nothing for an empty area.
bool ItemSizesFor(const QSize& area, Qt::Orientation orientation, float spacing, bool showCaptions, int textHeight,
                  ItemSizes& sizes);

// The edge pictures are kept at once icons of iconWidth show: a fifth larger than the icons,
// so that a window dragged a little larger does not render every photo again. Never
// smaller than the edge already kept.
int GrownThumbnailSize(int thumbnailSize, int iconWidth);

// Where a picture of pictureSize sits, centred, in a square of edge thumbnailSize.
QPoint PictureOffset(int thumbnailSize, const QSize& pictureSize);

// The height a strip of width w asks for: w / aspectRatio for a horizontal strip, else
// w x aspectRatio; -1 (no preference) without a ratio.
int HeightForWidth(int w, float aspectRatio, Qt::Orientation orientation);

} // namespace StripGeometry
