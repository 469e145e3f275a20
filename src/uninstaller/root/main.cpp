#include <QStringList>
#include <cstdio>

#include "uninstaller/root/ChannelUserPart.h"
#include "uninstaller/root/PrivilegeSeparation.h"
#include "uninstaller/root/UninstallerProgram.h"
#include "uninstaller/shared/UninstallFolders.h"

namespace {

// The root part: the installation's folders come from where this program lies, never
// from the environment (it has none but PATH and HOME); everything of the user's, the
// question and the messages included, is the user's part's.
int RunRootPart(QStringList arguments)
{
    PrivilegeSeparation::RootPartStart start;
    if (!PrivilegeSeparation::TakeRootPartArguments(arguments, start)) {
        std::fprintf(stderr, "brevane-uninstall: %s is for the uninstaller's own use\n", PrivilegeSeparation::RootPartMark);
        return UninstallerProgram::UnknownOption;
    }
    ChannelUserPart user(start.channel, static_cast<pid_t>(start.userPart), start.output);
    UninstallerProgram program(UninstallFolders::ForThisProgram(), user);
    return user.Finish(program.Run(arguments));
}

} // namespace

// brevane-uninstall PRODUCT: removes an installed product of the maker after asking.
// With BREVANE_UNINSTALL_UNATTENDED=1 nobody is asked and the messages go to standard
// error, for scripts and for the install test; such a run needs no display.
int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.value(1) == QLatin1String(PrivilegeSeparation::RootPartMark))
        return RunRootPart(arguments);
    // Options are answered before anything else starts, with or without a display.
    const int optionExitCode = UninstallerProgram::RunOption(arguments);
    if (optionExitCode >= 0)
        return optionExitCode;
    return PrivilegeSeparation::Start(argc, argv);
}
