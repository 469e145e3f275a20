/*
 * Decides by the name of Qt's platform plugin, asking about a compositing manager only on xcb.
 */
#include "product/dialog/DesktopShowsThrough.h"

#include <QGuiApplication>

#include "application/display/CompositingManagerRunning.h"

bool DesktopShowsThrough()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return CompositingManagerRunning();
    // A prefix match also covers names such as wayland-egl.
    return platform.startsWith(QLatin1String("wayland"));
}
