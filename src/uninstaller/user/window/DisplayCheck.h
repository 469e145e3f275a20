#pragma once

#include <QString>

// Whether the user's part can show its window. Qt ends a program it cannot give a display
// (an abort, with a crash's exit status) before the program can say so: the display the
// session names is tried first, with the platform Qt would pick.
namespace DisplayCheck {

// What keeps a window from being shown ("DISPLAY and WAYLAND_DISPLAY are not set"); empty
// when one can be.
QString Missing();
// The one line a run that cannot show its window prints: what is missing and the ways on.
QString Explained(const QString& missing);

} // namespace DisplayCheck
