#include "imaging/color/ColorConverter.h"

#include <atomic>

namespace {
// Render threads read it while the GUI thread may install it.
std::atomic<ColorConverter> installedConverter{nullptr};
} // namespace

void SetColorConverter(ColorConverter converter)
{
    installedConverter.store(converter, std::memory_order_release);
}

ColorConverter GetColorConverter()
{
    return installedConverter.load(std::memory_order_acquire);
}
