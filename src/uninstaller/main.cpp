#include <QApplication>
#include <QStringList>
#include <memory>

#include "uninstaller/UnattendedDialogs.h"
#include "uninstaller/UninstallFolders.h"
#include "uninstaller/UninstallerProgram.h"

// brevane-uninstall PRODUCT: removes an installed product of the maker after asking.
// With BREVANE_UNINSTALL_UNATTENDED=1 nobody is asked and the messages go to standard
// error, for scripts and for the install test; such a run needs no display.
int main(int argc, char** argv)
{
    // Taken before QApplication removes the options it knows: a product may be named
    // like one of them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    const int optionExitCode = UninstallerProgram::RunOption(arguments);
    if (optionExitCode >= 0)
        return optionExitCode;
    const bool unattended = qEnvironmentVariableIntValue("BREVANE_UNINSTALL_UNATTENDED") == 1;
    UnattendedDialogs unattendedDialogs;
    std::unique_ptr<QCoreApplication> application;
    if (unattended) {
        application = std::make_unique<QCoreApplication>(argc, argv);
        UninstallerDialogs::Install(&unattendedDialogs);
    } else {
        application = std::make_unique<QApplication>(argc, argv);
    }
    UninstallerProgram program(UninstallFolders::ForThisProgram());
    const int exitCode = program.Run(arguments);
    UninstallerDialogs::Install(nullptr);
    return exitCode;
}
