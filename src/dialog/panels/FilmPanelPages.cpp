/*
 * Describes as data the pages that both film panels share. Each function starts a PanelPage and
 * appends its controls in the order they appear on screen, using the PanelEntry helpers; no widget
 * is made here. The texts are also the lookup keys for translation, so rewording one detaches it
 * from its existing translations. The codes tie each line to the rules in
 * DependentControlRules.cpp, which grey out controls while an amount is zero.
 */
#include "dialog/panels/FilmPanelPages.h"

#include "parameters/ParameterCodes.h"

using namespace ParameterCodes;
using namespace PanelEntry;

PanelPage FilmTonePage()
{
    // The two flags are commonControls and tight: this page neither starts with the common
    // controls nor packs its lines closer.
    PanelPage page{"Tone", false, false, {}};
    AddToPage(page, {Control(CurveRgb, ControlKind::ToneCurve)});
    return page;
}

PanelPage FilmFocusPage()
{
    PanelPage page{"Focus", false, false, {}};
    // Amount starts at 0, the value at which the dependent rules disable the other three controls
    // of this box.
    AddGroup(page, "Sharpen",
             {
                 DoubleSlider(SharpenAmount, "Amount", "Amount to apply unsharp masking", 0.0, 100.0),
                 DoubleSlider(SharpenRadius, "Radius",
                              "Radius for unsharp masking (relative to image size, rather than in pixels)", 1.0, 100.0),
                 DoubleSlider(SharpenThreshold, "Threshold", "Threshold for unsharp masking", 0.0, 100.0),
                 Checkbox(SharpenBrightnessOnly, "Sharpen Brightness Only",
                          "Preserve color by sharpening only the brightness channel"),
             });
    // Opacity is a whole number, matching the int test that its rule applies to BlurRadius and
    // BlurLens.
    AddGroup(page, "Blur",
             {
                 IntSlider(BlurOpacity, "Opacity", "Visibility of the blurring effect", 0, 100),
                 DoubleSlider(BlurRadius, "Radius",
                              "Distance that features are smeared (relative to image size, rather than in pixels)",
                              1.0, 100.0),
                 IntSlider(BlurLens, "Lens Warp", "Amount the lens blurs the edges of the image relative to the center",
                           0, 100),
             });
    return page;
}

// The flag adds one slider to the "Type" box; the rest of the page is the same for both films.
PanelPage FilmGrainPage(bool withColorVariation)
{
    PanelPage page{"Grain", false, false, {}};
    AddGroup(page, "Amount",
             {
                 DoubleSlider(GrainStrength, "Overall Grain Strength", "Affects grain visibility in all areas", 0.0,
                              200.0),
                 DoubleSlider(GrainShadow, "Shadow", "Visibility of density variations in shadows", 0.0, 100.0),
                 DoubleSlider(GrainMidtone, "Midtone", "Visibility of density variations in midtones", 0.0, 100.0),
                 DoubleSlider(GrainHighlight, "Highlight", "Visibility of density variations in highlights", 0.0, 100.0),
             });
    // Collected in a vector first, so that the optional slider lands between Roughness and Push
    // Processing.
    std::vector<PanelControl> type{IntSlider(GrainRoughness, "Roughness", "Controls the sharpness of grain edges", 0, 100)};
    if (withColorVariation)
        type.push_back(
            IntSlider(GrainColorVariation, "Color Variation", "Controls how much hue and saturation change", 0, 100));
    // No dependent rule names PushProcessing, so this slider stays enabled even at grain strength
    // 0.
    type.push_back(
        DoubleSlider(PushProcessing, "Push Processing", "Increases contrast and grain.  Slightly loses detail.", 0.0, 3.0));
    AddGroup(page, "Type", type);
    // The checkbox chooses which size controls are active: film format and relative size when on,
    // absolute size when off. All four, the checkbox included, are disabled without grain.
    AddGroup(page, "Size",
             {
                 Checkbox(AutomaticGrainSize, "Automatic",
                          "When on, grain size is determined from the film format and image size"),
                 ListBox(FilmFormat, "Film Format:",
                         "Size of the film being simulated (larger format results in smaller grain)",
                         {{FilmFormat35mm, "135 (24x36mm)"}, {FilmFormatMedium, "120 (56mm tall)"},
                          {FilmFormatLarge, "4x5 inches"}}),
                 DoubleSlider(RelativeGrainSize, "Relative",
                              "Nudges the grain size that is determined from film format and image size", 0.2, 5.0),
                 DoubleSlider(AbsoluteGrainSize, "Absolute Grain Size (Pixels)",
                              "Diameter of the density variations (independent of film format or image size)", 1.0,
                              15.0),
             });
    return page;
}

// Returns loose controls rather than a page, so the caller decides where they go. Until they pass
// through AddGroup, AddToPage or AddRow they carry the default placement, straight into the
// column.
std::vector<PanelControl> HalationControls()
{
    return {
        IntSlider(HalationOpacity, "Halation Opacity", "Visibility of the glow around bright areas", 0, 100),
        DoubleSlider(HalationSpread, "Halation Spread", "Size of the glow around bright areas", 1.0, 100.0),
    };
}

PanelPage FilmAgePage()
{
    PanelPage page{"Age", false, false, {}};
    // Amount runs through 0 in both directions, so its rule tests for non-zero instead of
    // positive. The other five sliders are disabled only at exactly 0.
    AddGroup(page, "Vignette",
             {
                 IntSlider(VignetteAmount, "Amount",
                           "Intensity of vignette. If you set the value to 0, the vignette will disappear. Negative "
                           "values create a white vignette, positive values create a black vignette.",
                           -100, 100),
                 IntSlider(VignetteSize, "Size",
                           "The radius of the vignette. Negative values shrink the vignette, positive values enlarge "
                           "it.",
                           -100, 100),
                 IntSlider(VignetteSquareness, "Roundness",
                           "Controls the shape of the vignette. Negative values make it square, positive values make "
                           "it circular.",
                           -100, 100),
                 IntSlider(VignetteFeather, "Softness", "Controls how abruptly the image fades out.", 0, 100),
                 IntSlider(VignetteDistortionAmount, "Distortion Amount",
                           "Randomly displace the edge of the vignette for a more handmade look.", 0, 100),
                 IntSlider(VignetteDistortionSize, "Distortion Lump Size", "Distortion Lump Size", 1, 100),
             });
    // DustSize serves both effects: with dust 0 and scratches 20 it stays enabled, and it is
    // disabled once both are 0. ScratchLength follows the scratch amount alone.
    AddGroup(page, "Dust and Scratches",
             {
                 IntSlider(DustAmount, "Dust Amount", "Add dust particles to the image for an aged look", 0, 100),
                 IntSlider(DustSize, "Dust/Scratch Size", "Controls the size and spacing of the dust and scratches", 1,
                           100),
                 IntSlider(ScratchAmount, "Scratch Amount", "Add scratches to the image for an aged look", 0, 100),
                 IntSlider(ScratchLength, "Scratch Length", "Average length of the scratches", 0, 100),
             });
    // Placed in the column below the boxes, outside any group. The control brings its own texts,
    // hence no label or tool tip.
    AddToPage(page, {Control(RandomSeed, ControlKind::RandomSeed)});
    return page;
}
