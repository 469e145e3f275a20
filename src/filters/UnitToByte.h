#pragma once

// A colour channel of 0 to 1 as a byte: clamped, scaled by 255 and truncated toward zero.
int UnitToByte(double value);
