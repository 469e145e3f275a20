#include "imaging/model/IntRect.h"

#include <algorithm>
#include <cmath>

namespace {

// How far the tiles of a cols x rows grid over a width x height area are from square:
// 1 is square, smaller is longer. Single precision, so that ties between growing a row
// and growing a column fall the same way on every machine.
float TileAspectRatio(unsigned width, unsigned height, unsigned cols, unsigned rows)
{
    const float tileWidth = static_cast<float>(width) / static_cast<float>(cols);
    const float tileHeight = static_cast<float>(height) / static_cast<float>(rows);
    return tileWidth > tileHeight ? tileHeight / tileWidth : tileWidth / tileHeight;
}

struct TileGrid
{
    unsigned cols = 1;
    unsigned rows = 1;
    bool rowsPreferred = true;
};

bool PrefersRows(unsigned width, unsigned height, const TileGrid& grid)
{
    const float ratioWithRow = TileAspectRatio(width, height, grid.cols, grid.rows + 1);
    const float ratioWithColumn = TileAspectRatio(width, height, grid.cols + 1, grid.rows);
    return ratioWithColumn <= ratioWithRow;
}

// Grows the grid one row or column at a time, whichever keeps the tiles squarer, while
// it still fits into count tiles.
TileGrid ChooseGrid(unsigned width, unsigned height, unsigned count)
{
    TileGrid grid;
    for (;;) {
        const bool rowsFirst = PrefersRows(width, height, grid);
        const bool rowFits = grid.cols * (grid.rows + 1) <= count;
        const bool columnFits = (grid.cols + 1) * grid.rows <= count;
        if (rowsFirst ? rowFits : columnFits) {
            (rowsFirst ? grid.rows : grid.cols) += 1;
        } else if (rowsFirst ? columnFits : rowFits) {
            (rowsFirst ? grid.cols : grid.rows) += 1;
        } else {
            break;
        }
    }
    grid.rowsPreferred = PrefersRows(width, height, grid);
    return grid;
}

// Tiles of an area smaller than the grid collapse onto each other once stretched to its
// edges; each must reach the workers only once.
std::vector<IntRect> WithoutRepeats(const std::vector<IntRect>& tiles)
{
    std::vector<IntRect> distinct;
    distinct.reserve(tiles.size());
    for (const IntRect& tile : tiles)
        if (std::find(distinct.begin(), distinct.end(), tile) == distinct.end())
            distinct.push_back(tile);
    return distinct;
}

} // namespace

IntRect IntRect::Intersected(const IntRect& other) const
{
    const IntRect common(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                         std::min(bottom, other.bottom));
    return common.IsEmpty() ? IntRect() : common;
}

IntRect IntRect::Scaled(double scale) const
{
    const auto scaled = [scale](int c) { return static_cast<int>(std::floor(c * scale + 0.5)); };
    return IntRect(scaled(left), scaled(top), scaled(right), scaled(bottom));
}

IntRect IntRect::ScaledKeepingPixels(double scale) const
{
    IntRect scaled = Scaled(scale);
    if (Width() > 0 && scaled.Width() < 1)
        scaled.right = scaled.left + 1;
    if (Height() > 0 && scaled.Height() < 1)
        scaled.bottom = scaled.top + 1;
    return scaled;
}

bool IntRect::IsInside(IntRect outer) const
{
    return IsEmpty()
           || (left >= outer.left && top >= outer.top && right <= outer.right && bottom <= outer.bottom);
}

IntPoint IntRect::ClampPoint(const IntPoint& point) const
{
    const auto clamp = [](int value, int low, int high) { return value < low ? low : (value > high ? high : value); };
    return IntPoint(clamp(point.x, left, right - 1), clamp(point.y, top, bottom - 1));
}

void IntRect::DivideRoundingUp(int n)
{
    left = (left + n - 1) / n;
    top = (top + n - 1) / n;
    right = (right + n - 1) / n;
    bottom = (bottom + n - 1) / n;
}

IntRect IntRect::United(const IntRect& other) const
{
    if (IsEmpty())
        return other;
    if (other.IsEmpty())
        return *this;
    return IntRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                   std::max(bottom, other.bottom));
}

std::vector<IntRect> IntRect::SplitIntoTiles(unsigned count) const
{
    if (count <= 1)
        return {*this};

    const auto width = static_cast<unsigned>(Width());
    const auto height = static_cast<unsigned>(Height());
    const TileGrid grid = ChooseGrid(width, height, count);
    const unsigned leftover = count - grid.cols * grid.rows;
    const unsigned areaPerTile = (width * height) / count;

    // The tile size follows from the area per tile, so with leftover tiles the grid
    // covers only part of the area and the rest becomes a strip of its own.
    unsigned tileWidth = 0;
    unsigned tileHeight = 0;
    if (grid.rowsPreferred) {
        tileWidth = width / grid.cols;
        tileHeight = tileWidth == 0 ? 0 : std::min(areaPerTile / tileWidth, height);
    } else {
        tileHeight = height / grid.rows;
        tileWidth = tileHeight == 0 ? 0 : std::min(areaPerTile / tileHeight, width);
    }

    std::vector<IntRect> tiles;
    tiles.reserve(count);
    IntRect box;
    for (unsigned i = 0; i < grid.rows; ++i) {
        for (unsigned j = 0; j < grid.cols; ++j) {
            const IntRect tile(left + static_cast<int>(j * tileWidth), top + static_cast<int>(i * tileHeight),
                               std::min(left + static_cast<int>((j + 1) * tileWidth), right),
                               std::min(top + static_cast<int>((i + 1) * tileHeight), bottom));
            tiles.push_back(tile);
            box = box.United(tile);
        }
    }

    int gridRight = tiles.front().right;
    int gridBottom = tiles.front().bottom;
    for (const IntRect& tile : tiles) {
        gridRight = std::max(gridRight, tile.right);
        gridBottom = std::max(gridBottom, tile.bottom);
    }
    const bool stretchDown = leftover == 0 || !grid.rowsPreferred;
    const bool stretchRight = leftover == 0 || grid.rowsPreferred;
    for (IntRect& tile : tiles) {
        if (stretchDown && tile.bottom == gridBottom)
            tile.bottom = bottom;
        if (stretchRight && tile.right == gridRight)
            tile.right = right;
    }

    if (leftover > 0) {
        const IntRect strip = grid.rowsPreferred ? IntRect(left, box.bottom, right, bottom)
                                                 : IntRect(box.right, top, right, bottom);
        const std::vector<IntRect> stripTiles = strip.SplitIntoTiles(leftover);
        tiles.insert(tiles.end(), stripTiles.begin(), stripTiles.end());
    }
    return WithoutRepeats(tiles);
}

std::vector<IntRect> IntRect::SplitIntoFixedSizeTiles(int edge) const
{
    std::vector<IntRect> tiles;
    if (IsEmpty())
        return tiles;
    const int rows = (Height() + edge - 1) / edge;
    const int cols = (Width() + edge - 1) / edge;
    tiles.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols));
    // Rows hang from the bottom edge, so only the top row can be partial.
    for (int row = 0; row < rows; ++row) {
        const int rowBottom = bottom - row * edge;
        const int rowTop = std::max(rowBottom - edge, top);
        for (int col = 0; col < cols; ++col) {
            const int tileLeft = left + col * edge;
            tiles.emplace_back(tileLeft, rowTop, std::min(tileLeft + edge, right), rowBottom);
        }
    }
    return tiles;
}
