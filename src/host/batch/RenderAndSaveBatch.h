#pragma once

#include "imaging/model/BVResult.h"

class BatchProgress;
class IGeneralFilter;
class StandaloneHostAdapter;

// What an accepted film dialog leads to: every photo of the host's list, in the order it
// was added, is loaded, rendered at full size by the run's filter with the parameters
// stored for it, and written over its own file. progress shows how far it has come; the
// window that shows it is also the renders' abort service, whose Cancel stops the batch
// after the photo being rendered (which is then left unwritten).
// Photos that fail to load, render or save each leave one line, shown together in one
// report window at the end; the others are still done.
//
// Runs on the GUI thread; the renders keep its events flowing. Answers the result of the
// last render (0, 1 cancelled, -1 or -108), or 0 when nothing was rendered.
BVResult RenderAndSaveBatch(StandaloneHostAdapter& host, BatchProgress& progress, IGeneralFilter& filter);
