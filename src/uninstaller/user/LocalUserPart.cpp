#include "uninstaller/user/LocalUserPart.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sys/stat.h>

#include "uninstaller/shared/UninstallReport.h"
#include "uninstaller/user/UninstallerDialogs.h"
#include "uninstaller/user/UserSteps.h"

namespace {

// Whether the folder at path is the folder this program lies in, however the session spells it:
// it is there still when the user's work is asked for, as the uninstaller goes last, but the
// uninstall then removes it, unless something in it stays.
bool IsThisProgramsFolder(const QString& path)
{
    struct stat folder = {};
    struct stat program = {};
    const QString programFolder =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    return ::stat(QFile::encodeName(path).constData(), &folder) == 0
           && ::stat(QFile::encodeName(programFolder).constData(), &program) == 0 && folder.st_dev == program.st_dev
           && folder.st_ino == program.st_ino;
}

} // namespace

LocalUserPart::LocalUserPart(const QString& settingsFolder, const QString& dataFolder)
    : settingsFolder_(settingsFolder), dataFolder_(dataFolder)
{
}

void LocalUserPart::Show(Box box, const QString& title, const QString& text, const QString& lists)
{
    // Below everything else the outcome lists.
    const QString details = usersOwnFolder_.isEmpty() || box == Box::Error
                                ? lists
                                : (lists.isEmpty() ? QString() : lists + QStringLiteral("\n\n")) + UsersOwnFolderNote();
    UninstallerDialogs& dialogs = UninstallerDialogs::Current();
    switch (box) {
    case Box::Information:
        dialogs.ShowInformation(title, text, details);
        break;
    case Box::Warning:
        dialogs.ShowWarning(title, text, details);
        break;
    case Box::Error:
        dialogs.ShowError(title, text, details);
        break;
    }
}

std::optional<bool> LocalUserPart::Ask(const QString& title, const QString& text)
{
    return UninstallerDialogs::Current().AskYesNo(title, text);
}

UserWork LocalUserPart::Work(const QString& product, const QStringList& candidates)
{
    UserWork work = UserSteps(settingsFolder_, dataFolder_).Run(product, candidates);
    // The program keeps the user's settings in the user's data folder (XDG_DATA_HOME), never
    // in what the install made; the uninstall removes nothing from it, and says where they
    // are. The root part asks for this work once the program folder has gone, and no step
    // after it removes a folder with anything in it: what the folder (or an earlier install's
    // link in its place) still leads to now stays.
    // A session whose data folder makes the program folder its settings folder keeps them in
    // what the uninstall removes once the uninstaller has gone: they do not stay.
    const QString folder = dataFolder_ + QStringLiteral("/Caskel/") + product;
    if (dataFolder_.startsWith(QLatin1Char('/')) && QFileInfo(folder).isDir() && !IsThisProgramsFolder(folder)) {
        usersOwnFolder_ = folder;
        // Also where no window shows it: the root part passes this process's lines on.
        std::fprintf(stderr, "%s\n", UsersOwnFolderNote().toLocal8Bit().constData());
    }
    return work;
}

QString LocalUserPart::UsersOwnFolderNote() const
{
    return QStringLiteral("Your own settings stay in %1: an uninstall never removes them.")
        .arg(UninstallReport::Escaped(usersOwnFolder_));
}
