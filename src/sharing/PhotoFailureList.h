#pragma once

#include <QMap>
#include <QString>

// The failures of an upload run, told at its end in the order its photos were given,
// whatever order they happened in: a photo's transfer answers while the next photos render,
// several transfers may run side by side, and a photo that cannot be read fails as the
// batch reaches it. Lines about the run as a whole (its folder, its album or photoset, the
// photos filed into them afterwards) follow the photos' in the order they came.
class PhotoFailureList
{
public:
    void Clear();
    // A line, ending in a newline, about the photo at place in the run.
    void Add(int place, const QString& line);
    // The batch's lines so far (its loads, renders and writes, in the order of the photos),
    // taken from messages when the batch has reached the photo at place: they are about
    // that photo and those before it whose lines are not taken yet.
    void TakeBatchLines(int place, QString& messages);
    // A line about the run as a whole.
    void AddAboutRun(const QString& line);

    bool IsEmpty() const { return photoLines.isEmpty() && runLines.isEmpty(); }
    // Every line, the photos' in their order first.
    QString Text() const;

private:
    QMap<int, QString> photoLines;
    QString runLines;
};
