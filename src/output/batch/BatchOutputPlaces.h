#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "output/batch/OutputNamePlan.h"
#include "output/batch/OutputPlace.h"
#include "output/batch/OutputPlaceJudge.h"

// Where each of the batch's results goes: the names planned as the batch begins
// (OutputNamePlan), each judged before any work is done (OutputPlaceJudge), and the place a
// photo's result claims just before the photo is loaded. A name the folder cannot take or a
// folder that takes no file leaves the photo out with one line; no two results of the batch
// are given one name, whichever way it was found.
class BatchOutputPlaces
{
public:
    // placeOf answers the output place of an input (number 1 its own name, 2 and up the
    // numbered ones), opening its folder through PlaceIn.
    explicit BatchOutputPlaces(OutputNamePlan::PlaceOf placeOf);

    // The place leaf in the folder at folderPath, each folder opened once per batch.
    OutputPlace PlaceIn(const QString& folderPath, const QString& leaf) const { return judge.PlaceIn(folderPath, leaf); }

    // Plans the names of the batch's results and judges each; every folder is opened anew.
    void Plan(const QStringList& files);
    // The places in the batch of the photos whose planned output cannot be made, with the
    // line that says why.
    const QMap<int, QString>& Refused() const { return refused; }

    // The place the result of the photo at index (from input) is written at, as planned
    // (renamed then says why when it is not its own output name). A photo whose folder
    // changed after the plan was made (each upload renders into a new one) gets its own
    // output name, or the first numbered one that names nothing yet. Unset, with a line
    // in messages, when none is free or the place is refused.
    OutputPlace Claim(int index, const QString& input, QString& messages, QString& renamed);

    // The files the planned batch would replace, numbered names among them, each once, in
    // batch order; a photo left out (leftOut) or refused replaces nothing.
    QList<OutputPlace> ExistingFiles(const QStringList& files, const QSet<int>& leftOut) const;

private:
    // The place of input's result planned apart from the batch, in a folder the plan did not
    // know, and why it is not its own name; unset when none is free.
    OutputPlace PlanAlone(const QString& input, const OutputPlace& wanted, QString& why) const;
    // The line that leaves the photo at place out, for why.
    static QString RefusedLine(const QString& input, const OutputPlace& place, const QString& why);

    OutputNamePlan::PlaceOf placeOf;
    OutputPlaceJudge judge;
    OutputNamePlan plan;
    QMap<int, QString> refused;
    // The names the batch's results were given, by EntryIdentity.
    QSet<QString> given;
};
