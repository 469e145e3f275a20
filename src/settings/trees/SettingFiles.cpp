/*
 * File steps for settings that involve the user where needed: asking before a file is replaced,
 * deleting with a message on failure, and copying. Each returns whether the caller may go on.
 */
#include "settings/trees/SettingFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "platform/WriteFileAtomically.h"

namespace {

// These texts belong to the setting editor's translations.
QString Translate(const char* text)
{
    // The context is part of the lookup; under another one the English text would come back
    // untranslated.
    return QCoreApplication::translate("EditSettingsDlg", text);
}

} // namespace

bool ConfirmSettingReplace(QWidget* parent, const QString& path, const QString& name)
{
    // With nothing to replace, the answer is yes and no question appears.
    if (!QFileInfo::exists(path))
        return true;
    const QString question = QStringLiteral(" '") + name + QStringLiteral("' ")
                             + Translate("already exists. Would you like to replace it? This operation cannot be undone");
    return HostDialogService::Current().Ask(parent, BaseGraphicsApplication::ProductName(), question,
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           != QMessageBox::No;
}

bool DeleteSettingFile(QWidget* parent, const QString& path)
{
    QFile file(path);
    // A file that is already gone counts as deleted. It is tested first because remove() fails on
    // a missing file.
    if (!file.exists() || file.remove())
        return true;
    HostDialogService::Current().ShowCritical(
        parent, BaseGraphicsApplication::ProductName(),
        Translate("The file \"%1\"could not be deleted.\n Please make sure it is writable and that is not opened by "
                  "another process.")
            .arg(path));
    return false;
}

bool CopySettingFile(const QString& sourcePath, const QString& targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    // readAll gives back what it got even when reading breaks off, so without this test a partial
    // copy could be written.
    if (source.error() != QFileDevice::NoError)
        return false;
    return WriteFileAtomically(targetPath, bytes);
}
