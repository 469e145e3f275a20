/*
 * Drives a CustomSlider with synthetic mouse events and checks the value it lands on, the undo
 * steps it signals and the room it leaves for its caption. The fixture shows a slider 300 pixels
 * wide and counts AddUndoStep from construction on. The gesture tests take their x positions from
 * the style's groove, the widget's width or fixed pixels near the left end, and set a range first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "controls/slider/CustomSlider.h"

namespace {

// A slider on screen, wide enough for pixel-exact gestures.
class SliderTest : public ::testing::Test
{
protected:
    SliderTest() : undoSteps(&slider, &CustomSlider::AddUndoStep)
    {
        slider.resize(300, slider.sizeHint().height());
        slider.show();
    }

    // Asks the style for the groove instead of halving the width, so the result follows the
    // margins the style in use leaves.
    int GrooveCentre()
    {
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        const QRect groove =
            slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
        return (groove.left() + groove.right()) / 2;
    }

    QPoint At(int x) { return QPoint(x, slider.height() / 2); }

    void Drag(int x)
    {
        // During a move no button changes, so the button is NoButton while the held buttons carry
        // LeftButton; that second value marks the move as a drag.
        QMouseEvent move(QEvent::MouseMove, At(x), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &move);
    }

    // Must stay declared before undoSteps, whose constructor connects to it.
    CustomSlider slider;
    QSignalSpy undoSteps;
};

TEST_F(SliderTest, AClickPutsTheHandleUnderThePointerAndTheReleaseEndsTheGesture)
{
    slider.setRange(0, 100);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, At(GrooveCentre()));
    EXPECT_NEAR(slider.value(), 50, 1);
    // A second press with no release between: the handle moves again, yet the undo count stays 0
    // until the release.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, At(slider.width() - 1));
    EXPECT_EQ(slider.value(), 100);
    EXPECT_EQ(undoSteps.count(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, At(slider.width() - 1));
    EXPECT_EQ(undoSteps.count(), 1);
}

TEST_F(SliderTest, ADragOverTheCentreOfASymmetricRangeRestsAtZero)
{
    const struct
    {
        int minimum;
        int maximum;
        int offset;
        // Offsets are pixels from the groove centre: 4 on either side rests at zero, 5 does not.
        // In 0..100 the centre is about 50, so nothing may pull it to zero.
        bool snaps;
    } cases[] = {{-100, 100, 4, true}, {-100, 100, -4, true}, {-100, 100, 5, false}, {-100, 100, 40, false},
                 {0, 100, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " offset " << c.offset);
        slider.setRange(c.minimum, c.maximum);
        QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, At(10));
        Drag(GrooveCentre() + c.offset);
        EXPECT_EQ(slider.value() == 0, c.snaps) << slider.value();
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, At(GrooveCentre() + c.offset));
    }
}

TEST_F(SliderTest, ADoubleClickGoesToZeroOrTheNearestBound)
{
    const struct
    {
        int minimum;
        int maximum;
        int value;
    } cases[] = {{-50, 50, 0}, {10, 100, 10}, {-100, -20, -20}};
    for (const auto& c : cases) {
        slider.setRange(c.minimum, c.maximum);
        // The start must differ from the expected result. The midpoint of -50..50 is already 0,
        // hence 30; the other ranges start at 55 and -60.
        slider.setValue(c.minimum == -50 ? 30 : (c.minimum + c.maximum) / 2);
        QTest::mouseDClick(&slider, Qt::LeftButton, Qt::NoModifier, At(5));
        EXPECT_EQ(slider.value(), c.value);
    }
}

TEST_F(SliderTest, TheCaptionStandsAboveTheHandle)
{
    slider.caption = "Strength";
    slider.resize(slider.width(), slider.sizeHint().height());
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = Qt::Horizontal;
    option.tickPosition = slider.tickPosition();
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    // The rows above the handle must hold the caption's ascent.
    EXPECT_LE(QFontMetrics(slider.CaptionFont()).ascent(), handle.top());
}

TEST_F(SliderTest, ALongCaptionEndsWithinTheSlider)
{
    slider.caption = "Ink 1 Position (Shadow/Highlight)";
    slider.resize(180, slider.sizeHint().height());
    // Guards the premise: in the slider's ordinary font this caption is wider than 180 pixels, so
    // the next check passes only if CaptionFont() is narrower.
    ASSERT_GT(QFontMetrics(slider.font()).horizontalAdvance(slider.caption), slider.width());
    EXPECT_LE(QFontMetrics(slider.CaptionFont()).horizontalAdvance(slider.caption), slider.width());
}

} // namespace
