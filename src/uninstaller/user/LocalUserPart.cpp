#include "uninstaller/user/LocalUserPart.h"

#include <QFileInfo>
#include <cstdio>

#include "uninstaller/files/UninstallReport.h"
#include "uninstaller/user/UninstallerDialogs.h"
#include "uninstaller/user/UserSteps.h"

namespace {

// The entry of the program folder that holds the folder at path ("." for that folder
// itself), however the session spells it, links and ".." resolved as the system resolves
// them; empty where it lies elsewhere or is not there.
QString EntryOfProgramFolder(const QString& startedIn, const QString& path)
{
    const QString programFolder = startedIn.isEmpty() ? QString() : QFileInfo(startedIn).canonicalFilePath();
    const QString place = QFileInfo(path).canonicalFilePath();
    if (programFolder.isEmpty() || place.isEmpty())
        return QString();
    if (place == programFolder)
        return QStringLiteral(".");
    if (!place.startsWith(programFolder + QLatin1Char('/')))
        return QString();
    return place.mid(programFolder.size() + 1).section(QLatin1Char('/'), 0, 0);
}

} // namespace

LocalUserPart::LocalUserPart(const QString& settingsFolder, const QString& dataFolder, const QString& programFolder)
    : settingsFolder_(settingsFolder), dataFolder_(dataFolder), programFolder_(programFolder)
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
    // are. A session whose data folder puts the settings folder in the program folder keeps
    // them in what the uninstall removes: the root part is told which of its entries holds
    // them, keeps that entry where it holds anything the install did not write, and says so
    // itself. The program folder itself goes once the uninstaller has gone: settings kept
    // there are not said to stay.
    const QString folder = dataFolder_ + QStringLiteral("/Caskel/") + product;
    if (dataFolder_.startsWith(QLatin1Char('/'))) {
        work.settingsInProgramFolder = EntryOfProgramFolder(programFolder_, folder);
        if (!work.settingsInProgramFolder.isEmpty())
            work.settingsFolder = folder;
    }
    if (dataFolder_.startsWith(QLatin1Char('/')) && QFileInfo(folder).isDir()
        && work.settingsInProgramFolder != QLatin1String(".")) {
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
