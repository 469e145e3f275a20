/*
 * Picks the default save folder by what exists on disk at each call, and creates it on demand.
 */
#include "product/save/DefaultSaveFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DefaultSaveFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (QFileInfo(desktop).isDir())
        return desktop;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (QFileInfo(pictures).isDir())
        return pictures;
    return desktop;
}

void MakeDefaultSaveFolderIfMissing(const QString& folder)
{
    const QString wanted = QDir::cleanPath(folder);
    // Both sides are cleaned, so a trailing "/" does not spoil the match; mkpath also makes
    // missing parents.
    if (wanted == QDir::cleanPath(DefaultSaveFolder()) && !QFileInfo::exists(wanted))
        QDir().mkpath(wanted);
}
