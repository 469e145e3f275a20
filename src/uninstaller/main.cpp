#include <QApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <memory>
#include <unistd.h>

#include "uninstaller/UnattendedDialogs.h"
#include "uninstaller/UninstallFolders.h"
#include "uninstaller/UninstallerProgram.h"

namespace {

// Variables with which a session points Qt at plug-ins, styles and themes to load. Run as
// root in a user's environment (sudo -E), any of them would map the user's code into a
// process with every right: root takes Qt's plug-ins from where Qt itself was installed
// (and Qt adds the program's own folder), never from the environment.
const char* const PluginVariables[] = {"QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_PLATFORMTHEME",
                                       "QT_QPA_GENERIC_PLUGINS", "QT_STYLE_OVERRIDE", "QT_IM_MODULE"};

void TakePluginsFromTheInstallationAlone()
{
    for (const char* variable : PluginVariables)
        qunsetenv(variable);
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
    if (::geteuid() == 0 || ::getuid() == 0)
        TakePluginsFromTheInstallationAlone();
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
    UninstallerProgram program(UninstallFolders::ForThisProgram());
    const int exitCode = program.Run(arguments);
    UninstallerDialogs::Install(nullptr);
    return exitCode;
}
