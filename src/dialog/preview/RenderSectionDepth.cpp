/*
 * Counts live sections in one plain int; the pre-increment gives the outermost section depth 1.
 */
#include "dialog/preview/RenderSectionDepth.h"

namespace {
int runningSections = 0;
}

RenderSectionDepth::RenderSectionDepth() : depth(++runningSections) {}

RenderSectionDepth::~RenderSectionDepth()
{
    --runningSections;
}

int RenderSectionDepth::Current()
{
    return runningSections;
}
