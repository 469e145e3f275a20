#pragma once

// Edge of the square render tiles of a full-size render: baseEdge plus up to 2000 pixels
// as the "Favor Speed Factor" preference (0 to 100, default 50) favours speed over memory.
// The preference is read afresh on every call; text that is not a number reads as 0.
int SpeedPreferenceTileEdge(int baseEdge);
