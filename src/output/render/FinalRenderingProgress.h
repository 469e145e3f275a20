#pragma once

#include <vector>

#include "imaging/model/IntRect.h"
#include "imaging/model/ProgressUpdateSink.h"

// The progress of a whole full-size render in thousandths. Each render tile's share of
// the bar is its share of the area; updates are fractions of the current tile, and the
// value never goes back (a fresh task sink reporting 0 again changes nothing).
class FinalRenderingProgress : public ProgressUpdateSink
{
public:
    explicit FinalRenderingProgress(const std::vector<IntRect>& tiles);

    void Update(double y) override;
    void SetCurrentTile(int index);

    int Progress() const { return progress; }
    int Scale() const { return scale; }

private:
    int progress = 0;
    int currentTile = 0;
    int tileCount = 0;
    int scale = 1000;
    std::vector<double> tileWeights;
    double base = 0.0;
};
