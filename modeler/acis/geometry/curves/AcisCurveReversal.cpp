#include "modeler/acis/geometry/curves/AcisCurveReversal.h"

#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"

namespace ACIS
{
void reverseLineSeg(WzGeLineSeg3d& segment)
{
    WzGeInterval interval;
    segment.getInterval(interval);
    const WzGePoint3d base = segment.evalPoint(0.0);
    const WzGeVector3d step = segment.evalPoint(1.0) - base;
    const double length = step.length();
    if (length <= 0.0) return;
    segment.set(base, -(step / length) * length);
    segment.setInterval(WzGeInterval(-interval.upperBound(), -interval.lowerBound()));
}

void reverseEllipArc(WzGeEllipArc3d& arc)
{
    const double start = arc.startAng(), end = arc.endAng();
    arc.set(arc.center(), arc.majorAxis(), -arc.minorAxis(), arc.majorRadius(), arc.minorRadius(), -end, -start);
}
} // namespace ACIS
