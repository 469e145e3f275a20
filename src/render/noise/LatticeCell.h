#pragma once

#include "render/pixels/FloatLanes.h"

// Where a point lies in a unit lattice: the cell's lower corner (i, j), the offsets from
// it and their cubic fades 3t^2 - 2t^3, which the multi-octave noises blend corners with.
// Floats is float for one point or FloatLanes for a group of points.
template <typename Floats>
struct LatticeCell
{
    using Ints = decltype(FloorToInt(Floats{}));

    Ints i;
    Ints j;
    Floats dx;
    Floats dy;
    Floats fx;
    Floats fy;

    static LatticeCell At(Floats x, Floats y)
    {
        LatticeCell cell;
        cell.i = FloorToInt(x);
        cell.j = FloorToInt(y);
        cell.dx = x - ToFloat(cell.i);
        cell.dy = y - ToFloat(cell.j);
        cell.fx = cell.dx * cell.dx * (3.0f - 2.0f * cell.dx);
        cell.fy = cell.dy * cell.dy * (3.0f - 2.0f * cell.dy);
        return cell;
    }
};
