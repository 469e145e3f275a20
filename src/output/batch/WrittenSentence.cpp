/*
 * Picks one of six whole translatable sentences by the two counts, so that no sentence is pieced
 * together from fragments.
 */
#include "output/batch/WrittenSentence.h"

#include <QCoreApplication>

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("WrittenSentence", text);
}

} // namespace

QString WrittenSentence(int written, int count, const WrittenWhere& where)
{
    // Tested before the general cases, so that one photo of one never reads "All 1 photos".
    if (count == 1) {
        return written == 1 ? Text("The photo was written %1.").arg(where.one)
                            : Text("The photo could not be written %1.").arg(where.one);
    }
    if (written == 0)
        return Text("None of the %1 photos could be written %2.").arg(count).arg(where.many);
    if (written == count)
        return Text("All %1 photos were written %2.").arg(count).arg(where.many);
    if (written == 1)
        return Text("1 of %1 photos was written %2.").arg(count).arg(where.one);
    // The place goes in last, so a "%1" within it stays as it is.
    return Text("%1 of %2 photos were written %3.").arg(written).arg(count).arg(where.many);
}
