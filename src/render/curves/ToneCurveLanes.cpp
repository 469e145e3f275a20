/*
 * Copies one channel's fitted spline, adjustments and bias curves out of the set, after forcing
 * any pending refit, so evaluation never goes back to the set.
 */
#include "render/curves/ToneCurveLanes.h"

ToneCurveLanes::ToneCurveLanes(ToneCurveSet& curves, int channel)
{
    // Evaluating refits the splines the set knows to be out of date.
    curves.EvaluateCurve(channel, 0.0f);
    segments = curves.Segments(channel);
    // The fitted ends exist even for a channel without points, as (0, 0) and (1, 1); a single
    // point gives no segments and equal ends, a flat curve.
    first = curves.FittedFirst(channel);
    last = curves.FittedLast(channel);
    contrast = curves.Adjustment(channel, ToneAdjustment::Contrast);
    shadows = curves.Adjustment(channel, ToneAdjustment::Shadows);
    midtones = curves.Adjustment(channel, ToneAdjustment::Midtones);
    highlights = curves.Adjustment(channel, ToneAdjustment::Highlights);
    shadowsBias = curves.ShadowsBias(channel);
    midtonesBias = curves.MidtonesBias(channel);
    highlightsBias = curves.HighlightsBias(channel);
}
