#include <QApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <memory>
#include <unistd.h>

#include "uninstaller/RootEnvironment.h"
#include "uninstaller/UnattendedDialogs.h"
#include "uninstaller/UninstallFolders.h"
#include "uninstaller/UninstallerProgram.h"

namespace {

// Run as root in a user's environment (sudo -E), a variable naming Qt plug-ins, GL
// drivers, GTK modules or configuration would map the user's code into a process with
// every right: root keeps a short list of variables, and takes Qt's plug-ins from where
// Qt itself was installed (and Qt adds the program's own folder).
void KeepOnlyWhatRootMayTrust()
{
    RootEnvironment::ApplyToThisProcess();
    QCoreApplication::setLibraryPaths({QLibraryInfo::location(QLibraryInfo::PluginsPath)});
}

} // namespace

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
    // The user's own folders are read while the variables that name them are still there.
    const UninstallFolders userFolders = UninstallFolders::ForThisUser();
    if (::geteuid() == 0 || ::getuid() == 0)
        KeepOnlyWhatRootMayTrust();
    // Qt reads options of its own (plug-in paths, styles) from the command line: it gets
    // the program's name alone, as the product name was taken above.
    int qtArgumentCount = 1;
    UnattendedDialogs unattendedDialogs;
    std::unique_ptr<QCoreApplication> application;
    if (unattended) {
        application = std::make_unique<QCoreApplication>(qtArgumentCount, argv);
        UninstallerDialogs::Install(&unattendedDialogs);
    } else {
        application = std::make_unique<QApplication>(qtArgumentCount, argv);
    }
    UninstallerProgram program(UninstallFolders::ForThisProgram(userFolders));
    const int exitCode = program.Run(arguments);
    UninstallerDialogs::Install(nullptr);
    return exitCode;
}
