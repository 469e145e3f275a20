#include "filters/TessaryFilter.h"

#include <QDir>

#include "imaging/ProgramEnvironment.h"
#include "parameters/FourCharCode.h"
#include "filters/ParameterDeclarations.h"
#include "filters/ParameterRegistry.h"

namespace {

constexpr int FilmFormat = FourCharCode("CGff");
constexpr int FilmFormat35mm = FourCharCode("fiF1");
constexpr int FilmFormatMedium = FourCharCode("fiF2");
constexpr int FilmFormatLarge = FourCharCode("fiF3");
constexpr int ColorSystem = FourCharCode("CGcs");
constexpr int ColorSystemAdditive = FourCharCode("CGad");
constexpr int ColorSystemSubtractive = FourCharCode("CGsu");

// Earlier settings stored the film format as an index 0 to 2. Anything unknown becomes
// 35 mm, so a damaged file can never pick a format the grain cannot size.
int FilmFormatCode(int value)
{
    switch (value) {
    case 1:
    case FilmFormatMedium:
        return FilmFormatMedium;
    case 2:
    case FilmFormatLarge:
        return FilmFormatLarge;
    default:
        return FilmFormat35mm;
    }
}

// Earlier settings stored the subtractive colour system as 1.
int ColorSystemCode(int value)
{
    return value == 1 || value == ColorSystemSubtractive ? ColorSystemSubtractive : ColorSystemAdditive;
}

} // namespace

bool TessaryFilter::ReadSetting(const QString& text, ParameterMap& map, QString& errors)
{
    const bool read = Filter::ReadSetting(text, map, errors);
    if (map.contains(FilmFormat))
        map.insert(FilmFormat, FilmFormatCode(map.value(FilmFormat).toInt()));
    if (map.contains(ColorSystem))
        map.insert(ColorSystem, ColorSystemCode(map.value(ColorSystem).toInt()));
    return read;
}

QString TessaryFilter::SettingsFolder() const
{
    const QString userFolder = UserDataFolder();
    return QDir::fromNativeSeparators(userFolder + QStringLiteral("/Brevane/Tessary 2/") + ClassName() + "/");
}

void TessaryFilter::DeclareCommonParameters()
{
    ParameterRegistry::Instance().Declare(CommonParameterDeclarations());
    DeclareSettingParameters();
}
