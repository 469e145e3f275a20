#include "dialog/help/ProductManual.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include "application/BaseGraphicsApplication.h"

namespace {

// The machine's shared application-data folder: the system's first data folder, after
// the user's own.
QString CommonAppDataFolder()
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    return folders.size() > 1 ? QDir::fromNativeSeparators(folders.at(1)) : QString();
}

} // namespace

QString ProductManualPath()
{
    const QString folder = CommonAppDataFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/Brevane/") + BaseGraphicsApplication::ProductName() + QLatin1Char('/')
           + BaseGraphicsApplication::ManualFileName();
}
