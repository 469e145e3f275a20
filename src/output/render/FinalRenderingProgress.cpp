/*
 * Turns a fraction of the current tile into thousandths of the whole render, adding the area
 * shares of the tiles before it.
 */
#include "output/render/FinalRenderingProgress.h"

#include <cstddef>
#include <algorithm>
#include <cmath>

FinalRenderingProgress::FinalRenderingProgress(const std::vector<IntRect>& tiles)
    : tileCount(static_cast<int>(tiles.size()))
{
    tileWeights.reserve(tiles.size());
    double total = 0.0;
    for (const IntRect& tile : tiles) {
        const double area = static_cast<double>(tile.right - tile.left) * static_cast<double>(tile.bottom - tile.top);
        tileWeights.push_back(area);
        total += area;
    }
    // Empty tiles never come out of a tiling; should they all be empty, the bar stays at 0.
    if (total > 0.0) {
        for (double& weight : tileWeights)
            weight /= total;
    }
}

void FinalRenderingProgress::Update(double y)
{
    if (currentTile < 0 || currentTile >= tileCount)
        return;
    const double weight = tileWeights[static_cast<std::size_t>(currentTile)];
    // Tiles of 300 and 100 pixels weigh 0.75 and 0.25: half of the second gives 1000 * (0.5 * 0.25
    // + 0.75) = 875.
    const int value = static_cast<int>(std::floor(scale * (y * weight + base) + 0.5));
    progress = std::max(progress, value);
}

void FinalRenderingProgress::SetCurrentTile(int index)
{
    currentTile = index;
    // Summed afresh from the weights, so tiles may be set in any order.
    base = 0.0;
    for (int i = 0; i < index && i < tileCount; ++i)
        base += tileWeights[static_cast<std::size_t>(i)];
}
