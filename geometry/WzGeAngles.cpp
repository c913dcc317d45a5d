/*
 * Angle arithmetic in radians: shifting by whole turns, turning polar angles into ellipse
 * parameters, and choosing how many chords approximate an arc. Chord counts run from
 * arcSegmentCount through arcSampleStep to arcChordCount. The turn-shifting functions return
 * non-finite input unchanged.
 */
#include "WzGeAngles.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

double nearestPeriodicAngle(double x, double ref)
{
    if (!std::isfinite(x) || !std::isfinite(ref))
        return x;
    if (std::fabs(x - ref) < std::numbers::pi)
        return x;
    // Nearest whole number of turns, halves rounding up.
    const double turns = std::floor((ref - x) / kTwoPi + 0.5);
    return x + turns * kTwoPi;
}

double polarAngleToEllipseParam(double angle, double ratio)
{
    if (std::fabs(angle) <= 1e-10)
        return 0.0;
    if (std::fabs(angle - kTwoPi) <= 1e-10)
        return kTwoPi;
    // atan2 answers within half a turn of zero, so the result is moved back to the turn of the
    // input angle.
    return nearestPeriodicAngle(std::atan2(std::sin(angle), std::cos(angle) * ratio), angle);
}

double arcSampleStep(double x)
{
    if (!(x > 0.0)) // also NaN
        return std::numbers::pi / 16.0;
    if (x < 5e-6)
        return kTwoPi / 1000.0;
    if (x >= 2.0)
        return std::numbers::pi / 2.0;
    // A chord spanning angle s strays radius * (1 - cos(s / 2)) from its arc; solved for s, x =
    // 0.01 gives about 0.283.
    const double step = 2.0 * std::acos(1.0 - x);
    return step < std::numbers::pi / 4.0 ? step : std::numbers::pi / 4.0;
}

std::int32_t arcChordCount(double span, double step)
{
    const double n = std::ceil(std::fabs(span) / step);
    if (std::isnan(n))
        return 0;
    // A zero step under a nonzero span gives infinity; capping here also keeps the cast below in
    // range.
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
    double r = std::fmod(angle, kTwoPi);
    if (r < 0.0)
        r += kTwoPi;
    // Adding a turn to a tiny negative remainder can round to exactly kTwoPi, which the half-open
    // range excludes.
    if (r >= kTwoPi)
        r = 0.0;
    return r;
}

double raiseAngleToAtLeast(double t, double lo)
{
    if (!(t < lo) || !std::isfinite(t) || !std::isfinite(lo))
        return t;
    double r = t + std::ceil((lo - t) / kTwoPi) * kTwoPi;
    if (r < lo) // rounding
        r += kTwoPi;
    return r;
}

double lowerAngleToAtMost(double t, double hi)
{
    if (!(t > hi) || !std::isfinite(t) || !std::isfinite(hi))
        return t;
    double r = t - std::ceil((t - hi) / kTwoPi) * kTwoPi;
    if (r > hi)
        r -= kTwoPi;
    return r;
}

// Unlike reduceAngle2Pi, keeps kTwoPi itself, so a full turn does not collapse to 0.
double bringAngleInto02Pi(double x)
{
    if (x < 0.0)
        return raiseAngleToAtLeast(x, 0.0);
    if (x > kTwoPi)
        return lowerAngleToAtMost(x, kTwoPi);
    return x;
}
