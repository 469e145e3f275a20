#include "imaging/resample/FilterTable.h"

#include "imaging/resample/ResizeMethod.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// x_j = j * R / 9999 with the product and quotient in single precision.
float TablePosition(int j, float range)
{
    return static_cast<float>(j) * range / static_cast<float>(FilterTableSize - 1);
}

std::vector<float> BuildTentTable(float width)
{
    std::vector<float> table(FilterTableSize);
    const float inverseWidth = 1.0f / width;
    for (int j = 0; j < FilterTableSize; ++j) {
        const float e = std::min(TablePosition(j, 2.0f), width);
        table[j] = (1.0f - e / width) * inverseWidth;
    }
    return table;
}

std::vector<float> BuildCubicTable()
{
    std::vector<float> table(FilterTableSize);
    for (int j = 0; j < FilterTableSize; ++j) {
        const float x = static_cast<float>(j + j) / static_cast<float>(FilterTableSize - 1);
        if (x <= 1.0f)
            table[j] = ((1.5f * x - 2.5f) * x) * x + 1.0f;
        else if (x <= 2.0f)
            table[j] = ((-0.5f * x + 2.5f) * x - 4.0f) * x + 2.0f;
        else
            table[j] = 0.0f;
    }
    return table;
}

// The main lobe only: t stops at 1, so every distance beyond the width reads L(1),
// zero up to rounding, and the negative side lobe never appears.
std::vector<float> BuildLanczosLobeTable(float width)
{
    std::vector<float> table(FilterTableSize);
    const float inverseWidth = 1.0f / width;
    for (int j = 0; j < FilterTableSize; ++j) {
        const float t = std::min(TablePosition(j, 4.0f), width) / width;
        double value = 1.0;
        if (t != 0.0f) {
            const double td = t;
            value = (2.0 * std::sin(3.141592654 * td)) * std::sin(1.570796327 * td) / ((td * 9.869604403666765) * td);
        }
        table[j] = static_cast<float>(value) * inverseWidth;
    }
    return table;
}

enum class Shape { Tent, Cubic, LanczosLobe };

struct CachedTable
{
    Shape shape;
    float width;
    std::shared_ptr<const std::vector<float>> table;
};

// Widths follow from image sizes, so a session meets only a handful of them (one per
// preview zoom, pyramid level or output size); the oldest entry makes room when full.
constexpr std::size_t CacheCapacity = 16;

bool SameWidth(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct TableCache
{
    std::mutex mutex;
    std::deque<CachedTable> tables;
};

std::shared_ptr<const std::vector<float>> CachedOrBuilt(Shape shape, float width)
{
    // Never destroyed: a resample still running on another thread as the program ends
    // looks here after the objects destroyed at its end are gone.
    static TableCache* const cached = new TableCache;
    std::deque<CachedTable>& cache = cached->tables;

    const std::lock_guard<std::mutex> lock(cached->mutex);
    for (const CachedTable& entry : cache)
        if (entry.shape == shape && SameWidth(entry.width, width))
            return entry.table;

    std::shared_ptr<const std::vector<float>> table;
    switch (shape) {
    case Shape::Tent:
        table = std::make_shared<const std::vector<float>>(BuildTentTable(width));
        break;
    case Shape::Cubic:
        table = std::make_shared<const std::vector<float>>(BuildCubicTable());
        break;
    case Shape::LanczosLobe:
        table = std::make_shared<const std::vector<float>>(BuildLanczosLobeTable(width));
        break;
    }
    if (cache.size() == CacheCapacity)
        cache.pop_front();
    cache.push_back(CachedTable{shape, width, table});
    return table;
}

} // namespace

float FilterTableRange(int method)
{
    switch (method) {
    case ResizeMethod::Tent:
    case ResizeMethod::Cubic:
        return 2.0f;
    case ResizeMethod::LanczosLobe:
    case ResizeMethod::LanczosLobeNarrow:
        return 4.0f;
    default:
        return 0.0f;
    }
}

std::shared_ptr<const std::vector<float>> FilterTable(int method, float width)
{
    switch (method) {
    case ResizeMethod::Tent:
        return CachedOrBuilt(Shape::Tent, width);
    case ResizeMethod::Cubic:
        return CachedOrBuilt(Shape::Cubic, 0.0f);
    case ResizeMethod::LanczosLobe:
        return CachedOrBuilt(Shape::LanczosLobe, width);
    case ResizeMethod::LanczosLobeNarrow:
        return CachedOrBuilt(Shape::LanczosLobe, 1.0f);
    default:
        return nullptr;
    }
}
