#pragma once

#include <QByteArray>

// The ICC profile the desktop assigned to the display: the X11 root window's
// _ICC_PROFILE property of the default screen. Empty when there is no X display, no such
// property, or it cannot be read. Read afresh on every call over one connection that is
// kept for the program's life (opened again when $DISPLAY changes or the link breaks).
// Thread-safe.
QByteArray ReadDisplayIccProfile();
