#pragma once

#include <memory>
#include <vector>

// The sampled filter shapes of the filtering resize methods. Entry j of a table holds
// the filter at distance j * R / 9999 source pixels, R being FilterTableRange(method).
// Tables are built on first request and then shared read-only by every thread and
// every tile that asks for the same method and width, so a tiled resize builds each
// table once instead of once per tile.
constexpr int FilterTableSize = 10000;

// The distance in source pixels that the last table entry stands for: 2 for the
// four-tap methods, 4 for the eight-tap ones, 0 for methods without a table.
float FilterTableRange(int method);

// The table of `method` at filter width `width` (see ResizeFilterWidth). Method 4 always
// uses width 1 and method 2 ignores the width. Methods without a table (0, 5 and unknown
// codes) give null. Thread-safe; throws std::bad_alloc when memory runs out.
std::shared_ptr<const std::vector<float>> FilterTable(int method, float width);
