#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

// Asked before the application object is made, which without a display ends the program
// with an abort and a hint at reinstalling it. What keeps programName from showing its
// window on X11, as one line that also names the ways on (a desktop session, a virtual
// display); nothing when the X display opens, and nothing when the toolkit will not use X11
// (a -platform argument or QT_QPA_PLATFORM names another, such as offscreen, or a Wayland
// session may choose its own): it answers for those itself.
// arguments are the program's, without its name, with the toolkit's options among them.
std::optional<QString> MissingDisplay(const QStringList& arguments, const QString& programName,
                                      const QProcessEnvironment& environment);
