#pragma once

#include <QString>
#include <vector>

#include "parameters/ParameterMap.h"

// One factory setting as it is written: its name, its category (empty for "Neutral") and
// the parameters the file stores, the language maps of name, category and description
// included.
struct FactoryPreset
{
    QString name;
    QString category;
    ParameterMap parameters;
};

// The factory settings of the product window: "Neutral" (every parameter at the filter's
// default) and the Film, Mood and Frame presets, each storing every parameter of its part
// of the effect. defaults are the filter's declared defaults.
std::vector<FactoryPreset> FactoryPresetTable(const ParameterMap& defaults);
