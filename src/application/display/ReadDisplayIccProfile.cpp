#include "application/display/ReadDisplayIccProfile.h"

#include <QtGlobal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <xcb/xcb.h>

namespace {

struct ConnectionCloser
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// A profile larger than this is no display profile; refusing it bounds what an
// odd property can make the preview allocate.
constexpr uint32_t MaximumProfileBytes = 64u << 20;

xcb_window_t RootWindow(xcb_connection_t* connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t ExistingAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name);
    ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// One connection to the display for the whole program: the preview asks for the profile
// with every frame it shows, and connecting costs far more than the question.
struct DisplayConnection
{
    std::mutex mutex;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection;
    QByteArray displayName;
    xcb_window_t root = XCB_WINDOW_NONE;
    // Until a colour manager has named the property, it does not exist; asked again then.
    xcb_atom_t atom = XCB_ATOM_NONE;

    // The connection to the display named displayName, opened again when the name changed
    // or the old one broke; null when the display cannot be reached.
    xcb_connection_t* Connect(const QByteArray& name)
    {
        if (connection && !xcb_connection_has_error(connection.get()) && displayName == name)
            return connection.get();
        connection.reset();
        root = XCB_WINDOW_NONE;
        atom = XCB_ATOM_NONE;
        int screenNumber = 0;
        connection.reset(xcb_connect(name.constData(), &screenNumber));
        if (!connection || xcb_connection_has_error(connection.get())) {
            connection.reset();
            return nullptr;
        }
        displayName = name;
        root = RootWindow(connection.get(), screenNumber);
        return connection.get();
    }
};

DisplayConnection& Display()
{
    static DisplayConnection display;
    return display;
}

} // namespace

QByteArray ReadDisplayIccProfile()
{
    // Without a display name there is no X server to ask; connecting would only fail slowly.
    const QByteArray displayName = qgetenv("DISPLAY");
    if (displayName.isEmpty())
        return QByteArray();
    DisplayConnection& display = Display();
    const std::lock_guard<std::mutex> lock(display.mutex);
    xcb_connection_t* const connection = display.Connect(displayName);
    if (!connection)
        return QByteArray();
    if (display.atom == XCB_ATOM_NONE)
        display.atom = ExistingAtom(connection, "_ICC_PROFILE");
    if (display.root == XCB_WINDOW_NONE || display.atom == XCB_ATOM_NONE)
        return QByteArray();

    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, display.root, display.atom,
                                                              XCB_GET_PROPERTY_TYPE_ANY, 0, MaximumProfileBytes / 4);
    ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 8 || reply->bytes_after != 0)
        return QByteArray();
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}
