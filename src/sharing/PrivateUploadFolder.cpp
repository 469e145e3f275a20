#include "sharing/PrivateUploadFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

PrivateUploadFolder::PrivateUploadFolder() : folder(QDir::tempPath() + QStringLiteral("/ombrel-upload-XXXXXX"))
{
    // QTemporaryDir makes its folder for the owner only; said again in case that changes.
    if (folder.isValid())
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString PrivateUploadFolder::MakeRenderFolder()
{
    const QString path = folder.filePath(QStringLiteral("render-%1").arg(++count));
    QDir().mkpath(path);
    return path;
}

QString PrivateUploadFolder::Adopt(const QString& renderedPath)
{
    const QFileInfo rendered(renderedPath);
    // Only letters and digits of the extension survive, so the name stays plain.
    QString extension;
    for (const QChar c : rendered.suffix())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            extension += c.toLower();
    const QString target =
        folder.filePath(QStringLiteral("photo-%1").arg(++count) + (extension.isEmpty() ? QString() : '.' + extension));
    const bool moved = QFile::rename(renderedPath, target);
    if (!moved)
        QFile::remove(renderedPath);
    // The render's own folder is empty now; folders of others are left alone.
    if (rendered.absolutePath().startsWith(folder.path() + '/'))
        QDir().rmdir(rendered.absolutePath());
    return moved ? target : QString();
}
