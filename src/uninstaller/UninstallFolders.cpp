/*
 * Works out the folders of this installation from where the running program lies, with the
 * configured paths as a fallback. The prefix comes first because the system settings folder is
 * derived from it.
 */
#include "uninstaller/UninstallFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "uninstaller/InstallationKey.h"

UninstallFolders UninstallFolders::ForThisProgram()
{
    UninstallFolders folders;
    folders.userSettings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    folders.userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    folders.prefix =
        PrefixOf(QCoreApplication::applicationDirPath(), QString::fromUtf8(OMBREL_CONFIGURED_INSTALL_PREFIX));
    folders.systemSettings = SystemSettingsOf(folders.prefix, QString::fromUtf8(OMBREL_CONFIGURED_SYSCONFDIR));
    return folders;
}

QString UninstallFolders::PrefixOf(const QString& programFolder, const QString& configuredPrefix)
{
    // This uninstaller is installed into Ombrel's program folder.
    const QString prefix = InstallationKey::PrefixOfProgramFolder(programFolder, QStringLiteral("Ombrel"));
    // An empty prefix means that the program folder did not reveal one.
    return prefix.isEmpty() ? QDir::cleanPath(configuredPrefix) : prefix;
}

// With "etc", the prefix /opt/x gives /opt/x/etc/xdg, but /usr gives /etc/xdg instead of
// /usr/etc/xdg. An absolute "/etc" gives /etc/xdg whatever the prefix.
QString UninstallFolders::SystemSettingsOf(const QString& prefix, const QString& sysconfdir)
{
    if (QDir::isAbsolutePath(sysconfdir))
        return QDir::cleanPath(sysconfdir + QStringLiteral("/xdg"));
    if (QDir::cleanPath(prefix) == QLatin1String("/usr"))
        return QStringLiteral("/etc/xdg");
    return QDir::cleanPath(prefix + QLatin1Char('/') + sysconfdir + QStringLiteral("/xdg"));
}
