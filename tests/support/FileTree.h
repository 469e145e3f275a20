#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>

#include "support/TempFolder.h"

// A tree of files and folders below a private folder, made from a list of entries: "a/b.jpg"
// is a file (with sub-folders made), "empty/" a folder, "pipe.jpg|" a named pipe,
// "name->target" a link to another entry (or to an absolute path). Header-only.
class FileTree
{
public:
    explicit FileTree(const QStringList& entries)
    {
        for (const QString& entry : entries) {
            const QString path = root.filePath(entry.section("->", 0, 0));
            QDir().mkpath(QFileInfo(path).absolutePath());
            const QString target = entry.section("->", 1);
            if (entry.contains("->"))
                QFile::link(QDir::isAbsolutePath(target) ? target : root.filePath(target), path);
            else if (entry.endsWith('/'))
                QDir().mkpath(path);
            else if (entry.endsWith('|'))
                ::mkfifo(QFile::encodeName(path.chopped(1)).constData(), 0600);
            else
                root.writeFile(entry, "x");
        }
    }

    QString Path(const QString& name = QString()) const { return name.isEmpty() ? root.path() : root.filePath(name); }

    // Paths below the tree made relative to it, in the same order.
    QStringList Relative(const QStringList& paths) const
    {
        QStringList relative;
        for (const QString& path : paths)
            relative << QDir(root.path()).relativeFilePath(path);
        return relative;
    }

private:
    TempFolder root;
};
