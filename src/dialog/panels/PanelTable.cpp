/*
 * Fills in the entries of a panel table. The kind helpers all go through Make, which leaves a
 * provisional placement; the Add functions then go through Append, which sets the final placement
 * and group and moves the entries onto the page. Their order there is the order on screen.
 */
#include "dialog/panels/PanelTable.h"

#include <utility>

namespace {

// Texts are kept as bare pointers, not copied, so they must outlive the table, as string literals
// do.
PanelControl Make(int code, ControlKind kind, const char* label, const char* toolTip, double minimum = 0.0,
                  double maximum = 0.0, std::vector<ListItem> items = {})
{
    return PanelControl{Placement::Page, nullptr, code, kind, label, toolTip, minimum, maximum, std::move(items)};
}

// Overwrites whatever placement and group the entries came with.
void Append(PanelPage& page, Placement placement, const char* group, std::vector<PanelControl> controls)
{
    for (PanelControl& control : controls) {
        control.placement = placement;
        control.group = group;
        page.controls.push_back(std::move(control));
    }
}

} // namespace

namespace PanelEntry {

// Two calls in a row with the same title end up in one box, because the builder compares titles.
void AddGroup(PanelPage& page, const char* title, std::vector<PanelControl> controls)
{
    Append(page, Placement::Group, title, std::move(controls));
}

void AddToPage(PanelPage& page, std::vector<PanelControl> controls)
{
    Append(page, Placement::Page, nullptr, std::move(controls));
}

void AddRow(PanelPage& page, std::vector<PanelControl> controls)
{
    // Likewise, consecutive calls continue the same row until a control with another placement
    // follows.
    Append(page, Placement::Row, nullptr, std::move(controls));
}

PanelControl IntSlider(int code, const char* label, const char* toolTip, int minimum, int maximum)
{
    return Make(code, ControlKind::IntSlider, label, toolTip, minimum, maximum);
}

PanelControl DoubleSlider(int code, const char* label, const char* toolTip, double minimum, double maximum)
{
    return Make(code, ControlKind::DoubleSlider, label, toolTip, minimum, maximum);
}

PanelControl Checkbox(int code, const char* label, const char* toolTip)
{
    return Make(code, ControlKind::Checkbox, label, toolTip);
}

PanelControl ListBox(int code, const char* label, const char* toolTip, std::vector<ListItem> items)
{
    return Make(code, ControlKind::ListBox, label, toolTip, 0.0, 0.0, std::move(items));
}

PanelControl Color(int code, const char* label, const char* toolTip)
{
    return Make(code, ControlKind::Color, label, toolTip);
}

PanelControl Control(int code, ControlKind kind)
{
    return Make(code, kind, nullptr, nullptr);
}

} // namespace PanelEntry
