#pragma once

#include "uninstaller/channel/UserPart.h"

// The user's part in the process that runs it: messages and the question through the
// installed dialogs (UninstallerDialogs), the user's steps (UserSteps) in the user's own
// folders. The process that has become the user serves the root part's requests with it;
// tests run it beside the root part's steps in their own process.
class LocalUserPart : public UserPart
{
public:
    // The user's settings store (XDG_CONFIG_HOME) and data folder (XDG_DATA_HOME), and the
    // program folder the uninstaller lies in, as the root part names it (empty where none
    // is known).
    LocalUserPart(const QString& settingsFolder, const QString& dataFolder, const QString& programFolder);

    // The message after the user's steps (the run's outcome) also says where the user's own
    // settings stay, when the user has kept any.
    void Show(Box box, const QString& title, const QString& text, const QString& details) override;
    std::optional<bool> Ask(const QString& title, const QString& text) override;
    UserWork Work(const QString& product, const QStringList& candidates) override;

private:
    QString UsersOwnFolderNote() const;

    QString settingsFolder_;
    QString dataFolder_;
    QString programFolder_;
    // The user's own folder of the product's settings, once the user's steps ran and found it.
    QString usersOwnFolder_;
};
