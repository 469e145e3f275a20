#pragma once

#include <QProcessEnvironment>

// The environment the uninstaller keeps when it runs as root. A user's session (sudo -E)
// names libraries, modules and configuration that Qt, Mesa, GTK, GIO or fontconfig load:
// any of them would run the user's code with every right. Root keeps what shows the
// message box on the user's display and in the user's language, and nothing else; the
// user's own folders are read before the environment is cleared.
class RootEnvironment
{
public:
    // The search path root gets instead of the caller's.
    static const char* const SafePath;

    // What of environment root keeps: the variables that name the display, the language
    // and the terminal, HOME and the uninstaller's own switch; PATH is SafePath.
    static QProcessEnvironment Kept(const QProcessEnvironment& environment);

    // Replaces this process's environment by Kept(its environment) and tells Qt to load
    // no GL and follow no desktop settings. Called before any Qt application exists.
    static void ApplyToThisProcess();
};
