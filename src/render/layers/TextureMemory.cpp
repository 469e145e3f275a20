#include "render/layers/TextureMemory.h"

#include <algorithm>
#include <utility>

#include "imaging/model/BVImageBuffer.h"

std::uint64_t TextureMemory::PictureBytes(int width, int height, int channels)
{
    const std::uint64_t row =
        static_cast<std::uint64_t>(std::max(width, 0)) * static_cast<std::uint64_t>(std::max(channels, 0));
    return (row + 3u) / 4u * 4u * static_cast<std::uint64_t>(std::max(height, 0));
}

bool TextureMemory::Reserve(std::uint64_t bytes)
{
    asked_ = bytes;
    if (share_) {
        reservation_ = share_->Draw(bytes, PhotoMemoryLedger::Hold::Kept);
        if (reservation_.Bytes() == bytes)
            return true;
    }
    PhotoMemoryLedger::Answer answer =
        PhotoMemoryLedger::Process().Reserve(bytes, PhotoMemoryLedger::Hold::Kept, nullptr);
    reservation_ = std::move(answer.reservation);
    spare_ = answer.spare;
    limit_ = answer.limit;
    return answer.outcome == PhotoMemoryLedger::Answer::Outcome::Granted;
}

QString TextureMemory::Refusal() const
{
    return PhotoMemoryBudget::ReadingRefusal(asked_, spare_, limit_);
}

boost::shared_ptr<Image<unsigned char>> TextureMemory::Held(const boost::shared_ptr<Image<unsigned char>>& texture)
{
    const BVImageBuffer& pixels = texture->buffer;
    reservation_.ShrinkTo(static_cast<std::uint64_t>(pixels.rowBytes)
                          * static_cast<std::uint64_t>(pixels.bounds.Height()));
    return PhotoMemoryLedger::HeldWith(texture, std::move(reservation_));
}
