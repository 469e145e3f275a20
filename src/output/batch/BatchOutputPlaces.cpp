/*
 * Settles in two steps where each result of a batch is written. Plan works out and judges the
 * places up front and keeps a line for each one refused; Claim then hands them out one photo at a
 * time, planning a photo by itself when the plan has no entry for it. The places handed out are
 * remembered in given, which Claim and that fallback both consult and Plan empties, so Plan has to
 * run before the first Claim of a batch.
 */
#include "output/batch/BatchOutputPlaces.h"

#include <QCoreApplication>
#include <utility>

#include "platform/DisplayPath.h"

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("BatchOutputPlaces", text);
}

} // namespace

BatchOutputPlaces::BatchOutputPlaces(OutputNamePlan::PlaceOf placeOf) : placeOf(std::move(placeOf)) {}

void BatchOutputPlaces::Plan(const QStringList& files)
{
    given.clear();
    // Each folder is opened anew for a batch: one renamed or replaced since the last is
    // judged as it is now.
    judge.ForgetFolders();
    plan = OutputNamePlan(files, placeOf);
    refused.clear();
    for (int place = 0; place < files.size(); ++place) {
        // An entry is looked up by index and wanted place together. A photo with no entry, or with
        // no free name, is not refused here: Claim deals with it when its turn comes.
        const OutputNamePlan::Entry* planned = plan.At(place, placeOf(files.at(place), 1));
        if (!planned || !planned->place.IsSet())
            continue;
        const QString why = OutputPlaceJudge::WhyPlaceRefused(planned->place);
        if (!why.isEmpty())
            refused.insert(place, RefusedLine(files.at(place), planned->place, why));
    }
}

OutputPlace BatchOutputPlaces::Claim(int index, const QString& input, QString& messages, QString& renamed)
{
    // Only renamed is emptied; messages gathers the lines of the whole batch and is appended to.
    renamed.clear();
    const OutputPlace wanted = placeOf(input, 1);
    OutputPlace place;
    QString why;
    if (const OutputNamePlan::Entry* planned = plan.At(index, wanted)) {
        // Judged with the plan, for the place it still is.
        if (refused.contains(index)) {
            messages += refused.value(index);
            return OutputPlace();
        }
        place = planned->place;
        why = planned->why;
    } else {
        place = PlanAlone(input, wanted, why);
        const QString refusal = place.IsSet() ? OutputPlaceJudge::WhyPlaceRefused(place) : QString();
        if (!refusal.isEmpty()) {
            messages += RefusedLine(input, place, refusal);
            return OutputPlace();
        }
    }
    // A planned place can be taken too: a photo planned alone may have claimed it after the plan
    // was made.
    if (!place.IsSet() || given.contains(place.Identity())) {
        messages += Text("Unable to save '%1': '%2' and the numbered names beside it are taken.\n")
                        .arg(DisplayPath(input), DisplayPath(wanted.ShownPath()));
        return OutputPlace();
    }
    if (place.leaf != wanted.leaf)
        renamed = Text("'%1' is saved as '%2', because %3.\n")
                      .arg(DisplayPath(input), DisplayPath(place.ShownPath()), why);
    // Recorded only once nothing can refuse the place any more, so a refused photo uses up no
    // name. A name stays given until the next Plan, so claiming the same planned photo twice fails
    // the second time.
    given.insert(place.Identity());
    return place;
}

OutputPlace BatchOutputPlaces::PlanAlone(const QString& input, const OutputPlace& wanted, QString& why) const
{
    // A name given to another result of the batch is taken, and so is a numbered name that
    // names anything yet, as no one was asked about replacing it; its own name may replace a
    // file.
    const OutputNamePlan alone(QStringList{input}, placeOf, [this](const OutputPlace& candidate, int number) {
        // With number 1 already given and number 2 present on disk, both are answered as taken and
        // number 3 is the first that can pass. An empty answer means the name is free.
        const bool taken = given.contains(candidate.Identity())
                           || (number > 1 && candidate.folder.EntryAt(candidate.leaf) != OpenFolder::Entry::None);
        return taken ? Text("'%1' is taken").arg(DisplayPath(candidate.ShownPath())) : QString();
    });
    const OutputNamePlan::Entry* entry = alone.At(0, wanted);
    if (!entry)
        return OutputPlace();
    why = entry->why;
    return entry->place;
}

// The files must be those given to Plan, in the same order, because plan and refused are both
// looked up by index.
QList<OutputPlace> BatchOutputPlaces::ExistingFiles(const QStringList& files, const QSet<int>& leftOut) const
{
    QList<OutputPlace> existing;
    QSet<QString> listed;
    for (int place = 0; place < files.size(); ++place) {
        const OutputNamePlan::Entry* planned = plan.At(place, placeOf(files.at(place), 1));
        if (!planned || !planned->place.IsSet() || leftOut.contains(place) || refused.contains(place))
            continue;
        const OpenFolder::Entry entry = planned->place.folder.EntryAt(planned->place.leaf);
        const QString identity = planned->place.Identity();
        // A folder bearing the name is no file to replace, so it is not listed.
        if (entry != OpenFolder::Entry::None && entry != OpenFolder::Entry::Folder && !listed.contains(identity)) {
            listed.insert(identity);
            existing << planned->place;
        }
    }
    return existing;
}

QString BatchOutputPlaces::RefusedLine(const QString& input, const OutputPlace& place, const QString& why)
{
    return Text("Unable to save '%1' as '%2': %3\n").arg(DisplayPath(input), DisplayPath(place.ShownPath()), why);
}
