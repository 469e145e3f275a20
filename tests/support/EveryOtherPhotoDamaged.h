#pragma once

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "support/TestImageFiles.h"

// Four photos in folder, a.jpg to d.jpg, b.jpg and d.jpg no photos at all: a run over them
// fails at every one, the good ones where the run sends them and the others as it reads them.
inline QStringList WriteEveryOtherPhotoDamaged(const QString& folder)
{
    QStringList paths;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        paths << QDir(folder).filePath(QLatin1String(name));
    WriteTestJpeg(paths[0], TestJpegOptions{});
    WriteNotAPhoto(paths[1]);
    WriteTestJpeg(paths[2], TestJpegOptions{});
    WriteNotAPhoto(paths[3]);
    return paths;
}

// The file names of paths, in the order the lines of text name them, one for each line.
inline QString NamesInTheOrderTold(const QString& text, const QStringList& paths)
{
    QStringList named;
    for (const QString& line : text.split(QLatin1Char('\n')))
        for (const QString& path : paths)
            if (line.contains(QFileInfo(path).fileName()))
                named << QFileInfo(path).fileName();
    return named.join(QLatin1Char(' '));
}
