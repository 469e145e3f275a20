#pragma once

#include <QByteArray>

// The ICC profile the desktop assigned to the display: the X11 root window's
// _ICC_PROFILE property of the default screen. Empty when there is no X display, no such
// property, or it cannot be read.
QByteArray ReadDisplayIccProfile();
