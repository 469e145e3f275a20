#pragma once

#include <QDir>
#include <QStringList>

// The names of the files in a folder, hidden ones included, sorted: what a test compares to
// prove that nothing was left behind.
inline QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
