#pragma once

#include <boost/shared_ptr.hpp>
#include <mutex>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/model/Image.h"
#include "memory/KeptMemory.h"

// The pictures the window keeps for the photo it shows, handed over while a save runs: the
// photo at its depth and the 8-bit picture its preview is reduced from (the pyramid's first
// level). Where a photo of the save would otherwise be refused for want of memory, they give
// way (KeptMemory, asked on whatever thread judges that photo), and the window reads its
// photo again once the save has ended. Held here, not by the window, so that a give-back
// never has to wait for the GUI thread, which may itself be waiting for the save. A picture
// a preview render still holds goes once that render lets go of it. Thread-safe.
class ShownPhotoLoan
{
public:
    struct Pictures
    {
        boost::shared_ptr<BVImageBuffer> photo;
        boost::shared_ptr<Image<unsigned char>> eightBit;
    };

    // Takes pictures into its keeping, in place of any it keeps.
    void Lend(Pictures pictures);
    // The pictures kept, handed back; empty ones where they gave way or none were lent.
    Pictures Return();

private:
    void GiveBack();
    // What GiveBack would let go of now: the photo, and its 8-bit copy where it is one (at
    // 8 bits that is a view of the photo).
    MemoryNeed Lent() const;

    mutable std::mutex lock;
    Pictures lent;
    // Last: no give-back is asked of an object half made or half destroyed.
    KeptMemory::Registration keeper{[this] { GiveBack(); }, [this] { return Lent(); }};
};
