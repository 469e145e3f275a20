/*
 * Covers the check box, list box and random seed controls, each of which turns a user's gesture
 * into a ValueChanged report followed by one AddUndoStep. Values pushed by key record no step, and
 * only the check box echoes a pushed value that differs from its own. The seed control also
 * compares what is typed with the current parameter map, so its fixture keeps a filter sandbox
 * alive around it and a second field to take the focus. The seed generator is tested at both ends
 * of its range.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

#include "controls/choice/CheckboxControl.h"
#include "controls/choice/ListBoxControl.h"
#include "controls/choice/RandomSeedControl.h"
#include "support/RangeTip.h"
#include "filters/CreateFilter.h"
#include "imaging/model/RandomNumberGenerator.h"
#include "parameters/ParameterCodes.h"
#include "support/FilterBridgeSandbox.h"
#include "support/QtPrinters.h"
#include "ReportedValues.h"

TEST(CheckboxControl, AClickReportsThenEndsItsGestureWhileAPushedChangeEchoesWithoutAStep)
{
    constexpr int Code = ParameterCodes::EnableStrip1;
    CheckboxControl control(Code, "Enable Dye 1", "tip");
    control.show();
    QSignalSpy changes(&control, &ParameterControl::ValueChanged);
    QSignalSpy undoSteps(&control, SIGNAL(AddUndoStep()));
    // Two separate spies cannot tell which signal came first, so both are also written into one
    // list.
    QList<QString> order;
    QObject::connect(&control, &ParameterControl::ValueChanged, [&order] { order << "value"; });
    QObject::connect(&control, &CheckboxControl::AddUndoStep, [&order] { order << "step"; });

    QTest::mouseClick(control.findChild<QCheckBox*>(), Qt::LeftButton);
    EXPECT_EQ(order, (QList<QString>{"value", "step"}));
    // Read before TakeReportedValues, which empties the spy.
    EXPECT_EQ(changes.at(0).at(0).toInt(), Code);
    EXPECT_EQ(TakeReportedValues(changes), QList<QVariant>{QVariant(true)});

    // The dialog pushes what it holds: the same value is silent, another one echoes so
    // that controls depending on the box follow, but records no step.
    undoSteps.clear();
    control.SetValueWithKey(Code, true);
    EXPECT_TRUE(TakeReportedValues(changes).isEmpty());
    control.SetValueWithKey(Code, false);
    EXPECT_EQ(TakeReportedValues(changes), QList<QVariant>{QVariant(false)});
    // The box is unchecked at this point, so a control that ignored the key would show itself by
    // becoming checked.
    control.SetValueWithKey(Code + 1, true);
    EXPECT_FALSE(control.findChild<QCheckBox*>()->isChecked());
    EXPECT_EQ(undoSteps.count(), 0);
}

TEST(ListBoxControl, PushedValuesSelectTheirItemOrFallBackByPosition)
{
    // A value carried by an item wins: 2 in 1, 2, 3 is index 1. Otherwise the number is taken as a
    // position counted from one, so 2 in 10, 20, 30 also gives 2 - 1 = 1. A position past the end,
    // such as 7 of 3, falls back to index 0, while zero and negative numbers leave nothing
    // selected.
    const struct
    {
        const char* name;
        QList<int> items;
        QVariant pushed;
        int currentIndex;
    } cases[] = {
        {"value carried", {1, 2, 3}, 2, 1},
        {"value beyond the list selects the first", {1, 2, 3}, 7, 0},
        {"zero selects nothing", {10, 20, 30}, 0, -1},
        {"small value counts from one", {10, 20, 30}, 2, 1},
        {"negative selects nothing", {10, 20, 30}, -4, -1},
        {"code values", {ParameterCodes::ColorSystemAdditive, ParameterCodes::ColorSystemSubtractive},
         ParameterCodes::ColorSystemSubtractive, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListBoxControl control(ParameterCodes::ColorSystem, "Color System:", "tip");
        // Attached before the items are added, because a combo box selects its first item by
        // itself and that must not be reported as an edit.
        QSignalSpy changes(&control, &ParameterControl::ValueChanged);
        for (int value : c.items)
            control.AddItem(value, QString::number(value));
        control.SetValueWithKey(ParameterCodes::ColorSystem, c.pushed);
        EXPECT_EQ(control.findChild<QComboBox*>()->currentIndex(), c.currentIndex);
        // Neither filling the list nor showing a value is an edit.
        EXPECT_EQ(changes.count(), 0);
    }
}

TEST(ListBoxControl, AChoiceFromTheListReportsItsValueThenOneStep)
{
    ListBoxControl control(ParameterCodes::ColorSystem, "Color System:", "tip");
    control.AddItem(ParameterCodes::ColorSystemAdditive, "Additive");
    control.AddItem(ParameterCodes::ColorSystemSubtractive, "Subtractive");
    control.show();
    QSignalSpy changes(&control, &ParameterControl::ValueChanged);
    QSignalSpy undoSteps(&control, SIGNAL(AddUndoStep()));
    auto* box = control.findChild<QComboBox*>();
    // The first item added is the current one, so one press of Down moves to the second.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(TakeReportedValues(changes), QList<QVariant>{QVariant(ParameterCodes::ColorSystemSubtractive)});
    EXPECT_EQ(undoSteps.count(), 1);
}

class RandomSeedControlTest : public ::testing::Test
{
protected:
    // The layout hands control and elsewhere to window, which deletes them. The sandbox is
    // declared first and so outlives the window and the control in it. The spies are filled in
    // last, so nothing sent while the window is built or shown is counted.
    RandomSeedControlTest()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(control);
        layout->addWidget(elsewhere);
        window.show();
        // Focus moves only inside the active window.
        QApplication::setActiveWindow(&window);
        changes.emplace(control, &ParameterControl::ValueChanged);
        undoSteps.emplace(control, SIGNAL(AddUndoStep()));
    }

    QLineEdit* Field() { return control->findChild<QLineEdit*>(); }

    // Types into the field and moves the focus away, which commits.
    void TypeAndLeave(const QString& text)
    {
        Field()->setFocus();
        // Selecting everything makes the typed text replace the old one. An empty text sends no
        // keys at all, which is why that case presses Delete instead.
        Field()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(Field(), Qt::Key_Delete);
        else
            QTest::keyClicks(Field(), text);
        elsewhere->setFocus();
    }

    void Store(int seed)
    {
        // Both places are set, because the control shows the pushed seed but compares a typed one
        // with the seed in the map.
        sandbox.Current().insert(ParameterCodes::RandomSeed, seed);
        control->SetValueWithKey(ParameterCodes::RandomSeed, seed);
    }

    FilterBridgeSandbox sandbox{ColorFilmFilterType};
    QWidget window;
    RandomSeedControl* control = new RandomSeedControl(ParameterCodes::RandomSeed);
    QLineEdit* elsewhere = new QLineEdit;
    std::optional<QSignalSpy> changes;
    std::optional<QSignalSpy> undoSteps;
};

TEST_F(RandomSeedControlTest, LeavingTheFieldCommitsATypedSeedOnceWithOneStep)
{
    Store(7);
    TypeAndLeave("42");
    EXPECT_EQ(TakeReportedValues(*changes), QList<QVariant>{QVariant(42)});
    EXPECT_EQ(undoSteps->count(), 1);

    // The seed the map holds already is no change.
    sandbox.Current().insert(ParameterCodes::RandomSeed, 42);
    TypeAndLeave("42");
    EXPECT_TRUE(TakeReportedValues(*changes).isEmpty());
    EXPECT_EQ(undoSteps->count(), 1);
}

TEST_F(RandomSeedControlTest, ASeedOutsideTheRangeShowsTheStoredSeedAgainAndCommitsNothing)
{
    // The field takes 1 to 9999, so an empty text and 0 are both refused and 42 returns when the
    // focus leaves. A stored 0 that is typed again equals the map's seed and is neither replaced
    // nor reported.
    const struct
    {
        const char* name;
        int stored;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"emptied", 42, "", "42"},
        {"zero", 42, "0", "42"},
        // An old setting's 0 renders as it did and stays shown as 0.
        {"stored zero left alone", 0, "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.stored);
        TypeAndLeave(c.typed);
        EXPECT_EQ(Field()->text(), QString(c.shown));
        EXPECT_TRUE(TakeReportedValues(*changes).isEmpty());
        EXPECT_EQ(undoSteps->count(), 0);
    }
}

// A digit too many, and a seed the field cannot take when it is left, are said under it; a
// seed it takes goes without a word (first: a tip stays a while once shown).
TEST_F(RandomSeedControlTest, WhatTheFieldCannotTakeIsSaidUnderIt)
{
    const struct
    {
        const char* typed;
        bool leave;
        const char* shown;
    } cases[] = {{"77", true, "77"}, {"12345", false, "1234"}, {"0", true, "42"}};
    // In the second case the fifth digit is refused while typing, so the field shows 1234 with the
    // focus still in it. In the third the 0 is accepted as a keystroke and only replaced by 42 on
    // leaving.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Store(42);
        Field()->setFocus();
        Field()->selectAll();
        QTest::keyClicks(Field(), c.typed);
        if (c.leave)
            elsewhere->setFocus();
        EXPECT_EQ(Field()->text(), c.shown);
        // The tip is expected exactly when the shown text differs from the typed one, so 77 must
        // leave it empty.
        EXPECT_EQ(ShownRangeTip(*control), QString(c.shown) == c.typed ? "" : "Type a number from 1 to 9999.");
        Field()->setFocus();
    }
}

TEST(RandomSeedControl, SeedsAreDrawnFromTheRangeTheFieldAccepts)
{
    // Generator states at both ends of a draw: the lowest draw is 1, never 0, and the
    // highest is 9999.
    int lowEnd = 0;
    int highEnd = 0;
    // Tries generator seeds in turn until one has a first draw of 0 and another a first draw of
    // 9998, the two ends of NextInt(9999). The upper bound keeps the search finite, and the
    // asserts below stop the test if either end was not found.
    for (int seed = 1; (lowEnd == 0 || highEnd == 0) && seed < 10000000; ++seed) {
        RandomNumberGenerator probe(seed);
        const int position = probe.NextInt(RandomSeedControl::MaximumSeed);
        if (position == 0 && lowEnd == 0)
            lowEnd = seed;
        if (position == RandomSeedControl::MaximumSeed - 1 && highEnd == 0)
            highEnd = seed;
    }
    ASSERT_NE(lowEnd, 0);
    ASSERT_NE(highEnd, 0);
    // New generators with the found seeds repeat the same first draw, so position 0 must come out
    // as seed 1 and position 9998 as 9999.
    RandomNumberGenerator low(lowEnd);
    RandomNumberGenerator high(highEnd);
    EXPECT_EQ(RandomSeedControl::DrawSeed(low), RandomSeedControl::MinimumSeed);
    EXPECT_EQ(RandomSeedControl::DrawSeed(high), RandomSeedControl::MaximumSeed);
}

TEST_F(RandomSeedControlTest, TheButtonShowsAndReportsEachSeedItDraws)
{
    // 0 lies outside the range that is drawn, so no draw can equal the stored seed.
    Store(0);
    auto* button = control->findChild<QPushButton*>();
    for (int i = 0; i < 20; ++i) {
        QTest::mouseClick(button, Qt::LeftButton);
        const QList<QVariant> drawn = TakeReportedValues(*changes);
        // An assert and not an expectation, because the next line takes the first element of the
        // list.
        ASSERT_EQ(drawn.size(), 1);
        const int seed = drawn.first().toInt();
        ASSERT_GE(seed, RandomSeedControl::MinimumSeed);
        ASSERT_LE(seed, RandomSeedControl::MaximumSeed);
        EXPECT_EQ(Field()->text(), QString::number(seed));
    }
    EXPECT_EQ(undoSteps->count(), 20);
    // Pushing shows a value without reporting it.
    control->SetValueWithKey(ParameterCodes::RandomSeed, 1234);
    EXPECT_EQ(Field()->text(), "1234");
    EXPECT_TRUE(TakeReportedValues(*changes).isEmpty());
}
