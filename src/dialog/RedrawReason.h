#pragma once

#include <QMetaType>

// Why the filter dialog's redraw schedule is asked to run: its own timer ticked, the
// preview's view was zoomed, scrolled or resized (or must be recomputed without a new
// parameter), or new parameters restart the schedule.
enum RedrawReason { RedrawTimerTick = 1, RedrawViewChanged = 2, RedrawFullUpdate = 3 };

Q_DECLARE_METATYPE(RedrawReason)
