#pragma once

#include <QString>

// Where the photos of a batch were written, in the words that follow "was written" or
// "were written": one photo's words ("beside its original") and several photos' words
// ("beside their originals"), which are the same for a named folder ("to 'Pictures'").
struct WrittenWhere
{
    QString one;
    QString many;
};

// The sentence that opens every summary of a batch of photos: how many of them were
// written, and where ("5 of 6 photos were written to 'Pictures'."). Each count agrees with
// its noun and verb: one photo "was", more "were".
QString WrittenSentence(int written, int count, const WrittenWhere& where);
