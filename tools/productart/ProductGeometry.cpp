/*
 * Holds the table from which the window's and the carousel panel's image buttons get their size,
 * look and place. Rows with the last flag set are measured in pixels of the panel picture, the
 * rest in pixels of the camera picture. The table is built on the first call and shared by later
 * callers, so a change to a row reaches all of them.
 */
#include "ProductGeometry.h"

namespace ProductGeometry {

// Rows are filled by position in the order of Button's fields, so a field added in the middle
// shifts the values after it. The pad's numbers depend on one another: select_all spans x 897 to
// 974 and y 286 to 364, where the four keys around it begin or end. Todisk, flickr and facebook
// share one anchor and differ in offset alone, which puts their tops at 930, 1070 and 1210 at
// design size.
const std::vector<Button>& Buttons()
{
    using K = ButtonKind;
    using G = Glyph;
    // Sizes fit the places the window leaves: the five keys fill the column between the
    // preview and the carousels, help, size and exit share one centre line, and the photo
    // pad's five keys meet edge to edge around the select-all key.
    static const std::vector<Button> buttons = {
        {QStringLiteral("todisk"), {160, 120}, K::Key, G::Disk, QStringLiteral("Save"), false, {1310, 1210}, {0, -280}, false},
        {QStringLiteral("flickr"), {160, 120}, K::Key, G::Cloud, QStringLiteral("Flickr"), false, {1310, 1210}, {0, -140}, false},
        {QStringLiteral("facebook"), {160, 120}, K::Key, G::Cloud, QStringLiteral("Facebook"), false, {1310, 1210}, {0, 0}, false},
        {QStringLiteral("random"), {160, 120}, K::Key, G::Die, QStringLiteral("Random"), false, {1310, 482}, {0, 0}, false},
        {QStringLiteral("double-exposure"), {160, 120}, K::Key, G::DoubleExposure, QStringLiteral("Double"), true, {1310, 612}, {0, 0}, false},
        {QStringLiteral("done"), {128, 128}, K::RoundRed, G::Power, QString(), false, {1911, 289}, {0, 0}, false},
        {QStringLiteral("plus"), {45, 42}, K::PadKey, G::Plus, QString(), false, {913, 244}, {0, 0}, false},
        {QStringLiteral("minus"), {45, 42}, K::PadKey, G::Minus, QString(), false, {913, 364}, {0, 0}, false},
        {QStringLiteral("left arrow"), {42, 42}, K::PadKey, G::Left, QString(), false, {855, 304}, {0, 0}, false},
        {QStringLiteral("right arrow"), {42, 42}, K::PadKey, G::Right, QString(), false, {974, 304}, {0, 0}, false},
        {QStringLiteral("help"), {80, 80}, K::RoundDark, G::Question, QString(), false, {1700, 313}, {0, 0}, false},
        {QStringLiteral("select_all"), {77, 78}, K::PadCentre, G::None, QStringLiteral("ALL"), false, {897, 286}, {0, 0}, false},
        {QStringLiteral("rss"), {64, 64}, K::Lamp, G::Broadcast, QString(), true, {1133, 179}, {0, 0}, false},
        {QStringLiteral("size_toggle"), {80, 80}, K::RoundDark, G::Maximise, QString(), true, {1800, 313}, {0, 0}, false},
        {QStringLiteral("resize"), {52, 52}, K::Grip, G::None, QString(), false, {2009, 1364}, {0, 0}, false},
        {QStringLiteral("settings_left"), {PanelArrowSize, PanelArrowSize}, K::SmallRound, G::Left, QString(), false, {PanelPreviousX, PanelRowTops[0]}, {0, 0}, true},
        {QStringLiteral("settings_right"), {PanelArrowSize, PanelArrowSize}, K::SmallRound, G::Right, QString(), false, {PanelNextX, PanelRowTops[0]}, {0, 0}, true},
        {QStringLiteral("setting_switch"), {61, 61}, K::Switch, G::Power, QString(), true, {PanelSwitchX, 12}, {0, 0}, true},
    };
    // The vector is a static local, so the reference stays valid after the call.
    return buttons;
}

} // namespace ProductGeometry
