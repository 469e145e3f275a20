#pragma once

#include <QVector>

#include "imaging/color/BVColor.h"

// The six colours picked last, most recent first, shared by every colour control of the
// program. The settings store keeps them between runs in the group "ColorHistory" under
// the keys "0" to "5"; they are read when the history is made and written when it goes.
class ColorHistory
{
public:
    static constexpr int Size = 6;

    // Loads the stored colours; an entry missing or unreadable there is RGB 192, 192, 192.
    ColorHistory();
    ~ColorHistory();

    ColorHistory(const ColorHistory&) = delete;
    ColorHistory& operator=(const ColorHistory&) = delete;

    // The colour becomes entry 0; the oldest entry drops out. A colour already listed is
    // listed again: the history tells what was picked, in order.
    void Add(const BVColor& color);

    QVector<BVColor> colors;
};
