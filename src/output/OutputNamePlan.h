#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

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
class OutputNamePlan
{
public:
    // The output name of an input: number 1 is its own name, 2 and up the numbered ones.
    using NameOf = std::function<QString(const QString& input, int number)>;

    struct Entry
    {
        // The photo's own output name, and the name it is saved under: empty when every
        // numbered name up to the last tried is taken.
        QString wanted;
        QString name;
        // Why the names before it were taken, as a sentence's ending ("'…' is a folder and
        // '…' is …"); empty when the photo takes its own name.
        QString why;
    };

    // How far the numbered names of one photo's result are tried: a folder that already
    // holds that many saves of it wants tidying, not a longer search.
    static constexpr int MostNumberedNames = 999;

    OutputNamePlan() = default;
    // Plans a name for each of files, in order.
    OutputNamePlan(const QStringList& files, const NameOf& nameOf);

    // The entry of the photo at index, when it was planned for that wanted name (the name
    // the photo's output has now); null otherwise, as for a photo whose output folder
    // changed after the plan was made.
    const Entry* At(int index, const QString& wanted) const;
    int Size() const { return entries.size(); }

private:
    // Why name is taken for the photo at index, given the names earlier photos were given.
    QString WhyTaken(int index, const QString& name) const;

    QStringList files;
    QVector<Entry> entries;
    // The batch's photos by EntryIdentity (their places in the batch), and the names given
    // so far by EntryIdentity (the place of the photo given each).
    QHash<QString, QList<int>> photos;
    QHash<QString, int> given;
};
