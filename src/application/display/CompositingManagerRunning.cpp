/*
 * Opens a short-lived connection to the X server, turns the screen's selection name into an atom
 * and asks which window owns it. Each step needs the result of the one before, and a failure on
 * the way answers false. The smart pointers close the connection and free the replies on every
 * return.
 */
#include "application/display/CompositingManagerRunning.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace {

struct ConnectionCloser
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

} // namespace

bool CompositingManagerRunning()
{
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, &screenNumber));
    // xcb_connect reports failure through an object in an error state, so a null check alone would
    // miss it.
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    // The manager of each screen holds this selection for as long as it composites.
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    // The 0 has the server create a missing atom; for screen 0 the name is "_NET_WM_CM_S0".
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection.get(), 0, uint16_t(name.size()), name.c_str());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection.get(), atomCookie, nullptr), &std::free);
    if (!atom)
        return false;
    const xcb_get_selection_owner_cookie_t ownerCookie = xcb_get_selection_owner(connection.get(), atom->atom);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection.get(), ownerCookie, nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}
