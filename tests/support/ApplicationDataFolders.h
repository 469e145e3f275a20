#pragma once

#include <QString>

#include "support/TempFolder.h"

// The user's and the shared application data folders point into private folders for one
// test; the shared one starts without the program's folder.
class ApplicationDataFolders
{
public:
    ApplicationDataFolders()
    {
        qputenv("XDG_DATA_HOME", user.path().toUtf8());
        qputenv("XDG_DATA_DIRS", shared.path().toUtf8());
    }

    // The program's folders below each: the shared one holds the factory settings, the
    // user's one the user's settings, each in a folder per filter class.
    QString SharedProgramFolder() const { return shared.path() + "/Caskel/Ombrel"; }
    QString UserProgramFolder() const { return user.path() + "/Caskel/Ombrel"; }

    TempFolder user;
    TempFolder shared;
};
