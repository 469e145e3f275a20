#pragma once

#include "parameters/ParameterDefinition.h"

// The parameter tables of the film filters, in declaration order. Controls, setting files
// and render steps read these through the registry; nothing else repeats them.

// Parameters of the colour-film filter, shared by the product filter (46 rows).
ParameterDeclarationTable ColorFilmParameterDeclarations();

// Parameters of the black-and-white filter (8 rows).
ParameterDeclarationTable BlackAndWhiteParameterDeclarations();

// Parameters every film filter has (34 rows).
ParameterDeclarationTable CommonParameterDeclarations();

// Parameters of the setting itself (name, category, flags, multi-language texts). "Create
// New Layer" only for filters that can output on a new layer, and "Output Intensity" only
// when such a filter also supports an output intensity (7 to 9 rows).
ParameterDeclarationTable SettingParameterDeclarations(int supportsNewLayerOutput, bool supportsOutputIntensity);
