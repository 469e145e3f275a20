#pragma once

#include <QStringList>
#include <functional>

#include "uninstaller/shared/UninstallFolders.h"

class UninstallReport;
class UserPart;

// The uninstaller's run: the product name from the command line, the rights check, the
// question, the uninstall and the final message. Only the first argument after the
// program's name is used. It is the root part's; the question and the messages are the
// user's part's to show.
class UninstallerProgram
{
public:
    static constexpr int NoProductName = -1;
    // The system's "not an administrator" code, kept so scripts can tell it apart.
    static constexpr int MissingRights = 1244;
    static constexpr int Finished = 0;
    // The product is not installed where this uninstaller lies.
    static constexpr int NotInstalled = 3;
    // An option other than --help and --version.
    static constexpr int UnknownOption = 2;
    // The uninstall ran, but some of its steps failed: the final message lists them.
    static constexpr int StepsFailed = 4;
    // The installation record could have been written by someone other than root: nothing
    // was removed.
    static constexpr int RecordNotBelieved = 5;
    // Nobody could be asked (no display for the question): the code -1, as without a
    // product name. Nothing was removed.
    static constexpr int NobodyAsked = -1;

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
