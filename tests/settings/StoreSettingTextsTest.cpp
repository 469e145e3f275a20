/*
 * Checks how StoreSettingTexts writes a name, category and description in the system's language
 * into a setting that may hold translations. Each test fills a ParameterMap, passes it to the
 * function and compares the maps under SettingNames, SettingCategories and SettingDescriptions,
 * which are keyed by language. The translations stay only while name and category both stay the
 * same; a change of either leaves this language alone in all three maps.
 */
#include "settings/editor/StoreSettingTexts.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include "parameters/ParameterCodes.h"
#include "support/QtPrinters.h"

namespace {

using namespace ParameterCodes;

// A setting as loaded from a file in two languages, the system's and another.
ParameterMap TwoLanguageSetting()
{
    const QString system = SystemLanguage();
    ParameterMap map;
    map.insert(SettingName, "Warm");
    map.insert(SettingCategory, "Mood");
    // "xx_XX" names no real locale, so this entry cannot fall together with the system language's.
    map.insert(SettingNames, QVariantMap{{system, "Warm"}, {"xx_XX", "Chaud"}});
    map.insert(SettingCategories, QVariantMap{{system, "Mood"}, {"xx_XX", "Humeur"}});
    map.insert(SettingDescriptions, QVariantMap{{system, "Sunny"}, {"xx_XX", "Ensoleillé"}});
    return map;
}

TEST(StoreSettingTexts, TheSameNameAndCategoryChangeOnlyThisLanguagesDescription)
{
    ParameterMap map = TwoLanguageSetting();
    StoreSettingTexts(map, "Warm", "Mood", "Bright");

    EXPECT_EQ(map.value(SettingNames), TwoLanguageSetting().value(SettingNames));
    EXPECT_EQ(map.value(SettingCategories), TwoLanguageSetting().value(SettingCategories));
    EXPECT_EQ(map.value(SettingDescriptions),
              QVariant(QVariantMap{{SystemLanguage(), "Bright"}, {"xx_XX", "Ensoleillé"}}));
    EXPECT_EQ(SystemLanguageDescription(map), "Bright");
}

TEST(StoreSettingTexts, ANewNameOrCategoryKeepsOnlyThisLanguage)
{
    // The name alone changes, then the category alone, then the category is emptied. An empty
    // category is a change like the others and is stored as an empty text, not left out.
    const struct
    {
        const char* name;
        const char* category;
    } cases[] = {{"Hot", "Mood"}, {"Warm", "Summer"}, {"Warm", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.category);
        ParameterMap map = TwoLanguageSetting();
        StoreSettingTexts(map, c.name, c.category, "Bright");
        EXPECT_EQ(map.value(SettingName), QVariant(c.name));
        EXPECT_EQ(map.value(SettingCategory), QVariant(c.category));
        EXPECT_EQ(map.value(SettingNames), QVariant(QVariantMap{{SystemLanguage(), c.name}}));
        EXPECT_EQ(map.value(SettingCategories), QVariant(QVariantMap{{SystemLanguage(), c.category}}));
        EXPECT_EQ(map.value(SettingDescriptions), QVariant(QVariantMap{{SystemLanguage(), "Bright"}}));
    }
}

TEST(StoreSettingTexts, ASettingWithoutThisLanguageGainsItSoTheFileKeepsNameAndDescription)
{
    // Name and category known, but held only in another language (or not at all).
    ParameterMap map;
    map.insert(SettingName, "Warm");
    map.insert(SettingCategory, "Mood");
    map.insert(SettingNames, QVariantMap{{"xx_XX", "Warm"}});
    StoreSettingTexts(map, "Warm", "Mood", "Bright");

    EXPECT_EQ(map.value(SettingNames), QVariant(QVariantMap{{SystemLanguage(), "Warm"}, {"xx_XX", "Warm"}}));
    // The input had no SettingCategories at all, so the call has to create that map.
    EXPECT_EQ(map.value(SettingCategories).toMap().value(SystemLanguage()), QVariant("Mood"));
    EXPECT_EQ(SystemLanguageDescription(map), "Bright");
}

} // namespace
