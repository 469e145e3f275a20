/*
 * Keeps lent pictures under one mutex until Return hands them back or a give-back drops them,
 * whichever comes first.
 */
#include "host/ShownPhotoLoan.h"

#include <algorithm>
#include <cstdint>
#include <utility>

void ShownPhotoLoan::Lend(Pictures pictures)
{
    // Declared outside the guarded block so the replaced pictures are let go after unlocking:
    // freeing them could lead to GiveBack, which takes the same lock.
    Pictures before;
    {
        const std::lock_guard<std::mutex> guard(lock);
        before = std::move(lent);
        lent = std::move(pictures);
    }
}

ShownPhotoLoan::Pictures ShownPhotoLoan::Return()
{
    const std::lock_guard<std::mutex> guard(lock);
    Pictures pictures = std::move(lent);
    lent = Pictures();
    return pictures;
}

void ShownPhotoLoan::GiveBack()
{
    Pictures going;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (!lent.photo && !lent.eightBit)
            return;
        going = std::move(lent);
        lent = Pictures();
    }
    // Freed outside the lock: what a picture's memory goes back to may ask for give-backs.
}

MemoryNeed ShownPhotoLoan::Lent() const
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto bytes = [](const BVImageBuffer& picture) {
        return static_cast<std::uint64_t>(std::max(picture.rowBytes, 0))
               * static_cast<std::uint64_t>(std::max(picture.bounds.Height(), 0));
    };
    std::uint64_t held = lent.photo ? bytes(*lent.photo) : 0u;
    // At 2 bytes a channel, 100 rows of 6000 bytes plus a copy with 3000-byte rows give 900000; at
    // 1 byte the copy adds nothing.
    if (lent.eightBit && (!lent.photo || lent.photo->bytesPerChannel > 1))
        held += bytes(lent.eightBit->buffer);
    return MemoryNeed{held, held};
}
