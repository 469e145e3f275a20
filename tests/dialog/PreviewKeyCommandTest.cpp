/*
 * Checks how a key stroke becomes a command of the filter window, in two halves that meet in the
 * kind of receiver. PreviewKeyCommandFor is fed plain strokes from a table and needs no window.
 * ClassifyKeyReceiver is asked about real widgets, and its answer depends on which window is
 * active, so those tests show and activate a window and wait for it before they classify anything.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include "dialog/core/PreviewKeyCommand.h"

namespace {

using Command = PreviewKeyCommand;
using Receiver = KeyReceiver;

// These names let a table row be read aloud. Press and Repeat are both true, Release and Once both
// false, so a row with its two flags swapped still compiles and tests another stroke.
constexpr bool Press = true;
constexpr bool Release = false;
constexpr bool Repeat = true;
constexpr bool Once = false;

// Neighbouring rows often differ in a single field, which shows what that field decides. Space
// pressed once outside a text field gives ShowOriginal, the same key held gives Swallow, and
// inside a text field both give Pass.
TEST(PreviewKeyCommand, KeysActOnlyWhereTheUserIsNotTyping)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers control = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const struct
    {
        bool press;
        int key;
        // Modifiers count differently by key: Space works with Shift too, H does not. Control+A
        // selects all photos, but Control+Shift+A passes, and a comma from the keypad still means
        // PreviousSetting.
        Qt::KeyboardModifiers modifiers;
        // A repeated press outside text is swallowed even for a key with no command: M pressed
        // once passes, M held is swallowed.
        bool autoRepeat;
        Receiver receiver;
        // The one answer expected for the row. AlsoSendToView is expected for Control and Alt when
        // another widget has the key; when the preview view has it already, the answer is Pass.
        Command command;
    } cases[] = {
        {Press, Qt::Key_Space, none, Once, Receiver::OtherWidget, Command::ShowOriginal},
        {Press, Qt::Key_Space, shift, Once, Receiver::OtherWidget, Command::ShowOriginal},
        {Press, Qt::Key_Space, none, Once, Receiver::TextEntry, Command::Pass},
        {Press, Qt::Key_Space, none, Repeat, Receiver::OtherWidget, Command::Swallow},
        {Press, Qt::Key_Space, none, Repeat, Receiver::TextEntry, Command::Pass},
        {Release, Qt::Key_Space, none, Once, Receiver::OtherWidget, Command::HideOriginal},
        {Release, Qt::Key_Space, none, Repeat, Receiver::OtherWidget, Command::Swallow},
        {Release, Qt::Key_Space, none, Once, Receiver::TextEntry, Command::Pass},
        {Press, Qt::Key_H, none, Once, Receiver::OtherWidget, Command::SelectHandTool},
        {Press, Qt::Key_Z, none, Once, Receiver::OtherWidget, Command::SelectZoomTool},
        {Press, Qt::Key_A, none, Once, Receiver::PreviewView, Command::SelectInPreviewTool},
        {Press, Qt::Key_H, none, Once, Receiver::TextEntry, Command::Pass},
        {Press, Qt::Key_H, none, Once, Receiver::ComboOrWebView, Command::Pass},
        {Press, Qt::Key_H, shift, Once, Receiver::OtherWidget, Command::Pass},
        {Press, Qt::Key_Z, control, Once, Receiver::OtherWidget, Command::Pass},
        {Press, Qt::Key_A, control, Once, Receiver::OtherWidget, Command::SelectAllPhotos},
        {Press, Qt::Key_A, control, Once, Receiver::TextEntry, Command::Pass},
        {Press, Qt::Key_A, control | shift, Once, Receiver::OtherWidget, Command::Pass},
        {Press, Qt::Key_D, control, Once, Receiver::OtherWidget, Command::SelectCurrentPhotoOnly},
        {Press, Qt::Key_Period, none, Once, Receiver::OtherWidget, Command::NextSetting},
        {Press, Qt::Key_Comma, Qt::KeypadModifier, Once, Receiver::OtherWidget, Command::PreviousSetting},
        // A decimal point typed into any number field is a decimal point.
        {Press, Qt::Key_Period, none, Once, Receiver::TextEntry, Command::Pass},
        {Press, Qt::Key_Period, none, Repeat, Receiver::TextEntry, Command::Pass},
        {Press, Qt::Key_Period, none, Once, Receiver::ComboOrWebView, Command::Pass},
        {Press, Qt::Key_Period, none, Repeat, Receiver::OtherWidget, Command::Swallow},
        {Press, Qt::Key_M, none, Repeat, Receiver::OtherWidget, Command::Swallow},
        {Press, Qt::Key_M, none, Once, Receiver::OtherWidget, Command::Pass},
        {Press, Qt::Key_Control, control, Once, Receiver::OtherWidget, Command::AlsoSendToView},
        {Release, Qt::Key_Alt, none, Once, Receiver::OtherWidget, Command::AlsoSendToView},
        {Press, Qt::Key_Control, control, Once, Receiver::PreviewView, Command::Pass},
        {Press, Qt::Key_Q, none, Once, Receiver::OtherWidget, Command::Pass},
        {Release, Qt::Key_H, none, Once, Receiver::OtherWidget, Command::Pass},
        // The platform's window sees the key before its widget does; only the widget counts.
        {Press, Qt::Key_Space, none, Once, Receiver::NotAWidget, Command::Pass},
        // Another window's keys are its own, held ones included.
        {Press, Qt::Key_Space, none, Once, Receiver::AnotherWindow, Command::Pass},
        {Press, Qt::Key_Period, none, Repeat, Receiver::AnotherWindow, Command::Pass},
        {Release, Qt::Key_Space, none, Once, Receiver::AnotherWindow, Command::Pass},
        {Press, Qt::Key_Control, control, Once, Receiver::AnotherWindow, Command::Pass},
    };
    for (const auto& c : cases) {
        // The hex setting stays on in the stream, so the modifiers after the key are hex as well:
        // H reads as 48 and Shift as 2000000.
        SCOPED_TRACE(testing::Message() << (c.press ? "press " : "release ") << std::hex << c.key << " modifiers "
                                        << int(c.modifiers) << (c.autoRepeat ? " repeated" : "") << " receiver "
                                        << int(c.receiver));
        // A new stroke for each row with all five table inputs copied in, so nothing carries over
        // from the row before.
        KeyStroke stroke;
        stroke.press = c.press;
        stroke.key = c.key;
        stroke.modifiers = c.modifiers;
        stroke.autoRepeat = c.autoRepeat;
        stroke.receiver = c.receiver;
        EXPECT_EQ(PreviewKeyCommandFor(stroke), c.command);
    }
}

// Classified inside the filter window while it is the active window.
TEST(PreviewKeyCommand, EveryTypingWidgetIsATextEntry)
{
    // The window owns the widgets made below as its children and deletes them as it goes out of
    // scope.
    QWidget window;
    auto* line = new QLineEdit(&window);
    auto* text = new QPlainTextEdit(&window);
    auto* whole = new QSpinBox(&window);
    auto* decimal = new QDoubleSpinBox(&window);
    auto* combo = new QComboBox(&window);
    auto* slider = new QSlider(&window);
    window.show();
    // The same widgets would be classified as AnotherWindow while a different window is active, as
    // the next test shows with its slider.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A QObject that is a window but no QWidget, the case the table calls NotAWidget.
    QWindow platformWindow;
    // The list type is spelled out because the four pointers have different types, from which a
    // bare braced list could not be deduced.
    for (const QObject* entry : std::initializer_list<const QObject*>{line, text, whole, decimal})
        EXPECT_EQ(ClassifyKeyReceiver(entry, slider, &window), Receiver::TextEntry) << entry->metaObject()->className();
    EXPECT_EQ(ClassifyKeyReceiver(combo, nullptr, &window), Receiver::ComboOrWebView);
    // The second argument names the preview view. The slider is an ordinary widget while that is
    // null, and becomes PreviewView once it is passed as the view itself.
    EXPECT_EQ(ClassifyKeyReceiver(slider, nullptr, &window), Receiver::OtherWidget);
    EXPECT_EQ(ClassifyKeyReceiver(slider, slider, &window), Receiver::PreviewView);
    EXPECT_EQ(ClassifyKeyReceiver(&platformWindow, nullptr, &window), Receiver::NotAWidget);
}

// A dialog over the filter window takes every key typed into it, into whatever widget: a
// list of files is no place for the filter window's keys either. So does the filter
// window's own widget while the dialog is the active window.
TEST(PreviewKeyCommand, WidgetsOfAnyOtherWindowAreAnotherWindow)
{
    QWidget window;
    auto* slider = new QSlider(&window);
    window.show();
    QDialog dialog;
    auto* files = new QListView(&dialog);
    auto* path = new QLineEdit(&dialog);
    // Has no parent and the Popup flag, so it is a top-level window of its own and belongs neither
    // to the dialog nor to the filter window.
    QListView popup;
    popup.setWindowFlags(Qt::Popup);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The slider comes last as the hardest case: it is a child of the filter window and is passed
    // as its preview view, yet the active dialog outweighs both.
    for (const QObject* receiver : std::initializer_list<const QObject*>{files, path, &dialog, &popup, slider})
        EXPECT_EQ(ClassifyKeyReceiver(receiver, slider, &window), Receiver::AnotherWindow)
            << receiver->metaObject()->className();
}

} // namespace
