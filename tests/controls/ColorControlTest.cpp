/*
 * Exercises the colour control: its swatch, its menu and the six-entry colour history shared by
 * the controls that are alive. The first control reads the history from the settings store and the
 * last one to go writes it back, so stored entries have to be set before a Color is constructed. A
 * colour picked with the swatch is committed and put at the front of the history, whereas menu
 * entries commit without changing it. The sandbox supplies the host's colours and answers the
 * colour dialog.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "controls/color/ColorControl.h"
#include "controls/color/ColorControlSwatch.h"
#include "controls/color/ColorHistory.h"
#include "controls/color/ScreenEyedropper.h"
#include "filters/CreateFilter.h"
#include "parameters/ParameterCodes.h"
#include "support/FilterBridgeSandbox.h"
#include "support/QtPrinters.h"
#include "ReportedValues.h"

namespace {

constexpr int Code = ParameterCodes::FilterColor;
// The trailing space is part of the text form of a colour, and the comparisons are exact.
const QString Grey192 = QStringLiteral("RGB: 192 192 192 ");

// A colour control with its parts at hand and its signals recorded.
class Color
{
public:
    // Tests that build a second control give it another key. The spies come after control in the
    // class because they connect to it while being constructed.
    explicit Color(bool showEyedropper = true, int key = Code)
        : control(key, "Filter Color:", "tip", showEyedropper),
          changes(&control, &ParameterControl::ValueChanged),
          undoSteps(&control, SIGNAL(AddUndoStep()))
    {
        control.show();
    }

    ColorControlSwatch* Swatch() { return control.findChild<ColorControlSwatch*>(); }
    QToolButton* MenuButton() { return control.findChild<QToolButton*>(QStringLiteral("colorControlButton")); }
    QMenu* Menu() { return MenuButton()->menu(); }

    // What a press on the menu button does before the menu opens (the open itself runs
    // a modal loop, which a test cannot).
    void PressMenuButton()
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Given straight to the control's filter, the press never reaches the button itself and so
        // opens no menu.
        control.eventFilter(MenuButton(), &press);
    }

    // Matches the whole text and returns the first hit. A missing entry is recorded as a test
    // failure along with the null result.
    QAction* Entry(const QString& text)
    {
        for (QAction* action : Menu()->actions()) {
            if (action->text() == text)
                return action;
        }
        ADD_FAILURE() << "no menu entry " << text.toStdString();
        return nullptr;
    }

    // The colour an entry's icon shows.
    QRgb EntryColor(const QString& text) { return Entry(text)->icon().pixmap(16, 16).toImage().pixel(8, 8); }

    QStringList Reported() { return TakeReportedTexts(changes); }

    ColorControl control;
    QSignalSpy changes;
    QSignalSpy undoSteps;
};

class ColorControlTest : public ::testing::Test
{
protected:
    // Needs at least one living control, since SharedHistory is null once the last one is gone.
    QStringList History() const
    {
        QStringList texts;
        for (const BVColor& color : ColorControl::SharedHistory()->colors)
            texts.append(color.ToString());
        return texts;
    }

    // Answers the next swatch click with colour, and clicks.
    void PickWithSwatch(Color& color, const QColor& answer)
    {
        // The sandbox answers the dialog with this colour. An invalid QColor plays the part of the
        // user cancelling.
        sandbox.dialogs.answer = answer;
        QTest::mouseClick(color.Swatch(), Qt::LeftButton);
    }

    FilterBridgeSandbox sandbox{ColorFilmFilterType};
};

} // namespace

TEST_F(ColorControlTest, WithoutAStoredHistoryEveryEntryIsTheDefaultGrey)
{
    Color color;
    EXPECT_EQ(History(), (QStringList{Grey192, Grey192, Grey192, Grey192, Grey192, Grey192}));
    for (int i = 0; i < ColorHistory::Size; ++i)
        EXPECT_EQ(color.EntryColor(QString("History %1").arg(i)), qRgb(192, 192, 192)) << i;
}

TEST_F(ColorControlTest, TheHistoryIsReadFromTheSettingsStoreAndWrittenBackWhenTheLastControlGoes)
{
    // Stored before any control exists, because the history is read when the first one is made.
    // Entry 4 cannot be read as a colour and falls back to grey without affecting entry 0.
    sandbox.settings.Set("ColorHistory/0", "RGB: 1 2 3 ");
    sandbox.settings.Set("ColorHistory/4", "not a colour");
    {
        Color first;
        // Held by pointer so that it can be destroyed while first is still alive.
        auto second = std::make_unique<Color>(false, 2);
        EXPECT_EQ(History().mid(0, 5), (QStringList{"RGB: 1 2 3 ", Grey192, Grey192, Grey192, Grey192}));
        EXPECT_EQ(first.EntryColor("History 0"), qRgb(1, 2, 3));
        // The new colour goes to entry 0 and pushes 1 2 3 to entry 1, which is the order expected
        // in the store at the end.
        PickWithSwatch(*second, QColor(10, 20, 30));
        second.reset();
        // Still one control alive: the store has not been written yet.
        EXPECT_EQ(QSettings().value("ColorHistory/0").toString(), "RGB: 1 2 3 ");
    }
    QSettings settings;
    const QStringList expected{"RGB: 10 20 30 ", "RGB: 1 2 3 ", Grey192, Grey192, Grey192, Grey192};
    for (int i = 0; i < ColorHistory::Size; ++i)
        EXPECT_EQ(settings.value(QString("ColorHistory/%1").arg(i)).toString(), expected[i]) << i;
    // The shared history is released together with the last control and does not linger for the
    // next test.
    EXPECT_EQ(ColorControl::SharedHistory(), nullptr);
}

TEST_F(ColorControlTest, EachAcceptedSwatchColourIsCommittedAndListedEvenWhenRepeated)
{
    Color color;
    PickWithSwatch(color, QColor(12, 34, 56));
    // The dialog opens on the control's present colour: the default grey the first time, the
    // colour just committed the second time.
    EXPECT_EQ(sandbox.dialogs.pickedFrom, QColor(192, 192, 192));
    PickWithSwatch(color, QColor(12, 34, 56));
    EXPECT_EQ(sandbox.dialogs.pickedFrom, QColor(12, 34, 56));
    EXPECT_EQ(color.Reported(), (QStringList{"RGB: 12 34 56 ", "RGB: 12 34 56 "}));
    EXPECT_EQ(color.undoSteps.count(), 2);
    EXPECT_EQ(History().mid(0, 3), (QStringList{"RGB: 12 34 56 ", "RGB: 12 34 56 ", Grey192}));
    // The entries of the menu already built follow at once.
    EXPECT_EQ(color.EntryColor("History 1"), qRgb(12, 34, 56));

    // A cancelled dialog changes nothing.
    PickWithSwatch(color, QColor());
    EXPECT_TRUE(color.Reported().isEmpty());
    EXPECT_EQ(color.undoSteps.count(), 2);
    EXPECT_EQ(color.control.GetColor().ToString(), "RGB: 12 34 56 ");
}

TEST_F(ColorControlTest, MenuColoursAreCommittedWithoutTouchingTheHistory)
{
    sandbox.settings.Set("ColorHistory/3", "RGB: 9 8 7 ");
    Color color;
    // A copy, taken after the control has loaded the history, to compare with once the five
    // entries have been used.
    const QStringList before = History();
    const struct
    {
        const char* entry;
        const char* committed;
    } cases[] = {
        {"Foreground Color", "RGB: 170 170 170 "},
        {"Background Color", "RGB: 85 85 85 "},
        {"Black", "RGB: 0 0 0 "},
        {"White", "RGB: 255 255 255 "},
        {"History 3", "RGB: 9 8 7 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        color.Entry(c.entry)->trigger();
        EXPECT_EQ(color.Reported(), QStringList{c.committed});
        EXPECT_EQ(color.control.GetColor().ToString(), c.committed);
    }
    // One step for each of the five entries triggered above.
    EXPECT_EQ(color.undoSteps.count(), 5);
    EXPECT_EQ(History(), before);
}

TEST_F(ColorControlTest, AColourPickedInOneControlShowsInTheOthersNextMenu)
{
    Color first;
    Color second;
    PickWithSwatch(first, QColor(200, 100, 0));
    // The menu of the second control was built before the pick and still shows grey. The press on
    // its button refreshes the icons, just before the user would see them.
    EXPECT_EQ(second.EntryColor("History 0"), qRgb(192, 192, 192));
    second.PressMenuButton();
    EXPECT_EQ(second.EntryColor("History 0"), qRgb(200, 100, 0));
}

TEST_F(ColorControlTest, TheMenuListsItsEntriesInOrderAndTheEyedropperOnlyWhenAsked)
{
    Color withEyedropper(true);
    Color without(false, 1);
    // Shows separators as a dash, so that the grouping is compared along with the entries.
    const auto texts = [](QMenu* menu) {
        QStringList list;
        for (QAction* action : menu->actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return list;
    };
    const QStringList tail{"-", "Foreground Color", "Background Color", "-", "Black", "White", "-", "History 0",
                           "History 1", "History 2", "History 3", "History 4", "History 5"};
    // The eyedropper stands in front of the first separator, so the two menus differ by that entry
    // alone.
    EXPECT_EQ(texts(without.Menu()), tail);
    EXPECT_EQ(texts(withEyedropper.Menu()), QStringList{"Eyedropper"} + tail);
    EXPECT_EQ(without.EntryColor("Foreground Color"), qRgb(170, 170, 170));
}

TEST_F(ColorControlTest, WhereTheScreenCannotBeReadTheEyedropperIsOffAndSaysWhy)
{
    // Whether the screen can be read depends on the platform the test runs on, so this case
    // applies only where it cannot.
    if (ScreenEyedropper::IsAvailable())
        GTEST_SKIP() << "this display system can read the screen";
    Color color;
    QAction* eyedropper = color.Entry("Eyedropper");
    EXPECT_FALSE(eyedropper->isEnabled());
    EXPECT_EQ(eyedropper->toolTip(), ScreenEyedropper::UnavailableReason());
    EXPECT_TRUE(color.Menu()->toolTipsVisible());
}

TEST_F(ColorControlTest, PushedValuesAreShownSilentlyAndOnlyForTheControlsKey)
{
    Color color;
    color.control.SetValueWithKey(Code, "RGB: 204 204 204 ");
    EXPECT_EQ(color.control.GetColor().ToString(), "RGB: 204 204 204 ");
    // A key that is not the control's own leaves 204 in place.
    color.control.SetValueWithKey(Code + 1, "RGB: 1 1 1 ");
    EXPECT_EQ(color.control.GetColor().ToString(), "RGB: 204 204 204 ");
    // Under the right key an unreadable text is not ignored: it replaces 204 with the default
    // grey.
    for (const char* unreadable : {"", "nonsense 1 2 3"}) {
        color.control.SetValueWithKey(Code, unreadable);
        EXPECT_EQ(color.control.GetColor().ToString(), Grey192) << unreadable;
    }
    EXPECT_TRUE(color.Reported().isEmpty());
    EXPECT_EQ(color.undoSteps.count(), 0);
}

TEST_F(ColorControlTest, TheSwatchShowsItsColourInsideAFrameAndOnlyTheFrameWhenDisabled)
{
    Color color;
    color.control.SetValueWithKey(Code, "RGB: 255 0 0 ");
    // The frame is two pixels wide: black at (0, 0), something other than the colour at (1, 1),
    // and the fill beginning at (2, 2). The centre of the 32 by 24 swatch is (16, 12).
    const QImage enabled = color.Swatch()->grab().toImage();
    EXPECT_EQ(enabled.size(), QSize(32, 24));
    EXPECT_EQ(enabled.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(enabled.pixel(16, 12), qRgb(255, 0, 0));
    EXPECT_EQ(enabled.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_NE(enabled.pixel(1, 1), qRgb(255, 0, 0));

    color.control.setEnabled(false);
    const QImage disabled = color.Swatch()->grab().toImage();
    // Disabled, the outer line turns light grey and the red is gone even from the centre.
    EXPECT_EQ(disabled.pixel(0, 0), QColor(Qt::lightGray).rgb());
    EXPECT_NE(disabled.pixel(16, 12), qRgb(255, 0, 0));
}

TEST(ColorControlWithoutFilter, WorksWithTheDefaultGreyForTheHostsColours)
{
    // Only the settings are isolated here and no filter bridge is created, so the foreground entry
    // gives the default 192 and not the sandbox host's 170.
    SettingsSandbox settings;
    Color color(false, 3);
    color.Entry("Foreground Color")->trigger();
    EXPECT_EQ(color.Reported(), QStringList{Grey192});
    // No host, no colour dialog: a click on the swatch changes nothing.
    QTest::mouseClick(color.Swatch(), Qt::LeftButton);
    EXPECT_TRUE(color.Reported().isEmpty());
}
