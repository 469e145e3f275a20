#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "controls/slider/DoubleSliderControl.h"
#include "controls/slider/DoubleSpinBox.h"
#include "controls/slider/IntSliderControl.h"
#include "controls/slider/IntSpinBox.h"
#include "dialog/DialogTestSupport.h"
#include "parameters/ParameterCodes.h"
#include "support/FilterBridgeSandbox.h"

namespace {

using namespace ParameterCodes;

// A widget that takes the keyboard focus and records the keys that reach it.
template <class Widget>
class Recording : public Widget
{
public:
    // The base class depends on the template parameter, so without this-> the compiler would not
    // look for setFocusPolicy there.
    Recording() { this->setFocusPolicy(Qt::StrongFocus); }
    QList<QPair<int, bool>> pressed; // (key, auto-repeated)

protected:
    // The base class is not called, so a recorded key has no further effect: a list does not move
    // its selection and a button is not pressed. The event stays accepted and does not travel on
    // to the parent widget.
    void keyPressEvent(QKeyEvent* event) override { pressed.append({event->key(), event->isAutoRepeat()}); }
};
using KeyTarget = Recording<QWidget>;

// The colour-film window on screen with a few widgets to type into. Keys go through the
// platform's window, as the user's keys do, so the application-wide filter sees them on
// their way.
class KeysTest : public ::testing::Test
{
protected:
    KeysTest()
    {
        // A static member, shared by every dialog in the process, so it is set here instead of
        // relying on what an earlier test left behind.
        FilterDialog::firstTimerTick = false;
        // Both settings are written before the window is initialised, so that they are there when
        // it fills its tree. The period and comma test steps between them.
        run.WriteFactorySetting("Film", "A", ParameterMap());
        run.WriteFactorySetting("Film", "B", ParameterMap());
        dialog.InitializeDialog();
        auto* extra = new QVBoxLayout;
        extra->addWidget(&target);
        extra->addWidget(&line);
        extra->addWidget(&decimal);
        extra->addWidget(&whole);
        // The layout is the QHBoxLayout made in CreateLayout(), so the cast holds; it is needed
        // because QLayout itself has no addLayout().
        static_cast<QBoxLayout*>(dialog.layout())->addLayout(extra);
        dialog.RegisterControl(&decimal);
        dialog.RegisterControl(&whole);
        dialog.show();
        dialog.activateWindow();
        // Keys sent to the window reach the focused widget only once the window is active. This is
        // an EXPECT because the ASSERT macros return from the function, which a constructor does
        // not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // Drops the calls made during set-up, so that tests can compare the whole list.
        dialog.area->calls.clear();
    }

    void Type(QWidget& widget, const QString& keys)
    {
        // The key goes to the window, which passes it to the widget with the focus, so the focus
        // has to be set before the first key.
        widget.setFocus();
        for (QChar key : keys)
            QTest::keyClick(dialog.windowHandle(), key.toLatin1());
    }

    void Key(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        widget.setFocus();
        QTest::keyClick(dialog.windowHandle(), key, modifiers);
    }

    QStringList& PreviewCalls() { return dialog.area->calls; }

    // Declared before the dialog, so the sandbox is constructed first and destroyed last.
    FilterBridgeSandbox run{1};
    TestFilterDialog dialog;
    // The layout makes these widgets children of the dialog, which would delete them as it goes.
    // Being declared after it they are destroyed first and take themselves off its list of
    // children, so keep them below the dialog.
    KeyTarget target;
    QLineEdit line;
    DoubleSliderControl decimal{GrainStrength, "Strength", "", 0.0, 100.0};
    IntSliderControl whole{GrainShadow, "Shadows", "", 0, 100};
};

TEST_F(KeysTest, ToolLettersPickToolsUnlessTheyAreTyped)
{
    Key(target, Qt::Key_Z);
    EXPECT_EQ(dialog.toolMode, ZoomTool);
    // The letter was used up as a command on its way and did not reach the focused widget.
    EXPECT_TRUE(target.pressed.isEmpty());
    Key(line, Qt::Key_H);
    EXPECT_EQ(line.text(), "h");
    EXPECT_EQ(dialog.toolMode, ZoomTool);
    // Drops the calls caused by Z, so the list below holds just those of H.
    PreviewCalls().clear();
    Key(target, Qt::Key_H);
    EXPECT_EQ(dialog.toolMode, HandTool);
    // HandTool is recorded as 0. Comparing the whole list also fixes the order: the controls in
    // the preview are hidden before the tool is switched.
    EXPECT_EQ(PreviewCalls(), QStringList({"SetInPreviewControlsVisible(0)", "UseTool(0)"}));
    Key(target, Qt::Key_A);
    EXPECT_EQ(dialog.toolMode, InPreviewTool);
    EXPECT_TRUE(PreviewCalls().contains("SetInPreviewControlsVisible(1)"));
}

TEST_F(KeysTest, HoldingSpaceShowsTheOriginalUntilReleasedAndSwallowsTheRepeats)
{
    target.setFocus();
    QWindow* window = dialog.windowHandle();
    QTest::keyPress(window, Qt::Key_Space);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat, which a plain keyPress() does not
        // do. Sent straight to the target, it still passes the application-wide filter first.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
        QApplication::sendEvent(&target, &repeat);
    }
    // One press and three repeats must give a single pair of calls.
    EXPECT_EQ(PreviewCalls(), QStringList({"SetShowOriginal(1)", "SpacePressed"}));
    QTest::keyRelease(window, Qt::Key_Space);
    // Skips the two calls recorded for the press.
    EXPECT_EQ(PreviewCalls().mid(2), QStringList({"SetShowOriginal(0)", "SpaceReleased"}));
    EXPECT_TRUE(target.pressed.isEmpty());
}

TEST_F(KeysTest, ADecimalPointTypedIntoANumberFieldIsADecimalPoint)
{
    auto* box = decimal.findChild<DoubleSpinBox*>();
    box->setFocus();
    // Typing then replaces the old number instead of adding to it.
    box->selectAll();
    Type(*box, "0.5");
    // Leaving the field commits it (Return would also press the window's OK button).
    Key(*box, Qt::Key_Tab);
    // If the period were taken as a step to the next setting, the field would receive "05" and the
    // map would hold 5.
    EXPECT_DOUBLE_EQ(run.Current().value(GrainStrength).toDouble(), 0.5);
    // No setting was stepped to on the way.
    EXPECT_TRUE(dialog.factorySettingsTree->selectedItems().isEmpty());
}

TEST_F(KeysTest, PeriodAndCommaElsewhereStepThroughTheBuiltInSettings)
{
    // Making the item current loads the setting, which gives the steps a known start: period goes
    // from A to B, comma back to A.
    dialog.factorySettingsTree->setCurrentItem(FindSettingItem(dialog.factorySettingsTree, "A", "Film"));
    EXPECT_EQ(run.Current().value(SettingName), QVariant("A"));
    Key(target, Qt::Key_Period);
    EXPECT_EQ(run.Current().value(SettingName), QVariant("B"));
    Key(target, Qt::Key_Comma);
    EXPECT_EQ(run.Current().value(SettingName), QVariant("A"));
    EXPECT_TRUE(target.pressed.isEmpty());
}

TEST_F(KeysTest, ControlAndAltReachThePreviewViewWhereverTheFocusIs)
{
    target.setFocus();
    QTest::keyPress(dialog.windowHandle(), Qt::Key_Control);
    QTest::keyRelease(dialog.windowHandle(), Qt::Key_Control);
    const QList<QPair<int, int>>& viewKeys = dialog.area->view.keys;
    EXPECT_TRUE(viewKeys.contains({QEvent::KeyPress, Qt::Key_Control}));
    EXPECT_TRUE(viewKeys.contains({QEvent::KeyRelease, Qt::Key_Control}));
    // The widget with the focus still has them.
    EXPECT_EQ(target.pressed.size(), 1);
}

TEST_F(KeysTest, ControlAAndControlDSelectPhotosExceptInTextFields)
{
    MultipleThumbnailsWidget* strip = dialog.AddStrip({0, 1, 2});
    strip->setCurrentRow(1);
    Key(target, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(strip->selectedItems().size(), 3);
    Key(target, Qt::Key_D, Qt::ControlModifier);
    // Deselecting falls back to the current photo, row 1, rather than to an empty selection.
    EXPECT_EQ(strip->selectedItems(), QList<QListWidgetItem*>{strip->item(1)});
    line.setText("abc");
    Key(line, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(line.selectedText(), "abc");
    EXPECT_EQ(strip->selectedItems().size(), 1);
}

TEST_F(KeysTest, ControlZInANumberFieldUndoesTheParametersNotTheTyping)
{
    // Writes 10 into the map, pushes it to the controls and files it as a step, so that the undo
    // below has a value to return to.
    run.Current().insert(GrainShadow, 10);
    dialog.CopyCurrentParametersToControls();
    dialog.AddStepToUndoStack();
    auto* box = whole.findChild<IntSpinBox*>();
    box->setFocus();
    box->selectAll();
    Type(*box, "20");
    // Leaving the field commits the number; the focus then goes back because the undo key has to
    // be typed inside the field.
    Key(*box, Qt::Key_Tab);
    box->setFocus();
    ASSERT_EQ(run.Current().value(GrainShadow), QVariant(20));
    // The typed 20 counts as one step, not one for each digit: 10 and 20 make two.
    ASSERT_EQ(dialog.undo.steps.size(), 2);
    Key(*box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(run.Current().value(GrainShadow), QVariant(10));
    // The box is checked as well as the map, since an undo must also push the restored values out
    // to the controls.
    EXPECT_EQ(box->value(), 10);
    Key(*box, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(run.Current().value(GrainShadow), QVariant(20));
    EXPECT_EQ(box->value(), 20);
}

// A dialog over the window (a file dialog, say) is active: every key typed into it is its
// own, whatever kind of widget has the focus there, and the window behind changes nothing.
TEST_F(KeysTest, KeysTypedIntoAnotherWindowAreThatWindowsOwn)
{
    MultipleThumbnailsWidget* strip = dialog.AddStrip({0, 1, 2});
    strip->setCurrentRow(1);
    dialog.factorySettingsTree->setCurrentItem(FindSettingItem(dialog.factorySettingsTree, "A", "Film"));
    QDialog other;
    // The layout hands both widgets to the dialog on the stack, which deletes them.
    auto* files = new Recording<QListView>;
    auto* button = new Recording<QPushButton>;
    auto* column = new QVBoxLayout(&other);
    column->addWidget(files);
    column->addWidget(button);
    // The list that pops up over a path field as it completes what is typed.
    Recording<QListView> completions;
    completions.setWindowFlags(Qt::Popup);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    PreviewCalls().clear();

    const struct
    {
        const char* name;
        QWidget* widget;
        // Refers to the widget's own list, because a QWidget pointer gives no access to it and the
        // recording types share no base that has it.
        QList<QPair<int, bool>>& pressed;
    } receivers[] = {
        {"a list of files", files, files->pressed},
        {"a button", button, button->pressed},
        {"a completion list", &completions, completions.pressed},
    };
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {Qt::Key_H, Qt::NoModifier},      {Qt::Key_Z, Qt::NoModifier},      {Qt::Key_A, Qt::NoModifier},
        {Qt::Key_Period, Qt::NoModifier}, {Qt::Key_Comma, Qt::NoModifier},  {Qt::Key_Space, Qt::NoModifier},
        {Qt::Key_A, Qt::ControlModifier}, {Qt::Key_D, Qt::ControlModifier},
    };
    for (const auto& receiver : receivers) {
        // Shown just before its turn, since an open popup takes the keyboard from the other
        // windows. It therefore has to stay last among the receivers.
        if (receiver.widget == &completions) {
            completions.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&completions));
        }
        for (const auto& key : keys) {
            SCOPED_TRACE(testing::Message() << receiver.name << ", key " << std::hex << key.key << " modifiers "
                                            << int(key.modifiers));
            receiver.widget->setFocus();
            receiver.pressed.clear();
            QTest::keyClick(receiver.widget, key.key, key.modifiers);
            EXPECT_TRUE(receiver.pressed.contains({int(key.key), false}));
            // In the filter window Z or A would leave the hand tool, period would move from
            // setting A to B, and Ctrl+A would select all three photos instead of row 1.
            EXPECT_EQ(dialog.toolMode, HandTool);
            EXPECT_EQ(run.Current().value(SettingName), QVariant("A"));
            EXPECT_EQ(strip->selectedItems(), QList<QListWidgetItem*>{strip->item(1)});
            EXPECT_TRUE(PreviewCalls().isEmpty()) << PreviewCalls().join(", ").toStdString();
        }
    }
}

// Undo and redo typed into another window of the program, which the window system hands
// to that window's shortcuts first, leave the filter window's parameters alone.
TEST_F(KeysTest, UndoAndRedoInAnotherWindowLeaveTheParametersAlone)
{
    run.Current().insert(GrainShadow, 10);
    dialog.AddStepToUndoStack();
    run.Current().insert(GrainShadow, 20);
    dialog.AddStepToUndoStack();
    // Going back from 20 to 10 leaves a step to redo, so a redo that got through to the filter
    // window would show as 20.
    dialog.Undo();
    ASSERT_EQ(run.Current().value(GrainShadow), QVariant(10));
    QDialog other;
    auto* files = new Recording<QListView>;
    (new QVBoxLayout(&other))->addWidget(files);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    files->setFocus();
    // Redo comes first, while the step from 10 to 20 is still waiting.
    for (Qt::Key key : {Qt::Key_Y, Qt::Key_Z, Qt::Key_Z}) {
        SCOPED_TRACE(key);
        QTest::keyClick(other.windowHandle(), key, Qt::ControlModifier);
        EXPECT_EQ(run.Current().value(GrainShadow), QVariant(10));
        EXPECT_TRUE(files->pressed.contains({int(key), false}));
    }
}

} // namespace
