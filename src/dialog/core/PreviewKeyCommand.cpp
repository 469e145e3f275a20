#include "dialog/core/PreviewKeyCommand.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool IsModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Alt;
}

// Held keys repeat; their repeats would step through settings or flicker the photo.
bool SwallowsRepeat(const KeyStroke& stroke)
{
    if (stroke.receiver == KeyReceiver::TextEntry)
        return false;
    if (!stroke.press)
        return stroke.key == Qt::Key_Space;
    switch (stroke.key) {
    case Qt::Key_Space:
    case Qt::Key_M:
    case Qt::Key_Comma:
    case Qt::Key_Period:
        return true;
    default:
        return false;
    }
}

PreviewKeyCommand PressCommand(const KeyStroke& stroke)
{
    if (stroke.receiver == KeyReceiver::TextEntry || stroke.receiver == KeyReceiver::ComboOrWebView)
        return PreviewKeyCommand::Pass;
    const bool plain = stroke.modifiers == Qt::NoModifier;
    const bool controlOnly = stroke.modifiers == Qt::ControlModifier;
    switch (stroke.key) {
    case Qt::Key_Space:
        return PreviewKeyCommand::ShowOriginal;
    case Qt::Key_H:
        return plain ? PreviewKeyCommand::SelectHandTool : PreviewKeyCommand::Pass;
    case Qt::Key_Z:
        return plain ? PreviewKeyCommand::SelectZoomTool : PreviewKeyCommand::Pass;
    case Qt::Key_A:
        if (plain)
            return PreviewKeyCommand::SelectInPreviewTool;
        return controlOnly ? PreviewKeyCommand::SelectAllPhotos : PreviewKeyCommand::Pass;
    case Qt::Key_Control:
    case Qt::Key_Alt:
        return stroke.receiver == KeyReceiver::PreviewView ? PreviewKeyCommand::Pass
                                                           : PreviewKeyCommand::AlsoSendToView;
    case Qt::Key_Period:
        return PreviewKeyCommand::NextSetting;
    case Qt::Key_Comma:
        return PreviewKeyCommand::PreviousSetting;
    case Qt::Key_D:
        return controlOnly ? PreviewKeyCommand::SelectCurrentPhotoOnly : PreviewKeyCommand::Pass;
    default:
        return PreviewKeyCommand::Pass;
    }
}

PreviewKeyCommand ReleaseCommand(const KeyStroke& stroke)
{
    if (stroke.receiver == KeyReceiver::TextEntry)
        return PreviewKeyCommand::Pass;
    if (stroke.key == Qt::Key_Space)
        return PreviewKeyCommand::HideOriginal;
    if (IsModifierKey(stroke.key) && stroke.receiver != KeyReceiver::PreviewView)
        return PreviewKeyCommand::AlsoSendToView;
    return PreviewKeyCommand::Pass;
}

} // namespace

KeyReceiver ClassifyKeyReceiver(const QObject* receiver, const QObject* previewView, const QWidget* window)
{
    if (!receiver || !receiver->isWidgetType())
        return KeyReceiver::NotAWidget;
    // The filter sees the keys of the whole program. A dialog over the window (its file
    // list, the completion list that pops up over its path field) is no place for them,
    // whatever kind of widget takes them there.
    const QWidget* home = static_cast<const QWidget*>(receiver)->window();
    if (!window || home != window || QApplication::activeWindow() != window)
        return KeyReceiver::AnotherWindow;
    if (previewView && receiver == previewView)
        return KeyReceiver::PreviewView;
    // Every spin box is a place to type numbers, decimal points included.
    if (qobject_cast<const QLineEdit*>(receiver) || qobject_cast<const QTextEdit*>(receiver)
        || qobject_cast<const QPlainTextEdit*>(receiver) || qobject_cast<const QAbstractSpinBox*>(receiver))
        return KeyReceiver::TextEntry;
    // The web view is looked up by name: this folder does not link the web engine.
    if (qobject_cast<const QComboBox*>(receiver) || receiver->inherits("QWebView"))
        return KeyReceiver::ComboOrWebView;
    return KeyReceiver::OtherWidget;
}

PreviewKeyCommand PreviewKeyCommandFor(const KeyStroke& stroke)
{
    if (stroke.receiver == KeyReceiver::NotAWidget || stroke.receiver == KeyReceiver::AnotherWindow)
        return PreviewKeyCommand::Pass;
    if (stroke.autoRepeat)
        return SwallowsRepeat(stroke) ? PreviewKeyCommand::Swallow : PreviewKeyCommand::Pass;
    return stroke.press ? PressCommand(stroke) : ReleaseCommand(stroke);
}

bool ConsumesKey(PreviewKeyCommand command)
{
    return command != PreviewKeyCommand::Pass && command != PreviewKeyCommand::AlsoSendToView;
}
