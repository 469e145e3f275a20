#include "host/ShownPhotoLoan.h"

#include <utility>

void ShownPhotoLoan::Lend(Pictures pictures)
{
    Pictures before;
    {
        const std::lock_guard<std::mutex> guard(lock);
        before = std::move(lent);
        lent = std::move(pictures);
        gaveWay = false;
    }
}

ShownPhotoLoan::Pictures ShownPhotoLoan::Return()
{
    const std::lock_guard<std::mutex> guard(lock);
    Pictures pictures = std::move(lent);
    lent = Pictures();
    return pictures;
}

bool ShownPhotoLoan::GaveWay() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return gaveWay;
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
        gaveWay = true;
    }
    // Freed outside the lock: what a picture's memory goes back to may ask for give-backs.
}
