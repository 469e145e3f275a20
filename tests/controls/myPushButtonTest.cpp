#include <gtest/gtest.h>

#include "controls/buttons/myPushButton.h"

namespace {

// The product's button pictures come with the product window; the test paints its own.
class PaintedButton : public myPushButton
{
public:
    explicit PaintedButton(bool withPictures) : myPushButton(nullptr, "test", "tip", 0, 0, false)
    {
        if (withPictures) {
            normalImage = QImage(8, 8, QImage::Format_ARGB32);
            normalImage.fill(Qt::darkGray);
            hoverImage = QImage(8, 8, QImage::Format_ARGB32);
            hoverImage.fill(Qt::white);
        }
    }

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
    for (const auto& phase : phases) {
        button.flash();
        EXPECT_EQ(button.ShowsHover(), phase.hover);
        EXPECT_EQ(button.Timer().isActive(), phase.next != 0);
        if (phase.next) {
            EXPECT_EQ(button.Timer().interval(), phase.next);
        }
    }
    EXPECT_EQ(button.flashCount, 0);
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
    button.setCheckable(true);
    button.setChecked(true);
    button.setDown(true);
    button.flash();
    EXPECT_TRUE(button.ShowsHover());
    button.flash();
    EXPECT_FALSE(button.ShowsHover());
}

} // namespace
