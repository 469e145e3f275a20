/*
 * Walks the dropped URLs twice, files first and folders second, appending to one list.
 */
#include "product/intake/CollectDroppedPhotos.h"

#include <QFileInfo>

#include "application/AddImageFilesFromFolder.h"

QStringList CollectDroppedPhotos(const QList<QUrl>& urls)
{
    QStringList photos;
    for (const QUrl& url : urls) {
        const QFileInfo file(url.toLocalFile());
        // toLocalFile gives an empty string for a URL that is not local, hence the first test.
        if (!file.filePath().isEmpty() && file.isFile() && HasPhotoSuffix(file.fileName()))
            photos << file.filePath();
    }
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && QFileInfo(path).isDir())
            AddImageFilesFromFolder(photos, path);
    }
    return photos;
}
