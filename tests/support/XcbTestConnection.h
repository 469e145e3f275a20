#pragma once

#include <string>
#include <xcb/xcb.h>

// A test's own connection to the X server $DISPLAY names, on its default screen. Every
// step checks the connection and the server's reply: a server that is missing, refuses
// or goes away mid-test leaves a text in Error() and answers with nothing, never a crash.
class XcbTestConnection
{
public:
    XcbTestConnection();
    ~XcbTestConnection();
    XcbTestConnection(const XcbTestConnection&) = delete;
    XcbTestConnection& operator=(const XcbTestConnection&) = delete;

    // Empty while every step so far went well, else what failed first.
    const std::string& Error() const { return error; }
    bool Ok() const { return error.empty(); }

    xcb_connection_t* Get() const { return connection; }
    int ScreenNumber() const { return screenNumber; }
    // The default screen's root window; none after a failed connection.
    xcb_window_t Root() const { return root; }

    // The atom of that name; XCB_ATOM_NONE when the server did not answer.
    xcb_atom_t Atom(const std::string& name);
    // The window that owns the selection, XCB_WINDOW_NONE when none does or the server
    // did not answer.
    xcb_window_t SelectionOwner(xcb_atom_t selection);
    // Waits until the server has handled every request sent so far; false when it did
    // not answer.
    bool Sync();

private:
    bool Fail(const std::string& what);

    xcb_connection_t* connection = nullptr;
    int screenNumber = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::string error;
};
