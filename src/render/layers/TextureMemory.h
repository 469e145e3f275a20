#pragma once

#include <QString>
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "imaging/model/Image.h"
#include "memory/PhotoMemoryLedger.h"

// What reading one texture holds, counted in the program's memory ledger: asked for before
// the file is decoded and never waited for (a texture is read inside a render, which the
// GUI thread may be waiting for), then held by the texture for as long as it lives.
class TextureMemory
{
public:
    // False where bytes do not fit beside what the ledger counts held now.
    bool Reserve(std::uint64_t bytes);
    // Why the last Reserve was refused, as a phrase: "it would need about 420 MB of memory
    // to read, and this computer can spare 130 MB now".
    QString Refusal() const;
    // The texture, holding its own pixels' worth of what was reserved (the rest goes back)
    // for as long as it lives.
    boost::shared_ptr<Image<unsigned char>> Held(const boost::shared_ptr<Image<unsigned char>>& texture);

private:
    PhotoMemoryLedger::Reservation reservation_;
    std::uint64_t asked_ = 0;
    std::uint64_t spare_ = 0;
};
