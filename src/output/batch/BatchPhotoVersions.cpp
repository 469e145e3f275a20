/*
 * Compares the photos' files on disk with the versions expected of them, matched by place in the
 * batch. Begin sets both lists; Changed and Gone look at the disk anew at each call, and
 * TakeAsTheyAreNow or LeaveOut settles the places they report. ReadAsExpected looks at no file: it
 * checks the version its caller passes in.
 */
#include "output/batch/BatchPhotoVersions.h"

#include <QCoreApplication>

#include "platform/DisplayPath.h"

void BatchPhotoVersions::Begin(const QStringList& batchFiles, const QList<FileVersion>& versions)
{
    files = batchFiles;
    // The loops below run over expected and use the same index in files, so the two must match in
    // length. Three versions for four files leave expected empty, and nothing is compared.
    expected = versions.size() == batchFiles.size() ? versions : QList<FileVersion>();
    leftOut.clear();
}

QList<int> BatchPhotoVersions::Changed() const
{
    QList<int> changed;
    for (int place = 0; place < expected.size(); ++place) {
        const FileVersion& wanted = expected.at(place);
        const FileVersion now = FileVersion::Of(files.at(place));
        if (wanted.exists && now.exists && now != wanted && !leftOut.contains(place))
            changed << place;
    }
    return changed;
}

QList<int> BatchPhotoVersions::Gone() const
{
    QList<int> gone;
    for (int place = 0; place < expected.size(); ++place) {
        if (expected.at(place).exists && !FileVersion::Of(files.at(place)).exists && !leftOut.contains(place))
            gone << place;
    }
    return gone;
}

void BatchPhotoVersions::TakeAsTheyAreNow(const QList<int>& places)
{
    for (const int place : places) {
        // A file gone by now is stored as not existing, which ends its comparison: Changed, Gone
        // and ReadAsExpected all pass over such an entry.
        if (place >= 0 && place < expected.size())
            expected[place] = FileVersion::Of(files.at(place));
    }
}

void BatchPhotoVersions::LeaveOut(const QList<int>& places)
{
    for (const int place : places)
        leftOut.insert(place);
}

bool BatchPhotoVersions::ReadAsExpected(int place, const QString& path, const FileVersion& version) const
{
    if (place < 0 || place >= expected.size() || files.at(place) != path)
        return true;
    const FileVersion& wanted = expected.at(place);
    return !wanted.exists || version == wanted;
}

QString BatchPhotoVersions::LeftOutLine(const QString& path, const QString& verb)
{
    // The file is looked at again here, so the wording follows its state as the line is made.
    if (!FileVersion::Of(path).exists)
        return QCoreApplication::translate("BatchPhotoVersions", "'%1' was left out: its file is gone since it was "
                                                                 "added (moved, renamed or deleted).\n")
            .arg(DisplayPath(path));
    return QCoreApplication::translate("BatchPhotoVersions",
                                       "'%1' was left out: its file has changed since it was added, and the photo "
                                       "is still shown as it was then. Remove it and add it again to %2 it as it is "
                                       "now.\n")
        .arg(DisplayPath(path), verb);
}
