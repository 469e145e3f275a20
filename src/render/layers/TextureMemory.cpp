#include "render/layers/TextureMemory.h"

#include <QObject>
#include <utility>

#include "imaging/model/BVImageBuffer.h"
#include "memory/PhotoMemoryBudget.h"

bool TextureMemory::Reserve(std::uint64_t bytes)
{
    PhotoMemoryLedger::Answer answer =
        PhotoMemoryLedger::Process().Reserve(bytes, PhotoMemoryLedger::Hold::Kept, nullptr);
    reservation_ = std::move(answer.reservation);
    asked_ = bytes;
    spare_ = answer.spare;
    return answer.outcome == PhotoMemoryLedger::Answer::Outcome::Granted;
}

QString TextureMemory::Refusal() const
{
    const auto [asked, spare] = PhotoMemoryBudget::AskedAndSpareTexts(asked_, spare_);
    return QObject::tr("it would need about %1 of memory to read, and this computer can spare %2 now")
        .arg(asked, spare);
}

boost::shared_ptr<Image<unsigned char>> TextureMemory::Held(const boost::shared_ptr<Image<unsigned char>>& texture)
{
    const BVImageBuffer& pixels = texture->buffer;
    reservation_.ShrinkTo(static_cast<std::uint64_t>(pixels.rowBytes)
                          * static_cast<std::uint64_t>(pixels.bounds.Height()));
    return PhotoMemoryLedger::HeldWith(texture, std::move(reservation_));
}
