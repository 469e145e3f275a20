#include "filters/UnitToByte.h"

#include <algorithm>

int UnitToByte(double value)
{
    // Written so that a NaN lands on 0 instead of an undefined conversion.
    if (!(value > 0.0))
        return 0;
    return static_cast<int>(std::min(value, 1.0) * 255.0) & 0xFF;
}
