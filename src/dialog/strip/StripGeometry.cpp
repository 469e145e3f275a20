/*
 * Works out cell, picture and widget sizes from plain numbers, keeping no state between calls.
 * Scaled lengths are rounded to the nearest pixel by adding a half and taking the floor.
 */
#include "dialog/strip/StripGeometry.h"

#include <cmath>

namespace StripGeometry {

namespace {

// A ratio this close to zero means the strip has none.
constexpr float NoAspectRatio = 1e-7f;

// Kept pictures grow by this factor over the icons that first outgrow them.
constexpr double GrowthFactor = 1.2;

} // namespace

bool ItemSizesFor(const QSize& area, Qt::Orientation orientation, float spacing, bool showCaptions, int textHeight,
                  ItemSizes& sizes)
{
    // On false, sizes keeps whatever the caller had in it.
    if (area.width() <= 0 || area.height() <= 0)
        return false;
    const bool horizontal = orientation == Qt::Horizontal;
    const int extent = horizontal ? area.height() : area.width();
    int iconEdge = extent;
    int cellHeight = extent;
    if (showCaptions) {
        if (horizontal)
            iconEdge = extent - textHeight;
        else if (orientation == Qt::Vertical)
            cellHeight = extent + textHeight;
    }
    // A captioned horizontal strip 100 high with textHeight 20 and spacing 0.5 gets 80-pixel icons
    // in cells 120 wide and 100 high.
    const float widened = horizontal ? float(iconEdge) : float(cellHeight);
    const int cellWidth = int(std::floor((1.0f + spacing) * widened + 0.5f));
    sizes.iconEdge = iconEdge;
    sizes.grid = QSize(cellWidth, cellHeight);
    return true;
}

int GrownThumbnailSize(int thumbnailSize, int iconWidth)
{
    if (thumbnailSize >= iconWidth)
        return thumbnailSize;
    // Icons of 100 give 120, which then stays until icons exceed 120.
    return int(std::floor(iconWidth * GrowthFactor + 0.5));
}

QPoint PictureOffset(int thumbnailSize, const QSize& pictureSize)
{
    return QPoint((thumbnailSize - pictureSize.width()) / 2, (thumbnailSize - pictureSize.height()) / 2);
}

int HeightForWidth(int w, float aspectRatio, Qt::Orientation orientation)
{
    // This also keeps the horizontal case from dividing by zero.
    if (std::fabs(aspectRatio) <= NoAspectRatio)
        return -1;
    const float height = orientation == Qt::Horizontal ? float(w) / aspectRatio : float(w) * aspectRatio;
    return int(std::floor(height + 0.5f));
}

} // namespace StripGeometry
