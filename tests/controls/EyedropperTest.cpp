/*
 * Checks picking a colour from the screen, once through a ColorControl's menu and once through a
 * ColorPickButton. Windows of known colours are placed side by side and waited for until their
 * pixels are really on screen. A pick is then started, and mouse events are sent to those other
 * windows rather than to the control that picks. Signal spies tell apart what is merely shown
 * during a pick from what is reported at the release.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "controls/color/ColorControl.h"
#include "controls/color/ColorControlSwatch.h"
#include "controls/color/ColorHistory.h"
#include "controls/color/ScreenEyedropper.h"
#include "controls/curves/ColorPickButton.h"
#include "filters/CreateFilter.h"
#include "parameters/ParameterCodes.h"
#include "support/FilterBridgeSandbox.h"
#include "support/QtPrinters.h"

// These read real screen pixels: they run under Xvfb (see tests/CMakeLists.txt) and skip
// where the display system cannot be read.

namespace {

// A plain window of one colour at a known place on the screen.
class ColorPatch : public QWidget
{
public:
    ColorPatch(const QColor& color, QPoint at)
    {
        QPalette palette;
        palette.setColor(QPalette::Window, color);
        setPalette(palette);
        setAutoFillBackground(true);
        // At 60 by 40 pixels, the point (30, 20) used by the tests lies in the middle of the
        // patch.
        setGeometry(QRect(at, QSize(60, 40)));
    }
};

// Waits until the screen shows the window's own pixels: the eyedropper reads the screen,
// which the display server may draw a moment after it reports the window exposed.
void ShowOnScreen(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint centre = window.rect().center();
    // grab() renders the widget without going through the screen, so it gives the colour to wait
    // for.
    const QColor own = window.grab().toImage().pixelColor(centre);
    const QPoint onScreen = window.mapToGlobal(centre);
    // Polls a single screen pixel until it equals that colour or the wait times out.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window.screen()->grabWindow(0, onScreen.x(), onScreen.y(), 1, 1).toImage().pixelColor(0, 0) == own;
    })) << "the screen never showed " << own.name().toStdString();
}

// Delivers the event at once, before returning. The buttons argument is the state after the event:
// LeftButton for a press, NoButton for a release or a plain move. The global position is derived
// from the widget, so it points at the pixel really shown there.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class EyedropperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Signal spies record a QRgb argument under its own name.
        qRegisterMetaType<QRgb>("QRgb");
        // Skipping in SetUp keeps the test body from running at all.
        if (!ScreenEyedropper::IsAvailable())
            GTEST_SKIP() << ScreenEyedropper::UnavailableReason().toStdString();
    }

    FilterBridgeSandbox sandbox{ColorFilmFilterType};
};

} // namespace

TEST_F(EyedropperTest, TheColourControlShowsPixelsWhileMovingAndCommitsThePixelAtTheRelease)
{
    ColorPatch green(QColor(10, 200, 30), QPoint(300, 40));
    ColorPatch blue(QColor(40, 50, 220), QPoint(300, 120));
    ColorControl control(ParameterCodes::FilterColor, "Filter Color:", "tip", true);
    control.move(20, 40);
    ShowOnScreen(green);
    ShowOnScreen(blue);
    ShowOnScreen(control);
    // The spies start after the windows are up, so the counts below cover the pick alone.
    QSignalSpy changes(&control, &ParameterControl::ValueChanged);
    QSignalSpy undoSteps(&control, SIGNAL(AddUndoStep()));

    QMenu* menu = control.findChild<QToolButton*>(QStringLiteral("colorControlButton"))->menu();
    QAction* eyedropper = menu->actions().first();
    ASSERT_TRUE(eyedropper->isEnabled());
    eyedropper->trigger();
    EXPECT_NE(QApplication::overrideCursor(), nullptr);

    // A move over the green patch already changes the colour the control holds, but the count of
    // changes is still 0 after the press that follows.
    SendMouse(&green, QEvent::MouseMove, QPoint(30, 20), Qt::NoButton);
    EXPECT_EQ(control.GetColor().ToString(), "RGB: 10 200 30 ");
    SendMouse(&blue, QEvent::MouseButtonPress, QPoint(30, 20), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 0);

    SendMouse(&blue, QEvent::MouseButtonRelease, QPoint(30, 20), Qt::NoButton);
    // An ASSERT, because at(0) below needs a recorded signal.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(1).toString(), "RGB: 40 50 220 ");
    EXPECT_EQ(undoSteps.count(), 1);
    // The committed colour stands at the front of the shared history.
    EXPECT_EQ(ColorControl::SharedHistory()->colors[0].ToString(), "RGB: 40 50 220 ");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The pick is over: moves reach the windows again and change nothing.
    SendMouse(&green, QEvent::MouseMove, QPoint(30, 20), Qt::NoButton);
    EXPECT_EQ(control.GetColor().ToString(), "RGB: 40 50 220 ");
}

TEST_F(EyedropperTest, ACurvePickCountsOnlyOnThePreviewAndAlwaysShowsTheFilteredPhotoAgain)
{
    QGraphicsScene scene;
    scene.setBackgroundBrush(QColor(120, 90, 60));
    QGraphicsView view(&scene);
    view.setGeometry(300, 40, 120, 80);
    QLabel elsewhere("channel list");
    elsewhere.setGeometry(300, 200, 120, 30);
    // The -1 comes back as the first argument of colorSelected, checked below.
    ColorPickButton button(nullptr, -1);
    button.setGeometry(20, 40, 30, 30);
    ShowOnScreen(view);
    ShowOnScreen(elsewhere);
    ShowOnScreen(button);
    QSignalSpy colors(&button, &ColorPickButton::colorSelected);
    QSignalSpy original(&button, &ColorPickButton::ChangeShowOriginal);

    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(button.IsPicking());
    // takeFirst() also removes the entry. With true and then false taken, the spy is empty before
    // the second pick, which is why that pick alone accounts for the count of 2 below.
    EXPECT_EQ(original.takeFirst(), QList<QVariant>{true});
    // A graphics view gets its mouse events through its viewport, so the release goes there and
    // not to the view.
    SendMouse(view.viewport(), QEvent::MouseButtonRelease, QPoint(40, 30), Qt::NoButton);
    ASSERT_EQ(colors.count(), 1);
    EXPECT_EQ(colors.at(0).at(0).toInt(), -1);
    EXPECT_EQ(QColor(colors.at(0).at(1).value<QRgb>()), QColor(120, 90, 60));
    EXPECT_EQ(original.takeFirst(), QList<QVariant>{false});

    QTest::mouseClick(&button, Qt::LeftButton);
    SendMouse(&elsewhere, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    // Still the one colour of the first pick: a release over the label ends the pick without
    // choosing, but the original is switched off all the same.
    EXPECT_EQ(colors.count(), 1);
    EXPECT_EQ(original.count(), 2);
    EXPECT_EQ(original.last(), QList<QVariant>{false});
    EXPECT_FALSE(button.IsPicking());
}
