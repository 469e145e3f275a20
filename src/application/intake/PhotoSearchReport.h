#pragma once

#include <QString>

struct PhotoSearchResult;

// The one message that tells the user, after a search for photos, what was left out and
// why, and where the search stopped at a limit; empty when there is nothing to tell (every
// path brought photos, or the user cancelled). Long lists name the first few and count
// the rest.
QString PhotoSearchReport(const PhotoSearchResult& result);
