/*
 * Builds an icon whose two looks come from resource files sharing one stem, both for the Off
 * state.
 */
#include "dialog/toolbar/ToolIcon.h"

QIcon ToolIcon(const QString& name)
{
    const QString stem = QStringLiteral(":/icons/") + name;
    QIcon icon;
    icon.addFile(stem + QStringLiteral("_24_normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(stem + QStringLiteral("_24_active.png"), QSize(), QIcon::Active, QIcon::Off);
    return icon;
}
