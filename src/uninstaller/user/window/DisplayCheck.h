#pragma once

#include <QString>

// Whether the user's part can show its window. Qt ends a program it cannot give a display
// (an abort, with a crash's exit status) before the program can say so: the display the
// session names is tried first, with the platform Qt would pick.
namespace DisplayCheck {

// What keeps a window from being shown ("DISPLAY and WAYLAND_DISPLAY are not set"); empty
// when one can be.
QString Missing();
// The one line a user's part that cannot show its window prints: what is missing and the ways
// on. The root part, which writes it on its standard error marked as the user's part's, says
// itself that nothing was removed. A part that stays root (asRoot) uses none of the caller's
// X authority, runtime folder or session bus, so a display that needs them is out of its
// reach: the line says so, and that running it through sudo or pkexec, or unattended, is the
// way on.
QString Explained(const QString& missing, bool asRoot);

} // namespace DisplayCheck
