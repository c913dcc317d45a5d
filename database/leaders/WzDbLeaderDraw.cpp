// The leader's drawing: the path as straight segments or a spline through
// its vertices, the arrowhead (the leader arrow block, or a filled
// triangle), the hook line and the line under text placed above it. Drawing
// works on a copy of the vertices and changes nothing.

#include <cmath>

#include "database/annotation/WzDbLeaderObjectContextData.h"
#include "database/annotation/WzDbObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/helpers/WzDbArrowheadBlocks.h"
#include "database/leaders/WzDbLeader.h"
#include "database/leaders/WzDbLeaderImpl.h"
#include "database/mtext/WzDbMText.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbTextDraw.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr std::int64_t kLeaderArrowMarker = 3;
// Straight segments count up from this value, so segment 0 gets 4 and segment 1 gets 5. The second
// segment thus shares 5 with the spline's extra stretch, but one draw takes either the spline or
// the segment branch, so the two never meet in one pass.
constexpr std::int64_t kLeaderFirstSegmentMarker = 4;
constexpr std::int64_t kLeaderSplineExtraMarker = 5;

// Colour index 0 set by the ACI method counts as by-block too, not just the by-block method
// itself.
bool isByBlockDimColor(const WzCmColor& color)
{
    return color.isByBlock() || (color.colorMethod() == WzCmEntityColor::kByACI && color.colorIndex() == 0);
}

// A scale of zero would collapse the arrow and the gap, so it counts as 1; a negative scale passes
// unchanged.
double leaderScaleOrOne(double scale) { return std::fabs(scale) <= 1e-10 ? 1.0 : scale; }

// A leader outside a database falls back to that of the drawing context. The result can still be
// null, so callers test it.
WzDbDatabase* leaderDrawDatabase(const WzDbLeader* pLeader, WzGiCommonDraw* pDraw)
{
    if (WzDbDatabase* pDb = pLeader->database()) return pDb;
    return pDraw->context() ? pDraw->context()->database() : nullptr;
}

// The record in force for the pass and its scale; false when an annotative
// leader has no data for the pass.
bool leaderRecordForDraw(const WzDbLeader* pLeader, const WzDbLeaderImpl* p, WzGiCommonDraw* pDraw,
                         WzDbLeaderGeometry& record, double& contextScale)
{
    // The record is a copy, so the values of a scale can replace the leader's own below without
    // touching the stored geometry.
    record = p->m_geometry;
    contextScale = 1.0;
    if (!pLeader->isAnnotative()) return true;
    WzDbObjectContextDataPtr pData;
    double ratio = 1.0;
    if (!wztext::contextDataForDraw(pDraw, pLeader, pData, &ratio, false) || !pData) return false;
    double scale = 1.0;
    // The scale is taken before the default-data test, because default data still sizes the arrow
    // even though it leaves the leader's own vertices in force.
    if (pData->getScale(scale) == eOk && std::fabs(scale) > 1e-10) contextScale = scale;
    if (pData->isDefault()) return true;
    // Data of another class falls through: the leader's own geometry stays in the record and the
    // pass goes on.
    if (const auto pLeaderData = tryCast<WzDbLeaderObjectContextData>(pData.get()))
    {
        record.m_vertices = pLeaderData->vertices();
        record.m_annotationOffset = pLeaderData->annotationOffset();
        record.m_blockOffset = pLeaderData->blockOffset();
        record.m_horizontalDirection = pLeaderData->horizontalDirection();
        record.m_hookLineSameDirection = pLeaderData->hookLineSameDirection();
    }
    return true;
}

// The hook line and, with text above the line, the stretch under the text:
// the copy grows by one point.
void adjustLeaderTail(const WzDbLeader* pLeader, const WzDbLeaderImpl* p, const WzDbLeaderGeometry& record,
                      WzArray<WzGePoint3d>& points, double arrowSize)
{
    const bool textAbove = pLeader->dimtad() != 0 && p->m_annotationType == WzDbLeaderImpl::kMText;
    if (!p->m_hasHookLine && !textAbove) return;
    const double scale = leaderScaleOrOne(pLeader->dimscale());
    // A stored width of zero means measuring the text itself; if the annotation does not open or
    // is not multiline text, the width stays zero.
    double width = p->m_annotationWidth;
    if (std::fabs(width) <= 1e-10 && p->m_annotationType == WzDbLeaderImpl::kMText)
    {
        WzDbObjectPtr pAnnotation;
        if (p->m_annotationId.openObject(pAnnotation, WzDb::kForRead, false) == eOk)
            if (const auto pText = tryCast<WzDbMText>(pAnnotation.get())) width = pText->actualWidth();
    }
    // Needs at least one point, which drawLeader ensures. The last vertex is doubled: the copy at
    // n - 1 becomes the hook point and the one at n the end of the tail. With the last vertex at x
    // = 10, direction +X, the same-direction flag set and arrow size 2, the hook point moves to 12
    // and the end stays at 10.
    const std::uint32_t n = points.length();
    points.append(points[n - 1]);
    const WzGeVector3d& direction = record.m_horizontalDirection;
    const double s = record.m_hookLineSameDirection ? arrowSize : -arrowSize;
    if (p->m_hasHookLine) points[n - 1] += direction * s;
    const double gap = pLeader->dimgap();
    // A negative gap draws no line under the text. Continuing the example, gap 1, scale 1 and
    // width 5 give e = 6, so the end moves from 10 to 4 and the tail runs from 12 back to 4
    // beneath the text.
    if (textAbove && gap >= 0.0)
    {
        double e = std::fabs(gap) * scale + width;
        if (!record.m_hookLineSameDirection) e = -e;
        points[n] -= direction * e;
    }
}

// The x axis of the leader's plane: that of the arbitrary axis of its normal.
WzGeVector3d leaderPlaneXAxis(const WzGeVector3d& normal)
{
    if (normal.isEqualTo(WzGeVector3d(0.0, 0.0, 1.0))) return WzGeVector3d(1.0, 0.0, 0.0);
    WzGeVector3d x(1.0, 0.0, 0.0);
    x.transformBy(WzGeMatrix3d::planeToWorld(normal));
    return x;
}

// The arrowhead at the first point: the arrow block scaled by the arrow
// size, or a filled triangle one arrow size long and a third of it wide.
void drawLeaderArrow(const WzDbLeader* pLeader, const WzDbLeaderImpl* p, WzGiCommonDraw* pDraw,
                     WzGiGeometry& geometry, const WzArray<WzGePoint3d>& points, double arrowSize,
                     const WzDbObjectId& arrowId)
{
    if (!p->m_arrowHeadOn || std::fabs(arrowSize) <= 1e-10) return;
    // Points from the second point towards the tip, the way the arrow faces. With two vertices and
    // a hook line the second point is already the shifted hook point, so the arrow lines up with
    // the path as drawn.
    const WzGeVector3d d = points[0] - points[1];
    // A first segment shorter than two arrow sizes gets no arrow: size 2.5 needs a length of 5.
    // shortenLeaderAtArrow makes the same test, and the two must agree or a gap would open at the
    // tip.
    if (d.length() < 2.0 * arrowSize) return;
    const WzGeVector3d& normal = p->m_normal;
    double angle = leaderPlaneXAxis(normal).angleTo(d, normal);
    WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
    traits.setSelectionMarker(kLeaderArrowMarker);
    WzDbObjectPtr pArrow;
    // A block that does not open draws the built-in arrow (the audit reports it).
    if (!arrowId.isNull() && arrowId.openObject(pArrow, WzDb::kForRead, false) == eOk &&
        tryCast<WzDbBlockTableRecord>(pArrow.get()))
    {
        // A temporary reference that lives just for this call; it takes the leader's properties,
        // and the arrow size serves as its scale on all three axes.
        const auto pRef = WzDbBlockReference::createObject();
        pRef->copyPropertiesFrom(pLeader);
        pRef->setBlockTableRecord(arrowId);
        pRef->setNormal(normal);
        pRef->setPosition(points[0]);
        pRef->setScaleFactors(WzGeScale3d(arrowSize, arrowSize, arrowSize));
        pRef->setRotation(angle);
        geometry.draw(pRef.get());
        return;
    }
    // Applied right to left: scale, turn within the plane, carry into world space, then move the
    // tip to the first point. At size 3 the back corners lie 3 behind the tip and 0.5 to either
    // side.
    const WzGeMatrix3d xform = WzGeMatrix3d::translation(points[0] - WzGePoint3d::kOrigin) *
                               WzGeMatrix3d::planeToWorld(normal) *
                               WzGeMatrix3d::rotation(angle, WzGeVector3d(0.0, 0.0, 1.0), WzGePoint3d::kOrigin) *
                               WzGeMatrix3d().setToScaling(arrowSize);
    WzGePoint3d triangle[3] = {WzGePoint3d(-1.0, 1.0 / 6.0, 0.0), WzGePoint3d(0.0, 0.0, 0.0),
                               WzGePoint3d(-1.0, -1.0 / 6.0, 0.0)};
    for (WzGePoint3d& corner : triangle) corner.transformBy(xform);
    WzDbDatabase* pDb = leaderDrawDatabase(pLeader, pDraw);
    // Filled when FILLMODE is on, and also when there is no database to ask.
    traits.setFillType(!pDb || pDb->getFILLMODE() ? 1 : WzGiSubEntityTraits::kFillNever);
    traits.setDrawFlags(0x100010u);
    geometry.polygon(3, triangle);
    // The path is drawn after the arrow with the same traits, so fill and flags are put back to
    // plain here.
    traits.setFillType(WzGiSubEntityTraits::kFillNever);
    traits.setDrawFlags(0);
}

// The path starts one arrow size in, except behind tick-like arrows.
void shortenLeaderAtArrow(const WzDbLeaderImpl* p, WzArray<WzGePoint3d>& points, double arrowSize,
                          const WzDbObjectId& arrowId)
{
    if (!p->m_arrowHeadOn || std::fabs(arrowSize) <= 1e-10) return;
    const WzGeVector3d d = points[1] - points[0];
    const double length = d.length();
    if (length < 2.0 * arrowSize) return;
    if (!arrowId.isNull() && isTickArrowheadName(arrowheadDisplayName(arrowId))) return;
    // With a first segment of 10 and size 2.5 the factor is 0.25, so the path starts a quarter of
    // the way in and 7.5 remains.
    points[0] += d * (arrowSize / length);
}

// The order matters: the tail is added first because it can move the second point, the arrow is
// drawn while the first point is still the tip, and only then is the path shortened.
void drawLeader(const WzDbLeader* pLeader, WzGiCommonDraw* pDraw, WzGiGeometry& geometry)
{
    const auto* p = static_cast<const WzDbLeaderImpl*>(WzDbObject::requireReadOpen(pLeader));
    WzDbLeaderGeometry record;
    double contextScale = 1.0;
    if (!leaderRecordForDraw(pLeader, p, pDraw, record, contextScale)) return;
    WzArray<WzGePoint3d> points = record.m_vertices;
    // The helpers below index the first two points and the last one without checking.
    if (points.length() < 2) return;
    for (const WzGePoint3d& point : points)
        if (!wzcurves::isFinite(point)) return;

    WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
    const WzCmColor color = pLeader->dimclrd();
    const bool byBlock = isByBlockDimColor(color);
    // A by-block colour leaves the traits as they came in, unless a colour index was stored with
    // the leader.
    if (!byBlock)
        traits.setTrueColor(color.entityColor());
    else if (p->m_byBlockColorIndex != -1)
        traits.setColor(std::uint16_t(p->m_byBlockColorIndex));

    const double dimasz = pLeader->dimasz();
    // An annotative leader divides by the scale of the pass and ignores DIMSCALE here: 2.5 at
    // scale 0.02 gives 125, as does 2.5 with DIMSCALE 50 on an ordinary leader.
    const double arrowSize =
        pLeader->isAnnotative() ? dimasz / contextScale : dimasz * leaderScaleOrOne(pLeader->dimscale());
    adjustLeaderTail(pLeader, p, record, points, arrowSize);
    const WzDbObjectId arrowId = pLeader->dimldrblk();
    drawLeaderArrow(pLeader, p, pDraw, geometry, points, arrowSize, arrowId);
    shortenLeaderAtArrow(p, points, arrowSize, arrowId);

    if (p->m_isSpline)
    {
        const std::uint32_t count = record.m_vertices.length();
        // The tail stays straight. With 3 vertices and 4 points the polyline takes the 2 points
        // from index 2 on; the array is then cut back to 3, so the spline ends where the tail
        // begins.
        if (points.length() > count)
        {
            traits.setSelectionMarker(kLeaderSplineExtraMarker);
            geometry.polyline(points.length() - (count - 1), points.asArrayPtr() + (count - 1), &p->m_normal);
            points.setLogicalLength(count);
        }
        WzGeNurbCurve3d curve;
        if (p->buildSplinePath(record, points, curve))
        {
            traits.setSelectionMarker(kLeaderFirstSegmentMarker);
            geometry.nurbs(curve);
            WzDbDatabase* pDb = leaderDrawDatabase(pLeader, pDraw);
            // With SPLFRAME on, the control polygon is drawn over the curve in the continuous
            // linetype.
            if (int(pDraw->regenType()) != 5 && pDb && pDb->getSPLFRAME())
            {
                int degree = 0;
                bool rational = false, periodic = false;
                WzGeKnotVector knots;
                WzArray<WzGePoint3d> controlPoints;
                WzArray<double> weights;
                curve.getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
                traits.setLineType(pDb->continuousLinetypeId());
                geometry.polyline(controlPoints.length(), controlPoints.asArrayPtr());
            }
        }
        return;
    }
    for (std::uint32_t i = 0; i + 1 < points.length(); ++i)
    {
        // Each segment goes out as its own polyline so that it can carry its own marker; an added
        // tail is simply the last one.
        traits.setSelectionMarker(kLeaderFirstSegmentMarker + std::int64_t(i));
        geometry.polyline(2, points.asArrayPtr() + i, &p->m_normal);
    }
}
} // namespace

bool WzDbLeader::subWorldDraw(WzGiWorldDraw* pWd)
{
    const auto* p = static_cast<const WzDbLeaderImpl*>(requireReadOpen());
    if (pWd->regenType() == kWzGiForExtents)
    {
        WzDbLeaderGeometry record;
        double contextScale = 1.0;
        // An annotative leader without data for the pass has no extents.
        if (!leaderRecordForDraw(this, p, pWd, record, contextScale)) return true;
        // The box starts inside out so that the first vertex added replaces both corners.
        WzGeExtents3d extents(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
        for (const WzGePoint3d& point : record.m_vertices)
            if (wzcurves::isFinite(point)) extents.addPoint(point);
        pWd->geometry().setExtents(extents);
        return true;
    }
    // Which vertices and scale apply depends on the viewport, so the drawing is left to
    // subViewportDraw.
    if (isAnnotative()) return false;
    drawLeader(this, pWd, pWd->geometry());
    return true;
}

void WzDbLeader::subViewportDraw(WzGiViewportDraw* pVd) { drawLeader(this, pVd, pVd->geometry()); }

// The points come by value, so dropping duplicates here leaves the caller's array alone; the
// record supplies only the direction at the annotation.
bool WzDbLeaderImpl::buildSplinePath(const WzDbLeaderGeometry& record, WzArray<WzGePoint3d> points,
                                     WzGeNurbCurve3d& curve) const
{
    if (points.length() < 2) return false;
    WzGeVector3d endTangent = points[points.length() - 1] - points[points.length() - 2];
    // With an annotation the curve arrives along the hook rather than along the last chord. The
    // hook point lies at the last vertex plus direction times size when the flag is set, so the
    // tail runs against the direction and the tangent is negated to match.
    if (!m_annotationId.isNull())
        endTangent = record.m_hookLineSameDirection ? -record.m_horizontalDirection : record.m_horizontalDirection;
    for (std::uint32_t i = 1; i < points.length();)
    {
        if (points[i].isEqualTo(points[i - 1]))
        {
            points.removeAt(i);
            ++i;
        }
        else
            ++i;
    }
    // Dropping duplicates can leave a single point, which has no start tangent.
    if (points.length() < 2) return false;
    WzGeVector3d startTangent = points[1] - points[0];
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    // A tangent of no length stays as it is, since it has no direction to normalise.
    if (startTangent.length() > tol) startTangent.normalize();
    if (endTangent.length() > tol) endTangent.normalize();
    // Tested again because the tail and the shortening have moved points since the check in
    // drawLeader.
    for (const WzGePoint3d& point : points)
        if (!wzcurves::isFinite(point)) return false;
    curve.setFitData(points, startTangent, endTangent);
    return true;
}
