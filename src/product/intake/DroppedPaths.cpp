/*
 * Splits the dropped local paths into two lists and joins them, files first.
 */
#include "product/intake/DroppedPaths.h"

#include <QFileInfo>

#include "platform/ByteExactFileNames.h"

QStringList DroppedPaths(const QList<QUrl>& urls)
{
    QStringList files;
    QStringList folders;
    for (const QUrl& url : urls) {
        const QString path = ByteExactFileNames::LocalFile(url);
        // A missing path is no directory, so it goes to files.
        if (!path.isEmpty())
            (QFileInfo(path).isDir() ? folders : files) << path;
    }
    return files + folders;
}
