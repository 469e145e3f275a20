#pragma once

#include <QEasingCurve>
#include <vector>

// The strip's drag, flick and arrow-key rules as plain functions; the widget feeds them
// pointer positions along its axis, scroll values and times in milliseconds.
namespace StripGestures {

// A pointer position along the strip's axis and when it was there.
struct DragSample
{
    int position = 0;
    qint64 milliseconds = 0;
};

// How far the pointer must travel along the axis before a press becomes a drag.
constexpr int DragThreshold = 10;

// The logical scroll range.
struct ScrollRange
{
    int minimum = 0;
    int maximum = 0;

    bool Contains(int value) const { return value >= minimum && value <= maximum; }
    int Clamp(int value) const;
    // Past either end the strip follows at a third of the distance (rubber band).
    int Resist(int value) const;
};

// Pixels per millisecond of the pointer at release: none when it rested more than 100 ms
// before the release; else over the last two samples when they lie 50 ms or more apart,
// otherwise over the whole gesture.
double FlickVelocity(const std::vector<DragSample>& samples, qint64 now);

// Where a flick from scroll value `value` glides to, before it is held to the range: a
// quarter of the glide time's travel at that speed, against the pointer's direction,
// with rubber-band resistance past the ends.
int FlickTarget(int value, double velocity, int animationDuration, const ScrollRange& range);

// The glide of a strip scrolling freely (batch mode).
struct Glide
{
    int endValue = 0;
    int duration = 0;
    QEasingCurve::Type easing = QEasingCurve::OutCubic;
};
// From a released value to a flick target: half the time when springing back from past
// an end, and an overshooting ease when the target lies past one.
Glide GlideFor(int value, int target, int animationDuration, const ScrollRange& range);

// The carousel cell a flick target settles on: the nearest cell start, within 0 to
// count - 1.
int CarouselRowAt(int target, int scrollMinimum, int step, int count);

// The row an arrow key moves to from current (-1 when none): the next or the previous,
// wrapping past either end only when asked. -1 for an empty strip.
int StepRow(int current, int count, bool forward, bool wrapAround);

} // namespace StripGestures
