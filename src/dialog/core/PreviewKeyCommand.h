#pragma once

#include <Qt>

class QObject;
class QKeyEvent;

// The filter window's keys work wherever the keyboard focus is in that window while it is
// the active one, except where the user types; never in another window of the program (a
// file dialog, a message box, a completion list over a field): Space shows the unfiltered
// photo while it is held, H, Z and A pick the Move, Zoom and adjustment tools, period and
// comma step through the built-in settings, Ctrl+A and Ctrl+D select all photos or only
// the current one.

// Who receives a key event.
enum class KeyReceiver {
    // Not a widget (a window of the platform, say): the event reaches its widget later.
    NotAWidget,
    // A widget of another window, or of the filter window while another one is active.
    AnotherWindow,
    // A field the user types into: line edits, text edits and every spin box.
    TextEntry,
    // A drop-down box or a web page, which take their own keys.
    ComboOrWebView,
    // The preview's view itself.
    PreviewView,
    OtherWidget,
};

class QWidget;

// window: the filter window, whose keys these are.
KeyReceiver ClassifyKeyReceiver(const QObject* receiver, const QObject* previewView, const QWidget* window);

enum class PreviewKeyCommand {
    // The receiver gets the key as usual.
    Pass,
    // The key is taken away and does nothing (the auto-repeats of held keys).
    Swallow,
    ShowOriginal,
    HideOriginal,
    SelectHandTool,
    SelectZoomTool,
    SelectInPreviewTool,
    // Passes, and the view sees the key too.
    AlsoSendToView,
    NextSetting,
    PreviousSetting,
    SelectAllPhotos,
    SelectCurrentPhotoOnly,
};

struct KeyStroke
{
    bool press = true;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;
    KeyReceiver receiver = KeyReceiver::OtherWidget;
};

PreviewKeyCommand PreviewKeyCommandFor(const KeyStroke& stroke);

// Whether the receiver must not see the key after the command ran.
bool ConsumesKey(PreviewKeyCommand command);
