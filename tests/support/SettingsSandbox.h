#pragma once

#include <QCoreApplication>
#include <QSettings>

#include "support/TempFolder.h"

// Points the default settings store at a private folder for one test, with the
// program's organisation and application names, and restores nothing it did not own.
class SettingsSandbox
{
public:
    SettingsSandbox()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Caskel"));
        QCoreApplication::setApplicationName(QStringLiteral("Ombrel"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path());
    }

    void Set(const QString& key, const QVariant& value)
    {
        QSettings settings;
        settings.setValue(key, value);
    }

    // Where the settings files of this test are written.
    QString Folder() const { return folder_.path(); }

private:
    TempFolder folder_;
};
