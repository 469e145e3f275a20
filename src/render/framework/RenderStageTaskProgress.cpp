/*
 * Publishes the fraction with a relaxed store, which orders no other data.
 */
#include "render/framework/RenderStageTaskProgress.h"

void RenderStageTaskProgress::Update(double x)
{
    fraction.store(x, std::memory_order_relaxed);
}
