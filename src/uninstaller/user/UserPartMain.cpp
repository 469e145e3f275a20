#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/channel/PartChannel.h"
#include "uninstaller/files/ExitStatus.h"
#include "uninstaller/files/RootEnvironment.h"
#include "uninstaller/record/UninstallFolders.h"
#include "uninstaller/user/LocalUserPart.h"
#include "uninstaller/user/UnattendedDialogs.h"
#include "uninstaller/user/UserPartServer.h"
#include "uninstaller/user/window/DisplayCheck.h"
#include "uninstaller/user/window/MessageBoxDialogs.h"

namespace {

bool StartedByTheRootPart()
{
    struct stat status = {};
    return ::fstat(PartChannel::UserPartDescriptor, &status) == 0 && S_ISSOCK(status.st_mode);
}

// Run as root (nobody else is known to have started the uninstaller), a variable naming Qt
// plug-ins, GL drivers, GTK modules or configuration would map code into a process with
// every right: root keeps a short list of variables, and takes Qt's plug-ins from where Qt
// itself was installed (and Qt adds the program's own folder).
void KeepOnlyWhatRootMayTrust()
{
    RootEnvironment::ApplyToThisProcess();
    QGuiApplication::setDesktopSettingsAware(false);
    QCoreApplication::setLibraryPaths({QLibraryInfo::location(QLibraryInfo::PluginsPath)});
}

} // namespace

// brevane-uninstall's part that works as the user who started it, started by
// brevane-uninstall alone: it asks, shows the messages (on the user's display, drawn as the
// user's other programs are, or on standard error when unattended), and does what lies in
// the user's own folders. It answers the root part over its channel. Its argument is the
// program folder the uninstaller lies in: it may run from a copy in memory, which lies nowhere.
int main(int argc, char** argv)
{
    // Started from a copy in memory, it would be known by a number (the copy's descriptor).
    ::prctl(PR_SET_NAME, "brevane-uninstall-user");
    if (!StartedByTheRootPart()) {
        std::fprintf(stderr, "brevane-uninstall-user is started by brevane-uninstall; run that instead.\n");
        return ExitStatus::UnknownOption;
    }
    const bool unattended = qEnvironmentVariableIntValue("BREVANE_UNINSTALL_UNATTENDED") == 1;
    // The user's own folders are read while the variables that name them are still there.
    const UninstallFolders folders = UninstallFolders::ForThisUser();
    const QString programFolder = argc > 1 ? QFile::decodeName(argv[1]) : QString();
    const bool root = ::geteuid() == 0;
    if (root)
        KeepOnlyWhatRootMayTrust();
    if (!unattended) {
        const QString missing = DisplayCheck::Missing();
        if (!missing.isEmpty()) {
            std::fprintf(stderr, "%s\n", DisplayCheck::Explained(missing, root, programFolder).toLocal8Bit().constData());
            // The root part ends with this status too, and says nothing more.
            return ExitStatus::NobodyAsked;
        }
    }
    // Qt reads options of its own (plug-in paths, styles) from the command line: it gets
    // the program's name alone.
    int qtArgumentCount = 1;
    std::unique_ptr<QCoreApplication> application;
    UnattendedDialogs unattendedDialogs;
    MessageBoxDialogs messageBoxes;
    if (unattended) {
        application = std::make_unique<QCoreApplication>(qtArgumentCount, argv);
        UninstallerDialogs::Install(&unattendedDialogs);
    } else {
        application = std::make_unique<QApplication>(qtArgumentCount, argv);
        UninstallerDialogs::Install(&messageBoxes);
    }
    LocalUserPart part(folders.userSettings, folders.userData, programFolder);
    const bool served = UserPartServer(PartChannel::UserPartDescriptor, part).Serve();
    UninstallerDialogs::Install(nullptr);
    return served ? ExitStatus::Finished : ExitStatus::Failed;
}
