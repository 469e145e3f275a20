#pragma once

#include "parameters/ParameterMap.h"

// The product's effect comes in three parts, film, mood and frame, each chosen from presets
// that store the name of the preset for the part, and each switched on or off as a whole: a
// switched-off part renders as if it had no parameters.
//
// A preset of a part is chosen to be seen: a setting that names the preset of a part but
// leaves its switch alone turns that part on. Settings that store the switch (the neutral
// setting, a whole effect saved by the user) keep theirs.
void SwitchOnThePartsItChooses(ParameterMap& setting);
