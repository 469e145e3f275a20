#include <gtest/gtest.h>

#include <QLocale>
#include <QVariantMap>
#include <initializer_list>
#include <utility>

#include "filters/CreateFilter.h"
#include "filters/SettingXml.h"
#include "parameters/FourCharCode.h"
#include "parameters/ParameterCodes.h"

namespace {

using namespace ParameterCodes;

// What the registry declares for the codes these cases use: GrainStrength a double
// (default 0), GrainRoughness an int 0..100 (default 50), RandomSeed an int without a
// range (default 0), OutputIntensity an int 20..100 (default 100), DyeColor1 a text and
// EnableStrip1 a bool (default false).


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
    const QString roughness = QString::number(GrainRoughness);
    const Case cases[] = {
        {"good values",
         Document(Param(GrainStrength, "12.5") + Param(GrainRoughness, "70") + Param(DyeColor1, "RGB: 1 2 3 ")
                  + Param(EnableStrip1, "true")),
         true, "",
         {{GrainStrength, 12.5},
          {GrainRoughness, 70},
          {DyeColor1, QStringLiteral("RGB: 1 2 3 ")},
          {EnableStrip1, true}}},
        {"int with a fraction is truncated", Document(Param(RandomSeed, "12.7")), true, "", {{RandomSeed, 12}}},
        {"negative fraction truncates toward zero", Document(Param(RandomSeed, "-3.9")), true, "", {{RandomSeed, -3}}},
        {"int that is a word stops the read",
         Document(Param(GrainStrength, "4") + Param(GrainRoughness, "twelve") + Param(EnableStrip1, "true")), false,
         QStringLiteral("could not convert \"twelve\" to int for key %1\n").arg(GrainRoughness),
         {{GrainStrength, 4.0}, {EnableStrip1, false}}},
        {"double that is a word", Document(Param(GrainStrength, "lots")), false,
         QStringLiteral("could not convert \"lots\" to double for key %1\n").arg(GrainStrength),
         {{GrainStrength, 0.0}}},
        {"unknown code is reported and skipped", Document(Param(1234, "5") + Param(GrainRoughness, "60")), true,
         "keyid 1234 does not exist in the new settings\n", {{GrainRoughness, 60}}},
        // Codes are read unsigned; one beyond int is still named as it was written.
        {"unknown code beyond int",
         Document("<param keyid=\"3000000000\">5</param>" + Param(GrainRoughness, "60")), true,
         "keyid 3000000000 does not exist in the new settings\n", {{GrainRoughness, 60}}},
        {"key that is not a number", Document("<param keyid=\"abc\">5</param>" + Param(GrainRoughness, "60")), false,
         "keyid \"abc\" was not a number\n", {{GrainRoughness, 50}}},
        {"value missing", Document("<param keyid=\"" + roughness + "\"/>"), false,
         QStringLiteral("There were no characters for keyid \"%1\" \n").arg(roughness), {}},
        {"truncated document keeps what was read",
         Document(Param(GrainRoughness, "61") + "<param keyid=\"" + QString::number(GrainStrength) + "\">3").replace("</parameters></setting>", ""), false, "Error found while trying to read setting\n", {{GrainRoughness, 61}}},
        // Outside input: numbers beyond the declared range or beyond any number.
        {"out of range int is held to the range", Document(Param(OutputIntensity, "100000")), true, "",
         {{OutputIntensity, 100}}},
        {"below range", Document(Param(OutputIntensity, "-7")), true, "", {{OutputIntensity, 20}}},
        {"negative roughness", Document(Param(GrainRoughness, "-3.9")), true, "", {{GrainRoughness, 0}}},
        {"int beyond int", Document(Param(GrainRoughness, "1e300")), false,
         QStringLiteral("could not convert \"1e300\" to int for key %1\n").arg(GrainRoughness), {{GrainRoughness, 50}}},
        {"infinite double", Document(Param(GrainStrength, "inf")), false,
         QStringLiteral("could not convert \"inf\" to double for key %1\n").arg(GrainStrength), {{GrainStrength, 0.0}}},
        {"not a number", Document(Param(GrainStrength, "nan")), false,
         QStringLiteral("could not convert \"nan\" to double for key %1\n").arg(GrainStrength), {{GrainStrength, 0.0}}},
        {"empty text", QString(), false, "Error found while trying to read setting\n", {{GrainRoughness, 50}}},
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

// Setting files are outside input. Absurd numbers, such as a damaged file or a hostile one
// holds, would make a small render allocate without end; both readers hold them to the
// ranges the controls offer, by one rule.
TEST(ReadSetting, BothReadersHoldAbsurdNumbersToTheDeclaredRanges)
{
    const struct {
        int code;
        const char* text;
        QVariant value;
    } cases[] = {
        {SharpenRadius, "1718175281", 100.0},
        {RelativeGrainSize, "1e9", 5.0},
        {HalationSpread, "1e9", 100.0},
        {BlurRadius, "-1e300", 1.0},
        {GrainStrength, "7.5e5", 200.0},
        {HalationOpacity, "-2000000000", 0},
        {DustSize, "1e5", 100},
        // Without a declared range a number is taken as it is.
        {RandomSeed, "123456789", 123456789},
    };
    QString body;
    for (const auto& c : cases)
        body += Param(c.code, QString::fromLatin1(c.text));
    const Outcome filterRead = Read(Document(body));
    ASSERT_TRUE(filterRead.read) << filterRead.errors.toStdString();
    ParameterMap settingRead = Defaults();
    ASSERT_TRUE(SettingXml::ReadString(Document(body), settingRead));
    for (const auto& c : cases) {
        EXPECT_EQ(filterRead.map.value(c.code), c.value) << FourCharCodeText(c.code);
        EXPECT_EQ(settingRead.value(c.code), c.value) << FourCharCodeText(c.code);
    }
}

TEST(ReadSetting, NamesComeFromLanguagesOrFromAnEarlierFormSetting)
{
    const Outcome current = Read(Document(QString()));
    EXPECT_EQ(current.map.value(SettingNames).toMap().value("en_US"), QVariant("Dusk"));
    EXPECT_EQ(current.map.value(SettingDescriptions).toMap().value("en_US"), QVariant("Soft"));

    const QString earlier = QStringLiteral("<setting name=\"Old\" category=\"Films\"><parameters>%1</parameters></setting>")
                                .arg(Param(GrainRoughness, "55"));
    const Outcome old = Read(earlier);
    EXPECT_TRUE(old.read);
    const QString locale = QLocale::system().name();
    EXPECT_EQ(old.map.value(SettingNames).toMap().value(locale), QVariant("Old"));
    EXPECT_EQ(old.map.value(SettingCategories).toMap().value(locale), QVariant("Films"));
    EXPECT_EQ(old.map.value(GrainRoughness), QVariant(55));

    const Outcome stopped = Read(Document("<param keyid=\"abc\">1</param>"));
    EXPECT_EQ(stopped.map.value(SettingNames).toMap().value("en_US"), QVariant("Dusk"));
}

// The filter's own reader holds documents to the same limits as the setting reader.
TEST(ReadSetting, RefusesWhatTheSettingReaderRefuses)
{
    const QString tooLongName = QString(SettingXml::MaximumNameLength + 1, 'n');
    const struct
    {
        const char* what;
        QString text;
        bool read;
        const char* lastError;
    } cases[] = {
        {"a name as long as typed", Document(QString()).replace("Dusk", QString(SettingXml::MaximumNameLength, 'n')),
         true, nullptr},
        {"a longer name", Document(QString()).replace("Dusk", tooLongName), false,
         "The setting holds a name, category or description longer than a user types"},
        {"a longer name in the earlier form",
         QStringLiteral("<setting name=\"%1\" category=\"Films\"></setting>").arg(tooLongName), false,
         "The setting holds a name, category or description longer than a user types"},
        {"a longer description", Document(QString()).replace("Soft", QString(SettingXml::MaximumDescriptionLength + 1, 'd')),
         false, "The setting holds a name, category or description longer than a user types"},
        {"an entity", Document(Param(GrainRoughness, "&e;")).replace("<setting ", "<!DOCTYPE setting [<!ENTITY e \"55\">]><setting "),
         false, "Error found while trying to read setting"},
        {"a document larger than read", Document(QString()).leftJustified(int(SettingXml::MaximumDocumentBytes / 2) + 1),
         false, "Error found while trying to read setting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Read(c.text);
        EXPECT_EQ(outcome.read, c.read);
        EXPECT_EQ(outcome.errors, c.lastError ? QString(c.lastError) + '\n' : QString());
        const QString name = outcome.map.value(SettingNames).toMap().value("en_US").toString();
        EXPECT_EQ(name.isEmpty(), !c.read);
    }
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
        {"indices", 1, 1, FilmFormatMedium, ColorSystemSubtractive},
        {"index 0 and 2", 2, 0, FilmFormatLarge, ColorSystemAdditive},
        {"first index", 0, 0, FilmFormat35mm, ColorSystemAdditive},
        {"codes stay", FilmFormatLarge, ColorSystemSubtractive, FilmFormatLarge, ColorSystemSubtractive},
        {"unknown", 7, 5, FilmFormat35mm, ColorSystemAdditive},
        {"negative", -1, -1, FilmFormat35mm, ColorSystemAdditive},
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
    EXPECT_EQ(broken.map.value(FilmFormat), QVariant(FilmFormatMedium));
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
