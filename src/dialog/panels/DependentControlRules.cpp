/*
 * Decides which controls are greyed out when a parameter changes. Two tables, one per film type,
 * are built from a shared list plus each film's own rules. ApplyDependentRules picks the rules of
 * the changed code, evaluates each condition and enables or disables the dependents. Conditions
 * take the changed parameter from the new value and any other parameter from the stored map, so
 * the outcome does not hang on whether the map already holds the change.
 */
#include "dialog/panels/DependentControlRules.h"

#include <QWidget>

#include "parameters/ParameterCodes.h"
#include "parameters/ParameterMap.h"

namespace {

using namespace ParameterCodes;

// A value that is missing or is no number counts as 0, or as off.
int AsInt(const QVariant& value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : 0;
}

double AsDouble(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0.0;
}

// An invalid variant, such as a parameter that is absent from the map, reads as off.
bool AsBool(const QVariant& value)
{
    return value.isValid() && value.canConvert<bool>() && value.toBool();
}

bool NewIntPositive(const QVariant& value, const ParameterMap&)
{
    return AsInt(value) > 0;
}

// Kept apart from the int test because a strength of 0.4 already has an effect, yet would become 0
// as an int.
bool NewDoublePositive(const QVariant& value, const ParameterMap&)
{
    return AsDouble(value) > 0.0;
}

// For amounts that work in both directions: a vignette of -30 keeps its dependents enabled just as
// 30 does.
bool NewIntNonZero(const QVariant& value, const ParameterMap&)
{
    return AsInt(value) != 0;
}

// Grain sizes: only with grain, and then either the automatic size (film format and the
// relative nudge) or the absolute one.
bool GrainAndAutomaticSize(const QVariant& strength, const ParameterMap& stored)
{
    return AsDouble(strength) > 0.0 && AsBool(stored.value(AutomaticGrainSize));
}

bool GrainAndAbsoluteSize(const QVariant& strength, const ParameterMap& stored)
{
    return AsDouble(strength) > 0.0 && !AsBool(stored.value(AutomaticGrainSize));
}

// Mirrors GrainAndAutomaticSize for a change of the checkbox. Both directions are needed, since
// either parameter can change while the other stays as stored.
bool AutomaticSizeWithGrain(const QVariant& automatic, const ParameterMap& stored)
{
    return AsDouble(stored.value(GrainStrength)) > 0.0 && AsBool(automatic);
}

bool AbsoluteSizeWithGrain(const QVariant& automatic, const ParameterMap& stored)
{
    return AsDouble(stored.value(GrainStrength)) > 0.0 && !AsBool(automatic);
}

// The size of dust and scratches matters while there is either.
bool DustOrNewScratches(const QVariant& scratches, const ParameterMap& stored)
{
    return AsBool(stored.value(DustAmount)) || AsInt(scratches) > 0;
}

bool NewDustOrScratches(const QVariant& dust, const ParameterMap& stored)
{
    return AsInt(dust) > 0 || AsInt(stored.value(ScratchAmount)) > 0;
}

// The rules both film dialogs share, after the grain amount's own dependents.
DependentRules SharedRules(std::vector<int> grainDependents)
{
    // Several rules may share a changed code, but their dependents do not overlap, so none undoes
    // another's result. With grain strength 40 and automatic size on, the film format and relative
    // size are enabled and the absolute size is disabled; at strength 0 all three are disabled.
    return {
        {SharpenAmount, {SharpenRadius, SharpenThreshold, SharpenBrightnessOnly}, NewDoublePositive},
        {BlurOpacity, {BlurRadius, BlurLens}, NewIntPositive},
        {GrainStrength, std::move(grainDependents), NewDoublePositive},
        {GrainStrength, {FilmFormat, RelativeGrainSize}, GrainAndAutomaticSize},
        {GrainStrength, {AbsoluteGrainSize}, GrainAndAbsoluteSize},
        {AutomaticGrainSize, {FilmFormat, RelativeGrainSize}, AutomaticSizeWithGrain},
        {AutomaticGrainSize, {AbsoluteGrainSize}, AbsoluteSizeWithGrain},
        {VignetteAmount,
         {VignetteSize, VignetteSquareness, VignetteFeather, VignetteDistortionAmount, VignetteDistortionSize},
         NewIntNonZero},
        {ScratchAmount, {ScratchLength}, NewIntPositive},
        {ScratchAmount, {DustSize}, DustOrNewScratches},
        {DustAmount, {DustSize}, NewDustOrScratches},
    };
}

DependentRules Concatenated(DependentRules first, const DependentRules& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

const DependentRules& ColorFilmDependentRules()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const DependentRules rules = Concatenated(
        {{FilterDensity, {FilterColor}, NewIntPositive}},
        SharedRules({GrainShadow, GrainMidtone, GrainHighlight, GrainRoughness, GrainColorVariation, AutomaticGrainSize}));
    return rules;
}

const DependentRules& BlackAndWhiteDependentRules()
{
    // The grain list leaves out GrainColorVariation, which only the colour film's table has.
    static const DependentRules rules =
        Concatenated(SharedRules({GrainShadow, GrainMidtone, GrainHighlight, GrainRoughness, AutomaticGrainSize}),
                     {
                         {HalationOpacity, {HalationSpread}, NewIntPositive},
                         {Ink1Strength, {Ink1Position, Ink1Color}, NewIntPositive},
                         {Ink2Strength, {Ink2Position, Ink2Color}, NewIntPositive},
                     });
    return rules;
}

void ApplyDependentRules(const DependentRules& rules, int changed, const QVariant& newValue, const ParameterMap& stored,
                         const std::function<QWidget*(int code)>& controlFor)
{
    for (const DependentRule& rule : rules) {
        // The loop goes on after a match, because later rules may have the same changed code.
        if (rule.changed != changed)
            continue;
        const bool enabled = rule.condition(newValue, stored);
        for (int code : rule.dependents) {
            if (QWidget* control = controlFor(code))
                control->setEnabled(enabled);
        }
    }
}
