#pragma once

#include <QProcessEnvironment>
#include <string>
#include <vector>

// The environments the uninstaller's parts run with when they are root. A user's session
// (sudo -E) names libraries, modules and configuration that Qt, Mesa, GTK, GIO or
// fontconfig load: any of them would run the user's code with every right.
//
// The root part keeps nothing of the caller's: PATH and HOME are fixed. The user's part,
// when no other user is known and it stays root, keeps the display's name and the language
// of the session, and nothing else: no place of the caller's (the X authority file, the
// runtime folder, the session bus), in place of which it gets a runtime folder root made and
// no session bus; it reads the user's own folders before the rest goes.
class RootEnvironment
{
public:
    // The search path root gets instead of the caller's.
    static const char* const SafePath;

    // The root part's whole environment: PATH=SafePath and HOME=/root.
    static std::vector<std::string> ForRootPart();

    // What of environment a user's part that stays root keeps: the variables that name the
    // display, the language and the terminal, HOME, the uninstaller's own switch and the
    // runtime folder the root part made; PATH is SafePath, and the session bus none.
    static QProcessEnvironment Kept(const QProcessEnvironment& environment);
    // The environment ("NAME=value") a user's part that stays root starts with: what Kept
    // keeps of the caller's, the user's folders (XDG_CONFIG_HOME, XDG_DATA_HOME) it reads
    // first, runtimeFolder (made by root; none when empty) as its runtime folder and no
    // session bus.
    static std::vector<std::string> ForUserPartAsRoot(const std::vector<std::string>& environment,
                                                      const std::string& runtimeFolder);

    // The environment a user's part that has become the user starts with. Root's session
    // may hold root's own secrets (a token a root shell exported), which the user could read
    // in the part's process entry: as sudo resets a session, only what shows the window on
    // the session's display, in its language and look (XDG_*, QT_*, the desktop's bus and
    // cursor), and the uninstaller's switch go on; HOME, USER and LOGNAME are the user's
    // (a name or home the user database lacks is left out), PATH is SafePath.
    static std::vector<std::string> ForUserPartAsUser(const std::vector<std::string>& environment,
                                                      const std::string& name, const std::string& home);

    // Replaces this process's environment by Kept(its environment), with HOME the home of
    // this process's user in the user database, and tells Qt to load no GL. Called before
    // any Qt application exists.
    static void ApplyToThisProcess();
};
