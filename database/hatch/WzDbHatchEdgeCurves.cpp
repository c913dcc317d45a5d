#include "database/hatch/WzDbHatchEdgeCurves.h"

#include <cmath>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeEllipArc2d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "runtime/errors/WzError.h"

namespace
{
// Splines of higher degree are not drawn by anything that writes hatches.
constexpr std::int32_t kMaxSplineDegree = 25;

bool isFinite(double v)
{
    return std::isfinite(v);
}

bool isFinite(const WzGePoint2d& p)
{
    return isFinite(p.x) && isFinite(p.y);
}

void require(bool valid)
{
    if (!valid) throw WzError(eInvalidInput);
}

// A spline the geometry library cannot make from the edge's data (spans that
// overflow, weights or periods it refuses) is damaged data like the rest.
template <class Make>
WzGeNurbCurve2d madeByGeometry(Make make)
{
    try
    {
        return make();
    }
    catch (const WzError&)
    {
        throw WzError(eInvalidInput);
    }
}

WzGeCurve2d splineCurve(const WzDbHatchEdge& e)
{
    const std::uint32_t points = e.m_controlPoints.length();
    if (points == 0)
    {
        // Fit data alone: the curve through the fit points.
        require(e.m_fitPoints.length() >= 2);
        for (const WzGePoint2d& p : e.m_fitPoints) require(isFinite(p));
        // Points that all coincide make no curve through them.
        bool apart = false;
        for (const WzGePoint2d& p : e.m_fitPoints) apart = apart || !p.isEqualTo(e.m_fitPoints[0]);
        require(apart);
        require(isFinite(e.m_startTangent.x) && isFinite(e.m_startTangent.y) && isFinite(e.m_endTangent.x) &&
                isFinite(e.m_endTangent.y));
        return madeByGeometry([&] {
            WzGeNurbCurve2d curve;
            curve.setFitData(e.m_fitPoints, e.m_startTangent, e.m_endTangent);
            // The curve through the points is worked out here, not on first
            // use while drawing: points far apart can overflow it.
            WzGeInterval interval;
            curve.getInterval(interval);
            require(isFinite(interval.lowerBound()) && isFinite(interval.upperBound()));
            return curve;
        });
    }
    require(e.m_degree >= 1 && e.m_degree <= kMaxSplineDegree);
    const std::int64_t c = points, k = e.m_knots.length(), d = e.m_degree;
    require(c == k - d - 1 || (e.m_periodic && (c == k || c == k - 1)));
    for (const WzGePoint2d& p : e.m_controlPoints) require(isFinite(p));
    for (std::uint32_t i = 0; i < e.m_knots.length(); ++i)
        require(isFinite(e.m_knots[i]) && (i == 0 || e.m_knots[i] >= e.m_knots[i - 1]));
    require(e.m_knots[e.m_knots.length() - 1] > e.m_knots[0]);
    WzArray<double> weights;
    if (e.m_rational)
    {
        require(e.m_weights.length() == points);
        for (const double w : e.m_weights) require(isFinite(w) && w > 0.0);
        weights = e.m_weights;
    }
    return madeByGeometry(
        [&] { return WzGeNurbCurve2d(e.m_degree, WzGeKnotVector(e.m_knots), e.m_controlPoints, weights, e.m_periodic); });
}
} // namespace

WzGeCurve2d wzHatchEdgeCurve(const WzDbHatchEdge& e)
{
    switch (e.m_type)
    {
    case WzDbHatchEdge::kLine:
        require(isFinite(e.m_start) && isFinite(e.m_end));
        return WzGeLineSeg2d(e.m_start, e.m_end);
    case WzDbHatchEdge::kCircularArc:
        require(isFinite(e.m_start) && isFinite(e.m_radius) && e.m_radius > 0.0 && isFinite(e.m_startAngle) &&
                isFinite(e.m_endAngle));
        return WzGeCircArc2d(e.m_start, e.m_radius, e.m_startAngle, e.m_endAngle, WzGeVector2d::kXAxis, !e.m_ccw);
    case WzDbHatchEdge::kEllipticalArc:
    {
        require(isFinite(e.m_start) && isFinite(e.m_majorAxis.x) && isFinite(e.m_majorAxis.y) && isFinite(e.m_radius) &&
                e.m_radius > 0.0 && isFinite(e.m_startAngle) && isFinite(e.m_endAngle));
        WzGeVector2d major = e.m_majorAxis;
        const double majorRadius = major.normalizeGetLength();
        require(majorRadius > 1e-300 && isFinite(majorRadius));
        // A clockwise ellipse has its minor axis on the right of the major.
        const WzGeVector2d minor = e.m_ccw ? major.perpVector() : -major.perpVector();
        // The ratio can take the minor radius out of range.
        const double minorRadius = majorRadius * e.m_radius;
        require(minorRadius > 0.0 && isFinite(minorRadius));
        return WzGeEllipArc2d(e.m_start, major, minor, majorRadius, minorRadius, e.m_startAngle, e.m_endAngle);
    }
    case WzDbHatchEdge::kSpline: return splineCurve(e);
    default: throw WzError(eInvalidInput);
    }
}

void wzHatchEdgeCurves(const WzDbHatchLoop& loop, std::vector<WzGeCurve2d>& curves)
{
    std::vector<WzGeCurve2d> made;
    made.reserve(loop.m_edges.size());
    for (const WzDbHatchEdge& e : loop.m_edges) made.push_back(wzHatchEdgeCurve(e));
    for (WzGeCurve2d& c : made) curves.push_back(std::move(c));
}
