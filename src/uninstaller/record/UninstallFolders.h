#pragma once

#include <QString>

// The folders the uninstaller works in. The installation's own places come from where
// this uninstaller is installed, never from the environment: the root part has none. Only
// the current user's own folders follow the XDG variables, as the program's do, and only
// the user's part reads them; tests fill all of them with temporary folders.
class UninstallFolders
{
public:
    // The current user's settings store (XDG_CONFIG_HOME).
    QString userSettings;
    // The current user's application data (XDG_DATA_HOME).
    QString userData;
    // The prefix this uninstaller was installed into; empty when it lies in no installed
    // program folder.
    QString prefix;
    // The system-wide settings store that the install of that prefix wrote its record into.
    QString systemSettings;
    // The program folder this uninstaller lies in, when it lies in one; empty where nothing
    // tells (tests fill the other folders alone).
    QString programFolder;

    // The current user's own folders alone, as the environment names them (the user's
    // part's).
    static UninstallFolders ForThisUser();
    // The folders of the uninstaller whose program lies in programFolder, as its start named
    // that folder (links are resolved), and none of the user's (the root part's): its prefix
    // is the folder above its program folder (<prefix>/lib/Caskel/Ombrel); run from anywhere
    // else, such as the build folder, it has none and no system-wide store. The program
    // itself may run from a copy in memory, which lies nowhere.
    static UninstallFolders ForProgramFolder(const QString& programFolder);

    // The prefix of an uninstaller in programFolder; empty when that is no installed
    // program folder.
    static QString PrefixOf(const QString& programFolder);
    // Where the install into prefix keeps the system-wide store: below an absolute
    // sysconfdir, in /etc for the prefix /usr, else below <prefix>/<sysconfdir>; each
    // with the XDG folder "xdg".
    static QString SystemSettingsOf(const QString& prefix, const QString& sysconfdir);
};
