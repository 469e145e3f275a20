#pragma once

#include <QMetaType>

// Why the filter dialog's redraw schedule is asked to act (FilterDialog::TriggerRedraw).
enum RedrawReason {
    // The dialog's 10 ms heartbeat ticked.
    RedrawTimerTick = 1,
    // The view was zoomed, scrolled or resized, or the picture must be computed again
    // without a parameter change.
    RedrawViewChanged = 2,
    // New parameters: restart the schedule.
    RedrawFullUpdate = 3,
};

// Carried by the preview view's geometryChanged signal.
Q_DECLARE_METATYPE(RedrawReason)
