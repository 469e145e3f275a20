/*
 * Checks which controls of the film windows are greyed out as the values they depend on change. A
 * test sends a value through OnUIParameterChanged, the dialog applies its rules, and the test
 * reads isEnabled() from the controls filed in registeredControls. The typed tests run once for
 * each window type in FilmWindowTypes and cover the shared rules; the plain tests at the end cover
 * rules that belong to one film. State carries over between steps within a test, so the order of
 * the Set calls matters.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "controls/ParameterControl.h"
#include "dialog/film/FilmWindowTestSupport.h"
#include "parameters/FourCharCode.h"
#include "parameters/ParameterCodes.h"

namespace {

using namespace ParameterCodes;

template <typename Dialog>
class DependentRulesTest : public ::testing::Test
{
protected:
    // Opening here gives each test a fresh window whose controls are already registered before the
    // first Set.
    DependentRulesTest() { film.Open(); }

    OpenFilmWindow<Dialog>& Window() { return *film.window; }
    // As the user's edit reaches the dialog.
    void Set(int code, const QVariant& value) { Window().OnUIParameterChanged(code, value); }
    // A code without a control is a failure of its own and reads as disabled, so the test goes on
    // instead of following a null pointer. isEnabled() is also false when an enclosing widget is
    // disabled.
    bool Enabled(int code)
    {
        ParameterControl* control = Window().registeredControls.value(code);
        EXPECT_NE(control, nullptr) << FourCharCodeText(code);
        return control && control->isEnabled();
    }
    void ExpectEnabled(std::initializer_list<int> codes, bool enabled, const char* when)
    {
        for (int code : codes)
            EXPECT_EQ(Enabled(code), enabled) << FourCharCodeText(code) << " " << when;
    }

    // Known at compile time from the window's traits; it guards checks on controls that only the
    // colour film's panel has.
    static constexpr bool colourFilm = FilmWindowTraits<Dialog>::filterType == 1;
    FilmWindowRun<Dialog> film;
};

TYPED_TEST_SUITE(DependentRulesTest, FilmWindowTypes);

TYPED_TEST(DependentRulesTest, NoGrainGreysOutEveryGrainControlButPushProcessing)
{
    // The two size flags are grain combined with the switch: 25 with the switch on enables format
    // and relative size, 25 with it off enables the absolute size, and 0 enables neither. The 0.5
    // row would fail if the strength were cut to a whole number before the comparison with zero.
    const struct
    {
        double strength;
        bool automatic;
        bool grain;
        bool automaticSize;
        bool absoluteSize;
    } cases[] = {
        {0.0, true, false, false, false},
        {0.0, false, false, false, false},
        {25.0, true, true, true, false},
        {25.0, false, true, false, true},
        {0.5, true, true, true, false},
    };
    for (const auto& c : cases) {
        const std::string when = "strength " + std::to_string(c.strength) + (c.automatic ? " automatic" : " absolute");
        // The switch goes first, so the strength change after it has to take the switch's present
        // state into account.
        this->Set(AutomaticGrainSize, c.automatic);
        this->Set(GrainStrength, c.strength);
        this->ExpectEnabled({GrainShadow, GrainMidtone, GrainHighlight, GrainRoughness, AutomaticGrainSize}, c.grain,
                            when.c_str());
        if (this->colourFilm)
            this->ExpectEnabled({GrainColorVariation}, c.grain, when.c_str());
        this->ExpectEnabled({FilmFormat, RelativeGrainSize}, c.automaticSize, when.c_str());
        this->ExpectEnabled({AbsoluteGrainSize}, c.absoluteSize, when.c_str());
        this->ExpectEnabled({PushProcessing, GrainStrength}, true, when.c_str());
    }
}

TYPED_TEST(DependentRulesTest, TheSizeSwitchChoosesASizeOnlyWhileThereIsGrain)
{
    this->Set(GrainStrength, 0.0);
    // Flipping the switch runs its own rule, which must look at the strength as well or it would
    // enable a size control here.
    for (bool automatic : {true, false, true})
        this->Set(AutomaticGrainSize, automatic);
    this->ExpectEnabled({FilmFormat, RelativeGrainSize, AbsoluteGrainSize}, false, "without grain");

    this->Set(GrainStrength, 10.0);
    this->Set(AutomaticGrainSize, false);
    this->ExpectEnabled({AbsoluteGrainSize}, true, "absolute size");
    this->ExpectEnabled({FilmFormat, RelativeGrainSize}, false, "absolute size");
    this->Set(AutomaticGrainSize, true);
    this->ExpectEnabled({AbsoluteGrainSize}, false, "automatic size");
    this->ExpectEnabled({FilmFormat, RelativeGrainSize}, true, "automatic size");
}

TYPED_TEST(DependentRulesTest, SharpenBlurAndVignetteMatterOnlyWithAnAmount)
{
    // The rows share one window, and each amount goes from zero to a non-zero value. An
    // initializer_list does not own its codes; they live as long as the array because the rows are
    // brace-initialised in place.
    const struct
    {
        int code;
        QVariant value;
        std::initializer_list<int> dependents;
        bool enabled;
    } cases[] = {
        {SharpenAmount, 0.0, {SharpenRadius, SharpenThreshold, SharpenBrightnessOnly}, false},
        {SharpenAmount, 0.01, {SharpenRadius, SharpenThreshold, SharpenBrightnessOnly}, true},
        {BlurOpacity, 0, {BlurRadius, BlurLens}, false},
        {BlurOpacity, 1, {BlurRadius, BlurLens}, true},
        {VignetteAmount, 0,
         {VignetteSize, VignetteSquareness, VignetteFeather, VignetteDistortionAmount, VignetteDistortionSize},
         false},
        // A white vignette is a vignette too.
        {VignetteAmount, -1,
         {VignetteSize, VignetteSquareness, VignetteFeather, VignetteDistortionAmount, VignetteDistortionSize},
         true},
        {VignetteAmount, 60, {VignetteSize, VignetteFeather}, true},
    };
    for (const auto& c : cases) {
        this->Set(c.code, c.value);
        this->ExpectEnabled(c.dependents, c.enabled,
                            (FourCharCodeText(c.code) + " " + c.value.toString().toStdString()).c_str());
    }
}

TYPED_TEST(DependentRulesTest, DustAndScratchSizeGoesOnlyWhenThereIsNeitherDustNorScratches)
{
    // Each row changes one amount and keeps the other from the rows before. Dust 0 in the sixth
    // row leaves the size enabled because scratches are still 5; only the last row clears both.
    // The first row expects both controls off, so the scratch amount must be 0 when the window
    // opens.
    const struct
    {
        int code;
        int value;
        bool size;
        bool length;
    } steps[] = {
        {DustAmount, 0, false, false},  {ScratchAmount, 0, false, false}, {DustAmount, 10, true, false},
        {ScratchAmount, 0, true, false}, {ScratchAmount, 5, true, true},   {DustAmount, 0, true, true},
        {ScratchAmount, 0, false, false},
    };
    for (const auto& step : steps) {
        const std::string when = FourCharCodeText(step.code) + " " + std::to_string(step.value);
        this->Set(step.code, step.value);
        this->ExpectEnabled({DustSize}, step.size, when.c_str());
        this->ExpectEnabled({ScratchLength}, step.length, when.c_str());
    }
}

TYPED_TEST(DependentRulesTest, ALoadedSettingLeavesTheStatesItsValuesCallFor)
{
    // A reference to the live values, so the inserts change what the window copies to its
    // controls. No Set follows: the copying alone must bring the states up to date.
    ParameterMap& current = this->film.run.Current();
    current.insert(GrainStrength, 0.0);
    current.insert(AutomaticGrainSize, true);
    current.insert(DustAmount, 0);
    current.insert(ScratchAmount, 7);
    current.insert(BlurOpacity, 40);
    current.insert(SharpenAmount, 0.0);
    this->Window().CopyCurrentParametersToControls();
    this->ExpectEnabled({GrainShadow, FilmFormat, RelativeGrainSize, AbsoluteGrainSize}, false, "loaded");
    this->ExpectEnabled({DustSize, ScratchLength, BlurRadius}, true, "loaded");
    this->ExpectEnabled({SharpenRadius}, false, "loaded");
}

TYPED_TEST(DependentRulesTest, TheWindowKeepsTheKeyboardWhenNoWidgetHasIt)
{
    this->film.ShowActive();
    // Emptied on purpose, so that the focus found at the end can only come from the Set call. The
    // window has to be active first, as Qt reports no focus widget otherwise.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    this->Set(GrainStrength, 0.0);
    EXPECT_EQ(QApplication::focusWidget(), this->film.window.get());
}

TEST(ColourFilmRules, TheColourFilterNeedsDensityAndTheGlowSpreadNeedsNothing)
{
    FilmWindowRun<ColorFilmDialog> film;
    auto& window = film.Open();
    // There is no null check here, so it may be asked only for codes that have a control in this
    // window.
    const auto enabled = [&window](int code) { return window.registeredControls.value(code)->isEnabled(); };
    window.OnUIParameterChanged(FilterDensity, 0);
    EXPECT_FALSE(enabled(FilterColor));
    window.OnUIParameterChanged(FilterDensity, 30);
    EXPECT_TRUE(enabled(FilterColor));
    // Zero opacity greys out the spread in the black-and-white window but must not do so here.
    window.OnUIParameterChanged(HalationOpacity, 0);
    EXPECT_TRUE(enabled(HalationSpread));
}

TEST(BlackAndWhiteRules, TheGlowSpreadAndTheInksNeedTheirStrength)
{
    FilmWindowRun<BlackAndWhiteDialog> film;
    auto& window = film.Open();
    const auto enabled = [&window](int code) { return window.registeredControls.value(code)->isEnabled(); };
    const struct
    {
        int code;
        std::initializer_list<int> dependents;
    } cases[] = {
        {HalationOpacity, {HalationSpread}},
        {Ink1Strength, {Ink1Position, Ink1Color}},
        {Ink2Strength, {Ink2Position, Ink2Color}},
    };
    for (const auto& c : cases) {
        // Goes up and back down, so both directions are checked, with 1 as the smallest strength
        // that counts.
        for (int value : {0, 1, 0}) {
            window.OnUIParameterChanged(c.code, value);
            for (int dependent : c.dependents)
                EXPECT_EQ(enabled(dependent), value > 0) << FourCharCodeText(dependent) << " at " << value;
        }
    }
}

// The colour film's rules without its panel, as in the product window.
class ColourFilmWithoutPanel : public ColorFilmDialog
{
public:
    ColourFilmWithoutPanel() : ColorFilmDialog(nullptr) {}
    // Building nothing leaves registeredControls empty while the dialog's rules still run.
    void CreateParameterControls() override {}
    using FilterDialog::registeredControls;
};

TEST(ColourFilmRules, ARuleWithoutItsControlsChangesNothingAndFilesNothing)
{
    FilterDialog::firstTimerTick = false;
    FilterBridgeSandbox run(1);
    ColourFilmWithoutPanel window;
    window.InitializeDialog();
    for (int code : {GrainStrength, AutomaticGrainSize, DustAmount, ScratchAmount, FilterDensity})
        window.OnUIParameterChanged(code, 0);
    // A rule that looked up its control with an inserting operator would leave a null entry behind
    // and fail here.
    EXPECT_TRUE(window.registeredControls.isEmpty());
}

} // namespace
