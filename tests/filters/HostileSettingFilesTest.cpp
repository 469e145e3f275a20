// Setting files a settings folder may hold whoever put them there (an export gone wrong, a
// sync tool, another person): each is refused by both readers, the header read that lists
// a folder and the full read that loads a setting, in a small address space and without
// running away, and the parameters the full read was given stay as they were.

#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <new>
#include <string>
#include <vector>

#include "filters/CreateFilter.h"
#include "filters/SettingXml.h"
#include "parameters/ParameterCodes.h"
#include "support/AddressSpaceLimit.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"
#include "support/RepeatedDocument.h"
#include "support/RunawayTimeLimit.h"
#include "support/TempFolder.h"

namespace {

using namespace ParameterCodes;

// A real setting is read in well under a mebibyte of memory; 64 MiB leaves room for the
// reader's own buffers and nothing for a text the size of the file.
constexpr rlim_t ReadingMemory = 64 << 20;
// Reading a real setting takes milliseconds; this only stops a runaway.
constexpr std::chrono::seconds ReadingTime{60};
constexpr qint64 Megabytes200 = 200'000'000;
const QByteArray Prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const QByteArray SettingStart = "<setting set=\"Ombrel\" filter=\"ColorFilm\" bvxml_version=\"1\">\n";

QByteArray Language(const QByteArray& name, const QByteArray& category = "Film", const QByteArray& description = "")
{
    return "<languages><lang locale=\"en_US\" name=\"" + name + "\" category=\"" + category + "\" desc=\""
           + description + "\"/></languages>\n";
}

QByteArray Param(int code, const QByteArray& text)
{
    return "<param keyid=\"" + QByteArray::number(code) + "\">" + text + "</param>";
}

// One entity of entityBytes characters, used `uses` times where the document's head ends.
RepeatedDocument QuadraticEntities(const QByteArray& head, int entityBytes, qint64 uses, const QByteArray& tail)
{
    const QByteArray declaration = "<!DOCTYPE setting [<!ENTITY a \"" + QByteArray(entityBytes, 'a') + "\">]>\n";
    return {Prolog + declaration + SettingStart + head, "&a;", uses, tail};
}

// A subset that repeats one parameter entity of a 4000-character comment `uses` times,
// about 5 bytes a use.
RepeatedDocument RepeatedParameterEntity(const QByteArray& head, qint64 uses, const QByteArray& tail)
{
    return {head + "<!DOCTYPE setting [<!ENTITY % p \"<!-- " + QByteArray(4000, 'p') + " -->\">", "%p;", uses,
            "]>\n" + tail};
}

// A text of `characters` x's where the head ends.
RepeatedDocument LongText(const QByteArray& head, qint64 characters, const QByteArray& tail)
{
    return {Prolog + SettingStart + head, QByteArray(1000, 'x'), characters / 1000, QByteArray(int(characters % 1000), 'x') + tail};
}

struct HostileSetting
{
    std::string name;
    RepeatedDocument document;
};

std::vector<HostileSetting> HostileSettings()
{
    const QByteArray parameters = "<parameters>" + Param(GrainStrength, "40") + "</parameters>\n</setting>\n";
    const QByteArray valueStart = Language("Dusk") + "<parameters>" + Param(GrainStrength, "40") + "<param keyid=\""
                                  + QByteArray::number(FilmPartialSettingName) + "\">";
    const QByteArray valueEnd = "</param></parameters>\n</setting>\n";
    const QByteArray nameStart = "<languages><lang locale=\"en_US\" name=\"";
    const QByteArray nameEnd = "\" category=\"\" desc=\"\"/></languages>\n" + parameters;
    // Padding that changes nothing, up to one byte past the limit.
    const QByteArray harmless = Prolog + SettingStart + Language("Dusk") + parameters;
    return {
        // 200 million characters once expanded, from 154 KB: Qt's own limit stops only a
        // single entity longer than 4096 characters.
        {"QuadraticEntitiesInAValue", QuadraticEntities(valueStart, 4000, 50'000, valueEnd)},
        {"QuadraticEntitiesInTheName", QuadraticEntities(nameStart, 4000, 50'000, nameEnd)},
        {"NameOf200MB", LongText(nameStart, Megabytes200, nameEnd)},
        {"NameLongerThanAFileName", LongText(nameStart, SettingXml::MaximumNameLength + 1, nameEnd)},
        {"CategoryLongerThanAFileName",
         LongText("<languages><lang locale=\"en_US\" name=\"Dusk\" category=\"", SettingXml::MaximumNameLength + 1,
                  "\" desc=\"\"/></languages>\n" + parameters)},
        {"DescriptionLongerThanAUserTypes",
         LongText("<languages><lang locale=\"en_US\" name=\"Dusk\" category=\"\" desc=\"",
                  SettingXml::MaximumDescriptionLength + 1, "\"/></languages>\n" + parameters)},
        // A description too long is refused in any language, used or not.
        {"UnusedLanguageWithALongDescription",
         LongText(Language("Dusk").replace("</languages>\n", "") + "<lang locale=\"xx_XX\" name=\"\" desc=\"",
                  SettingXml::MaximumDescriptionLength + 1, "\"/></languages>\n" + parameters)},
        {"ParameterValueOf200MB", LongText(valueStart, Megabytes200, valueEnd)},
        // 800 million characters from 1 MB, made while the subset is read: Qt does so even
        // where no declaration may stand, and refuses it only afterwards.
        {"ParameterEntitiesInTheSubset",
         RepeatedParameterEntity(Prolog, 200'000, SettingStart + Language("Dusk") + parameters)},
        {"DeclarationAfterTheSetting",
         RepeatedParameterEntity(Prolog + SettingStart + Language("Dusk") + parameters, 200'000, "")},
        {"DeclarationInsideTheSetting",
         RepeatedParameterEntity(Prolog + SettingStart + Language("Dusk"), 200'000, parameters)},
        {"HarmlessButOneByteTooLarge", {harmless, " ", SettingXml::MaximumDocumentBytes + 1 - harmless.size(), ""}},
    };
}

class HostileSettingFile : public ::testing::TestWithParam<HostileSetting>
{
};

TEST_P(HostileSettingFile, IsRefusedByBothReadersInLittleMemoryAndTime)
{
    TempFolder folder;
    const QString path = folder.filePath("hostile.f1s");
    ASSERT_TRUE(GetParam().document.WriteFile(path));
    ParameterMap start;
    CreateFilter(ColorFilmFilterType)->GetDefaultParameters(start);
    ParameterMap map = start;
    QString name = "before", category = "before", description = "before";
    bool headerRead = true;
    bool fullRead = true;
    {
        const RunawayTimeLimit time("reading " + GetParam().name, ReadingTime);
        const AddressSpaceLimit memory(ReadingMemory);
        try {
            headerRead = SettingXml::ReadFileHeader(path, "ColorFilm", name, category, description);
            fullRead = SettingXml::ReadFile(path, map);
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "the file took more memory than a setting ever needs";
        }
    }
    EXPECT_FALSE(headerRead);
    EXPECT_FALSE(fullRead);
    EXPECT_TRUE(name.isEmpty() || name == "before") << name.size() << " characters";
    EXPECT_EQ(map, start);
}

INSTANTIATE_TEST_SUITE_P(SettingXml, HostileSettingFile, ::testing::ValuesIn(HostileSettings()), CaseName());

} // namespace
