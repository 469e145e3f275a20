#pragma once

#include <QMap>
#include <QVariant>

#include "parameters/FourCharCode.h"

// A complete set of effect parameter values: four-character code to value, ordered by
// ascending code. It is implicitly shared, so whole-map copies (per photo, per undo step,
// per render) are cheap and a change never reaches another holder.
class ParameterMap : public QMap<int, QVariant>
{
public:
    // Codes of the three multi-language maps every new map starts with.
    static constexpr int MultiLanguageSettingName = FourCharCode("SEls");
    static constexpr int MultiLanguageCategoryName = FourCharCode("SElc");
    static constexpr int MultiLanguageDescription = FourCharCode("SEld");

    // Holds the three empty multi-language maps (name, category, description).
    ParameterMap();
    ParameterMap(const QMap<int, QVariant>& other) : QMap<int, QVariant>(other) {}
};

Q_DECLARE_METATYPE(ParameterMap)
