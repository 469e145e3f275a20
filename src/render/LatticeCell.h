#pragma once

#include "render/FloorToInt.h"

// Where a point lies in a unit lattice: the cell's lower corner (i, j), the offsets from
// it and their cubic fades 3t^2 - 2t^3, which the multi-octave noises blend corners with.
struct LatticeCell
{
    int i;
    int j;
    float dx;
    float dy;
    float fx;
    float fy;

    static LatticeCell At(float x, float y)
    {
        LatticeCell cell;
        cell.i = FloorToInt(x);
        cell.j = FloorToInt(y);
        cell.dx = x - static_cast<float>(cell.i);
        cell.dy = y - static_cast<float>(cell.j);
        cell.fx = cell.dx * cell.dx * (3.0f - 2.0f * cell.dx);
        cell.fy = cell.dy * cell.dy * (3.0f - 2.0f * cell.dy);
        return cell;
    }
};
