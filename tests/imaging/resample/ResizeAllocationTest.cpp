// Counts the allocations of this test program, to show that resizing allocates per call
// (per tile), never per row or per pixel.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "imaging/resample/ResampleTestImages.h"
#include "imaging/resample/ResizeImage.h"
#include "imaging/resample/ResizeMethod.h"

namespace {
std::atomic<long> allocationCount{0};
}

void* operator new(std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

long AllocationsOfResize(int method, const Image<unsigned char>& source, const IntRect& to)
{
    Image<unsigned char> destination(LayoutWithChannels(3), to);
    const long before = allocationCount.load();
    ImageResize::ResizeImage<unsigned char>(destination, source, source.Bounds(), to, method);
    return allocationCount.load() - before;
}

TEST(ResizeAllocationTest, AllocationsDoNotGrowWithRowsOrPixels)
{
    const auto source = PatternImage<unsigned char>(IntRect(0, 0, 300, 300), 3, 9);
    for (int method : {ResizeMethod::Nearest, ResizeMethod::Tent, ResizeMethod::Cubic, ResizeMethod::LanczosLobe,
                       ResizeMethod::LanczosLobeNarrow, ResizeMethod::Direct}) {
        // The first run may build and cache the filter table.
        AllocationsOfResize(method, *source, IntRect(0, 0, 40, 10));
        const long few = AllocationsOfResize(method, *source, IntRect(0, 0, 40, 10));
        const long many = AllocationsOfResize(method, *source, IntRect(0, 0, 40, 400));
        EXPECT_EQ(few, many) << "method " << method;
        EXPECT_LE(many, 4) << "method " << method;
    }
}

} // namespace
