#include "uninstaller/record/UninstallFolders.h"

#include <QFileInfo>
#include <QDir>
#include <QStandardPaths>

#include "uninstaller/record/InstallationKey.h"

UninstallFolders UninstallFolders::ForThisUser()
{
    UninstallFolders folders;
    folders.userSettings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    folders.userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return folders;
}

UninstallFolders UninstallFolders::ForProgramFolder(const QString& startedIn)
{
    UninstallFolders folders;
    const QString programFolder = startedIn.isEmpty() ? QString() : QFileInfo(startedIn).canonicalFilePath();
    folders.prefix = PrefixOf(programFolder);
    if (!folders.prefix.isEmpty()) {
        folders.programFolder = programFolder;
        folders.systemSettings = SystemSettingsOf(folders.prefix, QString::fromUtf8(OMBREL_CONFIGURED_SYSCONFDIR));
    }
    return folders;
}

QString UninstallFolders::PrefixOf(const QString& programFolder)
{
    // This uninstaller is installed into Ombrel's program folder. Anywhere else (moved
    // away, or in the build folder) it knows no installation: guessing one, such as the
    // prefix the build was configured with, would remove an installation it is not part of.
    return InstallationKey::PrefixOfProgramFolder(programFolder, QStringLiteral("Ombrel"));
}

QString UninstallFolders::SystemSettingsOf(const QString& prefix, const QString& sysconfdir)
{
    if (QDir::isAbsolutePath(sysconfdir))
        return QDir::cleanPath(sysconfdir + QStringLiteral("/xdg"));
    if (QDir::cleanPath(prefix) == QLatin1String("/usr"))
        return QStringLiteral("/etc/xdg");
    return QDir::cleanPath(prefix + QLatin1Char('/') + sysconfdir + QStringLiteral("/xdg"));
}
