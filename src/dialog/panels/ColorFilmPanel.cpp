/*
 * Describes the colour film's panel as a table of pages, from which the dialog builds the
 * controls. The colour, strips, IR and age pages are put together here, while tone, focus and
 * grain are taken as the shared functions give them. Each entry carries the code of its parameter.
 * The strips page goes between tone and focus only when asked for, so the pages after it have no
 * fixed index.
 */
#include "dialog/panels/ColorFilmPanel.h"

#include "dialog/panels/FilmPanelPages.h"
#include "parameters/ParameterCodes.h"

namespace {

using namespace ParameterCodes;
using namespace PanelEntry;

// Density runs up from 0, whereas cooling/warming and the saturation sliders go both ways from a
// neutral 0.
PanelPage ColorPage()
{
    PanelPage page{"Color", true, false, {}};
    AddGroup(page, "Color Filter",
             {
                 IntSlider(FilterDensity, "Density", "Higher values make the filter color the light more intensely", 0,
                           100),
                 Color(FilterColor, "Color:", "Color of a simulated filter in front of the lens"),
                 IntSlider(CoolingWarming, "Cooling/Warming",
                           "Positive values warm the image, negative values cool it (independent of color filtering "
                           "above))",
                           -100, 100),
                 Checkbox(PreserveBrightness, "Preserve Luminosity",
                          "Prevents luminosity changes due to color filtering or cooling/warming"),
             });
    AddGroup(page, "Saturation",
             {
                 IntSlider(MasterSaturation, "Master", "Amount to increase/decrease saturation", -100, 100),
                 IntSlider(RedSaturation, "Red", "Amount to saturate red areas", -100, 100),
                 IntSlider(GreenSaturation, "Green", "Amount to saturate green areas", -100, 100),
                 IntSlider(BlueSaturation, "Blue", "Amount to saturate blue areas", -100, 100),
             });
    return page;
}

// Three dyes, each a row of its switch and its colour, then its six colour filters.
PanelPage StripsPage()
{
    // Gathers the codes and labels of one dye, so that a single loop lays out all three alike. The
    // table below fills the members by position, and the codes all land in ints, so a swapped pair
    // would compile and tie a slider to the wrong parameter.
    struct Dye
    {
        int enable, color, reds, yellows, greens, cyans, blues, magentas;
        const char* enableLabel;
        const char* colorLabel;
    };
    const Dye dyes[] = {
        {EnableStrip1, DyeColor1, RedFilter1, YellowFilter1, GreenFilter1, CyanFilter1, BlueFilter1, MagentaFilter1,
         "Enable Dye 1", "Dye Color 1:"},
        {EnableStrip2, DyeColor2, RedFilter2, YellowFilter2, GreenFilter2, CyanFilter2, BlueFilter2, MagentaFilter2,
         "Enable Dye 2", "Dye Color 2:"},
        {EnableStrip3, DyeColor3, RedFilter3, YellowFilter3, GreenFilter3, CyanFilter3, BlueFilter3, MagentaFilter3,
         "Enable Dye 3", "Dye Color 3:"},
    };
    // The filters may take a colour away entirely and boost it twice over.
    constexpr int Least = -200;
    constexpr int Most = 200;
    PanelPage page{"Strips", false, true, {}};
    // Stands outside the loop because one choice of colour system serves the whole page.
    AddToPage(page, {ListBox(ColorSystem, "Color System:", "Color System Help",
                             {{ColorSystemAdditive, "Additive"}, {ColorSystemSubtractive, "Subtractive"}})});
    // For the second dye the row holds EnableStrip2 and DyeColor2, and the sliders under it run
    // from RedFilter2 to MagentaFilter2.
    for (const Dye& dye : dyes) {
        AddRow(page, {Checkbox(dye.enable, dye.enableLabel, "Dye Color Help Help"),
                      Color(dye.color, dye.colorLabel, "Dye Color Help")});
        AddToPage(page, {
                            IntSlider(dye.reds, "Reds", "Reds Help", Least, Most),
                            IntSlider(dye.yellows, "Yellows", "Colors Help", Least, Most),
                            IntSlider(dye.greens, "Greens", "Colors Help", Least, Most),
                            IntSlider(dye.cyans, "Cyans", "Colors Help", Least, Most),
                            IntSlider(dye.blues, "Blues", "Colors Help", Least, Most),
                            IntSlider(dye.magentas, "Magentas", "Colors Help", Least, Most),
                        });
    }
    return page;
}

PanelPage IrPage()
{
    PanelPage page{"IR", false, false, {}};
    // The black-and-white IR page takes its halation entries from the same function, so a change
    // there reaches both films.
    AddToPage(page, HalationControls());
    return page;
}

PanelPage AgePage()
{
    // The groups are added to a local page, so the black-and-white panel's age page stays without
    // them. The three layer controls are of one kind and are told apart by their parameter codes.
    PanelPage page = FilmAgePage();
    AddGroup(page, "Double Exposure", {Control(MultipleExposureLayers, ControlKind::LayerComposition)});
    AddGroup(page, "Light Leaks", {Control(LightLeaksLayers, ControlKind::LayerComposition)});
    AddGroup(page, "Textures and Frames",
             {
                 DoubleSlider(ImageResize, "Resize Image", "Resize image to match frame", 0.5, 1.5),
                 Control(TextureAndFrameLayers, ControlKind::LayerComposition),
             });
    return page;
}

} // namespace

PanelTable ColorFilmPanel(bool withStripsPage)
{
    // Without the strips there are six pages and focus is at index 2; with them there are seven
    // and focus is at 3.
    PanelTable pages{ColorPage(), FilmTonePage()};
    if (withStripsPage)
        pages.push_back(StripsPage());
    pages.push_back(FilmFocusPage());
    pages.push_back(FilmGrainPage(true));
    pages.push_back(IrPage());
    pages.push_back(AgePage());
    return pages;
}
