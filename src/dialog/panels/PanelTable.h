#pragma once

#include <vector>

// A film dialog's parameter panel written down as data: its pages in tab order, and on
// each page its controls top to bottom, each with its code, kind, texts and range. Texts
// stay untranslated here; the panel's builder translates them in the panel's context.

enum class ControlKind {
    IntSlider,
    DoubleSlider,
    Checkbox,
    ListBox,
    Color,
    RandomSeed,
    ChannelMixer,
    ToneCurve,
    LayerComposition,
};

// Where a control goes on its page.
enum class Placement {
    // Into a group box; consecutive controls of one group title share one box.
    Group,
    // Straight into the page's column, as wide as the page.
    Page,
    // In one row of the page's column with the Row controls next to it in the table.
    Row,
};

struct ListItem
{
    int value;
    const char* text;
};

struct PanelControl
{
    Placement placement;
    // The group box's title; only for Placement::Group.
    const char* group;
    int code;
    ControlKind kind;
    const char* label;
    const char* toolTip;
    double minimum;
    double maximum;
    // The choices of a list box, in order.
    std::vector<ListItem> items;
};

struct PanelPage
{
    const char* title;
    // The page starts with the controls every film panel shows first.
    bool commonControls;
    // Many controls on one page: less room between them.
    bool tight;
    std::vector<PanelControl> controls;
};

using PanelTable = std::vector<PanelPage>;

// Shorthands for writing tables.
namespace PanelEntry {

// Append controls to a page: in one new group box, straight into the column, in one row.
void AddGroup(PanelPage& page, const char* title, std::vector<PanelControl> controls);
void AddToPage(PanelPage& page, std::vector<PanelControl> controls);
void AddRow(PanelPage& page, std::vector<PanelControl> controls);
PanelControl IntSlider(int code, const char* label, const char* toolTip, int minimum, int maximum);
PanelControl DoubleSlider(int code, const char* label, const char* toolTip, double minimum, double maximum);
PanelControl Checkbox(int code, const char* label, const char* toolTip);
PanelControl ListBox(int code, const char* label, const char* toolTip, std::vector<ListItem> items);
PanelControl Color(int code, const char* label, const char* toolTip);
// Controls that bring their own texts.
PanelControl Control(int code, ControlKind kind);

} // namespace PanelEntry
