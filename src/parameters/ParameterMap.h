#pragma once

#include <QMap>
#include <QVariant>

// A complete set of effect parameter values: four-character code to value, ordered by
// ascending code. It is implicitly shared, so whole-map copies (per photo, per undo step,
// per render) are cheap and a change never reaches another holder.
class ParameterMap : public QMap<int, QVariant>
{
public:
    // Holds the three empty multi-language maps (ParameterCodes::SettingNames,
    // SettingCategories and SettingDescriptions).
    ParameterMap();
    ParameterMap(const QMap<int, QVariant>& other) : QMap<int, QVariant>(other) {}
};

Q_DECLARE_METATYPE(ParameterMap)
