#include "geometry/curves/WzGeCurveIntersect3d.h"

#include <cmath>

#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "geometry/surfaces/WzGePlane.h"

namespace
{
// A point at a shared vertex is reported once.
constexpr double kSameVertex = 1e-10;

const WzGeLinearEnt3dImpl& linearOf(const WzGeLineSeg3d& segment)
{
    return *static_cast<const WzGeLinearEnt3dImpl*>(segment.impl());
}

bool meetArcSegment(const void* context, const WzGeLineSeg3d& segment, WzArray<WzGePoint3d>& points,
                    WzArray<double>& paramsOnArc)
{
    WzArray<double> onSegment;
    return segmentCurveIntersect(linearOf(segment), *static_cast<const WzGeCircArc3dImpl*>(context), points,
                                 onSegment, paramsOnArc, WzGeSettings::defaultTolerance);
}

bool meetEllipseSegment(const void* context, const WzGeLineSeg3d& segment, WzArray<WzGePoint3d>& points,
                        WzArray<double>& paramsOnEllipse)
{
    WzArray<double> onSegment;
    return segmentCurveIntersect(linearOf(segment), *static_cast<const WzGeEllipArc3dImpl*>(context), points,
                                 onSegment, paramsOnEllipse, WzGeSettings::defaultTolerance);
}

template <class Arc>
bool appendClosedForm(const WzGeLinearEnt3dImpl& linear, const Arc& arc, WzArray<WzGePoint3d>& points,
                      WzArray<double>& paramsOnLinear, WzArray<double>& paramsOnArc, const WzGeTolerance& tol)
{
    int count = 0;
    WzGePoint3d p1;
    WzGePoint3d p2;
    if (!arc.intersectWith(linear, count, p1, p2, tol))
        return false;
    const WzGePoint3d found[2] = {p1, p2};
    for (int i = 0; i < count && i < 2; ++i)
    {
        points.append(found[i]);
        paramsOnLinear.append(linear.paramOf(found[i], tol));
        paramsOnArc.append(arc.paramOf(found[i], tol));
    }
    return count > 0;
}
} // namespace

bool wzGeWalkPolyline(const WzGePoint3d* vertices, unsigned count, WzGeVertexRule rule, WzGeSegmentMeet meet,
                      const void* context, WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnOther,
                      WzArray<double>& paramsOnPolyline)
{
    if (!vertices || count < 2)
        return false;
    double before = 0.0;
    bool earlier = false; // an earlier segment produced points
    bool appended = false;
    double last = 0.0;
    WzGeLineSeg3d segment;
    for (unsigned i = 0; i + 1 < count; ++i)
    {
        const WzGePoint3d& a = vertices[i];
        const WzGePoint3d& b = vertices[i + 1];
        segment.set(a, b);
        WzArray<WzGePoint3d> found;
        WzArray<double> other;
        if (meet(context, segment, found, other))
        {
            const WzGePoint3d* p = found.asArrayPtr();
            const double* q = other.asArrayPtr();
            for (unsigned j = 0; j < found.length() && j < other.length(); ++j)
            {
                const double t = before + (p[j] - a).length();
                bool compare = false;
                switch (rule)
                {
                case WzGeVertexRule::kAfterEarlierSegment: compare = earlier; break;
                case WzGeVertexRule::kAfterAnyPoint: compare = appended; break;
                case WzGeVertexRule::kFirstOfSegment: compare = earlier && j == 0; break;
                }
                if (compare && std::fabs(t - last) <= kSameVertex)
                    continue;
                points.append(p[j]);
                paramsOnOther.append(q[j]);
                paramsOnPolyline.append(t);
                last = t;
                appended = true;
            }
            earlier = earlier || found.length() > 0;
        }
        before += (b - a).length();
    }
    return earlier;
}

bool segmentCurveIntersect(const WzGeLinearEnt3dImpl& linear, const WzGeEllipArc3dImpl& ellipse,
                           WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnLinear,
                           WzArray<double>& paramsOnEllipse, const WzGeTolerance& tol)
{
    return appendClosedForm(linear, ellipse, points, paramsOnLinear, paramsOnEllipse, tol);
}

bool segmentCurveIntersect(const WzGeLinearEnt3dImpl& linear, const WzGeCircArc3dImpl& arc,
                           WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnLinear,
                           WzArray<double>& paramsOnArc, const WzGeTolerance& tol)
{
    return appendClosedForm(linear, arc, points, paramsOnLinear, paramsOnArc, tol);
}

bool intersectArcWithPolyline(const WzGeCircArc3dImpl& arc, const WzGePoint3d* vertices, unsigned count,
                              WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnArc,
                              WzArray<double>& paramsOnPolyline)
{
    return wzGeWalkPolyline(vertices, count, WzGeVertexRule::kAfterEarlierSegment, &meetArcSegment, &arc, points,
                            paramsOnArc, paramsOnPolyline);
}

bool intersectEllipseWithPolyline(const WzGeEllipArc3dImpl& ellipse, const WzGePoint3d* vertices, unsigned count,
                                  WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnEllipse,
                                  WzArray<double>& paramsOnPolyline)
{
    return wzGeWalkPolyline(vertices, count, WzGeVertexRule::kAfterAnyPoint, &meetEllipseSegment, &ellipse, points,
                            paramsOnEllipse, paramsOnPolyline);
}

namespace
{
struct LineMeet
{
    const WzGeLinearEnt3dImpl* line;
    const WzGeTolerance* tol;
};

bool meetLineSegment(const void* context, const WzGeLineSeg3d& segment, WzArray<WzGePoint3d>& points,
                     WzArray<double>& paramsOnLine)
{
    const auto& c = *static_cast<const LineMeet*>(context);
    WzGePoint3d crossing;
    if (!c.line->WzGeLinearEnt3dImpl::intersectWith(linearOf(segment), crossing, *c.tol))
        return false;
    points.append(crossing);
    paramsOnLine.append(c.line->paramOf(crossing, *c.tol));
    return true;
}
} // namespace

bool intersectLineWithPolyline(const WzGeLinearEnt3dImpl& line, const WzGePoint3d* vertices, unsigned count,
                               WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnLine,
                               WzArray<double>& paramsOnPolyline, const WzGeTolerance& tol)
{
    const LineMeet context{&line, &tol};
    return wzGeWalkPolyline(vertices, count, WzGeVertexRule::kAfterAnyPoint, &meetLineSegment, &context, points,
                            paramsOnLine, paramsOnPolyline);
}

namespace
{
// Points and overlaps found on a NURBS curve, with their parameters on the other
// curve (a public curve or a line's implementation) and on the NURBS curve.
template <class Other>
void appendNurbsHits(const Other& other, const WzGe_NurbCurve3dImpl& nurbs, const WzArray<WzGePoint3d>& found,
                     const WzArray<WzGeInterval>& overlaps, WzArray<WzGePoint3d>& points,
                     WzArray<double>& paramsOnOther, WzArray<double>& paramsOnNurbs,
                     WzArray<WzGeInterval>& overlapsOnOther, WzArray<WzGeInterval>& overlapsOnNurbs,
                     const WzGeTolerance& tol)
{
    const WzGePoint3d* p = found.asArrayPtr();
    for (unsigned i = 0; i < found.length(); ++i)
    {
        points.append(p[i]);
        paramsOnOther.append(other.paramOf(p[i], tol));
        paramsOnNurbs.append(nurbs.paramOf(p[i], tol));
    }
    const WzGeInterval* o = overlaps.asArrayPtr();
    for (unsigned i = 0; i < overlaps.length(); ++i)
    {
        const WzGePoint3d a = nurbs.evalPoint(o[i].lowerBound());
        const WzGePoint3d b = nurbs.evalPoint(o[i].upperBound());
        overlapsOnOther.append(WzGeInterval(other.paramOf(a, WzGeSettings::defaultTolerance),
                                            other.paramOf(b, WzGeSettings::defaultTolerance), tol.pointValue));
        overlapsOnNurbs.append(o[i]);
    }
}

} // namespace

bool intersectLineWithNurbs(const WzGeLinearEnt3dImpl& line, const WzGe_NurbCurve3dImpl& nurbs,
                            WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnLine,
                            WzArray<double>& paramsOnNurbs, WzArray<WzGeInterval>& overlapsOnLine,
                            WzArray<WzGeInterval>& overlapsOnNurbs, const WzGeTolerance& tol)
{
    const int n = nurbs.numControlPoints();
    if (n <= 0)
        return false;
    WzGePoint3d lo(1e20, 1e20, 1e20);
    WzGePoint3d hi(-1e20, -1e20, -1e20);
    for (int i = 0; i < n; ++i)
    {
        const WzGePoint3d p = nurbs.controlPointAt(i);
        if (i == 0)
        {
            lo = hi = p;
            continue;
        }
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
    if (line.rawDirection().isZeroLength(tol))
        return false;
    const WzGeVector3d u = line.rawDirection().normal();
    const WzGePoint3d centre(0.5 * (lo.x + hi.x), 0.5 * (lo.y + hi.y), 0.5 * (lo.z + hi.z));
    const double r = centre.distanceTo(hi);
    const WzGePlane across(centre, u);
    WzGePoint3d x;
    if (!across.intersectWith(line.basePoint(), u, x))
        return false;
    const WzGeLineSeg3d span(x - u * r, x + u * r);
    WzArray<WzGePoint3d> found;
    WzArray<WzGeInterval> overlaps;
    if (!nurbs.intersectWithCurve(span, found, overlaps, tol))
        return false;
    appendNurbsHits(line, nurbs, found, overlaps, points, paramsOnLine, paramsOnNurbs, overlapsOnLine,
                    overlapsOnNurbs, tol);
    return true;
}

bool intersectWithNurbCollect(const WzGeCurve3d& curve, const WzGe_NurbCurve3dImpl& nurbs,
                              WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnCurve,
                              WzArray<double>& paramsOnNurbs, WzArray<WzGeInterval>& overlapsOnCurve,
                              WzArray<WzGeInterval>& overlapsOnNurbs, const WzGeTolerance& tol)
{
    WzArray<WzGePoint3d> found;
    WzArray<WzGeInterval> overlaps;
    const bool result = nurbs.intersectWithCurve(curve, found, overlaps, tol);
    appendNurbsHits(curve, nurbs, found, overlaps, points, paramsOnCurve, paramsOnNurbs, overlapsOnCurve,
                    overlapsOnNurbs, tol);
    return result;
}

bool intersectArcWithEllipse(const WzGeCurve3d& curve, const WzGeEllipArc3dImpl& ellipse,
                             WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnCurve,
                             WzArray<double>& paramsOnEllipse, WzArray<WzGeInterval>& overlapsOnCurve,
                             WzArray<WzGeInterval>& overlapsOnEllipse, const WzGeTolerance& tol)
{
    const WzGe_NurbCurve3dImpl nurbs(3, ellipse, 0);
    WzArray<WzGePoint3d> found;
    WzArray<WzGeInterval> overlaps;
    const bool result = nurbs.intersectWithCurve(curve, found, overlaps, tol);
    const WzGePoint3d* p = found.asArrayPtr();
    for (unsigned i = 0; i < found.length(); ++i)
    {
        points.append(p[i]);
        paramsOnCurve.append(curve.paramOf(p[i], tol));
        paramsOnEllipse.append(ellipse.paramOf(p[i], tol));
    }
    const WzGeInterval* o = overlaps.asArrayPtr();
    const WzGeTolerance& dflt = WzGeSettings::defaultTolerance;
    for (unsigned i = 0; i < overlaps.length(); ++i)
    {
        const WzGePoint3d a = nurbs.evalPoint(o[i].lowerBound());
        const WzGePoint3d b = nurbs.evalPoint(o[i].upperBound());
        overlapsOnCurve.append(WzGeInterval(curve.paramOf(a, dflt), curve.paramOf(b, dflt), tol.pointValue));
        overlapsOnEllipse.append(WzGeInterval(ellipse.paramOf(a, dflt), ellipse.paramOf(b, dflt), tol.pointValue));
    }
    return result;
}
