#include "uninstaller/user/LocalUserPart.h"

#include "uninstaller/user/UninstallerDialogs.h"
#include "uninstaller/user/UserSteps.h"

LocalUserPart::LocalUserPart(const QString& settingsFolder, const QString& dataFolder)
    : settingsFolder_(settingsFolder), dataFolder_(dataFolder)
{
}

void LocalUserPart::Show(Box box, const QString& title, const QString& text, const QString& details)
{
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
    return UserSteps(settingsFolder_, dataFolder_).Run(product, candidates);
}
