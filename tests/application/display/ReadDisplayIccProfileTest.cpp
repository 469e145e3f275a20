#include "application/display/ReadDisplayIccProfile.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "support/TestIccProfiles.h"
#include "support/XcbTestConnection.h"

namespace {

TEST(ReadDisplayIccProfileTest, WithoutAnXDisplayThereIsNoProfile)
{
    const QByteArray saved = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    EXPECT_TRUE(ReadDisplayIccProfile().isEmpty());
    if (!saved.isEmpty())
        qputenv("DISPLAY", saved);
}

// Needs an X server (application_display_profile_under_xvfb); sets the root window's property as a colour
// manager of the desktop would, reads it back, then removes it again.
TEST(ReadDisplayIccProfileTest, ReadsTheRootWindowProperty)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
    XcbTestConnection x;
    if (!x.Ok())
        GTEST_SKIP() << "X display not reachable: " << x.Error();
    const xcb_atom_t atom = x.Atom("_ICC_PROFILE");
    ASSERT_TRUE(x.Ok()) << x.Error();

    const QByteArray profile = WideGamutIccProfile();
    xcb_change_property(x.Get(), XCB_PROP_MODE_REPLACE, x.Root(), atom, XCB_ATOM_CARDINAL, 8, uint32_t(profile.size()),
                        profile.constData());
    ASSERT_TRUE(x.Sync()) << x.Error();
    EXPECT_EQ(ReadDisplayIccProfile(), profile);

    xcb_delete_property(x.Get(), x.Root(), atom);
    ASSERT_TRUE(x.Sync()) << x.Error();
    EXPECT_TRUE(ReadDisplayIccProfile().isEmpty());
}

} // namespace
