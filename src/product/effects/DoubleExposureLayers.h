#pragma once

#include <QString>
#include <QStringList>

// A double exposure lays other photos over a photo through its multiple-exposure layers
// ('MEly'), whose value is the text of a layer composition.

// One visible layer per photo, in the order given, each at a quarter opacity and never
// turned to the photo's orientation; paths are written with "/" separators. Photos past
// the composition's layer limit are left out.
QString DoubleExposureLayers(const QStringList& photoPaths);

// The text of an empty composition: no double exposure.
QString NoDoubleExposure();

// Whether a layer text shows a double exposure: it holds a layer and its first layer is
// visible. Any text is read; a broken one shows none.
bool ShowsDoubleExposure(const QString& layers);
