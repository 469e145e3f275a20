#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include "output/batch/OutputPlace.h"
#include "platform/OpenFolder.h"

// The batch's one judge of where its outputs go: each output folder opened once, by the
// path it was asked for, with the leaf name in it (OutputPlace), and why a place or a
// folder cannot take a file now. The batch delegate decides the folder and the name from
// the photo's path; this judge holds what they were checked against.
class OutputPlaceJudge
{
public:
    // Less free room than this on the output's disk is a full disk: the smallest photo
    // worth saving takes tens of kilobytes as a JPEG.
    static constexpr qint64 RoomForOnePhoto = 64 * 1024;

    // The place leaf in the folder at folderPath, the folder opened the first time it is
    // asked for and the same one after.
    OutputPlace PlaceIn(const QString& folderPath, const QString& leaf) const;
    // Forgets the folders opened: the next place in each is judged as the folder is now (one
    // renamed or replaced since).
    void ForgetFolders() { openFolders.clear(); }

    // Why no output can be made at place (a line's ending, in plain words); empty when it
    // can. The folder is judged as it is now, the name as the writer writes it, with its
    // temporary name.
    static QString WhyPlaceRefused(const OutputPlace& place);
    // Why no file can be made in folder now; empty when it can.
    static QString WhyFolderRefused(const OpenFolder& folder);

private:
    mutable QHash<QString, OpenFolder> openFolders;
};
