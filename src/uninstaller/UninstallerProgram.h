#pragma once

#include <QStringList>
#include <functional>

#include "uninstaller/UninstallFolders.h"

class UninstallReport;

// The uninstaller's run: the product name from the command line, the rights check, the
// question, the uninstall and the final message. Only the first argument after the
// program's name is used.
class UninstallerProgram
{
public:
    static constexpr int NoProductName = -1;
    // The system's "not an administrator" code, kept so scripts can tell it apart.
    static constexpr int MissingRights = 1244;
    static constexpr int Finished = 0;
    // The product is not installed where this uninstaller lies.
    static constexpr int NotInstalled = 3;

    explicit UninstallerProgram(const UninstallFolders& folders);

    // Replaces the check of this process's rights (tests run as any user).
    void SetRightsCheck(std::function<bool()> hasRights);

    // Returns the exit code; 0 also when the user answers No or a step failed.
    int Run(const QStringList& arguments);

private:
    void ShowOutcome(const UninstallReport& report) const;

    UninstallFolders folders_;
    std::function<bool()> hasRights_;
};
