#include <gtest/gtest.h>

#include <algorithm>

#include "uninstaller/files/RootEnvironment.h"

namespace {

// A user's session as sudo -E hands it to root: what names the display and the language
// stays, every variable with which a library finds code or configuration to load is gone,
// and so is every place of the caller's root would read or start something for (the X
// authority file, the session bus, which D-Bus would otherwise start for root).
TEST(RootEnvironment, KeepsTheDisplayAndLanguageAlone)
{
    struct Case
    {
        const char* variable;
        bool kept;
    };
    const Case cases[] = {
        {"DISPLAY", true},
        {"XAUTHORITY", false},
        {"WAYLAND_DISPLAY", true},
        {"LANG", true},
        {"LANGUAGE", true},
        {"LC_ALL", true},
        {"LC_MESSAGES", true},
        {"TERM", true},
        {"HOME", true},
        {"BREVANE_UNINSTALL_UNATTENDED", true},
        {"LIBGL_DRIVERS_PATH", false},
        {"LIBGL_ALWAYS_SOFTWARE", false},
        {"__EGL_VENDOR_LIBRARY_DIRS", false},
        {"GTK_MODULES", false},
        {"GTK_PATH", false},
        {"GIO_EXTRA_MODULES", false},
        {"GIO_MODULE_DIR", false},
        {"FONTCONFIG_FILE", false},
        {"FONTCONFIG_PATH", false},
        {"XDG_CONFIG_HOME", false},
        {"XDG_DATA_HOME", false},
        {"XDG_CONFIG_DIRS", false},
        {"LD_LIBRARY_PATH", false},
        {"LD_PRELOAD", false},
        {"GCONV_PATH", false},
        {"LOCPATH", false},
        {"QT_PLUGIN_PATH", false},
        {"QT_QPA_PLATFORM_PLUGIN_PATH", false},
        {"QT_QPA_PLATFORMTHEME", false},
        {"QT_XCB_GL_INTEGRATION", false},
        {"QT_STYLE_OVERRIDE", false},
        {"QML2_IMPORT_PATH", false},
        {"XCURSOR_PATH", false},
        {"XLOCALEDIR", false},
    };
    QProcessEnvironment session;
    for (const Case& c : cases)
        session.insert(c.variable, QStringLiteral("/home/user/%1").arg(c.variable));

    session.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/home/user/bus");

    const QProcessEnvironment kept = RootEnvironment::Kept(session);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        EXPECT_EQ(kept.contains(c.variable), c.kept);
        if (c.kept) {
            EXPECT_EQ(kept.value(c.variable), session.value(c.variable));
        }
    }
    EXPECT_EQ(kept.value("DBUS_SESSION_BUS_ADDRESS").toStdString(), "disabled:");
}

// The root part hands a user's part that stays root none of the caller's places: in place of
// the caller's runtime folder the one root made for the run (none when it could not make one),
// no X authority file and no session bus. The user's part keeps that runtime folder.
TEST(RootEnvironment, AUsersPartThatStaysRootGetsRootsOwnPlaces)
{
    const std::vector<std::string> callers = {
        "DISPLAY=:0", "XAUTHORITY=/home/u/.Xauthority", "XDG_RUNTIME_DIR=/srv/etc/victim/rt",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus", "LANG=de_DE.UTF-8",
        "XDG_CONFIG_HOME=/home/u/.config"};
    for (const std::string runtime : {"/tmp/brevane-uninstall-runtime-1f", ""}) {
        SCOPED_TRACE(runtime);

        std::vector<std::string> started = RootEnvironment::ForUserPartAsRoot(callers, runtime);

        std::sort(started.begin(), started.end());
        std::vector<std::string> expected = {"DISPLAY=:0", "LANG=de_DE.UTF-8", "XDG_CONFIG_HOME=/home/u/.config",
                                             "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                             std::string("PATH=") + RootEnvironment::SafePath};
        if (!runtime.empty())
            expected.push_back("XDG_RUNTIME_DIR=" + runtime);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(started, expected);
        QProcessEnvironment handed;
        for (const std::string& variable : started) {
            const size_t equals = variable.find('=');
            handed.insert(QString::fromStdString(variable.substr(0, equals)),
                          QString::fromStdString(variable.substr(equals + 1)));
        }
        EXPECT_EQ(RootEnvironment::Kept(handed).value("XDG_RUNTIME_DIR").toStdString(), runtime);
    }
}

// The caller's search path could put a program of the user's first: root always gets
// the system's own, whether or not the caller set one.
TEST(RootEnvironment, SearchPathIsTheSystemsOwn)
{
    for (const char* path : {"/home/user/bin:/usr/bin", ""}) {
        SCOPED_TRACE(path);
        QProcessEnvironment session;
        if (*path)
            session.insert("PATH", path);
        EXPECT_EQ(RootEnvironment::Kept(session).value("PATH"), QString::fromLatin1(RootEnvironment::SafePath));
    }
}

// Become the user, the user's part keeps what draws its window as the user's other
// programs are drawn, and nothing else of root's session: a root shell's exported secret
// would be the user's to read. Home and names are the user's, whatever root's were.
TEST(RootEnvironment, TheUsersPartKeepsTheWindowsLookAndNoneOfRootsSession)
{
    const std::vector<std::string> roots = {
        "DISPLAY=:0",          "XAUTHORITY=/home/u/.Xauthority", "WAYLAND_DISPLAY=wayland-0",
        "LANG=de_DE.UTF-8",    "LC_TIME=en_GB.UTF-8",            "TERM=xterm",
        "XDG_CONFIG_HOME=/home/u/.config", "XDG_CURRENT_DESKTOP=KDE", "QT_QPA_PLATFORMTHEME=kde",
        "QT_SCALE_FACTOR=2",   "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
        "XCURSOR_THEME=Adwaita", "BREVANE_UNINSTALL_UNATTENDED=1",
        "HOME=/root",          "USER=root",                      "LOGNAME=root",
        "PATH=/root/bin:/usr/bin", "ROOTS_TOKEN=s3cr3t",         "AWS_SECRET_ACCESS_KEY=k",
        "MAIL=/var/mail/root", "SUDO_COMMAND=/bin/bash",         "SSH_AUTH_SOCK=/tmp/ssh-root/agent",
        "LD_PRELOAD=/root/lib.so",
    };
    const struct
    {
        const char* variable;
        bool kept;
    } cases[] = {
        {"DISPLAY=:0", true},
        {"XAUTHORITY=/home/u/.Xauthority", true},
        {"WAYLAND_DISPLAY=wayland-0", true},
        {"LANG=de_DE.UTF-8", true},
        {"LC_TIME=en_GB.UTF-8", true},
        {"TERM=xterm", true},
        {"XDG_CONFIG_HOME=/home/u/.config", true},
        {"XDG_CURRENT_DESKTOP=KDE", true},
        {"QT_QPA_PLATFORMTHEME=kde", true},
        {"QT_SCALE_FACTOR=2", true},
        {"DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus", true},
        {"XCURSOR_THEME=Adwaita", true},
        {"BREVANE_UNINSTALL_UNATTENDED=1", true},
        {"HOME=/home/u", true},
        {"USER=u", true},
        {"LOGNAME=u", true},
        {"HOME=/root", false},
        {"USER=root", false},
        {"LOGNAME=root", false},
        {"PATH=/root/bin:/usr/bin", false},
        {"ROOTS_TOKEN=s3cr3t", false},
        {"AWS_SECRET_ACCESS_KEY=k", false},
        {"MAIL=/var/mail/root", false},
        {"SUDO_COMMAND=/bin/bash", false},
        {"SSH_AUTH_SOCK=/tmp/ssh-root/agent", false},
        {"LD_PRELOAD=/root/lib.so", false},
    };

    const std::vector<std::string> users = RootEnvironment::ForUserPartAsUser(roots, "u", "/home/u");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        EXPECT_EQ(std::count(users.begin(), users.end(), std::string(c.variable)), c.kept ? 1 : 0);
    }
    EXPECT_EQ(std::count(users.begin(), users.end(), std::string("PATH=") + RootEnvironment::SafePath), 1);
    EXPECT_EQ(users.size(), 17u) << "the kept variables, PATH, and the user's HOME, USER and LOGNAME";
}

} // namespace
