#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "output/batch/OutputPlace.h"

// The names a batch's results are saved under, decided as the batch begins from the batch
// alone: a photo whose own output name is taken gets the first numbered name that is free,
// and the same batch saved into the same folder again gets the same names, replacing the
// files of the save before instead of adding new ones beside them.
//
// A name is taken by an earlier photo of the batch that was given it (two photos of one
// name from two folders), by a photo of the batch itself (its own result may take its
// place only once every later entry of the same photo has been read), or by a folder, which
// no photo is written in place of. A file that merely exists there takes nothing: whoever
// runs the batch asks before any existing file is replaced.
//
// Planning takes time in proportion to the batch: the numbers a name has given away are
// not tried again for the next photo of that name, and each photo keeps one reason.
class OutputNamePlan
{
public:
    // The output place of an input: number 1 is its own name, 2 and up the numbered ones.
    using PlaceOf = std::function<OutputPlace(const QString& input, int number)>;
    // Why place (the input's name of that number) is taken besides what the batch itself
    // tells, as a sentence's ending; empty when it is not. For a photo planned apart from
    // its batch: a name given to another result, a file in a folder no one was asked about.
    using AlsoTaken = std::function<QString(const OutputPlace& place, int number)>;

    struct Entry
    {
        // The photo's own output place, and the place it is saved at: unset when every
        // numbered name up to the last tried is taken.
        OutputPlace wanted;
        OutputPlace place;
        // Why the name just before the one it was given is taken, as a sentence's ending
        // ("'…' is a folder"); empty when the photo takes its own name.
        QString why;
    };

    // How far the numbered names of one photo's result are tried: a folder that already
    // holds that many saves of it wants tidying, not a longer search.
    static constexpr int MostNumberedNames = 999;

    OutputNamePlan() = default;
    // Plans a place for each of files, in order.
    OutputNamePlan(const QStringList& files, const PlaceOf& placeOf, const AlsoTaken& alsoTaken = nullptr);

    // The entry of the photo at index, when it was planned for that wanted place (the
    // place the photo's output has now, by its Identity); null otherwise, as for a photo
    // whose output folder changed after the plan was made.
    const Entry* At(int index, const OutputPlace& wanted) const;
    int Size() const { return entries.size(); }

private:
    // Why place, the name of that number, is taken for the photo at index, given the places
    // earlier photos were given; lasting tells whether it stays taken for every later photo
    // of the batch.
    QString WhyTaken(int index, const OutputPlace& place, int number, bool& lasting) const;

    QStringList files;
    AlsoTaken alsoTaken;
    // The EntryIdentity of each of files, looked up once.
    QStringList fileEntries;
    QVector<Entry> entries;
    // The batch's photos by EntryIdentity (their places in the batch), and the places given
    // so far by Identity (the place of the photo given each).
    QHash<QString, QList<int>> photos;
    QHash<QString, int> given;
};
