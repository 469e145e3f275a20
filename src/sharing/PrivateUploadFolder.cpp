#include "sharing/PrivateUploadFolder.h"

#include <QDir>

#include "application/BaseGraphicsApplication.h"

// QTemporaryDir makes the folder under a name nobody can guess, for its owner only.
PrivateUploadFolder::PrivateUploadFolder()
    : folder(QDir::tempPath() + '/' + BaseGraphicsApplication::ProductFileStem() + QStringLiteral("-upload-XXXXXX"))
{
}

QString PrivateUploadFolder::NewSubfolder()
{
    if (!folder.isValid())
        return QString();
    const QString path = folder.filePath(QString::number(++subfolderCount));
    return QDir().mkdir(path) ? path : QString();
}
