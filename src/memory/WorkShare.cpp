/*
 * Parts one granted reservation into smaller ones, under a lock.
 */
#include "memory/WorkShare.h"

#include <utility>

WorkShare::WorkShare(PhotoMemoryLedger::Reservation granted) : share(std::move(granted)) {}

PhotoMemoryLedger::Reservation WorkShare::Draw(std::uint64_t bytes, PhotoMemoryLedger::Hold hold)
{
    const std::lock_guard<std::mutex> guard(lock);
    // All or nothing: with 10 bytes left, drawing 12 yields an empty reservation.
    if (bytes == 0 || share.Bytes() < bytes)
        return {};
    return share.Split(bytes, hold);
}

std::uint64_t WorkShare::Left() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return share.Bytes();
}
