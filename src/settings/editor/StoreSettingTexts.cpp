#include "settings/editor/StoreSettingTexts.h"

#include <QLocale>
#include <QVariantMap>

#include "parameters/ParameterCodes.h"

namespace {

QVariantMap OneLanguage(const QString& text)
{
    return QVariantMap{{SystemLanguage(), text}};
}

// Sets the system language's entry of one multi-language map, keeping the others.
void SetSystemLanguageText(ParameterMap& map, int code, const QString& text)
{
    QVariantMap texts = map.value(code).toMap();
    texts.insert(SystemLanguage(), text);
    map.insert(code, texts);
}

} // namespace

QString SystemLanguage()
{
    return QLocale::system().name();
}

QString SystemLanguageDescription(const ParameterMap& map)
{
    return map.value(ParameterCodes::SettingDescriptions).toMap().value(SystemLanguage()).toString();
}

void StoreSettingTexts(ParameterMap& map, const QString& name, const QString& category, const QString& description)
{
    using namespace ParameterCodes;
    if (map.value(SettingName).toString() == name && map.value(SettingCategory).toString() == category) {
        // A file keeps only the languages that have a name, so a description in a language
        // without one would be lost and a map without any name could not be read back.
        if (!map.value(SettingNames).toMap().contains(SystemLanguage())) {
            SetSystemLanguageText(map, SettingNames, name);
            SetSystemLanguageText(map, SettingCategories, category);
        }
        SetSystemLanguageText(map, SettingDescriptions, description);
        return;
    }
    map.insert(SettingName, name);
    map.insert(SettingCategory, category);
    map.insert(SettingNames, OneLanguage(name));
    map.insert(SettingCategories, OneLanguage(category));
    map.insert(SettingDescriptions, OneLanguage(description));
}
