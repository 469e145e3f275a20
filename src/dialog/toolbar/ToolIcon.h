#pragma once

#include <QIcon>
#include <QString>

// A tool icon of the filter window: the compiled-in pair ":/icons/<name>_24_normal.png"
// for the icon's normal look and ":/icons/<name>_24_active.png" for its active look.
QIcon ToolIcon(const QString& name);
