#include "gi/WzGiExtentsBox.h"

#include "geometry/curves/WzGeArcStatus.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"

namespace
{
constexpr double kBoxTwoPi = 6.283185307179586476925286766559;

// Point(t) = c + A cos t + B sin t for t from start over the sweep (a full
// turn or more is the whole curve); A and B may be any pair of conjugate
// axes, also parallel or zero ones. Per axis the extremes lie at
// atan2(B_i, A_i) and half a turn on; those inside the sweep count, with
// both ends.
void addConjugateArcBox(const WzGePoint3d& c, const WzGeVector3d& a, const WzGeVector3d& b, double start, double sweep,
                        WzGeExtents3d& box)
{
    auto at = [&](double t) { return c + a * std::cos(t) + b * std::sin(t); };
    WzGiBoxBuilder builder;
    builder.add(at(start));
    builder.add(at(start + sweep));
    const double as[3] = {a.x, a.y, a.z}, bs[3] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i)
    {
        if (as[i] == 0.0 && bs[i] == 0.0) continue;
        double t = std::atan2(bs[i], as[i]);
        for (int k = 0; k < 2; ++k, t += kBoxTwoPi / 2)
        {
            const double from = std::fmod(std::fmod(t - start, kBoxTwoPi) + kBoxTwoPi, kBoxTwoPi);
            if (sweep >= kBoxTwoPi || from <= sweep) builder.add(at(start + from));
        }
    }
    builder.addTo(box);
}
}  // namespace

bool wzGiArcBox(const WzGePoint3d& center, double radius, const WzGeVector3d& normal, const WzGeVector3d& startVector,
                double sweepAngle, std::int32_t arcType, WzGeExtents3d& box)
{
    if (!wzGiIsFinite(center) || !std::isfinite(radius) || !std::isfinite(sweepAngle) || !wzGiIsFinite(normal) ||
        !wzGiIsFinite(startVector) || normal.isZeroLength() || startVector.isZeroLength())
        return false;
    if (std::fabs(sweepAngle) >= kBoxTwoPi)
        wzGiCircleBox(center, radius, normal, box);
    else
    {
        // As the arc is drawn: a negative sweep (above a whole turn) runs the
        // rest of the turn counter-clockwise, so -pi/2 is three quarters.
        if (sweepAngle < 0.0) sweepAngle += kBoxTwoPi;
        const WzGeVector3d n = normal.normal();
        const WzGeVector3d x = (startVector - n * startVector.dotProduct(n)).normal();
        if (!wzGiIsFinite(x) || x.isZeroLength()) return false;
        const WzGeVector3d y = n.crossProduct(x);
        const double r = std::fabs(radius);
        addConjugateArcBox(center, x * r, y * r, 0.0, sweepAngle, box);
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
    const WzGePoint3d c = arc.center();
    const WzGeVector3d a = arc.majorAxis() * arc.majorRadius();
    const WzGeVector3d b = arc.minorAxis() * arc.minorRadius();
    const double start = arc.startAng();
    const double sweep = arc.endAng() - start;
    if (!wzGiIsFinite(c) || !wzGiIsFinite(a) || !wzGiIsFinite(b) || !std::isfinite(start) || !std::isfinite(sweep))
        return false;
    // The axes of a transformed arc need not be perpendicular.
    addConjugateArcBox(c, a, b, start, sweep, box);
    if (arcType == 1) wzGiAddPoint(box, c);
    return true;
}
