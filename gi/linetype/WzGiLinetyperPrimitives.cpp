// The classic linetyper's primitives other than polylines with bulges: line
// strings, polygons, circles, arcs, ellipses, NURBS curves and the edges of
// shells and meshes. Each passes through unchanged while the linetype has
// nothing to lay.

#include <cmath>
#include "geometry/curves/WzGeArcStatus.h"

#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCachingCurve3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/WzGiTraitsGuards.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/linetype/WzGiLinetypeWidth.h"
#include "gi/linetype/WzGiLinetyperImpl.h"
#include "gi/WzGiViewport.h"

namespace
{
// Restores a value on every exit.
template <class T>
class LinetyperValueScope
{
public:
    // The old value is copied into m_saved before the body overwrites the target. Nested scopes on
    // one target unwind correctly, since the inner one ends first.
    LinetyperValueScope(T& target, T value) : m_target(target), m_saved(target) { target = value; }
    LinetyperValueScope(const LinetyperValueScope&) = delete;
    LinetyperValueScope& operator=(const LinetyperValueScope&) = delete;
    ~LinetyperValueScope() { m_target = m_saved; }

private:
    T& m_target;
    T m_saved;
};

// The traits for the time of a linetyped primitive: without width and
// extrusion nothing it sends is filled.
void neverFill(WzGiTraitsSaver& scope, WzGiSubEntityTraits* pTraits, const WzGeVector3d* pExtrusion)
{
    // An extruded primitive keeps its fill settings, and without traits there is nothing to
    // change.
    if (pTraits && !pExtrusion) scope.apply(scope.keptLineWeight(), 2, nullptr);
}
}  // namespace

template <class F>
void WzGiLinetyperImpl::inSecondaryColor(F send)
{
    // Without traits there is no colour to switch, but the geometry must still go out.
    if (!m_pTraits)
    {
        send();
        return;
    }
    // The fill goes out in the secondary colour without lineweight.
    const WzCmEntityColor color = m_pTraits->trueColor();
    const std::int32_t weight = m_pTraits->lineWeight();
    // Restoring in a destructor brings colour and weight back even if send throws.
    struct Restore
    {
        WzGiLinetyperImpl& self;
        WzCmEntityColor color;
        std::int32_t weight;
        ~Restore()
        {
            self.m_pTraits->setTrueColor(color);
            self.m_pTraits->setLineWeight(weight);
        }
    };
    {
        Restore restore{*this, color, weight};
        m_pTraits->setTrueColor(m_pTraits->secondaryTrueColor());
        m_pTraits->setLineWeight(0);
        // The context is told after both traits are set and before send, so that the geometry goes
        // out under the new ones.
        if (m_pContext) m_pContext->onTraitsModified();
        send();
    }
    // The inner block has ended, so the old colour and weight are back and this second notice
    // reports them.
    if (m_pContext) m_pContext->onTraitsModified();
}

// Closed mode for line strings and polygons. Without scale-to-fit it follows m_closedMode, which
// the circle methods set to kClosed for a while when they go through the simplifier.
int WzGiLinetyperImpl::closedModeA() const noexcept
{
    return (m_state & kWzGiLinetypeScaleToFit) ? int(WzGiLinetypeApplier::kClosed) : m_closedMode;
}

// Closed mode for true curves: without scale-to-fit the question is left to the curve and
// m_closedMode takes no part.
int WzGiLinetyperImpl::closedModeB() const noexcept
{
    return (m_state & kWzGiLinetypeScaleToFit) ? int(WzGiLinetypeApplier::kClosed)
                                                : int(WzGiLinetypeApplier::kAskCurve);
}

// Single way into the applier, which calls back into this object while it walks the curve. pBase
// is the curve beneath a scaled or cached wrapper. A false result lets the caller draw dots
// instead.
bool WzGiLinetyperImpl::applyCurve(const WzGeCurve3d& curve, int closedMode, const WzGeCurve3d* pBase)
{
    // The curve usually lives on the caller's stack, so the pointers and pieces must not outlast
    // this call. A caller that adds dots afterwards has to set m_pCurve again.
    struct Release
    {
        WzGiLinetyperImpl& self;
        ~Release()
        {
            self.m_pCurve = nullptr;
            self.m_pCurveBase = nullptr;
            self.m_pPiecesOf = nullptr;
            self.m_pieces = WzArray<WzSharedPtr<WzGeCurve3d>>();
        }
    } release{*this};
    m_pCurve = &curve;
    m_pCurveBase = pBase;
    preparePieces(pBase ? *pBase : curve);
    m_bFirstOfWalk = true;
    return m_pApplier->apply(curve, *this, closedMode);
}

// Null and zero-length normals are treated alike: m_normal becomes zero and m_bNoNormal records
// that there is none.
void WzGiLinetyperImpl::setNormalFrom(const WzGeVector3d* pNormal)
{
    if (pNormal && !pNormal->isZeroLength())
    {
        m_normal = *pNormal;
        m_bNoNormal = false;
    }
    else
    {
        m_normal = WzGeVector3d();
        m_bNoNormal = true;
    }
}

// Sums the cross products of neighbouring edges and keeps the longest partial sum, because later
// turns may cancel earlier ones. For (0,0), (1,0), (1,1), (2,1) the sum is +1 and then 0; the +1
// is kept and the normal is +Z.
void WzGiLinetyperImpl::computeNormal(std::uint32_t count, const WzGePoint3d* pPoints)
{
    WzGeVector3d total, best;
    double bestLength = 0.0;
    // Written as k + 2 < count because the count is unsigned: count - 2 would wrap round for 0 or
    // 1 points.
    for (std::uint32_t k = 0; k + 2 < count; ++k)
    {
        total += (pPoints[k + 1] - pPoints[k]).crossProduct(pPoints[k + 2] - pPoints[k + 1]);
        const double len = total.length();
        if (len > bestLength)
        {
            bestLength = len;
            best = total;
        }
    }
    // Fewer than three points, or points on one straight line, end here without a normal.
    if (best.isZeroLength())
    {
        m_normal = WzGeVector3d();
        m_bNoNormal = true;
    }
    else
    {
        // bestLength is the length of best, so the quotient has unit length.
        m_normal = best / bestLength;
        m_bNoNormal = false;
    }
}

// Sends straight to the destination, past the linetype; polylineProc uses it for solid pieces and
// dots.
void WzGiLinetyperImpl::forwardLineString(std::uint32_t count, const WzGePoint3d* pPoints,
                                          const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                          std::int64_t marker)
{
    destinationGeometry().polylineProc(count, pPoints, pNormal, pExtrusion, marker);
}

// Lays a line string as one curve, so the pattern runs on over its vertices. Two points take a
// shorter way that avoids the applier when the pattern does not fit. If the applier lays nothing,
// dots are drawn instead.
void WzGiLinetyperImpl::polylineProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                     const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion,
                                     std::int64_t marker)
{
    // Fewer than two points make no curve to walk, so a single point goes on as it is.
    // circArc3ptProc relies on this for its fallback.
    if (passesThrough() || numPoints < 2)
    {
        forwardLineString(numPoints, pPoints, pNormal, pExtrusion, marker);
        return;
    }
    WzGiTraitsSaver scope(m_pContext, m_pTraits);
    neverFill(scope, m_pTraits, pExtrusion);
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    LinetyperValueScope<const WzGeVector3d*> extrusion(m_pExtrusion, pExtrusion);
    LinetyperValueScope<bool> noWidth(m_bNoWidth, true);
    if (numPoints == 2)
    {
        const double length = pPoints[0].distanceTo(pPoints[1]);
        const auto dotsAtEnds = [&] {
            forwardLineString(1, pPoints, pNormal, pExtrusion, marker);
            // Two points closer than the tolerance give one dot rather than two on the same spot.
            if (length >= tol) forwardLineString(1, pPoints + 1, pNormal, pExtrusion, marker);
        };
        // A segment shorter than one pattern is drawn solid if the pattern has a visible dash, and
        // as dots at its ends if not. With a pattern of length 5 and a segment of length 3, a dash
        // gives one solid line; equal lengths still go to the applier.
        if (m_pApplier->patternLength() > length)
        {
            if (m_pApplier->hasVisibleDash())
                forwardLineString(2, pPoints, pNormal, pExtrusion, marker);
            else
                dotsAtEnds();
            scope.restore();
            return;
        }
        // Created on first use and then reused, since polylineOut brings each of its segments
        // through here.
        if (!m_pLineSeg) m_pLineSeg = std::make_unique<WzGeLineSeg3d>();
        m_pLineSeg->set(pPoints[0], pPoints[1]);
        if (pNormal)
            setNormalFrom(pNormal);
        else
        {
            m_normal = WzGeVector3d();
            m_bNoNormal = true;
        }
        if (!applyCurve(*m_pLineSeg, closedModeA())) dotsAtEnds();
        scope.restore();
        return;
    }
    const WzGePolyline3d polyline(int(numPoints), pPoints);
    // The caller's normal comes first, then one preset by nurbsProc, and only without either is it
    // computed from the points.
    if (pNormal && !pNormal->isZeroLength())
        setNormalFrom(pNormal);
    else if (!m_bNormalPreset)
        computeNormal(numPoints, pPoints);
    m_frameSegment = -1;
    if (!applyCurve(polyline, closedModeA()))
    {
        WzGeInterval interval;
        polyline.getInterval(interval);
        // An open line string gets a dot at each vertex, any other just at the two ends of the
        // interval.
        if (m_closedMode == WzGiLinetypeApplier::kOpen)
        {
            // At the vertices (the polyline's parameter is its length).
            m_pCurve = &polyline;
            double param = interval.lowerBound();
            for (std::uint32_t i = 0; i < numPoints; ++i)
            {
                // The running distance gives the parameter of each vertex: (0,0), (3,0), (3,4) get
                // dots at 0, 3 and 7 when the interval starts at 0.
                if (i > 0) param += pPoints[i].distanceTo(pPoints[i - 1]);
                addDot(param);
            }
            m_pCurve = nullptr;
        }
        else
        {
            m_pCurve = &polyline;
            addDot(interval.lowerBound());
            addDot(interval.upperBound());
            m_pCurve = nullptr;
        }
    }
    scope.restore();
}

// Either fills the polygon, lays its outline in the linetype, or does both with the fill in the
// secondary colour, as fillDecision says.
void WzGiLinetyperImpl::polygonProc(std::uint32_t numPoints, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                                    const WzGeVector3d* pExtrusion)
{
    if (passesThrough() || numPoints < 2)
    {
        destinationGeometry().polygonProc(numPoints, pPoints, pNormal, pExtrusion);
        return;
    }
    bool outlineToo = true, secondary = false;
    const bool fill = fillDecision(outlineToo, secondary);
    // A fill in the main colour is the whole result: the destination draws it and no patterned
    // outline follows.
    if (fill && !secondary)
    {
        destinationGeometry().polygonProc(numPoints, pPoints, pNormal, pExtrusion);
        return;
    }
    // The fill must go out before neverFill below changes the traits, and before the outline so
    // that the outline comes on top.
    if (fill && secondary)
        inSecondaryColor([&] { destinationGeometry().polygonProc(numPoints, pPoints, pNormal, pExtrusion); });
    WzArray<WzGePoint3d> points;
    for (std::uint32_t i = 0; i < numPoints; ++i) points.append(pPoints[i]);
    // The closing edge is added only when it is missing: four distinct corners become five points.
    // Two points stay as they are, since closing them would run the pattern back over the same
    // line.
    if (numPoints >= 3 && !pPoints[numPoints - 1].isEqualTo(pPoints[0])) points.append(pPoints[0]);
    WzGiTraitsSaver scope(m_pContext, m_pTraits);
    neverFill(scope, m_pTraits, pExtrusion);
    LinetyperValueScope<const WzGeVector3d*> extrusion(m_pExtrusion, pExtrusion);
    LinetyperValueScope<bool> noWidth(m_bNoWidth, true);
    const WzGePolyline3d polyline(points);
    if (pNormal && !pNormal->isZeroLength())
        setNormalFrom(pNormal);
    else if (!m_bNormalPreset)
        computeNormal(points.length(), points.asArrayPtr());
    m_frameSegment = -1;
    applyCurve(polyline, closedModeA());
    scope.restore();
}

// Shared last step of circles, arcs and ellipses. Extrusion and width return to their earlier
// values on exit, whereas m_normal keeps the normal given here.
void WzGiLinetyperImpl::layTrueCurve(const WzGeCurve3d& curve, const WzGeVector3d& normal,
                                      const WzGeVector3d* pExtrusion, const WzGePoint3d* pCircleAt,
                                      const WzGeCurve3d* pBase)
{
    WzGiTraitsSaver scope(m_pContext, m_pTraits);
    neverFill(scope, m_pTraits, pExtrusion);
    m_normal = normal;
    m_bNoNormal = false;
    LinetyperValueScope<const WzGeVector3d*> extrusion(m_pExtrusion, pExtrusion);
    LinetyperValueScope<bool> noWidth(m_bNoWidth, true);
    // Circles and arcs set the applier's deviation at the point passed in; the ellipse passes null
    // and leaves the applier's value alone, having given its own deviation to the caching curve.
    if (pCircleAt) m_pApplier->setDeviation(deviation(kWzGiMaxDevForCircle, *pCircleAt));
    applyCurve(curve, closedModeB(), pBase);
    scope.restore();
}

namespace
{
// The arc through three points; false when they admit none.
bool linetypeFinite(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool linetypeFinite(const WzGeVector3d& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool linetypeArcThrough(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, WzGeCircArc3d& arc)
{
    WzGeArcStatus status = kStatusOk;
    arc.set(a, b, c, status);
    // The status alone is not relied on: a zero, infinite or NaN radius is refused as well.
    return status == kStatusOk && arc.radius() > 0.0 && std::isfinite(arc.radius());
}
}  // namespace

void WzGiLinetyperImpl::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                   const WzGeVector3d* pExtrusion)
{
    if (passesThrough())
        destinationGeometry().circleProc(center, radius, normal, pExtrusion);
    else if (!m_option1)
    {
        // Line strings that reach polylineProc while the simplifier runs get kClosed through
        // closedModeA, and its fallback then puts dots at the two ends instead of at each vertex.
        LinetyperValueScope<std::int32_t> closed(m_closedMode, WzGiLinetypeApplier::kClosed);
        WzGiGeometrySimplifier::circleProc(center, radius, normal, pExtrusion);
    }
    else if (std::isfinite(radius) && linetypeFinite(center) && linetypeFinite(normal))
        // As without the linetype, a circle that is not a number draws nothing.
        layTrueCurve(WzGeCircArc3d(center, normal, radius), normal, pExtrusion, &center);
}

void WzGiLinetyperImpl::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                                      const WzGeVector3d* pExtrusion)
{
    if (passesThrough())
    {
        destinationGeometry().circle3ptProc(first, second, third, pExtrusion);
        return;
    }
    if (!m_option1)
    {
        LinetyperValueScope<std::int32_t> closed(m_closedMode, WzGiLinetypeApplier::kClosed);
        WzGiGeometrySimplifier::circle3ptProc(first, second, third, pExtrusion);
        return;
    }
    // As without the linetype, points that are not numbers draw nothing.
    if (!linetypeFinite(first) || !linetypeFinite(second) || !linetypeFinite(third)) return;
    WzGeCircArc3d arc;
    if (!linetypeArcThrough(first, second, third, arc))
    {
        // Without a circle the three points are laid as a closed triangle, the first point
        // repeated at the end.
        const WzGePoint3d points[4] = {first, second, third, first};
        polylineProc(4, points, nullptr, pExtrusion, -1);
        return;
    }
    // The arc through three points runs from the first to the third, so a full circle is built
    // anew from its centre, normal and radius.
    layTrueCurve(WzGeCircArc3d(arc.center(), arc.normal(), arc.radius()), arc.normal(), pExtrusion, &first);
}

void WzGiLinetyperImpl::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                    const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                                    const WzGeVector3d* pExtrusion)
{
    if (passesThrough())
        destinationGeometry().circArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion);
    else if (!m_option1)
    {
        // The saver brackets the whole simplifier call, so trait changes made during it are undone
        // afterwards.
        WzGiTraitsSaver scope(m_pContext, m_pTraits);
        WzGiGeometrySimplifier::circArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion);
        scope.restore();
    }
    else
    {
        // The same arc as without the linetype; the arc type takes no part:
        // no chord or sector lines.
        WzGeCircArc3d arc;
        // When arcOfCall finds no arc, nothing is drawn.
        if (arcOfCall(center, radius, normal, startVector, sweepAngle, arc))
            layTrueCurve(arc, normal, pExtrusion, &center);
    }
}

// Same order of choices as circle3ptProc, but points that admit no arc give a single dot at the
// start, and the arc keeps its own ends instead of becoming a full circle.
void WzGiLinetyperImpl::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                                       std::int32_t arcType, const WzGeVector3d* pExtrusion)
{
    if (passesThrough())
    {
        destinationGeometry().circArc3ptProc(start, point, end, arcType, pExtrusion);
        return;
    }
    if (!m_option1)
    {
        WzGiGeometrySimplifier::circArc3ptProc(start, point, end, arcType, pExtrusion);
        return;
    }
    if (!linetypeFinite(start) || !linetypeFinite(point) || !linetypeFinite(end)) return;
    WzGeCircArc3d arc;
    if (!linetypeArcThrough(start, point, end, arc))
        polylineProc(1, &start, nullptr, pExtrusion, -1);
    else
        layTrueCurve(arc, arc.normal(), pExtrusion, &point);
}

// On the true-curve way the end point overrides and the arc type have no effect. The temporary
// caching curve lives until layTrueCurve returns, which is long enough because applyCurve drops
// its pointer before then.
void WzGiLinetyperImpl::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides,
                                     std::uint32_t arcType, const WzGeVector3d* pExtrusion)
{
    if (passesThrough())
        destinationGeometry().ellipArcProc(arc, pEndPointOverrides, arcType, pExtrusion);
    else if (!m_option2)
        WzGiGeometrySimplifier::ellipArcProc(arc, pEndPointOverrides, arcType, pExtrusion);
    else
        layTrueCurve(WzGeCachingCurve3d(&arc, deviation(kWzGiMaxDevForCurve, arc.center())), arc.normal(),
                     pExtrusion, nullptr, &arc);
}

// Lays the true curve when m_option2 is set and otherwise leaves the work to the simplifier, with
// the view direction as a common normal where one is known.
void WzGiLinetyperImpl::nurbsProc(const WzGeNurbCurve3d& nurbs)
{
    if (passesThrough())
    {
        destinationGeometry().nurbsProc(nurbs);
        return;
    }
    if (!m_option2)
    {
        bool preset = false;
        if (m_pContext)
        {
            if (const WzGiViewport* pViewport = m_pContext->giViewport())
            {
                const WzGeVector3d z = pViewport->eyeToWorldTransform().getCsZAxis();
                if (!z.isZeroLength())
                {
                    m_normal = z.normal();
                    preset = true;
                }
            }
        }
        if (preset) m_bNoNormal = false;
        // While this is set, polylineProc does not compute a normal for line strings of three or
        // more points, so the pieces of one curve share the view's z axis. Without a viewport the
        // flag stays false and each is computed.
        LinetyperValueScope<bool> keep(m_bNormalPreset, preset);
        WzGiGeometrySimplifier::nurbsProc(nurbs);
        return;
    }
    WzGiTraitsSaver scope(m_pContext, m_pTraits);
    if (m_pTraits) scope.apply(scope.keptLineWeight(), 2, nullptr);
    WzGePoint3d first;
    // The deviation is taken at the first control point; a curve without control points uses a
    // default point.
    if (nurbs.numControlPoints() > 0) first = nurbs.controlPointAt(0);
    const WzGeCachingCurve3d curve(&nurbs, deviation(kWzGiMaxDevForCurve, first));
    WzGePlane plane;
    if (nurbs.isPlanar(plane))
    {
        m_normal = plane.normal();
        m_bNoNormal = false;
    }
    else
    {
        // A curve that lies in no plane has no single normal, so any left from an earlier
        // primitive is cleared.
        m_normal = WzGeVector3d();
        m_bNoNormal = true;
    }
    // NURBS curves come without an extrusion, so an earlier one is hidden while this curve is
    // laid.
    LinetyperValueScope<const WzGeVector3d*> extrusion(m_pExtrusion, nullptr);
    LinetyperValueScope<bool> noWidth(m_bNoWidth, true);
    applyCurve(curve, closedModeB(), &nurbs);
    scope.restore();
}

// The mesh is broken into edges only when it is drawn as wires and a linetype applies, be it the
// current one or one given per edge. Otherwise it goes on whole, faces included.
void WzGiLinetyperImpl::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                 const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                 const WzGiVertexData* pVertexData)
{
    const bool edgeLinetypes = pEdgeData && pEdgeData->linetypeIds();
    const bool wires = m_pTraits && m_pTraits->fillType() == 2 && m_renderMode == 0;
    if ((!passesThrough() || edgeLinetypes) && wires)
    {
        // The vertices must be set first, because meshEdgesOut is not handed them.
        setVertexData(rows * columns, pVertices, pVertexData);
        meshEdgesOut(rows, columns, pEdgeData, pFaceData);
        return;
    }
    destinationGeometry().meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
}

// Works as meshProc does, except that a secondary fill also counts as wires: the shell then goes
// out filled in the secondary colour and its edges follow in the linetype.
void WzGiLinetyperImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                                  const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData,
                                  const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData)
{
    // Edges with linetypes of their own need the edge-by-edge way even while the current linetype
    // has nothing to lay.
    const bool edgeLinetypes = pEdgeData && pEdgeData->linetypeIds();
    const bool secondaryFill = m_pTraits && (m_pTraits->drawFlags() & kDrawSecondaryFill);
    const bool wires = m_pTraits && ((m_pTraits->fillType() == 2 && m_renderMode == 0) || secondaryFill);
    if (!((!passesThrough() || edgeLinetypes) && wires))
    {
        destinationGeometry().shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData,
                                        pVertexData);
        return;
    }
    // The fill precedes the edges, so the patterned edges are drawn after it and under the
    // restored colour and lineweight.
    if (secondaryFill)
        inSecondaryColor([&] {
            destinationGeometry().shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData,
                                            pVertexData);
        });
    setVertexData(numVertices, pVertices, pVertexData);
    shellEdgesOut(faceListSize, pFaceList, pEdgeData, pFaceData);
}

// Each segment goes through polylineProc by itself, so the pattern starts afresh at each point:
// three points give two calls. With 0 or 1 points, i + 1 < count fails at once and nothing is
// sent.
void WzGiLinetyperImpl::polylineOut(std::uint32_t count, const WzGePoint3d* pPoints)
{
    for (std::uint32_t i = 0; i + 1 < count; ++i) polylineProc(2, pPoints + i, nullptr, nullptr, -1);
}
