#include <gtest/gtest.h>

#include "uninstaller/RootEnvironment.h"

namespace {

// A user's session as sudo -E hands it to root: what names the display and the language
// stays, every variable with which a library finds code or configuration to load is gone.
TEST(RootEnvironment, KeepsTheDisplayAndLanguageAlone)
{
    struct Case
    {
        const char* variable;
        bool kept;
    };
    const Case cases[] = {
        {"DISPLAY", true},
        {"XAUTHORITY", true},
        {"WAYLAND_DISPLAY", true},
        {"XDG_RUNTIME_DIR", true},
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
        {"DBUS_SESSION_BUS_ADDRESS", false},
    };
    QProcessEnvironment session;
    for (const Case& c : cases)
        session.insert(c.variable, QStringLiteral("/home/user/%1").arg(c.variable));

    const QProcessEnvironment kept = RootEnvironment::Kept(session);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        EXPECT_EQ(kept.contains(c.variable), c.kept);
        if (c.kept) {
            EXPECT_EQ(kept.value(c.variable), session.value(c.variable));
        }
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

} // namespace
