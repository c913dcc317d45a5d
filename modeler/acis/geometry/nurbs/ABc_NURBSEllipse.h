#pragma once
// The exact rational quadratic B-spline of an elliptical arc: spans of at
// most a quarter turn, middle control points where the end tangents meet,
// middle weights cos(half the span angle).
//
// An arc whose angles or radii are not finite (or too large for a turn to be
// told apart) gives an empty curve: no NURBS form.

#include "modeler/acis/geometry/nurbs/ABc_NURBSCurve.h"

class WzGeEllipArc3d;

namespace ACIS
{
class ABc_NURBSEllipse : public ABc_NURBSCurve
{
public:
    enum KnotMode : int
    {
        kKnotsOnUnit = 0,   // knots on [0, 1]
        kKnotsOnAngles = 1, // knots on [startAngle, endAngle]; [0, 1] for equal angles
        kKnotsOnRange = 2,  // knots on [rangeLow, rangeHigh]
    };

    // The centre, axes and radii are the arc's; its own angles are not used.
    // minSpans is taken in 1 .. 4.
    ABc_NURBSEllipse(const WzGeEllipArc3d& arc, double startAngle, double endAngle, int knotMode = kKnotsOnAngles,
                     double rangeLow = 0.0, double rangeHigh = 1.0, int minSpans = 1);
    // The same from the ellipse's parts (unit axes).
    ABc_NURBSEllipse(const WzGePoint3d& centre, const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis,
                     double majorRadius, double minorRadius, double startAngle, double endAngle,
                     int knotMode = kKnotsOnAngles, double rangeLow = 0.0, double rangeHigh = 1.0, int minSpans = 1);

    double startAngle() const noexcept { return m_startAngle; }
    double spanAngle() const noexcept { return m_spanAngle; }
    int spanCount() const noexcept { return m_spanCount; }

private:
    void build(const WzGePoint3d& centre, const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis,
               double majorRadius, double minorRadius, double startAngle, double endAngle, int knotMode,
               double rangeLow, double rangeHigh, int minSpans);

    double m_startAngle = 0.0;
    double m_spanAngle = 0.0;
    int m_spanCount = 0;
};
} // namespace ACIS
