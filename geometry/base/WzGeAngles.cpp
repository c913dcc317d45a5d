/*
 * Moves angles and periodic parameters by whole periods and works out how many chords an arc
 * needs. The shifts are computed with floor, ceil or fmod, so huge inputs cost no more than small
 * ones. For chord counts, arcSegmentCount turns deviation and radius into a step with
 * arcSampleStep and passes it to arcChordCount.
 */
#include "geometry/base/WzGeAngles.h"

#include <cmath>
#include <numbers>

double nearestPeriodicAngle(double x, double ref)
{
    if (!std::isfinite(x) || !std::isfinite(ref))
        return x;
    if (std::fabs(x - ref) < std::numbers::pi)
        return x;
    // Nearest whole number of turns, halves rounding up.
    const double turns = std::floor((ref - x) / kWzGeTwoPi + 0.5);
    return x + turns * kWzGeTwoPi;
}

double polarAngleToEllipseParam(double angle, double ratio)
{
    if (std::fabs(angle) <= 1e-10)
        return 0.0;
    if (std::fabs(angle - kWzGeTwoPi) <= 1e-10)
        return kWzGeTwoPi;
    // From tan(angle) = ratio * tan(param). atan2 keeps the quadrant but drops whole turns, which
    // the outer call restores. For angle pi/4 and ratio 0.5 the result is atan2(0.707, 0.354),
    // about 1.107.
    return nearestPeriodicAngle(std::atan2(std::sin(angle), std::cos(angle) * ratio), angle);
}

double arcSampleStep(double x)
{
    if (!(x > 0.0)) // also NaN
        return std::numbers::pi / 16.0;
    if (x < 5e-6)
        return kWzGeTwoPi / 1000.0;
    if (x >= 2.0)
        return std::numbers::pi / 2.0;
    // A chord over the angle s has the relative height 1 - cos(s / 2), solved here for s: x = 0.01
    // gives about 0.283. The checks above keep the acos argument within [-1, 1].
    const double step = 2.0 * std::acos(1.0 - x);
    return step < std::numbers::pi / 4.0 ? step : std::numbers::pi / 4.0;
}

std::int32_t arcChordCount(double span, double step)
{
    const double n = std::ceil(std::fabs(span) / step);
    // A NaN quotient, such as 0 / 0, counts as no chords; an infinite one goes on to the cap.
    if (std::isnan(n))
        return 0;
    if (!(n >= 0.0) || n > double(kWzGeMaxArcSegments)) // NaN, infinite or huge
        return span == 0.0 ? 0 : kWzGeMaxArcSegments;
    return static_cast<std::int32_t>(n);
}

std::int32_t arcSegmentCount(double span, double deviation, double radius)
{
    if (radius == 0.0)
        return 0;
    return arcChordCount(span, arcSampleStep(deviation / radius));
}

double reduceAngle2Pi(double angle)
{
    if (!std::isfinite(angle))
        return angle;
    double r = std::fmod(angle, kWzGeTwoPi);
    // fmod keeps the sign of the angle: -7 leaves about -0.717, which becomes 5.566.
    if (r < 0.0)
        r += kWzGeTwoPi;
    if (r >= kWzGeTwoPi)
        r = 0.0;
    return r;
}

double raiseAngleToAtLeast(double t, double lo)
{
    if (!(t < lo) || !std::isfinite(t) || !std::isfinite(lo))
        return t;
    double r = t + std::ceil((lo - t) / kWzGeTwoPi) * kWzGeTwoPi;
    if (r < lo) // rounding
        r += kWzGeTwoPi;
    return r;
}

double lowerAngleToAtMost(double t, double hi)
{
    if (!(t > hi) || !std::isfinite(t) || !std::isfinite(hi))
        return t;
    double r = t - std::ceil((t - hi) / kWzGeTwoPi) * kWzGeTwoPi;
    if (r > hi)
        r -= kWzGeTwoPi;
    return r;
}

double bringAngleInto02Pi(double x)
{
    if (x < 0.0)
        return raiseAngleToAtLeast(x, 0.0);
    if (x > kWzGeTwoPi)
        return lowerAngleToAtMost(x, kWzGeTwoPi);
    return x;
}

double placeAngleInWindow(double a, double start, double end)
{
    normalizePeriodicParam(start, end, a, kWzGeTwoPi);
    return a;
}

void normalizePeriodicParam(double lower, double upper, double& value, double period)
{
    if (!std::isfinite(value) || !std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(period) ||
        !(period > 1e-10))
        return;
    double a = value;
    // Lands in [lower, lower + period); the next block then pulls a value above upper into (upper
    // - period, upper].
    if (a < lower)
    {
        a = lower - std::fmod(lower - a, period);
        if (a < lower)
            a += period;
    }
    if (a > upper)
    {
        const double e = std::fmod(a - upper, period);
        a = upper + e;
        if (a > upper)
            a = upper + e - period;
    }
    // A range shorter than the period leaves a gap. For [0, 1] and period 2 pi, 5 has become
    // -1.283 and stays, being 1.283 from the range rather than 4; 2 has become -4.283 and goes
    // back to 2, only 1 away.
    if (a < lower && lower - a > std::fabs(upper - a - period))
        a += period;
    value = a;
}
