#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QWindow>

#include "dialog/core/PreviewKeyCommand.h"

namespace {

using Command = PreviewKeyCommand;
using Receiver = KeyReceiver;

constexpr bool Press = true;
constexpr bool Release = false;
constexpr bool Repeat = true;
constexpr bool Once = false;

TEST(PreviewKeyCommand, KeysActOnlyWhereTheUserIsNotTyping)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers control = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const struct
    {
        bool press;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        Receiver receiver;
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.press ? "press " : "release ") << std::hex << c.key << " modifiers "
                                        << int(c.modifiers) << (c.autoRepeat ? " repeated" : "") << " receiver "
                                        << int(c.receiver));
        KeyStroke stroke;
        stroke.press = c.press;
        stroke.key = c.key;
        stroke.modifiers = c.modifiers;
        stroke.autoRepeat = c.autoRepeat;
        stroke.receiver = c.receiver;
        EXPECT_EQ(PreviewKeyCommandFor(stroke), c.command);
    }
}

TEST(PreviewKeyCommand, EveryTypingWidgetIsATextEntry)
{
    QLineEdit line;
    QPlainTextEdit text;
    QSpinBox whole;
    QDoubleSpinBox decimal;
    QComboBox combo;
    QSlider slider;
    QWindow window;
    for (const QObject* entry : std::initializer_list<const QObject*>{&line, &text, &whole, &decimal})
        EXPECT_EQ(ClassifyKeyReceiver(entry, &slider), Receiver::TextEntry) << entry->metaObject()->className();
    EXPECT_EQ(ClassifyKeyReceiver(&combo, nullptr), Receiver::ComboOrWebView);
    EXPECT_EQ(ClassifyKeyReceiver(&slider, nullptr), Receiver::OtherWidget);
    EXPECT_EQ(ClassifyKeyReceiver(&slider, &slider), Receiver::PreviewView);
    EXPECT_EQ(ClassifyKeyReceiver(&window, nullptr), Receiver::NotAWidget);
}

} // namespace
