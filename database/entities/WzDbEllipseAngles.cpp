/*
 * Moves ellipse parameters by whole turns and turns polar angles into parameters, in radians and
 * with no state kept between calls.
 */
#include "database/entities/WzDbEllipseAngles.h"

#include <cmath>
#include <numbers>

namespace
{
// Named for this file: unity builds join it with others that name pi too.
constexpr double kEllipseTwoPi = 2.0 * std::numbers::pi;
constexpr double kEllipsePi = std::numbers::pi;
} // namespace

void normalizeEllipseParam(double& p, double s, double e)
{
    if (p < s - e)
    {
        // For s = 0, p = -7 becomes -0.717 here, and the next line lifts it to 5.566.
        p = s - std::fmod(s - p, kEllipseTwoPi);
        if (p < s - e) p += kEllipseTwoPi;
    }
    const double end = s + kEllipseTwoPi;
    if (p > end + e)
    {
        p = std::fmod(p - end, kEllipseTwoPi) + end;
        if (p > end + e) p -= kEllipseTwoPi;
    }
}

double ellipseParamOfAngle(double a, double r)
{
    if (std::fabs(a) <= 1e-10) return 0.0;
    if (std::fabs(a - kEllipseTwoPi) <= 1e-10) return kEllipseTwoPi;
    double t = std::atan2(std::sin(a), r * std::cos(a));
    // atan2 answers within one turn around 0, so for a = 7, r = 1 it gives 0.717 and one turn is
    // added back.
    if (t < a && a - t >= kEllipsePi)
        t += std::floor((a - t) / kEllipseTwoPi + 0.5) * kEllipseTwoPi;
    else if (t > a && t - a >= kEllipsePi)
        t -= std::floor((t - a) / kEllipseTwoPi + 0.5) * kEllipseTwoPi;
    return t;
}
