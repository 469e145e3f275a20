#pragma once

#include <QByteArrayList>
#include <QString>

// Whether the user's part can show its window. Qt ends a program it cannot give a display
// (an abort, with a crash's exit status) before the program can say so: the display the
// session names is tried first, with the platform Qt would pick.
namespace DisplayCheck {

// What keeps a window from being shown ("DISPLAY and WAYLAND_DISPLAY are not set"); empty
// when one can be.
QString Missing();
// The one line a user's part that cannot show its window prints: what is missing and the ways
// on, a desktop session or an unattended run, whose command (UnattendedCommand) ends the line.
// No virtual display: nobody could answer a question asked there. The root part, which writes
// the line on its standard error marked as the user's part's, says itself that nothing was
// removed. A part that stays root (asRoot) uses none of the caller's X authority, runtime
// folder or session bus, so a display that needs them is out of its reach: the line says so,
// and that running it through sudo or pkexec, or unattended, is the way on. programFolder is
// where the uninstaller lies, as the root part names it.
QString Explained(const QString& missing, bool asRoot, const QString& programFolder);

// The command that starts the uninstaller again as the caller started it (the root part's
// command line, the root part being the peer of this part's channel), unattended: with
// BREVANE_UNINSTALL_UNATTENDED=1 in front, and sudo in front of that where only root may run
// it: root runs the root part for this part's user (sudo or pkexec started it), or the user
// who runs it may not change the installation. Every word quoted for bash. Where that user's
// system has no sudo, there is none in front, and asRoot says that the command is root's to
// run. Empty when the root part's command line cannot be read. programFolder is where the
// uninstaller lies, as the root part names it.
QByteArray UnattendedCommand(bool& asRoot, const QString& programFolder);
// The same from the command line (the uninstaller's name as started, then its arguments).
QByteArray UnattendedCommand(const QByteArrayList& commandLine, bool throughSudo);

} // namespace DisplayCheck
