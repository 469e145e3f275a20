#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TempFolder.h"
#include "support/Utf8Locale.h"

// One folder's names that everything deciding what a photo file is must agree on (the
// search for photos and the benchmark that searches as it does, the file dialogs' filter,
// the texture list), with what each rightly makes of them: odd cases, letter cases, hidden
// files, a name that is not UTF-8, a folder named as a photo, links.
struct PhotoFileName
{
    enum class Entry { File, Folder, Pipe, LinkOut, BrokenLink };

    // As the folder holds it.
    QByteArray name;
    Entry entry;
    // The name names a photo: the file dialogs show it, and a search takes it when named.
    bool photo;
    // A search through the folder takes it: a photo's name, on a file, not hidden.
    bool found;
    // The texture list offers it. A name that is not UTF-8 is not: a layer names its texture
    // in a setting's text, and the textures the program installs are named in UTF-8.
    bool texture;
};

inline QList<PhotoFileName> PhotoFileNames()
{
    using Entry = PhotoFileName::Entry;
    return {
        {"photo.jpg", Entry::File, true, true, true},
        {"UPPER.JPG", Entry::File, true, true, true},
        {"Mixed.Jpg", Entry::File, true, true, true},
        {"long.JPEG", Entry::File, true, true, true},
        {"notes.txt.jpg", Entry::File, true, true, true},
        {"caf\xE9.jpg", Entry::File, true, true, false},
        {".JPEG", Entry::File, true, false, false},
        {".hidden.jpg", Entry::File, true, false, false},
        {"jpg", Entry::File, false, false, false},
        {"xjpg", Entry::File, false, false, false},
        {"photo.jpg.txt", Entry::File, false, false, false},
        {"photo.", Entry::File, false, false, false},
        {"photo.jpe", Entry::File, false, false, false},
        {"scan.tif", Entry::File, false, false, false},
        {"scan.TIFF", Entry::File, false, false, false},
        {"paper.png", Entry::File, false, false, true},
        {"Leak.PNG", Entry::File, false, false, true},
        {"album.jpg", Entry::Folder, true, false, false},
        {"pipe.jpg", Entry::Pipe, true, false, false},
        {"linked.jpg", Entry::LinkOut, true, true, true},
        {"broken.jpg", Entry::BrokenLink, true, false, false},
    };
}

// The table's entries in a folder (a file holds "x"; a link out leads to a photo beside
// the folder): the one given, or one of its own below a temporary folder. Made under a
// UTF-8 locale that keeps every byte of a name (Utf8Locale), which the object holds while
// it lives; the entries go with it, the one named by bytes that are not UTF-8 among them,
// which the toolkit's removal of a folder passes over.
class PhotoFileNamesFolder
{
public:
    explicit PhotoFileNamesFolder(const QString& folder = QString())
        : folder_(folder.isEmpty() ? root.filePath("names") : folder)
    {
        QDir().mkpath(folder_);
        QFile beside(folder_ + "/../beside.jpg");
        if (beside.open(QIODevice::WriteOnly))
            beside.write("x");
        for (const PhotoFileName& row : PhotoFileNames())
            Make(row);
    }
    ~PhotoFileNamesFolder()
    {
        for (const PhotoFileName& row : PhotoFileNames())
            ::unlink(QFile::encodeName(PathOf(row)).constData());
    }
    PhotoFileNamesFolder(const PhotoFileNamesFolder&) = delete;
    PhotoFileNamesFolder& operator=(const PhotoFileNamesFolder&) = delete;

    QString Path() const { return folder_; }
    QString PathOf(const PhotoFileName& row) const { return Path() + '/' + QFile::decodeName(row.name); }

    // The names of the rows where column says so, in the table's order; while a
    // Utf8Locale lives, which the one that is not UTF-8 needs.
    static QStringList Names(bool PhotoFileName::*column)
    {
        QStringList names;
        for (const PhotoFileName& row : PhotoFileNames())
            if (row.*column)
                names << QFile::decodeName(row.name);
        return names;
    }

private:
    void Make(const PhotoFileName& row) const
    {
        const QByteArray path = QFile::encodeName(PathOf(row));
        switch (row.entry) {
        case PhotoFileName::Entry::File:
            WriteFileNamedByBytes(Path(), row.name, "x");
            break;
        case PhotoFileName::Entry::Folder:
            ::mkdir(path.constData(), 0700);
            break;
        case PhotoFileName::Entry::Pipe:
            ::mkfifo(path.constData(), 0600);
            break;
        case PhotoFileName::Entry::LinkOut:
            (void)::symlink("../beside.jpg", path.constData());
            break;
        case PhotoFileName::Entry::BrokenLink:
            (void)::symlink("gone.jpg", path.constData());
            break;
        }
    }

    const Utf8Locale locale;
    TempFolder root;
    QString folder_;
};

// Whether a file dialog's filter ("Name (pattern pattern)") shows the table's names that
// name a photo, and no other. Its patterns are matched letter case by letter case, as some
// dialogs match them: the strictest reading of a filter. A dialog matches a name that is
// not UTF-8 as it shows it, a replacement character for each byte that is no part of it.
inline ::testing::AssertionResult ShowsThePhotosAlone(const QString& filter)
{
    const int open = filter.lastIndexOf('(');
    const QStringList patterns =
        filter.mid(open + 1, filter.lastIndexOf(')') - open - 1).split(' ', Qt::SkipEmptyParts);
    QStringList disagreeing;
    for (const PhotoFileName& row : PhotoFileNames()) {
        const QString name = QString::fromUtf8(row.name);
        bool shown = false;
        for (const QString& pattern : patterns)
            shown = shown || QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch();
        if (shown != row.photo)
            disagreeing << QString::fromLatin1(row.name.toPercentEncoding()) + (shown ? " shown" : " not shown");
    }
    if (open < 0 || patterns.isEmpty())
        return ::testing::AssertionFailure() << "the filter '" << filter.toStdString() << "' holds no patterns";
    if (!disagreeing.isEmpty())
        return ::testing::AssertionFailure() << "the filter '" << filter.toStdString()
                                             << "' disagrees on: " << disagreeing.join(", ").toStdString();
    return ::testing::AssertionSuccess();
}
