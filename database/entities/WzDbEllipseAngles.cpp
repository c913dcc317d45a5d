#include "database/entities/WzDbEllipseAngles.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kPi = 3.14159265358979323846;
} // namespace

void normalizeEllipseParam(double& p, double s, double e)
{
    if (p < s - e)
    {
        p = s - std::fmod(s - p, kTwoPi);
        if (p < s - e) p += kTwoPi;
    }
    const double end = s + kTwoPi;
    if (p > end + e)
    {
        p = std::fmod(p - end, kTwoPi) + end;
        if (p > end + e) p -= kTwoPi;
    }
}

double ellipseParamOfAngle(double a, double r)
{
    if (std::fabs(a) <= 1e-10) return 0.0;
    if (std::fabs(a - kTwoPi) <= 1e-10) return kTwoPi;
    double t = std::atan2(std::sin(a), r * std::cos(a));
    if (t < a && a - t >= kPi)
        t += std::floor((a - t) / kTwoPi + 0.5) * kTwoPi;
    else if (t > a && t - a >= kPi)
        t -= std::floor((t - a) / kTwoPi + 0.5) * kTwoPi;
    return t;
}
