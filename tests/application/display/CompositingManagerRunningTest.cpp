#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <string>
#include <xcb/xcb.h>

#include "application/display/CompositingManagerRunning.h"
#include "support/XcbTestConnection.h"

namespace {

// Plays a compositing manager: owns the screen's _NET_WM_CM_S<n> selection through a window
// of its own while it lives. Error() says what went wrong when it could not take it.
class FakeCompositor
{
public:
    FakeCompositor()
    {
        if (!x.Ok())
            return;
        const xcb_window_t window = xcb_generate_id(x.Get());
        xcb_create_window(x.Get(), XCB_COPY_FROM_PARENT, window, x.Root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = x.Atom("_NET_WM_CM_S" + std::to_string(x.ScreenNumber()));
        if (selection == XCB_ATOM_NONE)
            return;
        xcb_set_selection_owner(x.Get(), window, selection, XCB_CURRENT_TIME);
        // Answered only after the server has handled the requests before it.
        if (x.SelectionOwner(selection) != window && x.Ok())
            notOwner = "the compositing selection did not go to the fake compositor's window";
    }

    std::string Error() const { return x.Ok() ? notOwner : x.Error(); }

private:
    XcbTestConnection x;
    std::string notOwner;
};

// Runs under Xvfb (application_compositing_under_xvfb); skipped without an X display.
TEST(CompositingManagerRunning, FollowsTheOwnerOfTheScreensCompositingSelection)
{
    if (!XcbTestConnection().Ok())
        GTEST_SKIP() << "no X display";
    EXPECT_FALSE(CompositingManagerRunning());
    {
        FakeCompositor compositor;
        ASSERT_EQ(compositor.Error(), "");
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
