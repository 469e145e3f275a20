/*
 * Turns xcb's asynchronous requests into blocking calls: each query sends one request and waits at
 * once for its reply. The first failure stays in error, and from then on the queries return their
 * empty value without sending anything.
 */
#include "support/XcbTestConnection.h"

#include <cstdlib>
#include <memory>

namespace {

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb allocates replies with malloc, so they go back through free, not delete; a null reply is
// held without a call to free.
template <typename Reply> ReplyPointer<Reply> Owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

} // namespace

XcbTestConnection::XcbTestConnection()
{
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        Fail("cannot connect to the X server");
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!setup) {
        Fail("the X server sent no setup");
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // With two screens, number 1 takes one step and leaves rem at 1; number 2 takes two, leaves
    // rem at 0 and fails below.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem <= 0 || !screens.data) {
        Fail("the X server has no screen " + std::to_string(screenNumber));
        return;
    }
    root = screens.data->root;
}

XcbTestConnection::~XcbTestConnection()
{
    // Also ends a connection that failed: xcb hands out an object for those too.
    if (connection)
        xcb_disconnect(connection);
}

bool XcbTestConnection::Fail(const std::string& what)
{
    if (error.empty())
        error = what;
    return false;
}

xcb_atom_t XcbTestConnection::Atom(const std::string& name)
{
    if (!Ok())
        return XCB_ATOM_NONE;
    // The 0 has the server create a missing atom. With the null error pointer, a protocol error
    // also arrives as a null reply.
    const auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr));
    if (!reply) {
        Fail("the X server did not answer for the atom " + name);
        return XCB_ATOM_NONE;
    }
    return reply->atom;
}

xcb_window_t XcbTestConnection::SelectionOwner(xcb_atom_t selection)
{
    if (!Ok())
        return XCB_WINDOW_NONE;
    const auto reply =
        Owned(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    if (!reply) {
        Fail("the X server did not answer for a selection's owner");
        return XCB_WINDOW_NONE;
    }
    return reply->owner;
}

bool XcbTestConnection::Sync()
{
    if (!Ok())
        return false;
    // A round trip: the server answers only after every earlier request.
    const auto reply = Owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // Fail returns false, so the failure is recorded and answered in one expression.
    return reply ? true : Fail("the X server stopped answering");
}
