#include "sharing/PhotoFailureList.h"

void PhotoFailureList::Clear()
{
    photoLines.clear();
    runLines.clear();
}

void PhotoFailureList::Add(int place, const QString& line)
{
    if (!line.isEmpty())
        photoLines[place] += line;
}

void PhotoFailureList::TakeBatchLines(int place, QString& messages)
{
    // Lines taken here may name photos before place that never reached the dialog (one
    // that could not be read): none of those has a line of its own still to come, so
    // keeping them under place keeps every line in the order of the photos.
    Add(place, messages);
    messages.clear();
}

void PhotoFailureList::AddAboutRun(const QString& line)
{
    runLines += line;
}

QString PhotoFailureList::Text() const
{
    QString text;
    for (const QString& lines : photoLines)
        text += lines;
    return text + runLines;
}
