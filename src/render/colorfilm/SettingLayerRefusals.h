#pragma once

#include <QStringList>

#include "parameters/ParameterMap.h"

// Why a render of a photo with these parameters leaves layers out: each of the setting's
// three layer compositions (textures and frames, multiple exposures, light leaks) refused
// whole for its size, and each texture refused for its declared size (see
// LayerComposition::Refusals); empty when the render leaves nothing out for the limits.
// The render itself goes on without them; this is what the user is told. It reads the
// textures' headers, so it runs off the GUI thread. Throws nothing: a check that fails
// tells nothing, and the render finds what it can read.
QStringList SettingLayerRefusals(const ParameterMap& parameters);
