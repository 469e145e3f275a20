/*
 * Checks that ReadDisplayIccProfile returns nothing without an X display, and otherwise exactly
 * the bytes held in the root window's _ICC_PROFILE property. The second test changes that property
 * over its own connection, so each change must have reached the server before the function is
 * called.
 */
#include "platform/ReadDisplayIccProfile.h"

#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

#include "support/TestIccProfiles.h"

namespace {

TEST(ReadDisplayIccProfileTest, WithoutAnXDisplayThereIsNoProfile)
{
    // The environment belongs to the whole process: left unset, it would make the next test skip
    // itself.
    const QByteArray saved = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    EXPECT_TRUE(ReadDisplayIccProfile().isEmpty());
    if (!saved.isEmpty())
        qputenv("DISPLAY", saved);
}

// Needs an X server (run under xvfb-run); sets the root window's property as a colour
// manager of the desktop would, reads it back, then removes it again.
TEST(ReadDisplayIccProfileTest, ReadsTheRootWindowProperty)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
    int screenNumber = 0;
    // xcb_connect returns a connection object even on failure, so the error is asked for
    // separately and the object is released either way.
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, &screenNumber),
                                                                                &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        GTEST_SKIP() << "X display not reachable";
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // The roots come as a list without random access; a display such as ":0.1" gives screen 1 and
    // one step.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    // The 0 has the server create the atom if it does not exist yet; 12 is the length of the name.
    xcb_intern_atom_reply_t* atomReply =
        xcb_intern_atom_reply(connection.get(), xcb_intern_atom(connection.get(), 0, 12, "_ICC_PROFILE"), nullptr);
    ASSERT_NE(atomReply, nullptr);
    const xcb_atom_t atom = atomReply->atom;
    free(atomReply);

    const QByteArray profile = WideGamutIccProfile();
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, root, atom, XCB_ATOM_CARDINAL, 8,
                        uint32_t(profile.size()), profile.constData());
    xcb_flush(connection.get());
    // Flushing only sends the request. The server handles one connection's requests in order, so
    // waiting for this reply proves that the property is set.
    free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
    EXPECT_EQ(ReadDisplayIccProfile(), profile);

    xcb_delete_property(connection.get(), root, atom);
    xcb_flush(connection.get());
    free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
    // An empty result here also shows that the earlier profile is not remembered.
    EXPECT_TRUE(ReadDisplayIccProfile().isEmpty());
}

} // namespace
