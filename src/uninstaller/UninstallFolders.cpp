#include "uninstaller/UninstallFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

namespace {

// QStandardPaths lists the user's own folder first and the system's folders after it.
QString FirstSystemLocation(QStandardPaths::StandardLocation location)
{
    const QStringList folders = QStandardPaths::standardLocations(location);
    return folders.size() > 1 ? folders.at(1) : QString();
}

} // namespace

UninstallFolders UninstallFolders::FromEnvironment()
{
    UninstallFolders folders;
    folders.userSettings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    folders.systemSettings = FirstSystemLocation(QStandardPaths::GenericConfigLocation);
    folders.userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    folders.commonData = FirstSystemLocation(QStandardPaths::GenericDataLocation);
    folders.home = QDir::homePath();
    return folders;
}

QString UninstallFolders::SharedDataFolder(const QString& product) const
{
    if (commonData.isEmpty())
        return QString();
    return commonData + QStringLiteral("/Caskel/") + product;
}

QString UninstallFolders::InstallationRoot() const
{
    if (commonData.isEmpty())
        return QString();
    return QDir::cleanPath(commonData + QStringLiteral("/.."));
}
