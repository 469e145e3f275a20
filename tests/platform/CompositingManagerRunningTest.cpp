#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

#include "platform/CompositingManagerRunning.h"

namespace {

// Plays a compositing manager: owns the screen's _NET_WM_CM_S<n> selection through a window
// of its own while it lives.
class FakeCompositor
{
public:
    FakeCompositor()
    {
        int screenNumber = 0;
        connection = xcb_connect(nullptr, &screenNumber);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()),
                                  nullptr),
            &std::free);
        xcb_set_selection_owner(connection, window, atom->atom, XCB_CURRENT_TIME);
        Sync();
    }
    ~FakeCompositor() { xcb_disconnect(connection); }

private:
    // Waits until the server has handled every request sent so far.
    void Sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
};

bool DisplayReachable()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return reachable;
}

// Runs under Xvfb (platform_compositing_under_xvfb); skipped without an X display.
TEST(CompositingManagerRunning, FollowsTheOwnerOfTheScreensCompositingSelection)
{
    if (!DisplayReachable())
        GTEST_SKIP() << "no X display";
    EXPECT_FALSE(CompositingManagerRunning());
    {
        FakeCompositor compositor;
        EXPECT_TRUE(CompositingManagerRunning());
    }
    // The owner's connection closed: the selection has no owner any more.
    EXPECT_FALSE(CompositingManagerRunning());
}

TEST(CompositingManagerRunning, NoDisplayNoCompositor)
{
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":987654");
    EXPECT_FALSE(CompositingManagerRunning());
    if (display.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
}

} // namespace
