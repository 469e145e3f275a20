#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include "application/intake/FolderWalk.h"

// What a search for photos among paths named from outside found and left out.
struct PhotoSearchResult
{
    // Why a path brought no photo.
    enum class Reason {
        NotAPhoto,        // a file, but no JPEG by its name
        NotAFile,         // a pipe, a socket, a device or a broken link
        NoSuchPath,       // nothing there (and not named as a photo)
        NoPhotosInFolder, // a folder without a photo, sub-folders included
        UnreadableFolder, // a folder that cannot be listed
    };
    struct LeftOut
    {
        QString path;
        Reason reason;
    };

    // The photos, in the order they are to be added.
    QStringList photos;
    // The paths that brought nothing: the named ones in their order, then what folders held.
    QList<LeftOut> leftOut;
    // Why the search ended early, if it did; a cancelled search brings no photos.
    FolderWalk::Stop stoppedBy = FolderWalk::Stop::None;
    FolderWalk::Limits limits = FolderWalk::DefaultLimits;
};

Q_DECLARE_METATYPE(PhotoSearchResult)
