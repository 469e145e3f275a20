#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

#include "uninstaller/root/ChannelUserPart.h"
#include "uninstaller/root/PrivilegeSeparation.h"
#include "uninstaller/root/UninstallerProgram.h"
#include "uninstaller/files/ExitStatus.h"
#include "uninstaller/record/UninstallFolders.h"

namespace {

// The root part: the installation's folders come from where this program lies, never
// from the environment (it has none but PATH and HOME); everything of the user's, the
// question and the messages included, is the user's part's.
int RunRootPart(int argc, char** argv)
{
    // Started from a copy in memory, it would be known by a number (the copy's descriptor).
    ::prctl(PR_SET_NAME, "brevane-uninstall");
    PrivilegeSeparation::RootPartStart start;
    if (!PrivilegeSeparation::TakeRootPartStart(argc, argv, environ, start)) {
        std::fprintf(stderr, "brevane-uninstall: %s is for the uninstaller's own use\n", PrivilegeSeparation::RootPartMark);
        return ExitStatus::UnknownOption;
    }
    QStringList arguments;
    for (const std::string& argument : start.arguments)
        arguments.append(QString::fromLocal8Bit(QByteArray::fromStdString(argument)));
    // Options are answered before the user's part starts, with or without a display.
    const int optionExitCode = UninstallerProgram::RunOption(arguments);
    if (optionExitCode >= 0)
        return optionExitCode;
    // Where the program it was started from lies: the part itself may run from a copy in memory.
    const std::string programFolder =
        start.program.empty() ? std::string() : start.program.substr(0, start.program.rfind('/'));
    PrivilegeSeparation::UserPartStart started;
    const std::optional<int> notStarted =
        PrivilegeSeparation::StartUserPart(start.callersEnvironment, programFolder, started);
    if (notStarted)
        return *notStarted;
    ChannelUserPart user(started.channel, started.process, started.output, UserPartWaits(), started.startReport);
    UninstallerProgram program(UninstallFolders::ForProgramFolder(QFile::decodeName(programFolder.c_str())), user);
    int exitCode = user.Finish(program.Run(arguments));
    // The part has ended: what root made for it goes now, before any closing line, and a run
    // that leaves it behind is no complete one.
    if (started.runtimeFolder && !started.runtimeFolder->Remove() && exitCode == ExitStatus::Finished)
        exitCode = ExitStatus::StepsFailed;
    // Root's own closing line, its last: the user's part's "Uninstall Complete" is the user's
    // to write, and a run whose part did not do its share does not end as a complete one.
    if (program.Completed() && exitCode == ExitStatus::Finished)
        std::fprintf(stderr, "brevane-uninstall: Uninstall Complete\n");
    return exitCode;
}

} // namespace

// brevane-uninstall PRODUCT: removes an installed product of the maker after asking.
// With BREVANE_UNINSTALL_UNATTENDED=1 nobody is asked and the messages go to standard
// error, for scripts and for the install test; such a run needs no display.
int main(int argc, char** argv)
{
    // Started by root, whatever the caller's session names (a library's data, a locale, a
    // character set's converters) would be read with root's rights by the first conversion
    // of a text: so nothing is converted and no library is asked before the program has
    // started again as its root part, with an environment of its own.
    if (argc > 1 && std::strcmp(argv[1], PrivilegeSeparation::RootPartMark) == 0)
        return RunRootPart(argc, argv);
    return PrivilegeSeparation::StartRootPart(argc, argv);
}
