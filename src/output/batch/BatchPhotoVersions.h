#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/FileVersion.h"

// The batch's photos as they were added: the version each file is to have when it is read,
// and the photos the user left out. A photo whose file changed since it was added (another
// photo written in its place) is not rendered from the new bytes unasked: it is left out
// with a line, unless the user took the file as it is now.
class BatchPhotoVersions
{
public:
    // The batch's photos in order, and the version each file is to have when it is read;
    // with no versions, or not one per photo, no file is compared.
    void Begin(const QStringList& files, const QList<FileVersion>& expected);
    const QStringList& Files() const { return files; }

    // The places of the photos whose files changed since they were added; a photo whose
    // file is gone is none of them (Gone).
    QList<int> Changed() const;
    // The places of the photos whose files are gone since they were added.
    QList<int> Gone() const;
    // These photos are read from their files as they are now; a change after this still
    // leaves them out.
    void TakeAsTheyAreNow(const QList<int>& places);
    // These photos are left out of the batch.
    void LeaveOut(const QList<int>& places);
    bool IsLeftOut(int place) const { return leftOut.contains(place); }
    const QSet<int>& LeftOut() const { return leftOut; }

    // Whether the photo at place, read from path as version, is its file as it was added (or
    // as the user took it); a photo of another path is not compared.
    bool ReadAsExpected(int place, const QString& path, const FileVersion& version) const;
    // The line that leaves the photo at path out because its file changed or is gone; verb
    // words what was to be done with it ("to save it as it is now").
    static QString LeftOutLine(const QString& path, const QString& verb);

private:
    QStringList files;
    // The version each photo's file is to have when it is read (none: not compared).
    QList<FileVersion> expected;
    // The places of the photos left out at the user's word.
    QSet<int> leftOut;
};
