#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

// The program takes a file named twice only once (it knows a photo by the file, not by its
// path), so a measurement of a batch or a strip of n photos from one file reads n files of
// its own: the photos themselves, then copies of them in a temporary folder that goes with
// the object.
class PhotoCopies
{
public:
    // Every photo count times over: first the photos, then each further round of copies.
    PhotoCopies(const QStringList& photos, int count) : paths(photos)
    {
        for (int round = 2; round <= count && made; ++round) {
            for (int index = 0; index < photos.size() && made; ++index) {
                const QFileInfo photo(photos.at(index));
                const QString place = folder.filePath(QString::number(index));
                const QString copy = QStringLiteral("%1/%2-%3.%4")
                                         .arg(place, photo.completeBaseName())
                                         .arg(round)
                                         .arg(photo.suffix());
                made = folder.isValid() && QDir().mkpath(place) && QFile::copy(photo.filePath(), copy);
                paths << copy;
            }
        }
    }

    // False when a copy could not be made (the disk is full, say).
    bool Made() const { return made; }

    QStringList paths;

private:
    QTemporaryDir folder;
    bool made = true;
};
