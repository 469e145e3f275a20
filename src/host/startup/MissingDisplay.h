#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <optional>

#include "host/startup/StartedProgram.h"

// Asked before the application object is made, which without a display ends the program
// with an abort and a hint at reinstalling it. What keeps the program started from showing
// its window on X11, as one line that also names the ways on: a desktop session, or a
// virtual display, with the commands that start the program on one just as it was started
// (VirtualDisplayCommand), last on the line. In the bytes the program was given, so that
// every argument comes back as it was. Nothing when the X display opens, and nothing when the
// toolkit will not use X11 (a -platform argument or QT_QPA_PLATFORM names another, such as
// offscreen, or a Wayland session may choose its own): it answers for those itself.
std::optional<QByteArray> MissingDisplay(const StartedProgram& started, const QProcessEnvironment& environment);
