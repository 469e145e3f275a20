#pragma once

#include <QList>

#include "imaging/model/BVResult.h"

class IHostAdapter;
class RenderAndSaveToDiskDelegate;

// Renders the host's photos imageIds one after another, each with the parameters and seed
// stored in its own record, with one fresh filter of filterType (the running filter's
// type: callers pass that of the current filter bridge), and hands
// every result to the delegate, which saves (or saves and uploads) it. A chosen output size
// only ever makes a photo smaller. A photo whose render would leave out a layer its setting
// asks for (a file that cannot be read) is not saved, and the delegate's line says why.
// Stops after the photo during which the user cancelled.
// Runs on the GUI thread; the loads, renders and writes run on other threads and keep
// its events flowing, and a cancel during a load ends the batch as one during a render.
//
// The result of the last render that ran (0, 1, -1 or -108), or -1 when none ran.
BVResult RenderAndSaveToDisk(IHostAdapter* host, RenderAndSaveToDiskDelegate* delegate, QList<int> imageIds,
                             int filterType);
