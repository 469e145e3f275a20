#pragma once

#include <QList>
#include <QStringList>

// The order a carousel shows its presets in, as indexes into presetNames (the children of
// its category, in tree order): first the presets named in orderList, in that list's order
// (a listed name nobody carries is skipped; of two presets with one listed name the later
// one is shown and the earlier left out), then every preset the list does not name, in tree
// order.
QList<int> PresetOrder(const QStringList& presetNames, const QStringList& orderList);
