/*
 * Adds a share of 2000 pixels, set by the stored preference, to baseEdge.
 */
#include "render/framework/SpeedPreferenceTileEdge.h"

#include <QSettings>
#include <algorithm>

#include "parameters/PreferenceKeys.h"

int SpeedPreferenceTileEdge(int baseEdge)
{
    const int factor = QSettings().value(PreferenceKeys::FavorSpeedFactor, PreferenceKeys::FavorSpeedFactorDefault).toInt();
    const double share = std::clamp(factor * 0.01, 0.0, 1.0);
    // Factor 50 gives share 0.5, so baseEdge + 1000.
    return static_cast<int>(share * 2000.0) + baseEdge;
}
