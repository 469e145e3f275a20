#include <gtest/gtest.h>

#include <QLocale>
#include <QVariantMap>
#include <initializer_list>
#include <utility>

#include "filters/CreateFilter.h"
#include "filters/SettingXml.h"

namespace {

constexpr int FilmFormat = FourCharCode("CGff");
constexpr int ColorSystem = FourCharCode("CGcs");
constexpr int GrainStrength = FourCharCode("CGst"); // double, default 0
constexpr int Roughness = FourCharCode("CGgo");     // int 0..100, default 50
constexpr int RandomSeed = FourCharCode("RndS");    // int without a range, default 0
constexpr int OutputIntensity = FourCharCode("Intn"); // int 20..100, default 100
constexpr int Dye1 = FourCharCode("CFd1");           // text
constexpr int Strip1 = FourCharCode("CFs1");         // bool, default false

QString Param(int code, const QString& text)
{
    return QStringLiteral("<param keyid=\"%1\">%2</param>").arg(code).arg(text);
}

QString Document(const QString& body, const QString& settingAttributes = QStringLiteral("bvxml_version=\"1\""))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<setting set=\"Ombrel\" filter=\"ColorFilm\" %1>"
                          "<languages><lang locale=\"en_US\" name=\"Dusk\" category=\"Film\" desc=\"Soft\"/></languages>"
                          "<parameters>%2</parameters></setting>")
        .arg(settingAttributes, body);
}

struct Outcome {
    bool read;
    QString errors;
    ParameterMap map;
};

Outcome Read(const QString& text)
{
    const boost::shared_ptr<Filter> filter = CreateFilter(ColorFilmFilterType);
    Outcome outcome;
    outcome.read = filter->ReadSetting(text, outcome.map, outcome.errors);
    return outcome;
}

ParameterMap Defaults()
{
    ParameterMap map;
    CreateFilter(ColorFilmFilterType)->GetDefaultParameters(map);
    return map;
}

TEST(ReadSetting, ReadsValuesByTheirTypeAndReportsEachProblem)
{
    struct Case {
        const char* name;
        QString text;
        bool read;
        QString errors;
        std::initializer_list<std::pair<int, QVariant>> values; // checked after the read
    };
    const QString roughness = QString::number(Roughness);
    const Case cases[] = {
        {"good values", Document(Param(GrainStrength, "12.5") + Param(Roughness, "70") + Param(Dye1, "RGB: 1 2 3 ")
                                 + Param(Strip1, "true")),
         true, "", {{GrainStrength, 12.5}, {Roughness, 70}, {Dye1, QStringLiteral("RGB: 1 2 3 ")}, {Strip1, true}}},
        {"int with a fraction is truncated", Document(Param(RandomSeed, "12.7")), true, "", {{RandomSeed, 12}}},
        {"negative fraction truncates toward zero", Document(Param(RandomSeed, "-3.9")), true, "", {{RandomSeed, -3}}},
        {"int that is a word stops the read",
         Document(Param(GrainStrength, "4") + Param(Roughness, "twelve") + Param(Strip1, "true")), false,
         QStringLiteral("could not convert \"twelve\" to int for key %1\n").arg(Roughness),
         {{GrainStrength, 4.0}, {Strip1, false}}},
        {"double that is a word", Document(Param(GrainStrength, "lots")), false,
         QStringLiteral("could not convert \"lots\" to double for key %1\n").arg(GrainStrength), {{GrainStrength, 0.0}}},
        {"unknown code is reported and skipped", Document(Param(1234, "5") + Param(Roughness, "60")), true,
         "keyid 1234 does not exist in the new settings\n", {{Roughness, 60}}},
        // Codes are read unsigned; one beyond int is still named as it was written.
        {"unknown code beyond int", Document("<param keyid=\"3000000000\">5</param>" + Param(Roughness, "60")), true,
         "keyid 3000000000 does not exist in the new settings\n", {{Roughness, 60}}},
        {"key that is not a number", Document("<param keyid=\"abc\">5</param>" + Param(Roughness, "60")), false,
         "keyid \"abc\" was not a number\n", {{Roughness, 50}}},
        {"value missing", Document("<param keyid=\"" + roughness + "\"/>"), false,
         QStringLiteral("There were no characters for keyid \"%1\" \n").arg(roughness), {}},
        {"truncated document keeps what was read",
         Document(Param(Roughness, "61") + "<param keyid=\"" + QString::number(GrainStrength) + "\">3").replace("</parameters></setting>", ""), false, "Error found while trying to read setting\n", {{Roughness, 61}}},
        // Outside input: numbers beyond the declared range or beyond any number.
        {"out of range int is held to the range", Document(Param(OutputIntensity, "100000")), true, "",
         {{OutputIntensity, 100}}},
        {"below range", Document(Param(OutputIntensity, "-7")), true, "", {{OutputIntensity, 20}}},
        {"negative roughness", Document(Param(Roughness, "-3.9")), true, "", {{Roughness, 0}}},
        {"int beyond int", Document(Param(Roughness, "1e300")), false,
         QStringLiteral("could not convert \"1e300\" to int for key %1\n").arg(Roughness), {{Roughness, 50}}},
        {"infinite double", Document(Param(GrainStrength, "inf")), false,
         QStringLiteral("could not convert \"inf\" to double for key %1\n").arg(GrainStrength), {{GrainStrength, 0.0}}},
        {"not a number", Document(Param(GrainStrength, "nan")), false,
         QStringLiteral("could not convert \"nan\" to double for key %1\n").arg(GrainStrength), {{GrainStrength, 0.0}}},
        {"empty text", QString(), false, "Error found while trying to read setting\n", {{Roughness, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Read(c.text);
        EXPECT_EQ(outcome.read, c.read);
        EXPECT_EQ(outcome.errors, c.errors);
        for (const auto& value : c.values)
            EXPECT_EQ(outcome.map.value(value.first), value.second) << FourCharCodeText(value.first);
        EXPECT_EQ(outcome.map.size(), Defaults().size()) << "only declared codes, every one of them";
    }
}

TEST(ReadSetting, NamesComeFromLanguagesOrFromAnEarlierFormSetting)
{
    const Outcome current = Read(Document(QString()));
    EXPECT_EQ(current.map.value(ParameterMap::MultiLanguageSettingName).toMap().value("en_US"), QVariant("Dusk"));
    EXPECT_EQ(current.map.value(ParameterMap::MultiLanguageDescription).toMap().value("en_US"), QVariant("Soft"));

    const QString earlier = QStringLiteral("<setting name=\"Old\" category=\"Films\"><parameters>%1</parameters></setting>")
                                .arg(Param(Roughness, "55"));
    const Outcome old = Read(earlier);
    EXPECT_TRUE(old.read);
    const QString locale = QLocale::system().name();
    EXPECT_EQ(old.map.value(ParameterMap::MultiLanguageSettingName).toMap().value(locale), QVariant("Old"));
    EXPECT_EQ(old.map.value(ParameterMap::MultiLanguageCategoryName).toMap().value(locale), QVariant("Films"));
    EXPECT_EQ(old.map.value(Roughness), QVariant(55));

    const Outcome stopped = Read(Document("<param keyid=\"abc\">1</param>"));
    EXPECT_EQ(stopped.map.value(ParameterMap::MultiLanguageSettingName).toMap().value("en_US"), QVariant("Dusk"));
}

TEST(ReadSetting, EarlierFilmFormatsAndColorSystemsBecomeValueCodes)
{
    struct Case {
        const char* name;
        int filmFormat;
        int colorSystem;
        int expectedFormat;
        int expectedSystem;
    };
    const Case cases[] = {
        {"indices", 1, 1, FourCharCode("fiF2"), FourCharCode("CGsu")},
        {"index 0 and 2", 2, 0, FourCharCode("fiF3"), FourCharCode("CGad")},
        {"first index", 0, 0, FourCharCode("fiF1"), FourCharCode("CGad")},
        {"codes stay", FourCharCode("fiF3"), FourCharCode("CGsu"), FourCharCode("fiF3"), FourCharCode("CGsu")},
        {"unknown", 7, 5, FourCharCode("fiF1"), FourCharCode("CGad")},
        {"negative", -1, -1, FourCharCode("fiF1"), FourCharCode("CGad")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Read(Document(Param(FilmFormat, QString::number(c.filmFormat))
                                              + Param(ColorSystem, QString::number(c.colorSystem))));
        EXPECT_TRUE(outcome.read);
        EXPECT_EQ(outcome.map.value(FilmFormat), QVariant(c.expectedFormat));
        EXPECT_EQ(outcome.map.value(ColorSystem), QVariant(c.expectedSystem));
    }
    // The conversion runs whatever the read answered.
    const Outcome broken = Read(Document(Param(FilmFormat, "1") + "<param keyid=\"x\">1</param>"));
    EXPECT_FALSE(broken.read);
    EXPECT_EQ(broken.map.value(FilmFormat), QVariant(FourCharCode("fiF2")));
}

TEST(ReadSetting, WrittenDefaultsReadBackUnchanged)
{
    const boost::shared_ptr<Filter> filter = CreateFilter(OmbrelFilterType);
    ParameterMap defaults;
    filter->GetDefaultParameters(defaults);
    QString text;
    ASSERT_TRUE(SettingXml::WriteString(text, defaults, filter->ClassName()));
    ParameterMap map;
    QString errors;
    EXPECT_TRUE(filter->ReadSetting(text, map, errors));
    EXPECT_EQ(errors, QString());
    EXPECT_TRUE(map == defaults);
}

} // namespace
