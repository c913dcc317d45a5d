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
        const WzGeCircArc3d arc(center, sweepAngle < 0.0 ? -normal : normal, startVector, std::fabs(radius), 0.0,
                                std::fabs(sweepAngle));
        WzGeExtents3d arcBox;
        arc.getGeomExtents(arcBox);
        wzGiAddBox(box, arcBox);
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
    if (!wzGiIsFinite(arc.center()) || !std::isfinite(arc.majorRadius()) || !std::isfinite(arc.minorRadius()) ||
        !std::isfinite(arc.startAng()) || !std::isfinite(arc.endAng()))
        return false;
    WzGeExtents3d arcBox;
    arc.getGeomExtents(arcBox);
    wzGiAddBox(box, arcBox);
    if (arcType == 1) wzGiAddPoint(box, arc.center());
    return true;
}
