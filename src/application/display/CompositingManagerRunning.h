#pragma once

// Whether a compositing manager owns the X11 screen the program shows its windows on (the
// _NET_WM_CM_S<screen> selection of $DISPLAY's default screen has an owner). Without one,
// the transparent parts of a translucent window show whatever the X server leaves there.
// False when there is no X display. Asks the server afresh on every call.
bool CompositingManagerRunning();
