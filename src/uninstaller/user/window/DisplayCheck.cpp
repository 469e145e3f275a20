#include "uninstaller/user/window/DisplayCheck.h"

#include <QByteArrayList>
#include <xcb/xcb.h>

namespace {

bool XDisplayOpens()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opens;
}

} // namespace

namespace DisplayCheck {

QString Missing()
{
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // Qt takes the platforms QT_QPA_PLATFORM names, in order, and X by default.
    const QByteArray named = qgetenv("QT_QPA_PLATFORM");
    const QByteArrayList platforms = named.isEmpty() ? QByteArrayList{"xcb"} : named.split(';');
    for (const QByteArray& platform : platforms) {
        const QByteArray name = platform.split(':').first();
        if (name == "xcb") {
            if (!display.isEmpty() && XDisplayOpens())
                return QString();
        } else if (!name.startsWith("wayland") || !wayland.isEmpty()) {
            // Another platform of the user's choice (Wayland with its display named,
            // offscreen, VNC): Qt opens it or says why.
            return QString();
        }
    }
    if (display.isEmpty() && wayland.isEmpty())
        return QStringLiteral("no display to ask on: DISPLAY and WAYLAND_DISPLAY are not set");
    if (display.isEmpty())
        return QStringLiteral("no X display to ask on: DISPLAY is not set (with WAYLAND_DISPLAY alone, set "
                              "QT_QPA_PLATFORM=wayland)");
    return QStringLiteral("the display %1 cannot be opened").arg(QString::fromLocal8Bit(display));
}

QString Explained(const QString& missing, bool asRoot)
{
    const QString asRootToo =
        asRoot ? QStringLiteral(" As root, it uses none of the caller's X authority file, runtime folder or session "
                                "bus, so a display that needs them is out of its reach: run it through sudo or pkexec "
                                "from the user's session to ask on that display, or unattended.")
               : QString();
    return QStringLiteral("%1.%2 Run it in a desktop session, under a virtual display (xvfb-run -a brevane-uninstall "
                          "PRODUCT, with Debian's package xvfb), or unattended with BREVANE_UNINSTALL_UNATTENDED=1 "
                          "(its question answered Yes, its messages on standard error).")
        .arg(missing, asRootToo);
}

} // namespace DisplayCheck
