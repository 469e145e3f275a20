#pragma once

#include "render/pixels/FloatLanes.h"

// Where a coordinate lies along one axis of a unit lattice: the cell's lower edge, the
// offset from it and its cubic fade 3t^2 - 2t^3. A noise that shares one axis among many
// points (a row's pixels) works it out once.
template <typename Floats>
struct LatticeAxis
{
    using Ints = decltype(FloorToInt(Floats{}));

    Ints cell;
    Floats offset;
    Floats fade;

    static LatticeAxis At(Floats position)
    {
        LatticeAxis axis;
        axis.cell = FloorToInt(position);
        axis.offset = position - ToFloat(axis.cell);
        axis.fade = axis.offset * axis.offset * (3.0f - 2.0f * axis.offset);
        return axis;
    }
};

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
        const LatticeAxis<Floats> across = LatticeAxis<Floats>::At(x);
        const LatticeAxis<Floats> down = LatticeAxis<Floats>::At(y);
        return LatticeCell{across.cell, down.cell, across.offset, down.offset, across.fade, down.fade};
    }
};
