#pragma once

class QWidget;

// Puts a window that is about to show over the middle of its parent's window, inside the
// parent's screen, and marks the place as the program's own: a window manager otherwise
// places a dialog by its own rule (often the screen's top-left corner) and ignores where
// the toolkit would have centred it. A window without a parent stays where it is.
void PlaceOverParent(QWidget& window);
