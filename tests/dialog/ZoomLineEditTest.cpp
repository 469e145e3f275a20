/*
 * Checks the zoom field of the tool bar from both sides: what is typed into it comes out as
 * NewZoomLevel, and what newZoomValue puts in shows as text. The fixture builds an editable combo
 * box around the field and records each zoom asked for, so a test types, then reads and empties
 * the record. A last test covers the double click of CustomButton.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "dialog/toolbar/CustomButton.h"
#include "dialog/toolbar/ZoomLineEdit.h"
#include "support/QtPrinters.h"
#include "support/RangeTip.h"

namespace {

// The field as the tool bar holds it: the line of an editable zoom box, inside a holder
// that receives the keys the field passes on.
class ZoomFieldTest : public ::testing::Test
{
protected:
    // The spy can take the field here because members are initialised in the order they are
    // declared, and the field stands before the spy.
    ZoomFieldTest() : zoomed(field, &ZoomLineEdit::NewZoomLevel)
    {
        new QVBoxLayout(&holder);
        holder.layout()->addWidget(&box);
        box.setEditable(true);
        // The box takes ownership of the field and drops the line edit that setEditable gave it,
        // so nothing here deletes the field.
        box.setLineEdit(field);
    }

    // Types into the field as the user does, then leaves it.
    void TypeAndLeave(const QString& keys)
    {
        field->clear();
        QTest::keyClicks(field, keys);
        // Called directly in place of a real loss of focus, so the helper works without showing a
        // window.
        field->textModified();
    }

    // Returns the zooms asked for since the last call, in order, and forgets them, so each check
    // sees only what its own step caused.
    QList<double> Requested()
    {
        QList<double> zooms;
        for (const QList<QVariant>& call : zoomed)
            zooms.append(call.at(0).toDouble());
        zoomed.clear();
        return zooms;
    }

    // Declared before the box on purpose: the layout makes the box its child, and the box,
    // destroyed first, takes itself off the holder. The other way round the holder would delete a
    // member that is not on the heap.
    QWidget holder;
    QComboBox box;
    ZoomLineEdit* field = new ZoomLineEdit;
    QSignalSpy zoomed;
};

TEST_F(ZoomFieldTest, ATypedPercentageBecomesAZoomWithinItsLimits)
{
    // The text is a percentage and the zoom a factor: 12.5 gives 0.125. Half a percent would be
    // 0.005 and is raised to 0.01; 5000 would be 50 and is lowered to 32.
    const struct
    {
        const char* typed;
        double zoom;
    } cases[] = {{"5", 0.05}, {"12.5", 0.125}, {"0.5", 0.01}, {"100", 1.0}, {"5000", 32.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeAndLeave(c.typed);
        EXPECT_EQ(Requested(), QList<double>{c.zoom});
    }
}

TEST_F(ZoomFieldTest, OnlyNumbersCanBeTyped)
{
    // Refused characters are dropped one by one while the others stay, which leaves 12.5 of this.
    TypeAndLeave("1a%,-2x.5");
    EXPECT_EQ(field->text(), "12.5");
}

// The field writes its percentages with a decimal point in every language, and reads them
// so: a comma or a letter is refused, and a zoom beyond its limits is held to them, each
// said under it.
TEST_F(ZoomFieldTest, WhatTheFieldRefusesOrHoldsToItsLimitsIsSaidUnderItInAnyLanguage)
{
    // A refused character does not end the number: 12,5 loses its comma and becomes 125, a zoom of
    // 1.25, and 2x5 becomes 25.
    const struct
    {
        const char* typed;
        double zoom;
        bool told;
    } cases[] = {{"12.5", 0.125, false}, {"12,5", 1.25, true}, {"2x5", 0.25, true}, {"5000", 32.0, true}};
    // German writes decimals with a comma, so a field that followed the locale would fail the
    // first two rows.
    holder.setLocale(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts each row from 100 %, so that each typed text is a change.
        field->newZoomValue(1.0);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(Requested(), QList<double>{c.zoom});
        EXPECT_EQ(ShownRangeTip(*field), c.told ? "Type a number from 1 to 3200." : "");
        field->newZoomValue(1.0);
        field->clearFocus();
    }
}

TEST_F(ZoomFieldTest, TheZoomShownKeepsItsFractionOnlyBelowOneHundredPercent)
{
    // 0.125 shows two decimals, but 2.5 is written 250 %, without any.
    const struct
    {
        double zoom;
        const char* text;
    } cases[] = {{0.125, "12.50 %"}, {0.3333, "33.33 %"}, {0.1, "10.00 %"}, {1.0, "100 %"},
                 {2.0, "200 %"},     {2.5, "250 %"},     {32.0, "3200 %"}};
    for (const auto& c : cases) {
        field->newZoomValue(c.zoom);
        EXPECT_EQ(field->text(), c.text);
    }
    // Showing a zoom must not ask for one, or the view and the field would keep answering each
    // other.
    EXPECT_TRUE(Requested().isEmpty());
}

TEST_F(ZoomFieldTest, LeavingUnchangedAsksNothingAndTextThatIsNoNumberAsksForTheZoomShown)
{
    field->newZoomValue(0.25);
    field->textModified();
    EXPECT_TRUE(Requested().isEmpty());
    field->clear();
    field->textModified();
    EXPECT_EQ(Requested(), QList<double>{0.25});
}

TEST_F(ZoomFieldTest, ChoosingAnItemOfTheBoxAsksForItsZoom)
{
    box.addItems({"12.5%", "25%", "100%"});
    QObject::connect(&box, QOverload<int>::of(&QComboBox::activated), field, &ZoomLineEdit::textModified);
    // Setting the index from code does not emit activated, which Qt keeps for choices of the user,
    // so the signal is emitted by hand below.
    box.setCurrentIndex(0);
    emit box.activated(0);
    EXPECT_EQ(Requested(), QList<double>{0.125});
}

TEST_F(ZoomFieldTest, UndoKeysGoToTheHolderNotToTheText)
{
    class Holder : public QObject
    {
    public:
        int undoKeys = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The type is tested first because the cast is valid for key events only.
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Z)
                ++undoKeys;
            // Counts without consuming, so the event goes on as it would with no filter.
            return false;
        }
    } watcher;
    holder.installEventFilter(&watcher);
    TypeAndLeave("25");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "25");
    EXPECT_EQ(watcher.undoKeys, 1);
}

TEST(CustomButton, ADoubleClickIsReportedOnceAndStillPressesTheButton)
{
    CustomButton button;
    QSignalSpy doubleClicks(&button, &CustomButton::doubleClicked);
    QSignalSpy presses(&button, &QToolButton::pressed);
    QTest::mouseDClick(&button, Qt::LeftButton);
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(presses.count(), 1);
}

} // namespace
