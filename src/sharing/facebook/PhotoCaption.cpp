/*
 * Composes the caption line by line from the file name and the effect parameters, and judges a
 * photo's shape by its ratio of width to height.
 */
#include "sharing/facebook/PhotoCaption.h"

#include <QFileInfo>

#include "parameters/EffectParts.h"
#include "parameters/ParameterAccessors.h"

QString PhotoCaption(const QString& inputPath, const ParameterMap& parameters)
{
    // Only the last suffix goes: "a.b.jpg" gives "a.b".
    QString caption = QFileInfo(inputPath).completeBaseName() + '\n';
    for (const EffectPart& part : EffectParts) {
        const QString value = GetBoolParameter(parameters, part.switchCode)
                                  ? GetStringParameter(parameters, part.presetNameCode)
                                  : QStringLiteral("OFF");
        caption += QLatin1String(part.name) + QStringLiteral(": ") + value + '\n';
    }
    return caption;
}

bool IsTooSkinny(int width, int height)
{
    // A size that is not positive counts as not skinny, which also keeps the division from a zero
    // height.
    if (width <= 0 || height <= 0)
        return false;
    const double ratio = double(width) / height;
    return ratio <= 0.333 || ratio >= 3.0;
}
