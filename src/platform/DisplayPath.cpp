#include "platform/DisplayPath.h"

#include <QDir>

QString DisplayPath(const QString& path)
{
    QString shown = QDir::cleanPath(QDir::fromNativeSeparators(path));
    // Only a leading home folder goes: the same letters deeper in a path (a backup of a
    // home folder on another disk) belong to a different folder.
    const QString home = QDir::homePath() + '/';
    if (shown.startsWith(home))
        shown.remove(0, home.size());
    return QDir::toNativeSeparators(shown);
}
