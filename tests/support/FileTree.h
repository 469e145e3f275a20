#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "support/TempFolder.h"

// A tree of files and folders below a private folder, made from a list of entries: "a/b.jpg"
// is a file (with sub-folders made), "empty/" a folder, "name->target" a link to another
// entry. Header-only.
class FileTree
{
public:
    explicit FileTree(const QStringList& entries)
    {
        for (const QString& entry : entries) {
            const QString path = root.filePath(entry.section("->", 0, 0));
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (entry.contains("->"))
                QFile::link(root.filePath(entry.section("->", 1)), path);
            else if (entry.endsWith('/'))
                QDir().mkpath(path);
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
