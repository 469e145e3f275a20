#pragma once

#include <QString>

#include "parameters/ParameterMap.h"

// Writes every parameter the setting file at path stores into parameters, keeping the
// others, and marks the result as no user setting. A file that cannot be read changes
// nothing; one with broken XML leaves the map empty (as the setting reader does). False
// when the file was not read.
bool LoadFactorySettingInto(const QString& path, ParameterMap& parameters);
