#pragma once

#include <QStringList>

// The curve texts of the four identity tone curves, exactly (0, 0) and (1, 1) without
// adjustments: master curve first, then red, green and blue.
QStringList IdentityToneCurveTexts();
