#pragma once

#include <QString>

#include "parameters/ParameterMap.h"

// Writes a setting's name, category and description into its map. Under the same name and
// category only the description in the system's language changes, and the other languages'
// texts stay; a new name or category keeps the texts of the system's language alone.
void StoreSettingTexts(ParameterMap& map, const QString& name, const QString& category, const QString& description);

// The system's language as setting files name it ("en_US").
QString SystemLanguage();

// The description of a setting map in the system's language; empty when it has none.
QString SystemLanguageDescription(const ParameterMap& map);
