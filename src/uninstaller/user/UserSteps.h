#pragma once

#include <QString>
#include <QStringList>

#include "uninstaller/channel/UserPart.h"

class UninstallReport;

// The steps of an uninstall that lie in the user's own folders: the product's
// external-editor preset in the user's data folder, and the product's share of the list of
// shared-component files in the user's settings store. They run in the process that has
// become the user, with the user's rights; run as root (when no other user started the
// uninstaller), they act only where no one but root can change the way there.
class UserSteps
{
public:
    // The user's settings store (XDG_CONFIG_HOME) and data folder (XDG_DATA_HOME).
    UserSteps(const QString& settingsFolder, const QString& dataFolder);

    // candidates are the files the installation lists outside the product's own folders;
    // the answer says, for each, whether it may go.
    UserWork Run(const QString& product, const QStringList& candidates);

private:
    void RemovePreset(const QString& product, UninstallReport& report);
    // Fills the work's answers on the candidates.
    void ChangeComponentList(const QString& product, const QStringList& candidates, UserWork& work,
                             UninstallReport& report);

    QString settingsFolder_;
    QString dataFolder_;
};
