#include "render/layers/TextureMemory.h"

#include <utility>

#include "imaging/BVImageBuffer.h"

bool TextureMemory::Reserve(std::uint64_t bytes)
{
    PhotoMemoryLedger::Answer answer =
        PhotoMemoryLedger::Process().Reserve(bytes, PhotoMemoryLedger::Hold::Kept, nullptr);
    reservation_ = std::move(answer.reservation);
    return answer.outcome == PhotoMemoryLedger::Answer::Outcome::Granted;
}

boost::shared_ptr<Image<unsigned char>> TextureMemory::Held(const boost::shared_ptr<Image<unsigned char>>& texture)
{
    const BVImageBuffer& pixels = texture->buffer;
    reservation_.ShrinkTo(static_cast<std::uint64_t>(pixels.rowBytes)
                          * static_cast<std::uint64_t>(pixels.bounds.Height()));
    return PhotoMemoryLedger::HeldWith(texture, std::move(reservation_));
}
