// The film windows' parameter panels as the user meets them: page by page, each control
// with its code, kind, label, tool tip and range, read off the built windows and compared
// with the panels as they were designed (texts exactly as written, odd ones included).

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "controls/ParameterControl.h"
#include "controls/slider/CustomSlider.h"
#include "dialog/film/FilmWindowTestSupport.h"
#include "dialog/panels/TabWidget.h"
#include "parameters/FourCharCode.h"
#include "parameters/ParameterCodes.h"
#include "support/QtPrinters.h"

namespace {

using namespace ParameterCodes;

// One entry of a list box: the code stored as the item's data and the text shown for it.
struct Item
{
    int value;
    const char* text;
};

// One control as designed. where: a group box's title, "page" or "row".
struct Line
{
    const char* page;
    const char* where;
    // For a control that serves several parameters, this is the first of its keys, since that is
    // the one ReadPanel reports.
    int code;
    // The short word that Kind returns, not the control's class name.
    const char* kind;
    // A QString rather than a plain pointer because the strip labels are put together at run time,
    // such as "Enable Dye " and a number.
    QString label;
    QString toolTip;
    // Equal bounds, written 0 and 0 here, mean that the control has no range to compare.
    double minimum;
    double maximum;
    // Filled only for the kind "list", in the order in which the box shows its entries.
    std::vector<Item> items;
};

// Used for the built and the designed side alike, so codes in a failure message are readable text
// instead of bare integers.
QString Code(int code)
{
    return QString::fromStdString(FourCharCodeText(code));
}

// The one place that sets the line format. Both sides pass through it, so a change of format
// cannot make them differ, while any difference in a field shows up as a difference in the text.
QString Describe(const QString& page, const QString& where, int code, const QString& kind, const QString& label,
                 const QString& toolTip, double minimum, double maximum, const QStringList& items)
{
    QString line = page + " | " + where + " | " + Code(code) + " | " + kind + " | " + label + " | " + toolTip;
    // The exact comparison is enough because controls without a range give a literal 0 and 0 on
    // both sides. The relative grain size, 0.2 to 5, adds " | 0.2..5".
    if (minimum != maximum)
        line += QString(" | %1..%2").arg(minimum).arg(maximum);
    if (!items.isEmpty())
        line += " | " + items.join("; ");
    return line;
}

// Turns the designed table into the same text that ReadPanel produces from a window, one string
// per control and in table order.
QStringList Describe(const std::vector<Line>& lines)
{
    QStringList described;
    for (const Line& l : lines) {
        QStringList items;
        // The code, a space and the text must be joined exactly as Items does it for the built
        // box.
        for (const Item& item : l.items)
            items << Code(item.value) + " " + item.text;
        described << Describe(l.page, l.where, l.code, l.kind, l.label, l.toolTip, l.minimum, l.maximum, items);
    }
    return described;
}

// What the user sees of a control.
QString Kind(const ParameterControl* control)
{
    // The meta-object gives the name of the control's real class, even through a pointer to the
    // base class.
    const QString name = control->metaObject()->className();
    const std::pair<const char*, const char*> kinds[] = {
        {"IntSliderControl", "int"},      {"DoubleSliderControl", "double"}, {"CheckboxControl", "check"},
        {"ListBoxControl", "list"},       {"ColorControl", "colour"},        {"RandomSeedControl", "seed"},
        {"ChannelMixerControl", "mixer"}, {"ToneCurveControl", "curve"},     {"LayerCompositionControl", "layers"},
    };
    for (const auto& kind : kinds)
        if (name == kind.first)
            return kind.second;
    // An unlisted class keeps its own name, which matches no designed kind, so it turns up in the
    // failure message. A new kind of control needs an entry above and, if it has texts or a range,
    // a branch in the helpers below.
    return name;
}

// Each kind keeps its label in a different child: the sliders in CustomSlider's caption, a check
// box in its own text, lists and colours in a QLabel. The children are used unchecked, so each
// kind must really contain the one asked for. Other kinds give an empty string, matching the "" in
// the tables.
QString Label(const ParameterControl* control, const QString& kind)
{
    if (kind == "int" || kind == "double")
        return control->findChild<CustomSlider*>()->caption;
    if (kind == "check")
        return control->findChild<QCheckBox*>()->text();
    if (kind == "list" || kind == "colour")
        return control->findChild<QLabel*>()->text();
    return QString();
}

QString ToolTip(const ParameterControl* control, const QString& kind)
{
    // A list has its tool tip on the combo box inside it, while the other kinds carry it on the
    // control itself.
    if (kind == "list")
        return control->findChild<QComboBox*>()->toolTip();
    if (kind == "int" || kind == "double" || kind == "check" || kind == "colour")
        return control->toolTip();
    // Seed, mixer, curve and layer controls are reported without a tip, whatever they may carry.
    return QString();
}

// Reads the limits from the spin box, so they are in the units the user types. Kinds without one
// return equal bounds, which Describe leaves out.
std::pair<double, double> Range(const ParameterControl* control, const QString& kind)
{
    if (kind == "int") {
        const auto* box = control->findChild<QSpinBox*>();
        return {double(box->minimum()), double(box->maximum())};
    }
    if (kind == "double") {
        const auto* box = control->findChild<QDoubleSpinBox*>();
        return {box->minimum(), box->maximum()};
    }
    return {0.0, 0.0};
}

// Entries are read in display order, so a reordered list fails just as a renamed entry does.
QStringList Items(const ParameterControl* control, const QString& kind)
{
    QStringList items;
    if (kind == "list") {
        const auto* box = control->findChild<QComboBox*>();
        for (int i = 0; i < box->count(); ++i)
            items << Code(box->itemData(i).toInt()) + " " + box->itemText(i);
    }
    return items;
}

// Reads the parameter pages of a built window, checking the widths the panel gives each
// kind of place on the way.
QStringList ReadPanel(QTabWidget* tabs)
{
    // Lines are added in layout order, page after page and top to bottom, so the designed tables
    // must list their controls in that same order.
    QStringList lines;
    // Shared by the three kinds of place, which differ only in the name they report and the
    // minimum width they expect: 240 in a group box, 290 directly on the page, 0 in a row. The
    // control is used unchecked, so groups and rows may hold nothing but parameter controls.
    const auto read = [&lines](const QString& page, const QString& where, ParameterControl* control,
                               int minimumWidth) {
        const QString kind = Kind(control);
        const auto range = Range(control, kind);
        lines << Describe(page, where, control->GetKeys().first(), kind, Label(control, kind), ToolTip(control, kind),
                          range.first, range.second, Items(control, kind));
        // Comes after the line is added, so that lines.last() names the control whose width is
        // wrong.
        EXPECT_EQ(control->minimumWidth(), minimumWidth) << lines.last().toStdString();
    };
    // Starts at 1 because the first tab, "Settings", holds no parameter page; TabTitles still
    // checks its title.
    for (int tab = 1; tab < tabs->count(); ++tab) {
        const QString page = tabs->tabText(tab);
        // The result is used without a check, so each page after the first must be a TabWidget.
        auto* scroll = qobject_cast<TabWidget*>(tabs->widget(tab));
        EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << page.toStdString();
        QVBoxLayout* column = scroll->Column();
        for (int i = 0; i < column->count(); ++i) {
            QLayoutItem* item = column->itemAt(i);
            // widget() is null for a nested layout, and qobject_cast passes null through, so such
            // an item falls on to the layout branch below.
            if (auto* group = qobject_cast<QGroupBox*>(item->widget())) {
                EXPECT_EQ(group->minimumWidth(), 290) << group->title().toStdString();
                for (int j = 0; j < group->layout()->count(); ++j)
                    read(page, group->title(), qobject_cast<ParameterControl*>(group->layout()->itemAt(j)->widget()),
                         240);
            } else if (auto* control = qobject_cast<ParameterControl*>(item->widget())) {
                read(page, "page", control, 290);
            } else if (QLayout* row = item->layout()) {
                // Controls placed side by side, as the strip page does with a dye's check box and
                // its colour.
                for (int j = 0; j < row->count(); ++j)
                    read(page, "row", qobject_cast<ParameterControl*>(row->itemAt(j)->widget()), 0);
            } else {
                // Spacers and foreign widgets end up here, so adding even a stretch to a page's
                // column makes the test fail.
                ADD_FAILURE() << "something else on " << page.toStdString();
            }
        }
    }
    return lines;
}

// Line by line, so that a failure names the control that differs.
void ExpectSameLines(const QStringList& built, const QStringList& designed)
{
    EXPECT_EQ(built.size(), designed.size());
    // Runs to the end of the longer list; value() gives an empty string past the end of the
    // shorter one, so extra or missing controls are printed too. One missing control shifts all
    // that follow, so the first failure is the one to look at.
    for (int i = 0; i < std::max(built.size(), designed.size()); ++i)
        EXPECT_EQ(built.value(i), designed.value(i)) << "control " << i;
}

QStringList TabTitles(QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// ---- The panels as designed ----

const std::vector<Item> FilmFormats = {
    {FilmFormat35mm, "135 (24x36mm)"}, {FilmFormatMedium, "120 (56mm tall)"}, {FilmFormatLarge, "4x5 inches"}};
// Shared by both ink positions; the double space between the sentences is part of the compared
// text.
const char* const InkPositionTip = "A low value puts this ink in the shadows.  A high value puts it in the highlights.";

// The two controls that open the "Color" page in both windows. Each panel starts from this list
// and appends its own lines.
std::vector<Line> CommonLines()
{
    return {
        {"Color", "page", CreateNewLayer, "check", "Output On New Layer",
         "Put the output on a new layer above the current one. Turn this off when recording an action! (Photoshop "
         "only).",
         0, 0, {}},
        {"Color", "page", OutputIntensity, "int", "Overall Intensity", "Amount the filter will affect the image.", 20,
         100, {}},
    };
}

// The "Focus" and "Grain" pages, the same for both films except for one control.
std::vector<Line> FocusAndGrainLines(bool colourFilm)
{
    std::vector<Line> lines = {
        {"Focus", "Sharpen", SharpenAmount, "double", "Amount", "Amount to apply unsharp masking", 0, 100, {}},
        {"Focus", "Sharpen", SharpenRadius, "double", "Radius",
         "Radius for unsharp masking (relative to image size, rather than in pixels)", 1, 100, {}},
        {"Focus", "Sharpen", SharpenThreshold, "double", "Threshold", "Threshold for unsharp masking", 0, 100, {}},
        {"Focus", "Sharpen", SharpenBrightnessOnly, "check", "Sharpen Brightness Only",
         "Preserve color by sharpening only the brightness channel", 0, 0, {}},
        {"Focus", "Blur", BlurOpacity, "int", "Opacity", "Visibility of the blurring effect", 0, 100, {}},
        {"Focus", "Blur", BlurRadius, "double", "Radius",
         "Distance that features are smeared (relative to image size, rather than in pixels)", 1, 100, {}},
        {"Focus", "Blur", BlurLens, "int", "Lens Warp", "Amount the lens blurs the edges of the image relative to the center",
         0, 100, {}},
        {"Grain", "Amount", GrainStrength, "double", "Overall Grain Strength", "Affects grain visibility in all areas", 0,
         200, {}},
        {"Grain", "Amount", GrainShadow, "double", "Shadow", "Visibility of density variations in shadows", 0, 100, {}},
        {"Grain", "Amount", GrainMidtone, "double", "Midtone", "Visibility of density variations in midtones", 0, 100, {}},
        {"Grain", "Amount", GrainHighlight, "double", "Highlight", "Visibility of density variations in highlights", 0,
         100, {}},
        {"Grain", "Type", GrainRoughness, "int", "Roughness", "Controls the sharpness of grain edges", 0, 100, {}},
    };
    // Has to go in between roughness and push processing, which is why the table is built in two
    // parts. Without colour there is no such control, and the line is left out.
    if (colourFilm)
        lines.push_back({"Grain", "Type", GrainColorVariation, "int", "Color Variation",
                         "Controls how much hue and saturation change", 0, 100, {}});
    // Only the list has entries. The two size sliders have different ranges, 0.2 to 5 for the
    // relative one and 1 to 15 for the absolute one.
    const std::vector<Line> rest = {
        {"Grain", "Type", PushProcessing, "double", "Push Processing",
         "Increases contrast and grain.  Slightly loses detail.", 0, 3, {}},
        {"Grain", "Size", AutomaticGrainSize, "check", "Automatic",
         "When on, grain size is determined from the film format and image size", 0, 0, {}},
        {"Grain", "Size", FilmFormat, "list", "Film Format:",
         "Size of the film being simulated (larger format results in smaller grain)", 0, 0, FilmFormats},
        {"Grain", "Size", RelativeGrainSize, "double", "Relative",
         "Nudges the grain size that is determined from film format and image size", 0.2, 5, {}},
        {"Grain", "Size", AbsoluteGrainSize, "double", "Absolute Grain Size (Pixels)",
         "Diameter of the density variations (independent of film format or image size)", 1, 15, {}},
    };
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

// The part of the "Age" page that both films share. The random seed sits on the page itself, below
// the groups, and its label and tip are empty because Label and ToolTip read none for a seed.
std::vector<Line> AgeLines()
{
    return {
        {"Age", "Vignette", VignetteAmount, "int", "Amount",
         "Intensity of vignette. If you set the value to 0, the vignette will disappear. Negative values create a white "
         "vignette, positive values create a black vignette.",
         -100, 100, {}},
        {"Age", "Vignette", VignetteSize, "int", "Size",
         "The radius of the vignette. Negative values shrink the vignette, positive values enlarge it.", -100, 100, {}},
        {"Age", "Vignette", VignetteSquareness, "int", "Roundness",
         "Controls the shape of the vignette. Negative values make it square, positive values make it circular.", -100,
         100, {}},
        {"Age", "Vignette", VignetteFeather, "int", "Softness", "Controls how abruptly the image fades out.", 0, 100, {}},
        {"Age", "Vignette", VignetteDistortionAmount, "int", "Distortion Amount",
         "Randomly displace the edge of the vignette for a more handmade look.", 0, 100, {}},
        {"Age", "Vignette", VignetteDistortionSize, "int", "Distortion Lump Size", "Distortion Lump Size", 1, 100, {}},
        {"Age", "Dust and Scratches", DustAmount, "int", "Dust Amount", "Add dust particles to the image for an aged look",
         0, 100, {}},
        {"Age", "Dust and Scratches", DustSize, "int", "Dust/Scratch Size",
         "Controls the size and spacing of the dust and scratches", 1, 100, {}},
        {"Age", "Dust and Scratches", ScratchAmount, "int", "Scratch Amount", "Add scratches to the image for an aged look",
         0, 100, {}},
        {"Age", "Dust and Scratches", ScratchLength, "int", "Scratch Length", "Average length of the scratches", 0, 100, {}},
        {"Age", "page", RandomSeed, "seed", "", "", 0, 0, {}},
    };
}

// Builds 25 lines: the colour system list, then for each of three dyes a row of two controls and
// six sliders, 1 + 3 * (2 + 6).
std::vector<Line> StripLines()
{
    struct Dye
    {
        // The six codes must stand in the order red, yellow, green, cyan, blue, magenta, because
        // they are paired by index with the names in the table further down.
        int enable, color, filters[6];
        // Kept as text, since it is only appended to the labels.
        const char* number;
    };
    const Dye dyes[] = {
        {EnableStrip1, DyeColor1, {RedFilter1, YellowFilter1, GreenFilter1, CyanFilter1, BlueFilter1, MagentaFilter1}, "1"},
        {EnableStrip2, DyeColor2, {RedFilter2, YellowFilter2, GreenFilter2, CyanFilter2, BlueFilter2, MagentaFilter2}, "2"},
        {EnableStrip3, DyeColor3, {RedFilter3, YellowFilter3, GreenFilter3, CyanFilter3, BlueFilter3, MagentaFilter3}, "3"},
    };
    // Label and tool tip for each slider index, the same for all three dyes; only the first entry
    // has a tip of its own.
    const std::pair<const char*, const char*> filters[] = {{"Reds", "Reds Help"},   {"Yellows", "Colors Help"},
                                                           {"Greens", "Colors Help"}, {"Cyans", "Colors Help"},
                                                           {"Blues", "Colors Help"},  {"Magentas", "Colors Help"}};
    std::vector<Line> lines = {{"Strips", "page", ColorSystem, "list", "Color System:", "Color System Help", 0, 0,
                                {{ColorSystemAdditive, "Additive"}, {ColorSystemSubtractive, "Subtractive"}}}};
    for (const Dye& dye : dyes) {
        // The check box and the colour are reported as "row" because they share a nested layout,
        // which ReadPanel enters separately. The sliders after them sit directly on the page.
        lines.push_back({"Strips", "row", dye.enable, "check", QString("Enable Dye ") + dye.number,
                         "Dye Color Help Help", 0, 0, {}});
        lines.push_back(
            {"Strips", "row", dye.color, "colour", QString("Dye Color ") + dye.number + ":", "Dye Color Help", 0, 0, {}});
        for (int i = 0; i < 6; ++i)
            lines.push_back({"Strips", "page", dye.filters[i], "int", filters[i].first, filters[i].second, -200, 200, {}});
    }
    return lines;
}

// Appends the parts in tab order, Color, Tone, Strips if asked for, Focus, Grain, IR and Age,
// since ReadPanel walks the tabs in that order. A part moved here without moving its page would
// shift each line after it.
std::vector<Line> ColorFilmPanel(bool withStrips)
{
    std::vector<Line> lines = CommonLines();
    const std::vector<Line> color = {
        {"Color", "Color Filter", FilterDensity, "int", "Density",
         "Higher values make the filter color the light more intensely", 0, 100, {}},
        {"Color", "Color Filter", FilterColor, "colour", "Color:", "Color of a simulated filter in front of the lens", 0,
         0, {}},
        {"Color", "Color Filter", CoolingWarming, "int", "Cooling/Warming",
         "Positive values warm the image, negative values cool it (independent of color filtering above))", -100, 100,
         {}},
        {"Color", "Color Filter", PreserveBrightness, "check", "Preserve Luminosity",
         "Prevents luminosity changes due to color filtering or cooling/warming", 0, 0, {}},
        {"Color", "Saturation", MasterSaturation, "int", "Master", "Amount to increase/decrease saturation", -100, 100, {}},
        {"Color", "Saturation", RedSaturation, "int", "Red", "Amount to saturate red areas", -100, 100, {}},
        {"Color", "Saturation", GreenSaturation, "int", "Green", "Amount to saturate green areas", -100, 100, {}},
        {"Color", "Saturation", BlueSaturation, "int", "Blue", "Amount to saturate blue areas", -100, 100, {}},
        {"Tone", "page", CurveRgb, "curve", "", "", 0, 0, {}},
    };
    lines.insert(lines.end(), color.begin(), color.end());
    // The strip lines belong between the tone curve and the focus controls, matching the place of
    // their tab.
    if (withStrips) {
        const std::vector<Line> strips = StripLines();
        lines.insert(lines.end(), strips.begin(), strips.end());
    }
    const std::vector<Line> focusAndGrain = FocusAndGrainLines(true);
    lines.insert(lines.end(), focusAndGrain.begin(), focusAndGrain.end());
    lines.push_back({"IR", "page", HalationOpacity, "int", "Halation Opacity", "Visibility of the glow around bright areas",
                     0, 100, {}});
    lines.push_back(
        {"IR", "page", HalationSpread, "double", "Halation Spread", "Size of the glow around bright areas", 1, 100, {}});
    const std::vector<Line> age = AgeLines();
    lines.insert(lines.end(), age.begin(), age.end());
    // These groups follow the random seed on the "Age" page, so they can simply be added after the
    // shared lines. The black-and-white window has none of them.
    const std::vector<Line> layers = {
        {"Age", "Double Exposure", MultipleExposureLayers, "layers", "", "", 0, 0, {}},
        {"Age", "Light Leaks", LightLeaksLayers, "layers", "", "", 0, 0, {}},
        {"Age", "Textures and Frames", ParameterCodes::ImageResize, "double", "Resize Image", "Resize image to match frame", 0.5, 1.5, {}},
        {"Age", "Textures and Frames", TextureAndFrameLayers, "layers", "", "", 0, 0, {}},
    };
    lines.insert(lines.end(), layers.begin(), layers.end());
    return lines;
}

// Follows the same tab order as the colour panel, with the channel mixer and the two inks on
// "Color" and no strip page at all.
std::vector<Line> BlackAndWhitePanel()
{
    std::vector<Line> lines = CommonLines();
    const std::vector<Line> color = {
        {"Color", "Color Conversion", ChannelMixer, "mixer", "", "", 0, 0, {}},
        {"Color", "Colorization", Ink1Strength, "int", "Ink 1 Strength", "Amount of the first ink to use", 0, 100, {}},
        {"Color", "Colorization", Ink1Position, "int", "Ink 1 Position (Shadow/Highlight)", InkPositionTip, 0, 100, {}},
        {"Color", "Colorization", Ink1Color, "colour", "Ink 1 Color:", "First toning ink", 0, 0, {}},
        {"Color", "Colorization", Ink2Strength, "int", "Ink 2 Strength", "Amount of the second ink to use", 0, 100, {}},
        {"Color", "Colorization", Ink2Position, "int", "Ink 2 Position (Shadow/Highlight)", InkPositionTip, 0, 100, {}},
        {"Color", "Colorization", Ink2Color, "colour", "Ink 2 Color:", "Second toning ink", 0, 0, {}},
        {"Tone", "page", CurveRgb, "curve", "", "", 0, 0, {}},
    };
    lines.insert(lines.end(), color.begin(), color.end());
    const std::vector<Line> focusAndGrain = FocusAndGrainLines(false);
    lines.insert(lines.end(), focusAndGrain.begin(), focusAndGrain.end());
    // Color contrast comes ahead of the halation pair and exists only in this window; the pair has
    // the same texts and ranges as in the colour film.
    const std::vector<Line> ir = {
        {"IR", "page", ColorContrast, "int", "Color Contrast", "Darken blues (like skies) and brighten greens (like plants)",
         0, 100, {}},
        {"IR", "page", HalationOpacity, "int", "Halation Opacity", "Visibility of the glow around bright areas", 0, 100,
         {}},
        {"IR", "page", HalationSpread, "double", "Halation Spread", "Size of the glow around bright areas", 1, 100, {}},
    };
    lines.insert(lines.end(), ir.begin(), ir.end());
    const std::vector<Line> age = AgeLines();
    lines.insert(lines.end(), age.begin(), age.end());
    return lines;
}

// ---- The tests ----

TEST(PanelTables, TheColourFilmPanelIsAsDesignedWithAndWithoutItsStripPage)
{
    // Each pass has its own run and window, so the setting made for the second pass cannot reach
    // the first.
    for (bool withStrips : {false, true}) {
        SCOPED_TRACE(withStrips ? "with strips" : "without strips");
        FilmWindowRun<ColorFilmDialog> film;
        // Must be set before Open, because the pages are built there; the test leaves it unset for
        // the other pass.
        if (withStrips)
            film.run.settings.Set("FilterDialog/ColorFilm/Show Strip Tab", true);
        auto& window = film.Open();
        QStringList titles = {"Settings", "Color", "Tone", "Focus", "Grain", "IR", "Age"};
        // Index 3 puts the title after "Tone" at 2 and ahead of "Focus".
        if (withStrips)
            titles.insert(3, "Strips");
        EXPECT_EQ(TabTitles(window.settingsTabs), titles);
        // The same flag drives the designed table, so the strip page must add exactly its 25
        // controls and change nothing else.
        ExpectSameLines(ReadPanel(window.settingsTabs), Describe(ColorFilmPanel(withStrips)));
        // Strip parameters without a control keep their values all the same.
        EXPECT_EQ(window.registeredControls.contains(ColorSystem), withStrips);
        EXPECT_TRUE(film.run.Current().contains(ColorSystem));
    }
}

TEST(PanelTables, TheBlackAndWhitePanelIsAsDesigned)
{
    FilmWindowRun<BlackAndWhiteDialog> film;
    auto& window = film.Open();
    // The same seven titles as the colour film without its strip page, although the pages hold
    // different controls.
    EXPECT_EQ(TabTitles(window.settingsTabs), QStringList({"Settings", "Color", "Tone", "Focus", "Grain", "IR", "Age"}));
    ExpectSameLines(ReadPanel(window.settingsTabs), Describe(BlackAndWhitePanel()));
}

TEST(PanelTables, ControlDigitsPickTheToneCurveChannelOnlyInTheColourFilm)
{
    FilmWindowRun<ColorFilmDialog> colour;
    auto& window = colour.Open();
    // Shortcuts fire only in an active window, so the keys below would do nothing without this.
    colour.ShowActive();
    auto* channels = window.registeredControls.value(CurveRgb)->findChild<QComboBox*>();
    ASSERT_NE(channels, nullptr);
    // Ctrl+2 to Ctrl+5 stand for the indexes 0 to 3. Each expected index differs from the one
    // before it, so a shortcut that did nothing would leave the old index and fail.
    const std::pair<int, int> keys[] = {{Qt::Key_3, 1}, {Qt::Key_5, 3}, {Qt::Key_4, 2}, {Qt::Key_2, 0}};
    for (const auto& key : keys) {
        colour.Key(key.first, Qt::ControlModifier);
        EXPECT_EQ(channels->currentIndex(), key.second) << key.first;
    }
    // Counted before the reset, since the window reference is no longer valid once the dialog is
    // destroyed.
    const int colourShortcuts = window.findChildren<QShortcut*>().size();
    colour.window.reset();

    FilmWindowRun<BlackAndWhiteDialog> grey;
    // Exactly the four digit shortcuts are absent here. A shortcut added to only one of the two
    // windows changes this difference, so the 4 has to change with it.
    EXPECT_EQ(grey.Open().findChildren<QShortcut*>().size(), colourShortcuts - 4);
}

} // namespace
