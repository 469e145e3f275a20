/*
 * Builds the manual's path by joining strings without looking at the disk, so a caller must check
 * that the file exists.
 */
#include "dialog/help/ProductManual.h"

#include "application/BaseGraphicsApplication.h"

QString ProductManualPath()
{
    const QString folder = BaseGraphicsApplication::CommonAppDataFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/Brevane/") + BaseGraphicsApplication::ProductName() + QLatin1Char('/')
           + BaseGraphicsApplication::ManualFileName();
}
