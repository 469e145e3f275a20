// Counts the allocations of this test program, to show that resizing allocates per call
// (per tile), never per row or per pixel. Every form of the global allocation functions is
// replaced, and each kind of deletion frees what its kind of allocation took: a form left
// to the library (the nothrow one std::stable_sort asks its buffer of) would take memory
// one way and see it freed another, which a checking allocator reports as a mismatch.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "imaging/resample/ResampleTestImages.h"
#include "imaging/resample/ResizeImage.h"
#include "imaging/resample/ResizeMethod.h"

namespace {
std::atomic<long> allocationCount{0};

// Null when there is no memory.
void* Allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    size = size == 0 ? 1 : size;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* memory = nullptr;
    return ::posix_memalign(&memory, alignment, size) == 0 ? memory : nullptr;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment = alignof(std::max_align_t))
{
    if (void* memory = Allocate(size, alignment))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}

// posix_memalign's memory is freed as malloc's is: one deletion serves every form.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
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
