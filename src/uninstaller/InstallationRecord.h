#pragma once

#include <QList>
#include <QPair>
#include <QString>

// What an installation writes into the installation key, so the uninstaller can remove
// exactly what was installed: the program folder and one value per shortcut (a name
// and the shortcut file's full path).
class InstallationRecord
{
public:
    QString product;
    QString programFolder;
    QList<QPair<QString, QString>> shortcuts;

    // Writes the record into the system-wide store in the given folder, replacing the
    // shortcuts of an earlier installation and keeping every other setting there.
    bool Write(const QString& systemSettingsFolder) const;
};
