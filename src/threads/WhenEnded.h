#pragma once

#include <functional>

#include "threads/WorkEnd.h"

class QObject;

// Runs react on the GUI thread, through the application's event queue, once end has come,
// unless receiver is gone by then: how work on other threads tells a window that it is done
// (a level of the preview's pyramid, a stage of a preview tile, a search, a feed read).
// Never before the caller has returned, even for work ended already. Where the program has
// no application object, or not the memory to post the notice, react does not come.
void WhenEnded(const WorkEnd& end, QObject* receiver, std::function<void()> react);
