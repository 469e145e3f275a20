#pragma once

// Where the product window puts things on the camera picture and on the carousel panel,
// in pixels of the pictures at their design size. The window code holds the same numbers;
// the art must leave its windows exactly there and keep its stretch bands plain.

#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

namespace ProductGeometry {

const QSize CameraSize(2100, 1450);
// Inclusive corners, as the window maps them.
const QRect StripWindow(QPoint(225, 224), QPoint(782, 384));
const QRect PreviewWindow(QPoint(210, 500), QPoint(1275, 1343));
const QRect CarouselArea(QPoint(1505, 487), QPoint(1894, 1368));

// The window repeats the columns between these fractions of the picture's width, and the
// rows between these fractions of its height, to fill other proportions.
constexpr double StretchLeft = 0.253, StretchRight = 0.355, StretchTop = 0.565, StretchBottom = 0.72;
// The art keeps wider bands than those plain, so smoothing at any scale samples only plain
// pixels next to the cut lines.
constexpr int PlainColumnsFrom = 520, PlainColumnsTo = 760;  // inclusive
constexpr int PlainRowsFrom = 800, PlainRowsTo = 1060;       // inclusive

const QSize PanelSize(389, 1059);
const QRect PanelStrips[3] = {QRect(14, 69, 370, 282), QRect(14, 412, 370, 282), QRect(14, 754, 370, 282)};
const QString PanelTitles[3] = {QStringLiteral("FILM"), QStringLiteral("MOOD"), QStringLiteral("FRAME")};
// Design positions of each carousel's previous arrow, next arrow and switch. The arrows
// are large enough to hit on the smallest camera, where the panel is drawn at 0.38; their
// centre line is the switch's.
const int PanelRowTops[3] = {18, 361, 704};
const int PanelSwitchTops[3] = {12, 355, 698};
constexpr int PanelPreviousX = 14, PanelNextX = 68, PanelSwitchX = 299;
constexpr int PanelArrowSize = 48;

enum class ButtonKind {
    Key,         // large moulded key with a pictogram and a word
    RoundDark,   // round key on the top shell
    RoundRed,    // the exit key
    Lamp,        // the news lamp
    PadKey,      // a key of the photo pad around the select-all key
    PadCentre,   // the select-all key in the middle of the pad
    Grip,        // the resize grip in the bottom-right corner
    SmallRound,  // the carousels' arrows
    Switch       // the carousels' on/off switches
};

enum class Glyph { None, Disk, Cloud, Die, DoubleExposure, Power, Question, Maximise, Left, Right, Plus, Minus, Broadcast };

struct Button
{
    QString name;   // the resource name: ":/buttons/<name>.png" and its states
    QSize size;     // design size, in pixels of the picture it sits on
    ButtonKind kind;
    Glyph glyph;
    QString label;  // word under the pictogram on large keys
    bool checkable;
    QPoint anchor;  // top-left corner in the picture it sits on (camera or panel)
    QPoint offset;  // further shift applied after mapping
    bool onPanel;   // sits on the carousel panel rather than on the camera
};

// Every image button of the window and of the carousel panel; the panel's arrows and
// switch are listed once, at the film carousel's positions.
const std::vector<Button>& Buttons();

} // namespace ProductGeometry
