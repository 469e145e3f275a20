#include "dialog/strip/StripGestures.h"

#include <algorithm>
#include <cmath>

namespace StripGestures {

namespace {

// A pointer that rested this long before the release throws nothing.
constexpr qint64 RestingMilliseconds = 100;
// The last two samples give the speed when they are at least this far apart; closer
// samples are too noisy, so the whole gesture's average is taken instead.
constexpr qint64 LastMoveMilliseconds = 50;
// A flick glides a quarter of the distance its speed covers in the glide time.
constexpr double GlideReach = 0.25;

} // namespace

int ScrollRange::Clamp(int value) const
{
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

int ScrollRange::Resist(int value) const
{
    if (value < minimum)
        return minimum + (value - minimum) / 3;
    if (value > maximum)
        return maximum + (value - maximum) / 3;
    return value;
}

double FlickVelocity(const std::vector<DragSample>& samples, qint64 now)
{
    if (samples.empty())
        return 0.0;
    const DragSample& last = samples.back();
    if (now - last.milliseconds > RestingMilliseconds)
        return 0.0;
    const std::size_t n = samples.size();
    std::size_t k = 0;
    if (n >= 2 && last.milliseconds - samples[n - 2].milliseconds >= LastMoveMilliseconds)
        k = n - 2;
    const qint64 time = last.milliseconds - samples[k].milliseconds;
    if (time <= 0)
        return 0.0;
    return double(last.position - samples[k].position) / double(time);
}

int FlickTarget(int value, double velocity, int animationDuration, const ScrollRange& range)
{
    const int travel = int(std::floor(animationDuration * GlideReach * velocity + 0.5));
    return range.Resist(value - travel);
}

Glide GlideFor(int value, int target, int animationDuration, const ScrollRange& range)
{
    Glide glide;
    glide.endValue = range.Clamp(target);
    const double share = range.Contains(value) ? 1.0 : 0.5;
    glide.duration = int(std::floor(animationDuration * share + 0.5));
    glide.easing = range.Contains(target) ? QEasingCurve::OutCubic : QEasingCurve::OutBack;
    return glide;
}

int CarouselRowAt(int target, int scrollMinimum, int step, int count)
{
    if (step <= 0 || count <= 0)
        return 0;
    const int row = (target - scrollMinimum + step / 2) / step;
    return std::clamp(row, 0, count - 1);
}

int StepRow(int current, int count, bool forward, bool wrapAround)
{
    if (count <= 0)
        return -1;
    if (forward) {
        const int next = current + 1;
        return wrapAround ? next % count : std::min(next, count - 1);
    }
    const int previous = current - 1;
    if (previous < 0)
        return wrapAround ? count - 1 : 0;
    return previous;
}

} // namespace StripGestures
