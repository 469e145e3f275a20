#include "application/display/XDisplayOpens.h"

#include <xcb/xcb.h>

bool XDisplayOpens(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
    // A failed connection is an object too, and is closed the same way.
    const bool opened = connection && !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return opened;
}
