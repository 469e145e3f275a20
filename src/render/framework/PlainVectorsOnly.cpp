/*
 * Keeps one process-wide atomic count of living holders, so holds nest and may end in any order.
 */
#include "render/framework/PlainVectorsOnly.h"

#include <atomic>

namespace {

std::atomic<int> holders{0};

} // namespace

PlainVectorsOnly::PlainVectorsOnly()
{
    ++holders;
}

PlainVectorsOnly::~PlainVectorsOnly()
{
    --holders;
}

bool PlainVectorsOnly::Held()
{
    return holders.load(std::memory_order_relaxed) > 0;
}
