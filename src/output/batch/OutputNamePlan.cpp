#include "output/batch/OutputNamePlan.h"

#include <QCoreApplication>

#include "platform/DisplayPath.h"
#include "platform/SameFile.h"

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("OutputNamePlan", text);
}

} // namespace

OutputNamePlan::OutputNamePlan(const QStringList& batchFiles, const PlaceOf& placeOf, const AlsoTaken& alsoTakenBy)
    : files(batchFiles), alsoTaken(alsoTakenBy)
{
    fileEntries.reserve(files.size());
    for (int index = 0; index < files.size(); ++index) {
        fileEntries << EntryIdentity(files.at(index));
        photos[fileEntries.last()].append(index);
    }
    entries.reserve(files.size());
    // By wanted place: the first number not known to stay taken. Every name of a lower
    // number was given away or is a folder, so the next photo of that name starts there.
    QHash<QString, int> firstOpen;
    for (int index = 0; index < files.size(); ++index) {
        Entry entry;
        entry.wanted = placeOf(files.at(index), 1);
        const QString key = entry.wanted.Identity();
        int& open = firstOpen[key];
        open = std::max(open, 1);
        bool lastingSoFar = true;
        int number = open;
        for (; number <= MostNumberedNames; ++number) {
            const OutputPlace place = number == 1 ? entry.wanted : placeOf(files.at(index), number);
            bool lasting = true;
            if (WhyTaken(index, place, number, lasting).isEmpty()) {
                entry.place = place;
                given.insert(place.Identity(), index);
                break;
            }
            lastingSoFar = lastingSoFar && lasting;
            if (lastingSoFar)
                open = number + 1;
        }
        // One reason: why the name just before the one given is taken.
        if (entry.place.IsSet() && number > 1) {
            bool lasting = true;
            entry.why = WhyTaken(index, number == 2 ? entry.wanted : placeOf(files.at(index), number - 1), number - 1,
                                 lasting);
        }
        entries.append(entry);
    }
}

QString OutputNamePlan::WhyTaken(int index, const OutputPlace& place, int number, bool& lasting) const
{
    lasting = true;
    if (alsoTaken) {
        const QString why = alsoTaken(place, number);
        if (!why.isEmpty()) {
            // Known to the caller alone: it may be free for the next photo.
            lasting = false;
            return why;
        }
    }
    const QString entry = place.Identity();
    const auto owner = given.constFind(entry);
    if (owner != given.constEnd())
        return Text("'%1' is the name this save gives the copy of '%2'")
            .arg(DisplayPath(place.ShownPath()), DisplayPath(files.at(owner.value())));
    const bool ownPhoto = entry == fileEntries.at(index);
    for (const int photo : photos.value(entry)) {
        // The photo's own file, once no later entry of it is still to be read.
        if (!(ownPhoto && photo <= index)) {
            lasting = false;
            return Text("'%1' is a photo of this save").arg(DisplayPath(place.ShownPath()));
        }
    }
    if (place.folder.EntryAt(place.leaf) == OpenFolder::Entry::Folder)
        return Text("'%1' is a folder").arg(DisplayPath(place.ShownPath()));
    return QString();
}

const OutputNamePlan::Entry* OutputNamePlan::At(int index, const OutputPlace& wanted) const
{
    if (index < 0 || index >= entries.size() || entries.at(index).wanted.Identity() != wanted.Identity())
        return nullptr;
    return &entries.at(index);
}
