/*
 * Drives whole-number and decimal slider rows the way a user would, with keys, typed text, focus
 * changes and wheel events sent to the widgets, and checks that the slider, the box and the
 * reported values agree. Row shows a control, attaches spies for its two signals and finds the
 * inner widgets by type. Values pushed in with SetValueWithKey reach the widgets silently, while
 * gestures come back out as reports. Changes() empties its spy, so a later check in the same test
 * counts afresh, whereas undoSteps keeps adding up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "controls/slider/CustomSlider.h"
#include "controls/slider/DoubleSliderControl.h"
#include "controls/slider/DoubleSpinBox.h"
#include "controls/slider/IntSliderControl.h"
#include "controls/slider/IntSpinBox.h"
#include "parameters/ParameterCodes.h"
#include "support/QtPrinters.h"
#include "support/RangeTip.h"

namespace {

// The rows below are built with this code, which makes Code + 1 a key they have to ignore.
constexpr int Code = ParameterCodes::GrainStrength;

// A slider row on screen with its signals recorded.
template <typename Control>
class Row
{
public:
    // The range goes on to the control's constructor: two ints for IntSliderControl, two doubles
    // for DoubleSliderControl. The spies attach to the finished control, so nothing emitted while
    // it is being built is recorded.
    template <typename... Range>
    explicit Row(Range... range)
        : control(Code, "Strength", "tip", range...), changed(&control, &ParameterControl::ValueChanged),
          undoSteps(&control, SIGNAL(AddUndoStep()))
    {
        control.resize(300, 40);
        control.show();
    }
    // Hidden while whole: hiding moves the focus out of the box, which then reports.
    ~Row() { control.hide(); }

    // The type of control depends on the template parameter, so findChild needs the template
    // keyword to parse.
    CustomSlider* Slider() { return control.template findChild<CustomSlider*>(); }
    template <typename Box>
    Box* SpinBox()
    {
        return control.template findChild<Box*>();
    }

    // The values reported, in order.
    QList<QVariant> Changes()
    {
        QList<QVariant> values;
        for (const QList<QVariant>& call : changed)
            values.append(call.at(1));
        changed.clear();
        return values;
    }

    // Declared before the spies connected to it, so it is built first and destroyed last.
    Control control;
    QSignalSpy changed;
    QSignalSpy undoSteps;
};

TEST(SliderControl, ValuesPushedInAreShownWithoutEchoAndOtherCodesAreIgnored)
{
    Row<IntSliderControl> whole(0, 100);
    whole.control.SetValueWithKey(Code + 1, 70);
    EXPECT_EQ(whole.Slider()->value(), 0);
    whole.control.SetValueWithKey(Code, 70);
    EXPECT_EQ(whole.Slider()->value(), 70);
    EXPECT_EQ(whole.SpinBox<IntSpinBox>()->value(), 70);

    Row<DoubleSliderControl> decimal(-1.0, 1.0);
    decimal.control.SetValueWithKey(Code, 0.25);
    // 0.25 lies 1.25 above the minimum in a span of 2, so it takes position 1.25 / 2 * 1000 = 625.
    EXPECT_EQ(decimal.Slider()->value(), 625);
    EXPECT_DOUBLE_EQ(decimal.SpinBox<DoubleSpinBox>()->value(), 0.25);

    for (auto* spy : {&whole.changed, &whole.undoSteps, &decimal.changed, &decimal.undoSteps})
        EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(whole.control.GetKeys(), QVector<int>{Code});
}

TEST(DoubleSliderControl, SliderPositionsAndValuesMapOverTheRange)
{
    Row<DoubleSliderControl> symmetric(-1.0, 1.0);
    // Position 250 of 1000 is a quarter of the span of 2: -1 + 0.25 * 2 = -0.5.
    symmetric.Slider()->setValue(250);
    EXPECT_EQ(symmetric.Changes(), QList<QVariant>{QVariant(-0.5)});
    EXPECT_DOUBLE_EQ(symmetric.SpinBox<DoubleSpinBox>()->value(), -0.5);

    // A committed box value moves the slider to the nearest position.
    DoubleSpinBox* box = symmetric.SpinBox<DoubleSpinBox>();
    box->setFocus();
    // With everything selected, the typed text replaces what the box shows. Return then commits
    // it, at position (0.5 + 1) / 2 * 1000 = 750.
    box->selectAll();
    QTest::keyClicks(box, "0.5");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(symmetric.Slider()->value(), 750);
    EXPECT_EQ(symmetric.Changes(), QList<QVariant>{QVariant(0.5)});

    // The value reported is exact; only the box rounds it to two decimals.
    Row<DoubleSliderControl> unit(0.0, 1.0);
    unit.Slider()->setValue(1);
    EXPECT_EQ(unit.Changes(), QList<QVariant>{QVariant(0.001)});
    EXPECT_EQ(unit.SpinBox<DoubleSpinBox>()->text(), "0.00");
}

TEST(DoubleSliderControl, PositionRulesTruncateShownValuesAndRoundCommittedOnes)
{
    DoubleSliderControl control(Code, "", "", 0.0, 3.0);
    // In a span of 3, the value 2.0 gives 666.67, cut to 666 or rounded to 667. Outside the range
    // the truncating rule runs on past the ends (-1.0 gives -333, 4.0 gives 1333), while the
    // nearest rule stops at 0 and 1000.
    const struct
    {
        double value;
        int truncated;
        int nearest;
    } cases[] = {{0.0, 0, 0}, {1.0, 333, 333}, {2.0, 666, 667}, {3.0, 1000, 1000}, {-1.0, -333, 0}, {4.0, 1333, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(control.TruncatedPosition(c.value), c.truncated);
        EXPECT_EQ(control.NearestPosition(c.value), c.nearest);
    }
}

TEST(IntSliderControl, LeavingTheBoxCommitsWhatWasTypedHeldToTheRange)
{
    const struct
    {
        const char* typed;
        int committed;
    } cases[] = {{"5", 10}, {"", 10}, {"55", 55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Row<IntSliderControl> row(10, 100);
        // 40 differs from the committed values in the table, so a commit that did nothing would
        // show.
        row.control.SetValueWithKey(Code, 40);
        IntSpinBox* box = row.SpinBox<IntSpinBox>();
        box->setFocus();
        // setText is not checked key by key, so a 5 below the minimum of 10 can stand in the box
        // until the focus leaves.
        box->LineEdit()->setText(c.typed);
        // Sent by hand, so the test does not depend on another widget taking the focus.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &leave);
        EXPECT_EQ(box->value(), c.committed);
        EXPECT_EQ(row.Slider()->value(), c.committed);
        EXPECT_EQ(row.Changes(), QList<QVariant>{QVariant(c.committed)});
    }
}

// A whole-number box in German, 10 to 100: a key it refuses, and a typed text that Enter or
// leaving the box cannot take as it is (it then holds it to the range or puts the number
// before back), are said under it; what it takes goes without a word.
TEST(IntSliderControl, WhatTheBoxCannotTakeAsTypedIsSaidUnderIt)
{
    // The same 5 ends in two ways: Enter puts back the 40 from before, while leaving the box
    // raises it to the minimum, 10. In 1000 it is the fourth key that is refused, since 100 still
    // fits.
    enum Ending { StaysTyped, Enter, Leave };
    const struct
    {
        const char* typed;
        Ending ending;
        int value;
        bool told;
    } cases[] = {
        {"1000", StaysTyped, 100, true}, {"x", StaysTyped, 40, true},  {"-", StaysTyped, 40, true},
        {"5", Enter, 40, true},          {"5", Leave, 10, true},       {"55", Enter, 55, false},
        {"55", Leave, 55, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " ending " << c.ending);
        Row<IntSliderControl> row(10, 100);
        row.control.setLocale(QLocale(QLocale::German, QLocale::Germany));
        row.control.SetValueWithKey(Code, 40);
        IntSpinBox* box = row.SpinBox<IntSpinBox>();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        if (c.ending == Enter)
            QTest::keyClick(box, Qt::Key_Return);
        if (c.ending == Leave) {
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &leave);
        }
        // Rows that stay typed are judged by the tip alone.
        if (c.ending != StaysTyped) {
            EXPECT_EQ(box->value(), c.value);
        }
        EXPECT_EQ(ShownRangeTip(*box), c.told ? "Type a number from 10 to 100." : "");
    }
}

TEST(IntSliderControl, TypingMovesTheSliderAtOnceButReportsNothingUntilCommitted)
{
    Row<IntSliderControl> row(0, 100);
    IntSpinBox* box = row.SpinBox<IntSpinBox>();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "42");
    EXPECT_EQ(row.Slider()->value(), 42);
    EXPECT_TRUE(row.Changes().isEmpty());
}

TEST(SpinBoxes, ShiftMakesEachStepTenAndEachKeyGestureEndsWithOneUndoStep)
{
    Row<IntSliderControl> row(0, 1000);
    IntSpinBox* box = row.SpinBox<IntSpinBox>();
    box->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->value(), 3);
    // Three presses with their releases are three gestures, each with its own report and its own
    // undo step.
    EXPECT_EQ(row.Changes().size(), 3);
    EXPECT_EQ(row.undoSteps.count(), 3);

    QTest::keyClick(box, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(box->value(), 13);
    QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(box->value(), 3);

    // A click on the up arrow with Shift held.
    QTest::keyPress(box, Qt::Key_Shift, Qt::ShiftModifier);
    // stepBy carries no modifier, so the box has to know about Shift from the key events around
    // the call. While it is held one step adds 10 (3 to 13); after the release five steps add 5
    // (13 to 18).
    box->stepBy(1);
    QTest::keyRelease(box, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(box->value(), 13);
    box->stepBy(5);
    EXPECT_EQ(box->value(), 18);
}

TEST(SpinBoxes, AMouseGestureOnTheArrowsEndsWithOneUndoStep)
{
    Row<DoubleSliderControl> row(0.0, 10.0);
    DoubleSpinBox* box = row.SpinBox<DoubleSpinBox>();
    // No press comes first: the release alone is enough for the undo step.
    QTest::mouseRelease(box, Qt::LeftButton);
    EXPECT_EQ(row.undoSteps.count(), 1);
}

TEST(SliderControl, TheWheelNeverChangesAValueAndIsLeftToThePanel)
{
    IntSliderControl row(Code, "", "", 0, 100);
    // 50 leaves room on both sides, so a step in either direction would show.
    row.SetValueWithKey(Code, 50);
    QSignalSpy changed(&row, &ParameterControl::ValueChanged);
    // The casts give the list one common element type, which the loop needs to deduce it.
    for (QWidget* target : {static_cast<QWidget*>(row.findChild<CustomSlider*>()),
                            static_cast<QWidget*>(row.findChild<IntSpinBox*>()), static_cast<QWidget*>(&row)}) {
        SCOPED_TRACE(target->metaObject()->className());
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        // Ignored, so that Qt hands it on to the parent, the scrolling panel.
        EXPECT_FALSE(wheel.isAccepted());
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(row.findChild<CustomSlider*>()->value(), 50);
}

} // namespace
