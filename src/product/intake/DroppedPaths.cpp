#include "product/intake/DroppedPaths.h"

#include <QFileInfo>

QStringList DroppedPaths(const QList<QUrl>& urls)
{
    QStringList files;
    QStringList folders;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            (QFileInfo(path).isDir() ? folders : files) << path;
    }
    return files + folders;
}
