/*
 * Steps a push button through its states by hand and checks which picture CurrentImage() hands
 * out, how long the blink timer is set for, and what placing does to size and position. Two
 * subclasses replace the product's pictures with plain coloured ones, so a picture can be told by
 * its address or by its colour. The blink is advanced by calling flash() instead of waiting for
 * the timer, while hover, down and checked are set directly. The menu test is the exception: it
 * needs a window on screen and moves the real pointer.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QEvent>
#include <QMap>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "controls/buttons/myPushButton.h"
#include "support/QtPrinters.h"

namespace {

// The product's button pictures come with the product window; the test paints its own.
class PaintedButton : public myPushButton
{
public:
    explicit PaintedButton(bool withPictures) : myPushButton(nullptr, "test", "tip", 0, 0, false)
    {
        // With false nothing is assigned here; the test that passes it expects a single flash() to
        // end the blink.
        if (withPictures) {
            normalImage = QImage(8, 8, QImage::Format_ARGB32);
            normalImage.fill(Qt::darkGray);
            hoverImage = QImage(8, 8, QImage::Format_ARGB32);
            hoverImage.fill(Qt::white);
        }
    }

    // Compares addresses, not pixels, so it relies on CurrentImage() returning a reference to the
    // member itself.
    bool ShowsHover() const { return &CurrentImage() == &hoverImage; }
    const QTimer& Timer() const { return flashTimer; }
};

TEST(myPushButton, BlinksTwiceTwoSecondsAfterItIsMadeAndThenStops)
{
    PaintedButton button(true);
    ASSERT_TRUE(button.Timer().isActive());
    EXPECT_EQ(button.Timer().interval(), 2000);
    EXPECT_FALSE(button.ShowsHover());
    // Each phase: what is shown, then how long until the next.
    const struct
    {
        bool hover;
        int next; // 0: no next phase
    } phases[] = {{true, 100}, {false, 200}, {true, 100}, {false, 0}};
    // The intervals are read, not waited for. The first call shows the hover picture and sets 100
    // ms, the second goes back to normal and sets 200 ms, the third shows hover again, and the
    // fourth ends on normal with the timer stopped.
    for (const auto& phase : phases) {
        button.flash();
        EXPECT_EQ(button.ShowsHover(), phase.hover);
        EXPECT_EQ(button.Timer().isActive(), phase.next != 0);
        if (phase.next) {
            EXPECT_EQ(button.Timer().interval(), phase.next);
        }
    }
    EXPECT_EQ(button.flashCount, 0);
    // A further call after the count has reached 0 must not start the timer again.
    button.flash();
    EXPECT_FALSE(button.Timer().isActive());
}

TEST(myPushButton, AButtonWithoutItsPictureDoesNotBlinkAtAll)
{
    PaintedButton button(false);
    button.flash();
    EXPECT_EQ(button.flashCount, 0);
    EXPECT_FALSE(button.Timer().isActive());
}

TEST(myPushButton, HoverAndCheckStatesDoNotChangeTheBlink)
{
    PaintedButton button(true);
    // Checked and down would each choose another picture once the blink is over; while it runs
    // they must not, so the two calls still give hover and then not hover.
    button.setCheckable(true);
    button.setChecked(true);
    button.setDown(true);
    button.flash();
    EXPECT_TRUE(button.ShowsHover());
    button.flash();
    EXPECT_FALSE(button.ShowsHover());
}

// A button with a picture of its own colour and size for every state.
class StatePictures : public myPushButton
{
public:
    explicit StatePictures(bool checkable, QWidget* parent = nullptr)
        : myPushButton(parent, "test", "tip", 100, 50, checkable)
    {
        // Ends the blink that construction starts. While the count is above 0 it decides the
        // picture and would hide the state under test.
        flashCount = 0;
        normalImage = Picture(Qt::darkGray);
        hoverImage = Picture(Qt::white);
        pressedImage = Picture(Qt::black);
        if (checkable) {
            activeImage = Picture(Qt::yellow);
            activeHoverImage = Picture(Qt::red);
        }
    }

    // The state whose picture is shown.
    QString Shown() const
    {
        // One pixel is enough because every picture is filled with a single colour, and the five
        // colours differ. A colour that is not in the map gives "?", which fails the comparison
        // and shows up in its message.
        const QMap<QRgb, QString> names = {{QColor(Qt::darkGray).rgb(), "normal"}, {QColor(Qt::white).rgb(), "hover"},
                                           {QColor(Qt::black).rgb(), "pressed"},   {QColor(Qt::yellow).rgb(), "active"},
                                           {QColor(Qt::red).rgb(), "active-hover"}};
        return names.value(CurrentImage().pixel(0, 0), "?");
    }
    // Calls the event handlers directly, so the hover can be switched without moving the pointer.
    void Hover(bool on)
    {
        QEvent event(on ? QEvent::Enter : QEvent::Leave);
        on ? enterEvent(&event) : leaveEvent(&event);
    }

private:
    static QImage Picture(Qt::GlobalColor color)
    {
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(color);
        return picture;
    }
};

TEST(myPushButton, ShowsThePictureOfItsState)
{
    const struct
    {
        const char* name;
        bool checkable, checked, down, hovered;
        int flashCount;
        const char* shown;
    } cases[] = {
        {"plain", false, false, false, false, 0, "normal"},
        {"hovered", false, false, false, true, 0, "hover"},
        {"pressed", false, false, true, false, 0, "pressed"},
        {"pressed wins over hover", true, true, true, true, 0, "pressed"},
        {"checked", true, true, false, false, 0, "active"},
        {"checked and hovered", true, true, false, true, 0, "active-hover"},
        {"checkable, not checked, hovered", true, false, false, true, 0, "hover"},
        {"not checkable: checking by code shows no active picture", false, true, false, false, 0, "normal"},
        {"blink, odd phase, wins over every state", true, true, true, true, 3, "hover"},
        {"blink, even phase", true, true, false, true, 2, "normal"},
    };
    // A new button for each row keeps one case from leaking into the next. Writing flashCount
    // directly picks a blink phase without the timer: 3 is odd and gives hover even though the
    // button is down, 2 is even and gives normal even though it is checked and hovered.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatePictures button(c.checkable);
        // Qt ignores this on a button that is not checkable, which is why that row expects the
        // normal picture.
        button.setChecked(c.checked);
        button.setDown(c.down);
        button.Hover(c.hovered);
        button.flashCount = c.flashCount;
        EXPECT_EQ(button.Shown(), c.shown);
    }
}

TEST(myPushButton, LeavingEndsTheHover)
{
    StatePictures button(false);
    button.Hover(true);
    button.Hover(false);
    EXPECT_EQ(button.Shown(), "normal");
}

// A button that pops up a menu hears no leave while the menu is open: once the menu has
// closed it shows its hover picture only when the pointer is still over it.
TEST(myPushButton, AfterItsMenuClosesTheHoverFollowsThePointer)
{
    QWidget window;
    window.resize(300, 200);
    StatePictures button(false, &window);
    button.setGeometry(10, 10, 40, 20);
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    button.setMenu(&menu);
    button.setPopupMode(QToolButton::InstantPopup);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const bool stays : {false, true}) {
        SCOPED_TRACE(stays ? "the pointer stays" : "the pointer leaves");
        QCursor::setPos(button.mapToGlobal(QPoint(5, 5)));
        button.Hover(true);
        ASSERT_EQ(button.Shown(), "hover");
        // In InstantPopup mode the press below opens the menu and does not return until it has
        // closed, so what happens meanwhile must be queued beforehand. The timer fires inside the
        // menu's own event loop.
        QTimer::singleShot(50, &menu, [&] {
            // The pointer moves before the menu closes, since the hover is settled by where it is
            // then. (6, 6) is still on the 40 x 20 button; (250, 150) in the window is outside it,
            // as the button ends at x 50 and y 30.
            QCursor::setPos(stays ? button.mapToGlobal(QPoint(6, 6)) : window.mapToGlobal(QPoint(250, 150)));
            menu.close();
        });
        QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_FALSE(menu.isVisible());
        EXPECT_EQ(button.Shown(), stays ? "hover" : "normal");
    }
}

// Placing scales every picture (edges truncated), takes the normal picture's size and
// adds the offset at that scale after the mapped position.
TEST(myPushButton, PlacingScalesThePicturesAndAddsTheScaledOffset)
{
    QWidget parent;
    StatePictures button(true, &parent);
    button.SetOffset(0, -280);
    button.SetPositionAndScale(33, 44, 0.38);
    EXPECT_EQ(button.size(), QSize(15, 7)); // 40 x 0.38 = 15.2, 20 x 0.38 = 7.6
    EXPECT_EQ(button.pos(), QPoint(33, 44 - 106)); // -280 x 0.38 = -106.4
    // The four combinations go through the normal, hover, active and active-hover pictures, so
    // each of these must have been scaled, not just the one on show.
    for (bool checked : {false, true}) {
        button.setChecked(checked);
        for (bool hovered : {false, true}) {
            button.Hover(hovered);
            EXPECT_EQ(button.CurrentImage().size(), QSize(15, 7)) << checked << hovered;
        }
    }
    // The anchor is the position given to the constructor; placing the button at 33, 44 leaves it
    // as it was.
    EXPECT_EQ(button.Anchor(), QPoint(100, 50));

    // Placing again starts from the original pictures: 40 x 2.0 = 80 and 20 x 2.0 = 40, where
    // doubling the 15 x 7 from before would give 30 x 14. The offset is scaled afresh too, -280 x
    // 2.0 = -560.
    button.SetPositionAndScale(0, 0, 2.0);
    EXPECT_EQ(button.size(), QSize(80, 40));
    EXPECT_EQ(button.pos(), QPoint(0, -560));
}

} // namespace
