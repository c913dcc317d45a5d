#include "graphics/gi/WzGiExtentsBox.h"

#include "geometry/curves/WzGeArcStatus.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"

bool wzGiArcBox(const WzGePoint3d& center, double radius, const WzGeVector3d& normal, const WzGeVector3d& startVector,
                double sweepAngle, std::int32_t arcType, WzGeExtents3d& box)
{
    constexpr double kTwoPi = 6.283185307179586476925286766559;
    if (!wzGiIsFinite(center) || !std::isfinite(radius) || !std::isfinite(sweepAngle) || !wzGiIsFinite(normal) ||
        !wzGiIsFinite(startVector) || normal.isZeroLength() || startVector.isZeroLength())
        return false;
    if (std::fabs(sweepAngle) >= kTwoPi)
        wzGiCircleBox(center, radius, normal, box);
    else
    {
        // Point(a) = c + r (X cos a + Y sin a): per axis the extremes lie at
        // atan2(Y_i, X_i) and half a turn on; those inside the sweep count,
        // with both ends.
        const WzGeVector3d n = sweepAngle < 0.0 ? -normal.normal() : normal.normal();
        const WzGeVector3d x = (startVector - n * startVector.dotProduct(n)).normal();
        if (!wzGiIsFinite(x) || x.isZeroLength()) return false;
        const WzGeVector3d y = n.crossProduct(x);
        const double r = std::fabs(radius);
        const double sweep = std::fabs(sweepAngle);
        WzGiBoxBuilder b;
        auto at = [&](double a) { return center + (x * std::cos(a) + y * std::sin(a)) * r; };
        b.add(at(0.0));
        b.add(at(sweep));
        const double xs[3] = {x.x, x.y, x.z}, ys[3] = {y.x, y.y, y.z};
        for (int i = 0; i < 3; ++i)
        {
            if (xs[i] == 0.0 && ys[i] == 0.0) continue;
            double a = std::atan2(ys[i], xs[i]);
            for (int k = 0; k < 2; ++k, a += kTwoPi / 2)
            {
                const double t = std::fmod(std::fmod(a, kTwoPi) + kTwoPi, kTwoPi);
                if (t <= sweep) b.add(at(t));
            }
        }
        b.addTo(box);
    }
    if (arcType == 1) wzGiAddPoint(box, center);
    return true;
}

bool wzGiArcThrough(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end, WzGeCircArc3d& arc)
{
    if (!wzGiIsFinite(start) || !wzGiIsFinite(point) || !wzGiIsFinite(end)) return false;
    WzGeArcStatus status = kStatusCollinear;
    arc.set(start, point, end, status);
    return status == kStatusOk;
}

bool wzGiEllipseBox(const WzGeEllipArc3d& arc, std::int32_t arcType, WzGeExtents3d& box)
{
    constexpr double kTwoPi = 6.283185307179586476925286766559;
    const WzGePoint3d c = arc.center();
    const WzGeVector3d a = arc.majorAxis() * arc.majorRadius();
    const WzGeVector3d b = arc.minorAxis() * arc.minorRadius();
    const double start = arc.startAng();
    const double sweep = arc.endAng() - start;
    if (!wzGiIsFinite(c) || !wzGiIsFinite(a) || !wzGiIsFinite(b) || !std::isfinite(start) || !std::isfinite(sweep))
        return false;
    // Point(t) = c + A cos t + B sin t holds for any pair of conjugate axes,
    // also parallel or zero ones (a transformed arc has such axes): per axis
    // the extremes lie at atan2(B_i, A_i) and half a turn on; those inside
    // the sweep count, with both ends.
    auto at = [&](double t) { return c + a * std::cos(t) + b * std::sin(t); };
    WzGiBoxBuilder builder;
    builder.add(at(start));
    builder.add(at(start + sweep));
    const double as[3] = {a.x, a.y, a.z}, bs[3] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i)
    {
        if (as[i] == 0.0 && bs[i] == 0.0) continue;
        double t = std::atan2(bs[i], as[i]);
        for (int k = 0; k < 2; ++k, t += kTwoPi / 2)
        {
            const double from = std::fmod(std::fmod(t - start, kTwoPi) + kTwoPi, kTwoPi);
            if (sweep >= kTwoPi || from <= sweep) builder.add(at(start + from));
        }
    }
    builder.addTo(box);
    if (arcType == 1) wzGiAddPoint(box, c);
    return true;
}
