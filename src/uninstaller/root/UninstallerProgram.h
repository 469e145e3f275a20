#pragma once

#include <QStringList>
#include <functional>

#include "uninstaller/record/UninstallFolders.h"

class UninstallReport;
class UserPart;

// The uninstaller's run: the product name from the command line, the rights check, the
// question, the uninstall and the final message. Only the first argument after the
// program's name is used. It is the root part's; the question and the messages are the
// user's part's to show.
class UninstallerProgram
{
public:
    UninstallerProgram(const UninstallFolders& folders, UserPart& user);

    // Replaces the check of this process's rights (tests run as any user).
    void SetRightsCheck(std::function<bool()> hasRights);

    // An argument that starts with "-" is an option, never a product name: --help and
    // --version print to standard output, any other prints the usage to standard error.
    // Answers the exit code, or -1 when there is no option and the run goes on. Needs no
    // application object, so it runs before any display is opened.
    static int RunOption(const QStringList& arguments);

    // Returns the exit code; 0 also when the user answers No, and after --help or --version.
    int Run(const QStringList& arguments);
    // Whether the uninstall ran and none of its steps failed (the run may still end otherwise:
    // its user's part may not have done its share).
    bool Completed() const { return completed_; }

private:
    // Ends the run before the question: says why on standard error and in an error message.
    void Refuse(const QString& why) const;
    // Answers the exit code the outcome calls for.
    int ShowOutcome(const UninstallReport& report);

    UninstallFolders folders_;
    UserPart& user_;
    std::function<bool()> hasRights_;
    bool completed_ = false;
};
