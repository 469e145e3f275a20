/*
 * Turns the mixer's text into numbers without ever failing: a bad field becomes 0, a bad field
 * count changes nothing.
 */
#include "render/blackandwhite/ChannelMixerSetting.h"

#include <QStringList>
#include <cmath>

namespace {

double Weight(const QString& field)
{
    bool ok = false;
    // QString::toDouble reads the C locale's numbers, never the user's.
    const double value = field.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

void ParseChannelMixer(const QString& text, ChannelMixerSetting& setting)
{
    // Empty fields are kept, so a doubled blank gives five fields and the text is ignored.
    const QStringList fields = text.split(QLatin1Char(' '));
    if (fields.size() != 4)
        return;
    setting.red = Weight(fields.at(0));
    setting.green = Weight(fields.at(1));
    setting.blue = Weight(fields.at(2));
    setting.equalize = fields.at(3) != QLatin1String("0");
}
