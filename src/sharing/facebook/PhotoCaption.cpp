#include "sharing/facebook/PhotoCaption.h"

#include <QFileInfo>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"

namespace {

QString PartLine(const char* label, const ParameterMap& parameters, int enabledCode, int nameCode)
{
    const QString value =
        GetBoolParameter(parameters, enabledCode) ? GetStringParameter(parameters, nameCode) : QStringLiteral("OFF");
    return QString::fromLatin1(label) + QStringLiteral(": ") + value + '\n';
}

} // namespace

QString PhotoCaption(const QString& inputPath, const ParameterMap& parameters)
{
    using namespace ParameterCodes;
    return QFileInfo(inputPath).completeBaseName() + '\n'
           + PartLine("Film", parameters, FilmControlEnabled, FilmPartialSettingName)
           + PartLine("Mood", parameters, LensControlEnabled, LensPartialSettingName)
           + PartLine("Frame", parameters, FrameControlEnabled, FramePartialSettingName);
}

bool IsTooSkinny(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const double ratio = double(width) / height;
    return ratio <= 0.333 || ratio >= 3.0;
}
