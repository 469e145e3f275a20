#include "filters/TessaryFilter.h"

#include <QDir>

#include "platform/ProgramEnvironment.h"
#include "filters/ParameterDeclarations.h"
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterRegistry.h"

namespace {

// Earlier settings stored the film format as an index 0 to 2. Anything unknown becomes
// 35 mm, so a damaged file can never pick a format the grain cannot size.
int FilmFormatCode(int value)
{
    switch (value) {
    case 1:
    case ParameterCodes::FilmFormatMedium:
        return ParameterCodes::FilmFormatMedium;
    case 2:
    case ParameterCodes::FilmFormatLarge:
        return ParameterCodes::FilmFormatLarge;
    default:
        return ParameterCodes::FilmFormat35mm;
    }
}

// Earlier settings stored the subtractive colour system as 1.
int ColorSystemCode(int value)
{
    const bool subtractive = value == 1 || value == ParameterCodes::ColorSystemSubtractive;
    return subtractive ? ParameterCodes::ColorSystemSubtractive : ParameterCodes::ColorSystemAdditive;
}

} // namespace

bool TessaryFilter::ReadSetting(const QString& text, ParameterMap& map, QString& errors)
{
    const bool read = Filter::ReadSetting(text, map, errors);
    if (map.contains(ParameterCodes::FilmFormat))
        map.insert(ParameterCodes::FilmFormat, FilmFormatCode(map.value(ParameterCodes::FilmFormat).toInt()));
    if (map.contains(ParameterCodes::ColorSystem))
        map.insert(ParameterCodes::ColorSystem, ColorSystemCode(map.value(ParameterCodes::ColorSystem).toInt()));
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
