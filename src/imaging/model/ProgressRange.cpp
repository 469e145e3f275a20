/*
 * Forwards progress linearly rescaled, so ranges can nest.
 */
#include "imaging/model/ProgressRange.h"

void ProgressRange::Update(double fraction)
{
    // From 0.5 to 0.9, 0.25 becomes 0.6.
    parent->Update(start + (end - start) * fraction);
}
