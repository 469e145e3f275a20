#include "filters/ParameterDeclarations.h"
#include "filters/SettingXml.h"
#include "parameters/ParameterRegistry.h"

#include "parameters/FourCharCode.h"
#include "parameters/ParameterCodes.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QLocale>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace ParameterCodes;

// A code no table declares.
constexpr int UndeclaredCode = FourCharCode("zzzz");

const QString ColorFilm = QStringLiteral("ColorFilm");

// The registry as the colour-film filter leaves it: setting files take types and display
// names from it.
class SettingXmlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { DeclareColorFilm(ParameterRegistry::Instance()); }

    // The colour film's defaults alone: the process-wide registry may also hold what other
    // tests of this program declared.
    static ParameterMap ColorFilmDefaults()
    {
        ParameterRegistry colorFilm;
        DeclareColorFilm(colorFilm);
        ParameterMap map;
        colorFilm.InsertDefaults(map);
        return map;
    }

    static void DeclareColorFilm(ParameterRegistry& registry)
    {
        registry.Declare(ColorFilmParameterDeclarations());
        registry.Declare(CommonParameterDeclarations());
        registry.Declare(SettingParameterDeclarations(4, true));
    }

    static QByteArray ReadBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempFolder folder;
};

void SetLanguage(ParameterMap& map, const QString& locale, const QString& name, const QString& category,
                 const QString& description)
{
    const std::pair<int, QString> texts[] = {{SettingNames, name},
                                             {SettingCategories, category},
                                             {SettingDescriptions, description}};
    for (const auto& [code, text] : texts) {
        QVariantMap languageMap = map.value(code).toMap();
        languageMap.insert(locale, text);
        map.insert(code, languageMap);
    }
}

// Values must come back with their variant type too: QVariant(5) equals QVariant(5.0).
void ExpectSameMap(const ParameterMap& actual, const ParameterMap& expected)
{
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        const QVariant value = actual.value(it.key());
        EXPECT_EQ(value.userType(), it.value().userType()) << FourCharCodeText(it.key());
        EXPECT_EQ(value, it.value()) << FourCharCodeText(it.key()) << " reads "
                                     << value.toString().toStdString();
    }
}

// The document form written out by hand: declaration, root with `set`, `filter` and the
// version in that order, one `lang` per locale in key order, then each written parameter
// in code order behind a comment with its display name, four spaces per level, UTF-16
// in the machine's byte order without a byte order mark.
const char* const SmallSettingDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
    "<setting set=\"Ombrel\" filter=\"ColorFilm\" bvxml_version=\"1\">\n"
    "    <languages>\n"
    "        <lang locale=\"en_US\" name=\"Faded Summer\" category=\"Film\" desc=\"\"/>\n"
    "        <lang locale=\"fr_FR\" name=\"\xc3\x89t\xc3\xa9 pass\xc3\xa9\" category=\"\" "
    "desc=\"Chaud &amp; &quot;doux&quot;\"/>\n"
    "    </languages>\n"
    "    <parameters>\n"
    "        <!--Sharpen Amount-->\n"
    "        <param keyid=\"1128690529\">12.5</param>\n"
    "        <!--Sharpen Brightness Only-->\n"
    "        <param keyid=\"1128690540\">false</param>\n"
    "        <!--Warming Color-->\n"
    "        <param keyid=\"1128691555\">RGB: 255 228 191 </param>\n"
    "        <!--Film Format-->\n"
    "        <param keyid=\"1128752742\">1718175282</param>\n"
    "        <!--Image Resize-->\n"
    "        <param keyid=\"1229812339\">1</param>\n"
    "        <!--Film Partial Setting Name-->\n"
    "        <param keyid=\"1347642985\"></param>\n"
    "        <!--Lens Partial Setting Name-->\n"
    "        <param keyid=\"1347644526\">Warm &lt;1&gt; &amp; &quot;soft&quot;</param>\n"
    "        <param keyid=\"2054847098\">3</param>\n"
    "    </parameters>\n"
    "</setting>\n";

QByteArray Utf16LittleEndian(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    return bytes;
}

TEST_F(SettingXmlTest, SmallMapIsWrittenExactlyInTheDocumentForm)
{
    ParameterMap map;
    SetLanguage(map, QStringLiteral("fr_FR"), QStringLiteral("\u00c9t\u00e9 pass\u00e9"), QString(),
                QStringLiteral("Chaud & \"doux\""));
    SetLanguage(map, QStringLiteral("en_US"), QStringLiteral("Faded Summer"), QStringLiteral("Film"), QString());
    map.insert(SettingName, QStringLiteral("derived again by readers"));
    map.insert(SettingCategory, QStringLiteral("derived again by readers"));
    map.insert(IsUserSetting, true);
    map.insert(SettingModified, true);
    map.insert(SharpenAmount, 12.5);
    map.insert(SharpenBrightnessOnly, false);
    map.insert(WarmingColor, QStringLiteral("RGB: 255 228 191 "));
    map.insert(FilmFormat, FilmFormatMedium);
    map.insert(ImageResize, 1.0);
    map.insert(FilmPartialSettingName, QString());
    map.insert(LensPartialSettingName, QStringLiteral("Warm <1> & \"soft\""));
    map.insert(UndeclaredCode, 3);

    const QString path = folder.filePath(QStringLiteral("small.f1s"));
    ASSERT_TRUE(SettingXml::WriteFile(path, map, ColorFilm));
    EXPECT_EQ(ReadBytes(path), Utf16LittleEndian(QString::fromUtf8(SmallSettingDocument)));
}

TEST_F(SettingXmlTest, ColorFilmDefaultsComeBackUnchangedFromTextAndFile)
{
    const ParameterMap defaults = ColorFilmDefaults();
    ASSERT_EQ(defaults.size(), 89);

    QString text;
    ASSERT_TRUE(SettingXml::WriteString(text, defaults, ColorFilm));
    EXPECT_EQ(text.count(QStringLiteral("<param ")), 84);
    ParameterMap fromText;
    // No language holds a name, so the answer is false although every value was read.
    EXPECT_FALSE(SettingXml::ReadString(text, fromText));
    ExpectSameMap(fromText, defaults);

    const QString path = folder.filePath(QStringLiteral("defaults.f1s"));
    ASSERT_TRUE(SettingXml::WriteFile(path, defaults, ColorFilm));
    const QString document = QString::fromUtf16(reinterpret_cast<const char16_t*>(ReadBytes(path).constData()),
                                                ReadBytes(path).size() / 2);
    EXPECT_EQ(document.count(QStringLiteral("<param ")), 82);
    EXPECT_LT(document.indexOf(QStringLiteral("<!--Push Processing-->")), document.indexOf(QStringLiteral("<param ")));
    EXPECT_TRUE(document.contains(QStringLiteral("<param keyid=\"1413901433\">1*^*0*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0</param>\n    </parameters>")));
    ParameterMap fromFile;
    EXPECT_FALSE(SettingXml::ReadFile(path, fromFile));
    ParameterMap expected = defaults;
    expected.remove(IsUserSetting);
    expected.remove(SettingModified);
    ExpectSameMap(fromFile, expected);
}

TEST_F(SettingXmlTest, EditedValuesAndNamesInAnyScriptSurviveAFile)
{
    ParameterMap map = ColorFilmDefaults();
    // U+010D and U+0D1E hold a 0x0D byte in UTF-16, which a text-mode read would drop.
    SetLanguage(map, QStringLiteral("cs_CZ"), QStringLiteral("Le\u010Dn\u00e9 sv\u011btlo"), QStringLiteral("\u0D1E"),
                QStringLiteral("Popis"));
    SetLanguage(map, QStringLiteral("en_US"), QStringLiteral("Summer Light"), QStringLiteral("Mood"),
                QStringLiteral("Warm & <bright>"));
    map.insert(SharpenAmount, 0.1);
    map.insert(GrainStrength, 1e-7);
    map.insert(VignetteSize, -73);
    map.insert(SharpenBrightnessOnly, false);
    map.insert(RandomSeed, 9998);
    map.insert(TextureAndFrameLayers,
               QStringLiteral("1*^*0*^*0*^*Frames/\u010Cern\u00e1 & bl\u00e1.png*^*1*^*1*^*0.7*^*1*^*0*^*0"));
    map.insert(FilterColor, QStringLiteral("RGB: 1 2 3 "));
    // Setting files leave the user flags out.
    map.remove(IsUserSetting);
    map.remove(SettingModified);

    const QString path = folder.filePath(QStringLiteral("edited.f1s"));
    ASSERT_TRUE(SettingXml::WriteFile(path, map, ColorFilm));
    ParameterMap read;
    ASSERT_TRUE(SettingXml::ReadFile(path, read));
    SettingXml::PickLocalizedTexts(map);
    ExpectSameMap(read, map);
}

TEST_F(SettingXmlTest, WritingAFileThatCannotBeCreatedAnswersFalse)
{
    EXPECT_FALSE(SettingXml::WriteFile(folder.filePath(QStringLiteral("missing/x.f1s")), ColorFilmDefaults(), ColorFilm));
    ParameterMap map = ColorFilmDefaults();
    EXPECT_FALSE(SettingXml::ReadFile(folder.filePath(QStringLiteral("missing.f1s")), map));
    ExpectSameMap(map, ColorFilmDefaults());
}

struct MalformedCase
{
    const char* what;
    QByteArray document;
    bool answer;
    // Entries that change from the starting map; none when the read is refused.
    std::vector<std::pair<int, QVariant>> changes;
};

QByteArray Setting(const char* parameters, const char* version = "bvxml_version=\"1\"")
{
    return QByteArray("<?xml version=\"1.0\"?>\n<setting set=\"Ombrel\" filter=\"ColorFilm\" ") + version
           + ">\n<languages><lang locale=\"en_US\" name=\"Start\" category=\"\" desc=\"\"/></languages>\n<parameters>"
           + parameters + "</parameters>\n</setting>\n";
}

QByteArray Param(int code, const char* text)
{
    return "<param keyid=\"" + QByteArray::number(code) + "\">" + text + "</param>";
}

std::vector<MalformedCase> MalformedCases()
{
    const QByteArray valid = Setting(Param(SharpenAmount, "50"));
    return {
        {"truncated", valid.left(valid.size() - 30), false, {}},
        {"truncated in a value", valid.left(valid.indexOf("50") + 1), false, {}},
        {"empty file", QByteArray(), false, {}},
        {"not XML", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false, {}},
        {"mismatched element", Setting(Param(SharpenAmount, "50") + "</param>"), false, {}},
        {"version 2", Setting(Param(SharpenAmount, "50"), "bvxml_version=\"2\""), false, {}},
        {"no version", Setting(Param(SharpenAmount, "50"), ""), false, {}},
        {"unreadable version", Setting(Param(SharpenAmount, "50"), "bvxml_version=\"one\""), false, {}},
        {"values outside a setting", "<parameters>" + Param(SharpenAmount, "50") + "</parameters>", false, {}},
        {"code not a number after a good value",
         Setting(Param(SharpenAmount, "50") + "<param keyid=\"abc\">1</param>"), false, {}},
        {"negative code", Setting("<param keyid=\"-5\">1</param>"), false, {}},
        {"unknown code", Setting(Param(UndeclaredCode, "1")), true, {}},
        {"int from a decimal text", Setting(Param(VignetteSize, "12.7")), true, {{VignetteSize, 12}}},
        {"int truncated toward zero", Setting(Param(VignetteSize, "-3.9")), true, {{VignetteSize, -3}}},
        {"int in exponent form", Setting(Param(VignetteSize, "1.5e1")), true, {{VignetteSize, 15}}},
        {"int from a word", Setting(Param(VignetteSize, "twelve")), true, {}},
        {"int beyond its type", Setting(Param(VignetteSize, "1e30")), true, {}},
        {"double", Setting(Param(ImageResize, "0.75")), true, {{ImageResize, 0.75}}},
        {"double not a number", Setting(Param(ImageResize, "nan")), true, {}},
        {"double infinite", Setting(Param(ImageResize, "-inf")), true, {}},
        {"double overflowing", Setting(Param(ImageResize, "1e400")), true, {}},
        {"bool true", Setting(Param(PreserveBrightness, "true")), true, {{PreserveBrightness, true}}},
        {"bool with a capital", Setting(Param(SharpenBrightnessOnly, "True")), true, {{SharpenBrightnessOnly, false}}},
        {"empty value", Setting(Param(FilmPartialSettingName, "")), true, {}},
        {"text value", Setting(Param(FilmPartialSettingName, "Dusk &amp; Dawn")), true,
         {{FilmPartialSettingName, QStringLiteral("Dusk & Dawn")}}},
    };
}

TEST_F(SettingXmlTest, MalformedFilesNeverWipeTheCurrentParameters)
{
    ParameterMap start = ColorFilmDefaults();
    SetLanguage(start, QStringLiteral("en_US"), QStringLiteral("Start"), QString(), QString());
    start.insert(SettingName, QStringLiteral("Start"));
    start.insert(PreserveBrightness, false);
    for (const MalformedCase& c : MalformedCases()) {
        SCOPED_TRACE(c.what);
        const QString path = folder.writeFile(QStringLiteral("case.f1s"), c.document);
        ParameterMap map = start;
        EXPECT_EQ(SettingXml::ReadFile(path, map), c.answer);
        ParameterMap expected = start;
        for (const auto& [code, value] : c.changes)
            expected.insert(code, value);
        ExpectSameMap(map, expected);
    }
}

TEST_F(SettingXmlTest, NamesArePickedForTheUserLanguageThenEnglishThenTheFirstHeld)
{
    struct Case
    {
        const char* locale;
        std::vector<const char*> locales;
        bool answer;
        const char* name;
    };
    const Case cases[] = {
        {"de_DE", {"en_US", "fr_FR"}, true, "name en_US"},
        {"de_DE", {"ja_JP", "fr_FR"}, true, "name fr_FR"},
        {"de_DE", {"de_DE", "en_US"}, true, "name de_DE"},
        {"de_DE", {}, false, ""},
    };
    for (const Case& c : cases) {
        ParameterMap map;
        for (const char* locale : c.locales)
            SetLanguage(map, QString::fromLatin1(locale), QStringLiteral("name ") + locale,
                        QStringLiteral("category ") + locale, QString());
        EXPECT_EQ(SettingXml::PickLocalizedTexts(map, QString::fromLatin1(c.locale)), c.answer);
        EXPECT_EQ(map.value(SettingName).toString(), QString::fromLatin1(c.name));
        if (c.answer) {
            EXPECT_EQ(map.value(SettingCategory).toString(),
                      QString::fromLatin1(c.name).replace(QStringLiteral("name"), QStringLiteral("category")));
        }
    }
}

TEST_F(SettingXmlTest, HeadersAreReadOnlyFromSettingsOfThisProductFilterAndVersion)
{
    const QString systemLocale = QLocale::system().name();
    const QByteArray languages = "<languages><lang locale=\"en_US\" name=\"Dusk\" category=\"Mood\" desc=\"Evening\"/>"
                                 "<lang locale=\"xx_XX\" name=\"\" category=\"ignored\" desc=\"\"/>"
                                 "<lang locale=\"" + systemLocale.toLatin1() + "\" name=\"Dusk\" category=\"Mood\" desc=\"Here\"/>"
                                 "</languages>";
    struct Case
    {
        const char* what;
        QByteArray root;
        bool answer;
    };
    const Case cases[] = {
        {"matching", "<setting set=\"Ombrel\" filter=\"ColorFilm\" bvxml_version=\"1\">", true},
        {"another product", "<setting set=\"Other\" filter=\"ColorFilm\" bvxml_version=\"1\">", false},
        {"another filter", "<setting set=\"Ombrel\" filter=\"BlackAndWhite\" bvxml_version=\"1\">", false},
        {"another version", "<setting set=\"Ombrel\" filter=\"ColorFilm\" bvxml_version=\"2\">", false},
    };
    for (const Case& c : cases) {
        const QString path = folder.writeFile(QStringLiteral("header.f1s"), c.root + languages + "</setting>");
        QString name, category, description;
        EXPECT_EQ(SettingXml::ReadFileHeader(path, ColorFilm, name, category, description), c.answer) << c.what;
        EXPECT_EQ(name, c.answer ? QStringLiteral("Dusk") : QString()) << c.what;
        EXPECT_EQ(category, c.answer ? QStringLiteral("Mood") : QString()) << c.what;
        EXPECT_EQ(description, c.answer ? QStringLiteral("Here") : QString()) << c.what;
    }
}

TEST_F(SettingXmlTest, ADocumentWithoutAUsableLanguageIsReadButAnswersFalse)
{
    const QByteArray document = Setting(Param(VignetteSize, "7")).replace("name=\"Start\"", "name=\"\"");
    ParameterMap map = ColorFilmDefaults();
    EXPECT_FALSE(SettingXml::ReadString(QString::fromUtf8(document), map));
    EXPECT_EQ(map.value(VignetteSize), QVariant(7));
    EXPECT_TRUE(map.value(SettingNames).toMap().isEmpty());
}

// Texts as long as a user could have typed are read by every reader; one character more
// and the whole setting is refused, the map as it was.
TEST_F(SettingXmlTest, TextsLongerThanAUserTypesRefuseTheWholeSetting)
{
    const struct
    {
        const char* attribute;
        const char* before;
        int longest;
        // Where the header read gives it: name, category, description.
        int header;
    } texts[] = {{"name", "Start", SettingXml::MaximumNameLength, 0},
                 {"category", "", SettingXml::MaximumNameLength, 1},
                 {"desc", "", SettingXml::MaximumDescriptionLength, 2}};
    const QString systemLocale = QLocale::system().name();
    for (const auto& text : texts) {
        for (const int length : {text.longest, text.longest + 1}) {
            SCOPED_TRACE(std::string(text.attribute) + " of " + std::to_string(length));
            QByteArray document = Setting(Param(VignetteSize, "7"));
            document.replace(QByteArray(text.attribute) + "=\"" + text.before + '"',
                             QByteArray(text.attribute) + "=\"" + QByteArray(length, 'y') + '"');
            document.replace("en_US", systemLocale.toLatin1());
            const bool typeable = length == text.longest;
            const QString path = folder.writeFile(QStringLiteral("long.f1s"), document);

            ParameterMap map = ColorFilmDefaults();
            EXPECT_EQ(SettingXml::ReadFile(path, map), typeable);
            EXPECT_EQ(map.value(VignetteSize) == QVariant(7), typeable);
            ParameterMap fromText = ColorFilmDefaults();
            EXPECT_EQ(SettingXml::ReadString(QString::fromUtf8(document), fromText), typeable);
            QString header[3];
            EXPECT_EQ(SettingXml::ReadFileHeader(path, ColorFilm, header[0], header[1], header[2]), typeable);
            EXPECT_EQ(header[text.header].size(), typeable ? length : 0);
        }
    }
}

// The last-used setting comes back from the preferences as a text: the same limits hold.
TEST_F(SettingXmlTest, TextsKeptInThePreferencesAreBoundedLikeFiles)
{
    const QByteArray valid = Setting(Param(VignetteSize, "7"));
    const struct
    {
        const char* what;
        QString document;
        bool read;
    } cases[] = {
        {"as large as read", QString::fromUtf8(valid).leftJustified(int(SettingXml::MaximumDocumentBytes / 2)), true},
        {"larger than read", QString::fromUtf8(valid).leftJustified(int(SettingXml::MaximumDocumentBytes / 2) + 1),
         false},
        {"declaring an entity",
         QString::fromUtf8(valid).replace("<setting ", "<!DOCTYPE setting [<!ENTITY e \"7\">]><setting "), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParameterMap map = ColorFilmDefaults();
        EXPECT_EQ(SettingXml::ReadString(c.document, map), c.read);
        EXPECT_EQ(map.value(VignetteSize) == QVariant(7), c.read);
    }
}

} // namespace
