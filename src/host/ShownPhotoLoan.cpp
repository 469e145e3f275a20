#include "host/ShownPhotoLoan.h"

#include <utility>

void ShownPhotoLoan::Lend(Pictures pictures)
{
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
