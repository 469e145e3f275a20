/*
 * Describes the black-and-white film's panel as a table of pages, from which the dialog builds the
 * controls. The colour and IR pages are written here; the other four come from functions that the
 * colour film's panel uses too.
 */
#include "dialog/panels/BlackAndWhitePanel.h"

#include "dialog/panels/FilmPanelPages.h"
#include "parameters/ParameterCodes.h"

namespace {

using namespace ParameterCodes;
using namespace PanelEntry;

PanelPage ColorPage()
{
    // Both position sliders run from shadows at 0 to highlights at 100, so they share one text.
    const char* const positionToolTip =
        "A low value puts this ink in the shadows.  A high value puts it in the highlights.";
    PanelPage page{"Color", true, false, {}};
    AddGroup(page, "Color Conversion", {Control(ChannelMixer, ControlKind::ChannelMixer)});
    AddGroup(page, "Colorization",
             {
                 IntSlider(Ink1Strength, "Ink 1 Strength", "Amount of the first ink to use", 0, 100),
                 IntSlider(Ink1Position, "Ink 1 Position (Shadow/Highlight)", positionToolTip, 0, 100),
                 Color(Ink1Color, "Ink 1 Color:", "First toning ink"),
                 IntSlider(Ink2Strength, "Ink 2 Strength", "Amount of the second ink to use", 0, 100),
                 IntSlider(Ink2Position, "Ink 2 Position (Shadow/Highlight)", positionToolTip, 0, 100),
                 Color(Ink2Color, "Ink 2 Color:", "Second toning ink"),
             });
    return page;
}

PanelPage IrPage()
{
    PanelPage page{"IR", false, false, {}};
    AddToPage(page, {IntSlider(ColorContrast, "Color Contrast",
                               "Darken blues (like skies) and brighten greens (like plants)", 0, 100)});
    AddToPage(page, HalationControls());
    return page;
}

} // namespace

PanelTable BlackAndWhitePanel()
{
    // The grain page is given false here and true by the colour film; the other shared pages are
    // called without an argument.
    return {ColorPage(), FilmTonePage(), FilmFocusPage(), FilmGrainPage(false), IrPage(), FilmAgePage()};
}
