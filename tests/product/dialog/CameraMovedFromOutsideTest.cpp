#include "product/dialog/ProductDialogFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

#include "product/dialog/CameraWindowGeometry.h"
#include "support/XcbTestConnection.h"

namespace {

// Moves the camera's X window from a connection of the test's own, as a window manager or
// a command such as `xdotool windowmove` does, and reads where the X server has it.
class OutsideMover
{
public:
    explicit OutsideMover(WId window) : window(xcb_window_t(window)) {}

    bool Move(const QPoint& to)
    {
        const uint32_t place[] = {uint32_t(to.x()), uint32_t(to.y())};
        xcb_configure_window(x.Get(), window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        return x.Sync();
    }

    // The window's top left on the root window; a point far away when the server did not answer.
    QPoint Place()
    {
        const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
            xcb_translate_coordinates_reply(x.Get(), xcb_translate_coordinates(x.Get(), window, x.Root(), 0, 0),
                                            nullptr),
            &std::free);
        return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-100000, -100000);
    }

    XcbTestConnection x;

private:
    xcb_window_t window;
};

// Runs under Xvfb (product_camera_moved_under_xvfb); elsewhere no one but the program moves
// its windows, and it skips.
TEST_F(ProductDialogTest, CameraMovedFromOutsideKeepsItsTitleAreaOnTheScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X display to move the window on";
    Open();
    const QRect screen = dialog->screen()->availableGeometry();
    const int title = CameraWindowGeometry::TitleAreaHeight(dialog->size());
    const int quarter = (dialog->width() + 3) / 4;
    const struct
    {
        const char* name;
        QPoint to;
        QPoint kept;
    } moves[] = {
        {"up and to the left, only a corner left on the screen", {-700, -550},
         {screen.left() - dialog->width() + quarter, screen.top()}},
        {"partly off, the title area still reachable", {-300, 40}, {-300, 40}},
        {"down and to the right", {screen.right() - 50, screen.bottom() - 20},
         {screen.right() + 1 - quarter, screen.bottom() + 1 - title}},
        {"well inside", {30, 20}, {30, 20}},
    };
    OutsideMover mover(dialog->winId());
    ASSERT_TRUE(mover.x.Ok()) << mover.x.Error();
    for (const auto& move : moves) {
        SCOPED_TRACE(move.name);
        ASSERT_TRUE(mover.Move(move.to)) << mover.x.Error();
        // The program hears of the move, then the X server of its answer.
        const TestOmbrelDialog* camera = dialog.get();
        EXPECT_TRUE(QTest::qWaitFor([&] { return camera->pos() == move.kept && mover.Place() == move.kept; }, 10000))
            << "the camera is at " << camera->pos().x() << "," << camera->pos().y() << ", the X server has it at "
            << mover.Place().x() << "," << mover.Place().y();
    }
}

} // namespace
