/*
 * Holds a fixed-length colour list that Add changes in memory only; the settings are written in
 * the destructor alone.
 */
#include "controls/color/ColorHistory.h"

#include <QSettings>

namespace {

const QString Group = QStringLiteral("ColorHistory");

} // namespace

ColorHistory::ColorHistory() : colors(Size)
{
    QSettings settings;
    settings.beginGroup(Group);
    for (int i = 0; i < Size; ++i)
        colors[i].FromString(settings.value(QString::number(i), QString()).toString());
}

ColorHistory::~ColorHistory()
{
    QSettings settings;
    settings.beginGroup(Group);
    for (int i = 0; i < Size; ++i)
        settings.setValue(QString::number(i), colors[i].ToString());
}

void ColorHistory::Add(const BVColor& color)
{
    // Dropping one before adding one keeps the length at Size, which the destructor's loop
    // indexes.
    colors.removeLast();
    colors.prepend(color);
}
