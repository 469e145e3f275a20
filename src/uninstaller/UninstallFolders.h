#pragma once

#include <QString>

// The folders the uninstaller works in, found the way the program itself finds them
// (the XDG locations through QStandardPaths), so both agree on where an installation
// lives. Read once from the environment; tests fill them with temporary folders.
class UninstallFolders
{
public:
    // The current user's settings store (XDG_CONFIG_HOME).
    QString userSettings;
    // The system-wide settings store: the first XDG_CONFIG_DIRS entry, where QSettings
    // keeps its system scope.
    QString systemSettings;
    // The current user's application data (XDG_DATA_HOME).
    QString userData;
    // Application data shared by all users: the first XDG_DATA_DIRS entry, where the
    // program looks for its factory settings and textures.
    QString commonData;
    QString home;

    static UninstallFolders FromEnvironment();

    // The product's shared data folder: the publisher's folder, then the product's.
    QString SharedDataFolder(const QString& product) const;
    // The prefix of the installation: the folder that holds the shared data location
    // (/usr/local for /usr/local/share). Program folders, command links and shared
    // data all lie below it.
    QString InstallationRoot() const;
};
