#pragma once

#include <QString>
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "imaging/model/Image.h"
#include "memory/PhotoMemoryBudget.h"
#include "memory/PhotoMemoryLedger.h"
#include "memory/WorkShare.h"

// What reading one texture holds, counted in the program's memory ledger: taken before the
// file is decoded and never waited for (a texture is read inside a render, which the GUI
// thread may be waiting for), then held by the texture for as long as it lives. A render's
// work is judged before it starts with the same figure for each texture it will read
// (LayerComposition::TextureBytes), and the judgement grants it with the rest of the work:
// the read draws it from that share, whatever the room is by then, so that a work let start
// is not refused half way. A read with no share, or one that needs more than is left of it
// (its file grew since), asks the ledger against the room as it is then; where it does not
// fit, the ledger refuses it, and the words are the judge's.
class TextureMemory
{
public:
    // share: what the work's judgement granted for its textures; null for none.
    explicit TextureMemory(WorkShare* share = nullptr) : share_(share) {}

    // The bytes of a texture's picture of width x height with channels samples a pixel, its
    // rows padded as an image pads them.
    static std::uint64_t PictureBytes(int width, int height, int channels);

    // False where bytes, what reading a texture holds at most at once (its decoded picture,
    // the copy made of it and what its decoder holds), are neither left in the share nor fit
    // beside what the ledger counts held now.
    bool Reserve(std::uint64_t bytes);
    // Why the last Reserve was refused, as a phrase in the judge's words, naming what limits
    // the memory: "it would need about 144 MB of memory to read; the control group it runs
    // in allows it 130 MB more now".
    QString Refusal() const;
    // The texture, holding its own pixels' worth of what was reserved (the rest goes back)
    // for as long as it lives.
    boost::shared_ptr<Image<unsigned char>> Held(const boost::shared_ptr<Image<unsigned char>>& texture);

private:
    WorkShare* share_ = nullptr;
    PhotoMemoryLedger::Reservation reservation_;
    std::uint64_t asked_ = 0;
    std::uint64_t spare_ = 0;
    PhotoMemoryBudget::Limit limit_ = PhotoMemoryBudget::Limit::SystemMemory;
};
