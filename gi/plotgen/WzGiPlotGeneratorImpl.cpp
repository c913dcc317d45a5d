/*
 * Each Proc method either hands its geometry straight to the destination or passes it to the base
 * simplifier, whose simpler output comes back through polylineOut, polygonOut and meshFacesOut.
 * Those choose by the state setPlotStyle leaves behind (the style, the pixel width, the loaded
 * linetype) between solid, dashed, wide and hatched drawing. Dashes run through the linetype
 * applier into one of three segment takers, and all wide work ends in drawWidePolyline, drawDot,
 * drawJoin and drawCap, which send polygons on. The width and the dash scale are worked out from
 * the resolution inside setPlotStyle, so setDpi has to come before it. Flags changed for the
 * length of a call, such as the curve flags and the fill traits, are put back afterwards, also
 * when something throws.
 */
#include "gi/plotgen/WzGiPlotGeneratorImpl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/base/WzGeTolerance.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/tess/WzGeHatchPatternStrokes.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/WzGiTextStyle.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "runtime/errors/WzError.h"

namespace
{
// Shared tolerance for differences of dpi, lineweight scales, radii, segment lengths, sines and
// angles in radians, so it is absolute and not relative to the size of the drawing.
constexpr double kPlotNear = 1e-10;
constexpr double kPlotThinLimit = 1.25;
// A mitre longer than this many half widths is bevelled: a near-reversing
// polyline would otherwise draw a spike across the image.
constexpr double kPlotMitreLimit = 10.0;
// Arc samples per full turn at most, whatever the deviation.
constexpr int kPlotMaxArcSegments = 4096;
constexpr std::uint32_t kDrawFilledWithOutline = 0x10;
// Shells drawn under this flag are not reduced to faces and edges; see reduceShell.
constexpr std::uint32_t kDrawText = 0x100000;

// The left perpendicular in the xy plane.
WzGeVector3d leftOf(const WzGeVector3d& v)
{
    return WzGeVector3d(-v.y, v.x, 0.0);
}

// v scaled to length `length` in x and y; false for a null vector.
bool scaledXY(const WzGeVector3d& v, double length, WzGeVector3d& out)
{
    // The test is written negated so that a NaN length fails it too. On false, out keeps its old
    // value, so callers must check the result. v and out may be the same object, because the new
    // vector is complete before it is assigned; drawJoin relies on this.
    const double l = std::hypot(v.x, v.y);
    if (!(l > 1e-300) || !std::isfinite(l)) return false;
    out = WzGeVector3d(v.x / l * length, v.y / l * length, 0.0);
    return true;
}

// The traits made to fill (draw flag 0x10, fill type always) while a filled
// outline is drawn; what was changed is restored.
class FilledTraitsScope
{
public:
    // Scopes may nest: an inner one finds the flag and the fill type already set, changes nothing
    // and so restores nothing. The context is told after each real change, on entry and on exit,
    // so that it does not go on with outdated traits. Null traits make the whole scope a no-op.
    explicit FilledTraitsScope(WzGiSubEntityTraits* pTraits, WzGiConveyorContext* pContext)
        : m_pTraits(pTraits), m_pContext(pContext)
    {
        if (!m_pTraits) return;
        m_flags = m_pTraits->drawFlags();
        m_fillType = m_pTraits->fillType();
        m_flagsChanged = !(m_flags & kDrawFilledWithOutline);
        m_fillChanged = m_fillType != 1;
        if (m_flagsChanged) m_pTraits->setDrawFlags(m_flags | kDrawFilledWithOutline);
        if (m_fillChanged) m_pTraits->setFillType(1);
        if ((m_flagsChanged || m_fillChanged) && m_pContext) m_pContext->onTraitsModified();
    }
    // Only what the constructor changed is written back, so traits that already asked for filling
    // are left alone. Running as a destructor, this also covers a destination that throws in the
    // middle of a polygon.
    ~FilledTraitsScope()
    {
        if (!m_pTraits) return;
        if (m_flagsChanged) m_pTraits->setDrawFlags(m_flags);
        if (m_fillChanged) m_pTraits->setFillType(m_fillType);
        if ((m_flagsChanged || m_fillChanged) && m_pContext) m_pContext->onTraitsModified();
    }
    FilledTraitsScope(const FilledTraitsScope&) = delete;
    FilledTraitsScope& operator=(const FilledTraitsScope&) = delete;

private:
    WzGiSubEntityTraits* m_pTraits;
    WzGiConveyorContext* m_pContext;
    std::uint32_t m_flags = 0;
    std::int32_t m_fillType = 0;
    bool m_flagsChanged = false;
    bool m_fillChanged = false;
};

// Hatch dashes of a plot-style fill, as thin polylines at z 0.
class PlotDashTaker : public WzGeHatchDashTaker
{
public:
    explicit PlotDashTaker(WzGiConveyorGeometry& destination) : m_destination(destination) {}
    bool takeDash(const WzGePoint2d& start, const WzGePoint2d& end) override
    {
        // The hatch is computed in the xy plane, so the height of the filled polygon is not
        // carried over to its strokes.
        const WzGePoint3d points[2] = {WzGePoint3d(start.x, start.y, 0.0), WzGePoint3d(end.x, end.y, 0.0)};
        const WzGeVector3d zAxis(0.0, 0.0, 1.0);
        m_destination.polylineProc(2, points, &zAxis, nullptr, -1);
        return true;
    }

private:
    WzGiConveyorGeometry& m_destination;
};
} // namespace

// Thin dashes: each piece sampled from the curve goes on as a polyline.
class WzPsSegTaker : public WzGiLinetypeApplier::SegTaker
{
public:
    // Node and curve are held by reference and must outlive the taker; the callers keep all of
    // them on the stack for one apply call.
    WzPsSegTaker(WzGiPlotGeneratorImpl& node, const WzGeCurve3d& curve) : m_node(node), m_curve(curve) {}
    void addDot(double param) override
    {
        // A dot travels as a polyline of a single point.
        const WzGePoint3d point = m_curve.evalPoint(param);
        const WzGeVector3d zAxis(0.0, 0.0, 1.0);
        m_node.destinationGeometry().polylineProc(1, &point, &zAxis, nullptr, -1);
    }
    void addSegment(double fromParam, double toParam) override
    {
        m_curve.getSamplePoints(fromParam, toParam, 0.0, m_samples);
        if (m_samples.isEmpty()) return;
        const WzGeVector3d zAxis(0.0, 0.0, 1.0);
        m_node.destinationGeometry().polylineProc(m_samples.length(), m_samples.asArrayPtr(), &zAxis, nullptr, -1);
    }
    // Shapes and text embedded in a linetype are dropped; plotted dashes consist of segments and
    // dots only. The derived takers inherit this.
    void addShapeOrText(double, const WzGiLinetypeDash&) override {}
    // Asked for through the taker interface so that a long dashed curve can be cut short when the
    // regeneration is aborted. Without a context nothing aborts.
    bool isAborted() override { return m_node.m_pContext && m_node.m_pContext->regenAbort(); }

protected:
    WzGiPlotGeneratorImpl& m_node;
    const WzGeCurve3d& m_curve;
    WzArray<WzGePoint3d> m_samples;
};

// Wide dashes: each drawn as a wide polyline without caps, but the first
// and the last, which take the plot style's end caps where the line ends.
class WzPsSegTakerLW : public WzPsSegTaker
{
public:
    using WzPsSegTaker::WzPsSegTaker;
    void addDot(double param) override
    {
        m_node.drawDot(m_curve.evalPoint(param), m_node.m_style.endStyle, m_node.m_style.joinStyle,
                       m_node.halfWidth());
    }
    void addSegment(double fromParam, double toParam) override
    {
        // A piece cannot be drawn on arrival, since whether it is the last one, and so takes the
        // end cap, is known only in finish. With pieces A, B, C: A is stored as both first and
        // latest; B replaces latest and draws nothing; C makes B a middle piece, which is drawn
        // without caps. A and C are left for finish.
        if (!m_any)
        {
            m_first[0] = m_latest[0] = fromParam;
            m_first[1] = m_latest[1] = toParam;
            m_any = true;
            return;
        }
        // Latest still equal to first means the second piece has just arrived. The first piece
        // must not be drawn here, or it would lose its start cap and be drawn again by finish.
        if (m_latest[0] != m_first[0] || m_latest[1] != m_first[1]) draw(m_latest, 0, 0);
        m_latest[0] = fromParam;
        m_latest[1] = toParam;
    }
    // Must be called after a successful apply, otherwise the first and last dashes are missing.
    // The flags say whether each end of the range is a real end of the line; perSegmentDashesOut
    // passes false at inner vertices, where a join is drawn instead.
    void finish(bool startCap, bool endCap)
    {
        if (!m_any) return;
        const std::int32_t style = m_node.m_style.endStyle;
        // The ranges are compared exactly, which works because both were copied from the same
        // arguments when a single piece came in. That piece carries both caps in one draw.
        const bool single = m_latest[0] == m_first[0] && m_latest[1] == m_first[1];
        if (single)
        {
            draw(m_first, startCap ? style : 0, endCap ? style : 0);
            return;
        }
        draw(m_first, startCap ? style : 0, 0);
        draw(m_latest, 0, endCap ? style : 0);
    }

private:
    void draw(const double range[2], std::int32_t startCap, std::int32_t endCap)
    {
        m_curve.getSamplePoints(range[0], range[1], 0.0, m_samples);
        if (m_samples.isEmpty()) return;
        // The points are handed on from a separate array, so m_samples stays free for the next
        // piece.
        const WzArray<WzGePoint3d> points = m_samples;
        m_node.drawWidePolyline(points.length(), points.asArrayPtr(), false, startCap, endCap,
                                m_node.m_style.joinStyle);
    }

    double m_first[2] = {0.0, 0.0};
    double m_latest[2] = {0.0, 0.0};
    bool m_any = false;
};

// Wide dashes of a closed outline: each drawn at once without caps; dots
// round.
class WzPsSegTakerLWC : public WzPsSegTaker
{
public:
    using WzPsSegTaker::WzPsSegTaker;
    // Style 2 makes drawDot take neither its bar nor its square branch, whatever end style the
    // plot style has.
    void addDot(double param) override { m_node.drawDot(m_curve.evalPoint(param), 2, 2, m_node.halfWidth()); }
    // Nothing is held back here, unlike in WzPsSegTakerLW: a closed outline has no line ends, so
    // no dash needs a cap and no finish call is needed.
    void addSegment(double fromParam, double toParam) override
    {
        m_curve.getSamplePoints(fromParam, toParam, 0.0, m_samples);
        if (m_samples.isEmpty()) return;
        const WzArray<WzGePoint3d> points = m_samples;
        m_node.drawWidePolyline(points.length(), points.asArrayPtr(), false, 0, 0, m_node.m_style.joinStyle);
    }
};

WzRxObjectPtr wzGiCreatePlotGenerator()
{
    return rxCreateCounted<WzGiPlotGeneratorImpl>();
}

WzGiPlotGeneratorImpl::WzGiPlotGeneratorImpl()
{
    // Builds eight patterns for the fill codes 65 to 72, scaled to the initial resolution;
    // drawHatchFill indexes them by fill code minus 65.
    WzPsLinetypes::fillPatterns(m_fillPatterns, m_dpi / 100.0, 65, 8);
}

// Both bases keep their own context, so both must be told; setting one alone would leave the
// conveyor side and the simplifier side with different contexts.
void WzGiPlotGeneratorImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    WzGiConveyorNodeImpl::setDrawContext(pContext);
    WzGiGeometrySimplifier::setDrawContext(pContext);
}

// Decides what the sources draw into. While disabled they are pointed at the destination itself,
// so geometry bypasses this node altogether instead of being forwarded call by call.
WzGiConveyorGeometry& WzGiPlotGeneratorImpl::conveyorTarget()
{
    if (m_enabled) return static_cast<WzGiGeometrySimplifier&>(*this);
    return destinationGeometry();
}

void WzGiPlotGeneratorImpl::enable(bool on)
{
    if (on == m_enabled) return;
    m_enabled = on;
    // The sources hold on to the target they were given, so they have to be re-pointed whenever
    // the answer of conveyorTarget changes.
    updateConveyorTarget();
}

// Rescales the fill patterns only. The pixel width and the linetype scale in use were computed by
// setPlotStyle and stay as they are until it is called again. At 300 dpi the patterns are scaled
// by 3.
void WzGiPlotGeneratorImpl::setDpi(double dpi)
{
    if (std::fabs(dpi - m_dpi) > kPlotNear) WzPsLinetypes::fillPatterns(m_fillPatterns, dpi / 100.0, 65, 8);
    m_dpi = dpi;
}

void WzGiPlotGeneratorImpl::setPlotStyle(const PlotStyle& style)
{
    m_style = style;
    // Plot style tables come from files: an index past the linetype table
    // draws solid and is counted.
    if (m_style.linetype < 0 || m_style.linetype >= WzPsLinetypes::kLinetypeCount)
    {
        ++m_unknownLinetypes;
        m_style.linetype = 0;
    }
    // Reset first, because a solid style skips the block below and would otherwise keep the
    // per-segment mode of the style before it.
    m_perSegment = false;
    if (!isSolid())
    {
        const WzArray<WzGiLinetype>& definitions =
            WzPsLinetypes::instance(WzPsLinetypes::kDashDefinitions).dashDefinitions();
        // The index passed the count check above, but the loaded definitions may still be fewer
        // than that count.
        if (std::uint32_t(m_style.linetype) >= definitions.length()) throw WzError(eInvalidIndex);
        m_applier.setLinetype(definitions[std::uint32_t(m_style.linetype)], m_dpi / 100.0);
        // Per-segment dashing also needs a linetype with something visible in it; otherwise the
        // polyline is dashed as a whole.
        m_perSegment = m_style.perSegmentLinetype && m_applier.hasVisibleDash();
    }
    // The width in device pixels. A view scale of 0.2 with 0.5 mm gives 0.2 * 0.5 * 100 = 10
    // pixels; without a scale, 0.508 mm at 300 dpi gives 0.508 / 25.4 * 300 = 6 pixels.
    if (std::fabs(style.lineweightScale) > kPlotNear) m_width = style.lineweightScale * style.lineweight * 100.0;
    else m_width = style.lineweight / 25.4 * m_dpi;
    // An infinite or NaN width from odd input falls back to zero, so it cannot reach the offset
    // arithmetic of the outlines.
    if (!std::isfinite(m_width)) m_width = 0.0;
}

double WzGiPlotGeneratorImpl::sampleDeviation(const WzGePoint3d& point) const
{
    // Zero, negative and NaN deviations all fail the comparison and are replaced by half a pixel,
    // so the samplers get a positive tolerance.
    const double d = deviation(0, point);
    return d > 0.0 ? d : 0.5;
}

// --- dispatch ------------------------------------------------------------------------------

bool WzGiPlotGeneratorImpl::reduceShell(const WzGiVertexData* pVertexData) const
{
    // Shells with per-vertex true colours or mapping coordinates go to the destination whole,
    // whatever the plot style asks for.
    if (pVertexData && (pVertexData->trueColors() || pVertexData->mappingCoords())) return false;
    if (m_pTraits && (m_pTraits->drawFlags() & kDrawText)) return false;
    // Reducing a shell is worth it only where the plot style changes its look: faces that take a
    // hatch fill, or edges that are dashed or wide. A solidly filled shell with thin solid edges
    // is left whole.
    bool edges = true, secondary = false;
    const bool faces = shellFillDecision(edges, secondary);
    if (faces && m_style.fillCode >= 65 && m_style.fillCode <= 72) return true;
    return edges && (!isSolid() || isWide());
}

void WzGiPlotGeneratorImpl::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                     const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                     const WzGiVertexData* pVertexData)
{
    if (reduceShell(pVertexData))
    {
        WzGiGeometrySimplifier::meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
        return;
    }
    destinationGeometry().meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
    // The whole mesh has already gone to the destination; its edges are now drawn in addition,
    // unless vertex colours or mapping coordinates are present.
    const bool plain = !pVertexData || (!pVertexData->trueColors() && !pVertexData->mappingCoords());
    // The product is formed in 64 bits, since 65536 rows by 65536 columns would wrap to 0 in 32
    // bits and pass the limit. Past this test, rows * columns below cannot overflow.
    if (plain && rows > 0 && columns > 0 && pVertices && std::uint64_t(rows) * columns <= 0x7FFFFFFFu)
    {
        // The vertices must be set before meshEdgesOut, which receives only the mesh dimensions
        // and no points.
        setVertexData(rows * columns, pVertices, nullptr);
        meshEdgesOut(rows, columns, pEdgeData, pFaceData);
    }
}

// In contrast to meshProc, a shell that is passed on whole gets no separate edges drawn after it.
void WzGiPlotGeneratorImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                      std::int32_t faceListSize, const std::int32_t* pFaceList,
                                      const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                      const WzGiVertexData* pVertexData)
{
    if (reduceShell(pVertexData))
        WzGiGeometrySimplifier::shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData,
                                          pVertexData);
    else
        destinationGeometry().shellProc(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData,
                                        pVertexData);
}

void WzGiPlotGeneratorImpl::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                       const WzGeVector3d* pExtrusion)
{
    const std::uint32_t contextFlags = m_pContext ? m_pContext->contextFlags() : 0u;
    // A circle stays a true circle for the destination only when the plot style leaves it solid
    // and thin, it has no extrusion and the context flag allows it.
    if ((contextFlags & 0x200u) && solidAndThin() && !pExtrusion)
    {
        destinationGeometry().circleProc(center, radius, normal, pExtrusion);
        return;
    }
    const double h = halfWidth();
    // Dashed or thin circles, and those without a finite radius or a usable normal, go to the
    // simplifier. What follows handles a solid wide circle only.
    if (!isSolid() || !isWide() || !std::isfinite(radius) || normal.isZeroLength())
    {
        WzGiGeometrySimplifier::circleProc(center, radius, normal, pExtrusion);
        return;
    }
    const double r = std::fabs(radius);
    // With the radius no larger than the half width the hole closes, so a full disc is drawn. A
    // filled circle needs no hole either, only its outer rim.
    const bool disc = r <= h + kPlotNear || isFilled();
    const double dev = sampleDeviation(center);
    WzArray<WzGePoint3d> points;
    // The outer rim. With radius 10 and half width 2 the rims lie at 12 and 8, and the stroke is
    // the ring between them.
    WzGeCircArc3d(center, normal, r + h).getSamplePoints(0.0, 2.0 * std::numbers::pi, dev, points);
    if (points.isEmpty()) return;
    WzArray<WzGePoint3d> inner;
    if (!disc && points.length() > 2)
        WzGeCircArc3d(center, normal, r - h).getSamplePoints(0.0, 2.0 * std::numbers::pi, dev, inner);
    // Ring and hole become one polygon: the outer rim, the inner rim run backwards, then back to
    // the first outer point. The two rims are thus joined along one seam, and the reversed
    // direction leaves the middle open.
    if (inner.length() >= 3)
    {
        const WzGePoint3d first = points[0];
        for (std::uint32_t i = inner.length(); i-- > 0;) points.append(inner[i]);
        points.append(first);
    }
    else
    {
        // The last sample of a full turn falls on the first one up to rounding; overwriting it
        // closes the disc exactly.
        points.at(points.length() - 1) = points[0];
    }
    filledPolygon(points, &normal, pExtrusion);
}

void WzGiPlotGeneratorImpl::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second,
                                          const WzGePoint3d& third, const WzGeVector3d* pExtrusion)
{
    WzGeCircArc3d circle;
    try
    {
        // Points that define no circle, such as collinear ones, throw here, and the simplifier
        // then takes the three points as given.
        circle.set(first, second, third);
    }
    catch (const WzError&)
    {
        WzGiGeometrySimplifier::circle3ptProc(first, second, third, pExtrusion);
        return;
    }
    if (!std::isfinite(circle.radius()) || circle.radius() <= 0.0)
    {
        WzGiGeometrySimplifier::circle3ptProc(first, second, third, pExtrusion);
        return;
    }
    // Going through circleProc gives a circle by three points the same pass-through, ring and disc
    // rules as one given by centre and radius.
    circleProc(circle.center(), circle.radius(), circle.normal(), pExtrusion);
}

void WzGiPlotGeneratorImpl::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                        const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                                        const WzGeVector3d* pExtrusion)
{
    const double h = halfWidth();
    const double r = std::fabs(radius);
    // Only a solid wide arc of type 0, larger than the deviation and with finite, non-zero
    // geometry, is turned into a band here. The negated form sends NaN radii to the simplifier as
    // well.
    if (!(isWide() && arcType == 0 && isSolid() && r > deviation(0, center) && std::isfinite(r) &&
          std::isfinite(sweepAngle) && !normal.isZeroLength() && !startVector.isZeroLength()))
    {
        WzGiGeometrySimplifier::circArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion);
        return;
    }
    const double dev = sampleDeviation(center);
    // A negative sweep runs clockwise: counterclockwise about the reversed
    // normal.
    const WzGeVector3d axis = sweepAngle < 0.0 ? -normal : normal;
    // A sweep beyond a whole turn is cut to one, so the band does not overlap itself. The sign has
    // already gone into the axis.
    const double sweep = std::min(std::fabs(sweepAngle), 2.0 * std::numbers::pi);
    // Samples the same angular range at any radius, so the outer edge, the inner edge and the
    // centre line all begin and end on the same two rays.
    const auto sample = [&](double rr, WzArray<WzGePoint3d>& out) {
        WzGeCircArc3d arc(center, axis, startVector, rr, 0.0, sweep);
        arc.getSamplePoints(0.0, sweep, dev, out);
    };
    WzArray<WzGePoint3d> points;
    sample(r + h, points);
    if (points.isEmpty()) return;
    // A band exists only when the inner radius is positive. Otherwise the shape is a sector: the
    // outer arc closed through the centre point.
    const bool band = r > h + kPlotNear;
    if (!band)
    {
        points.append(center);
    }
    else
    {
        WzArray<WzGePoint3d> inner;
        sample(r - h, inner);
        // The inner edge runs backwards so that the outline goes along the outer arc, across the
        // end and back, without crossing itself.
        for (std::uint32_t i = inner.length(); i-- > 0;) points.append(inner[i]);
    }
    points.append(points[0]);
    filledPolygon(points, &normal, pExtrusion);
    // A sector has no flat ends to put caps on, and end style 0 asks for none.
    if (!band || m_style.endStyle == 0) return;
    WzArray<WzGePoint3d> middle;
    // The centre line is sampled for its two end points, on which the caps sit.
    sample(r, middle);
    if (middle.length() < 2) return;
    const WzGePoint3d start = middle[0], end = middle[middle.length() - 1];
    // Builds one end cap around p. The direction must point out of the arc; it is scaled to the
    // half width, and a direction without an xy part yields no cap, except for the full circle,
    // which needs none. The shapes are those of drawCap.
    const auto dashCap = [&](const WzGePoint3d& p, const WzGeVector3d& direction) {
        WzArray<WzGePoint3d> shape;
        if (m_style.endStyle == 4)
        {
            discPoints(p, h, shape);
        }
        else
        {
            WzGeVector3d e;
            if (!scaledXY(direction, h, e)) return;
            const WzGeVector3d m = leftOf(e);
            if (m_style.endStyle == 1)
            {
                shape.append(p + m);
                shape.append(p + m + e);
                shape.append(p - m + e);
                shape.append(p - m);
            }
            else if (m_style.endStyle == 3)
            {
                shape.append(p + m);
                shape.append(p + e);
                shape.append(p - m);
            }
            else
            {
                arcPoints(p, -m, std::numbers::pi, shape);  // the half disc on the side of e
            }
        }
        if (shape.length() >= 3) destinationGeometry().polygonProc(shape.length(), shape.asArrayPtr(), nullptr, nullptr);
    };
    // The caps point away from the arc, as the caps of polylines do.
    WzGeVector3d n = axis;
    // Both cross products give directions that leave the arc. For an arc about +z starting at (r,
    // 0), start cross n points along -y, against the run of the arc; for an end at (r, 0), n cross
    // end points along +y, with it.
    n.normalize();
    const WzGeVector3d outStart = (start - center).crossProduct(n);
    const WzGeVector3d outEnd = n.crossProduct(end - center);
    dashCap(start, outStart);
    dashCap(end, outEnd);
}

void WzGiPlotGeneratorImpl::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point,
                                           const WzGePoint3d& end, std::int32_t arcType,
                                           const WzGeVector3d* pExtrusion)
{
    WzGeCircArc3d arc;
    try
    {
        arc.set(start, point, end);
    }
    catch (const WzError&)
    {
        WzGiGeometrySimplifier::circArc3ptProc(start, point, end, arcType, pExtrusion);
        return;
    }
    if (!std::isfinite(arc.radius()) || arc.radius() <= 0.0)
    {
        WzGiGeometrySimplifier::circArc3ptProc(start, point, end, arcType, pExtrusion);
        return;
    }
    // The arc is restated by centre, start vector and sweep, so circArcProc decides between band
    // and simplifier for this form as well.
    circArcProc(arc.center(), arc.radius(), arc.normal(), start - arc.center(), arc.endAng() - arc.startAng(),
                arcType, pExtrusion);
}

void WzGiPlotGeneratorImpl::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides,
                                         std::uint32_t arcType, const WzGeVector3d* pExtrusion)
{
    const std::uint32_t contextFlags = m_pContext ? m_pContext->contextFlags() : 0u;
    // The arc is kept whole under the conditions of circleProc, and only if it is not filled.
    if ((contextFlags & 0x200u) && solidAndThin() && !pExtrusion && !isFilled())
    {
        destinationGeometry().ellipArcProc(arc, pEndPointOverrides, arcType, pExtrusion);
        return;
    }
    // While m_inCurve is set, drawWidePolyline treats the points it gets as samples of one smooth
    // curve and takes closedness from m_curveClosed. The old values are saved, not assumed false,
    // so that nested calls restore the right state.
    const bool inCurve = m_inCurve, curveClosed = m_curveClosed;
    m_inCurve = true;
    m_curveClosed = arc.isClosed();
    try
    {
        WzGiGeometrySimplifier::ellipArcProc(arc, pEndPointOverrides, arcType, pExtrusion);
    }
    catch (...)
    {
        // Without this, an exception would leave later, ordinary polylines drawn as pieces of a
        // curve.
        m_inCurve = inCurve;
        m_curveClosed = curveClosed;
        throw;
    }
    m_inCurve = inCurve;
    m_curveClosed = curveClosed;
}

void WzGiPlotGeneratorImpl::nurbsProc(const WzGeNurbCurve3d& curve)
{
    // A solid thin curve goes on as it is, with no condition on the context flags. Otherwise the
    // curve flags are set around the simplifier in the same way as in ellipArcProc.
    if (solidAndThin())
    {
        destinationGeometry().nurbsProc(curve);
        return;
    }
    const bool inCurve = m_inCurve, curveClosed = m_curveClosed;
    m_inCurve = true;
    m_curveClosed = curve.isClosed();
    try
    {
        WzGiGeometrySimplifier::nurbsProc(curve);
    }
    catch (...)
    {
        m_inCurve = inCurve;
        m_curveClosed = curveClosed;
        throw;
    }
    m_inCurve = inCurve;
    m_curveClosed = curveClosed;
}

void WzGiPlotGeneratorImpl::textProc(const WzGePoint3d& position, const WzGeVector3d& direction,
                                     const WzGeVector3d& upVector, const char16_t* pMsg, std::int32_t length,
                                     bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion)
{
    // Text is never dashed.
    const std::int16_t linetype = m_style.linetype;
    // Code 31 counts as solid. The dash settings in m_applier and m_perSegment can stay untouched,
    // because polylineOut and polygonOut ask isSolid before they use them.
    m_style.linetype = 31;
    try
    {
        // Text is taken apart only when its style has this flag and the plot style is wide, so
        // that its strokes get the lineweight; all other text goes on as text.
        if (!pStyle || !(pStyle->flags() & 0x20) || !isWide())
            destinationGeometry().textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
        else
            WzGiGeometrySimplifier::textProc(position, direction, upVector, pMsg, length, raw, pStyle, pExtrusion);
    }
    catch (...)
    {
        m_style.linetype = linetype;
        throw;
    }
    m_style.linetype = linetype;
}

// Raster images go on unchanged even while the generator is enabled, as do the metafiles, TrueType
// outlines, point sets and rows of dots below: neither lineweight nor linetype nor fill pattern is
// applied to them.
void WzGiPlotGeneratorImpl::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                       const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                                       std::uint32_t boundaryCount, bool transparent, double brightness,
                                       double contrast, double fade)
{
    destinationGeometry().rasterProc(origin, u, v, pImage, pBoundary, boundaryCount, transparent, brightness,
                                     contrast, fade);
}

void WzGiPlotGeneratorImpl::metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                         const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping)
{
    destinationGeometry().metafileProc(origin, u, v, pMetafile, dcAligned, allowClipping);
}

void WzGiPlotGeneratorImpl::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                            std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                            const std::uint8_t* pPointKinds, const WzGiFaceData* pFaceData)
{
    destinationGeometry().ttfPolyDrawProc(numVertices, pVertices, faceListSize, pFaceList, pPointKinds, pFaceData);
}

void WzGiPlotGeneratorImpl::polypointProc(std::uint32_t numPoints, const WzGePoint3d* pPoints,
                                          const WzCmEntityColor* pColors, const std::uint32_t* pTransparency,
                                          const WzGeVector3d* pNormals, const WzGeVector3d* pExtrusions,
                                          const std::int64_t* pSubEntMarkers, std::int32_t pointSize)
{
    destinationGeometry().polypointProc(numPoints, pPoints, pColors, pTransparency, pNormals, pExtrusions,
                                        pSubEntMarkers, pointSize);
}

void WzGiPlotGeneratorImpl::rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step)
{
    destinationGeometry().rowOfDotsProc(numDots, start, step);
}

// --- outputs ---------------------------------------------------------------------------------

void WzGiPlotGeneratorImpl::polylineOut(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (count == 0 || !pPoints) return;
    // A single point has no length to lay a dash pattern on, so it takes this path even with a
    // dashed style; when wide, it becomes a dot.
    if (isSolid() || count == 1)
    {
        // The polyline counts as open even if its ends meet, so outside of curves both ends take
        // the plot style's cap.
        drawWidePolyline(count, pPoints, false, m_style.endStyle, m_style.endStyle, m_style.joinStyle);
        return;
    }
    if (m_perSegment) perSegmentDashesOut(count, pPoints);
    else dashedPolylineOut(count, pPoints);
}

void WzGiPlotGeneratorImpl::meshFacesOut(std::uint32_t rows, std::uint32_t columns, const WzGiFaceData* pFaceData)
{
    WzGiGeometrySimplifier::meshFacesOut(rows, columns, pFaceData);
    // The edges are drawn over the faces, without edge data. Both calls name the base class, so
    // they do not come back to this override.
    WzGiGeometrySimplifier::meshEdgesOut(rows, columns, nullptr, pFaceData);
}

void WzGiPlotGeneratorImpl::polygonOut(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal)
{
    if (count == 0 || !pPoints) return;
    // One or two points enclose no area, so they are drawn as a line or a dot.
    if (count < 3)
    {
        polylineOut(count, pPoints);
        return;
    }
    // The hatch test comes before the fill-type test, so a hatch code in the plot style wins over
    // a polygon that asks to be filled.
    if (m_style.fillCode >= 65 && m_style.fillCode <= 72)
    {
        drawHatchFill(count, pPoints);
        return;
    }
    const WzGeTolerance tol;
    const bool closed = pPoints[0].isEqualTo(pPoints[count - 1], tol);
    if (m_pContext && m_pContext->effectiveTraits().fillType() == 1)
    {
        destinationGeometry().polygonProc(count, pPoints, pNormal, nullptr);
        return;
    }
    if (closed)
    {
        WzGiGeometrySimplifier::polygonOut(count, pPoints, pNormal);
        return;
    }
    m_outlinePoints.clear();
    for (std::uint32_t i = 0; i < count; ++i) m_outlinePoints.append(pPoints[i]);
    // Repeating the first point supplies the last edge of the loop, which the incoming points
    // leave out.
    m_outlinePoints.append(pPoints[0]);
    const WzArray<WzGePoint3d> outline = m_outlinePoints;
    if (isSolid())
    {
        // Outlines of polygons take round caps and joins.
        drawWidePolyline(outline.length(), outline.asArrayPtr(), true, 2, 2, 2);
        return;
    }
    // Since the outline repeats its first point, perSegmentDashesOut recognises it as closed: it
    // joins at the starting corner and draws no end caps.
    if (m_perSegment)
    {
        polylineOut(outline.length(), outline.asArrayPtr());
        return;
    }
    const WzGePolyline3d curve(static_cast<int>(outline.length()), outline.asArrayPtr());
    if (isWide())
    {
        // The closed taker draws dashes without caps, so the starting corner gets no cap although
        // the pattern begins there. If apply returns false, the outline is drawn undashed.
        WzPsSegTakerLWC taker(*this, curve);
        if (!m_applier.apply(curve, taker, WzGiLinetypeApplier::kClosed))
            drawWidePolyline(count, pPoints, true, m_style.endStyle, m_style.endStyle, m_style.joinStyle);
        return;
    }
    WzPsSegTaker taker(*this, curve);
    if (!m_applier.apply(curve, taker, WzGiLinetypeApplier::kClosed))
        destinationGeometry().polylineProc(count, pPoints, nullptr, nullptr, -1);
}

void WzGiPlotGeneratorImpl::drawHatchFill(std::uint32_t count, const WzGePoint3d* pPoints)
{
    const WzGeTolerance tol;
    std::uint32_t n = count;
    // The loop below wraps round by itself, so a repeated closing point would add an edge of zero
    // length. A square given as five points yields four edges.
    if (n > 1 && pPoints[0].isEqualTo(pPoints[n - 1], tol)) --n;
    WzArray<WzGeHatchSegment2d> segments;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzGePoint3d& a = pPoints[i];
        const WzGePoint3d& b = pPoints[(i + 1) % n];
        segments.append({WzGePoint2d(a.x, a.y), WzGePoint2d(b.x, b.y)});
    }
    WzArray<std::int32_t> edgeIds;
    edgeIds.resize(segments.length(), 0);
    WzArray<std::int32_t> loopFlags;
    // The segments form a single loop, hence one flag entry.
    loopFlags.append(16);
    // Strokes go to the destination as they are produced. The subtraction maps fill codes 65 to 72
    // to patterns 0 to 7; polygonOut has checked that range before calling.
    PlotDashTaker taker(destinationGeometry());
    // A pattern too dense for the limit keeps the strokes made so far and is
    // told once per drawable.
    if (computePatternStrokes(m_fillPatterns[m_style.fillCode - 65], segments, edgeIds, loopFlags,
                              WzGeTolerance(1e-5, 1e-5), 0, 1000000.0, taker) == eHatchTooDense)
        reportHatchTooDense();
}

bool WzGiPlotGeneratorImpl::wideArcOut(const WzGeEllipArc3d& arc, double width)
{
    // True means the device has drawn the arc itself. Without a curve output, with a fill code
    // other than 64, or when the device declines, the result is false.
    return m_pWideCurveOut && m_style.fillCode == 64 && m_pWideCurveOut->outputWideArc(arc, width);
}

void WzGiPlotGeneratorImpl::filledPolygon(const WzArray<WzGePoint3d>& points, const WzGeVector3d* pNormal,
                                          const WzGeVector3d* pExtrusion)
{
    if (points.length() < 3) return;
    // The outline stands for a stroke, so it has to be filled even if the entity's own traits ask
    // for no fill.
    FilledTraitsScope filled(m_pTraits, m_pContext);
    destinationGeometry().polygonProc(points.length(), points.asArrayPtr(), pNormal, pExtrusion);
}

// Appends points from center + from through the signed angle, both ends included, without clearing
// the array, so callers can extend a shape. Only the xy part of from counts; z is taken from the
// centre. A zero or non-finite radius or a non-finite angle appends nothing.
void WzGiPlotGeneratorImpl::arcPoints(const WzGePoint3d& center, const WzGeVector3d& from, double angle,
                                      WzArray<WzGePoint3d>& points) const
{
    const double r = std::hypot(from.x, from.y);
    if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(angle)) return;
    const double dev = sampleDeviation(center);
    // The chord step whose sagitta stays within the deviation.
    const double step = dev >= r ? std::numbers::pi / 2 : 2.0 * std::acos(1.0 - dev / r);
    // A deviation too small for the radius (or not a number) asks for the
    // most segments; counts are settled in doubles before they become ints.
    const double turn = 2.0 * std::numbers::pi;
    // With radius 10 and deviation 0.5 the step is 2 * acos(0.95), about 0.635, and 6.283 / 0.635
    // rounds up to 10 segments per turn. A deviation so small that 1 - dev / r rounds to 1 gives
    // step 0 and the maximum.
    const double wanted = step > 0.0 ? std::ceil(turn / step) : double(kPlotMaxArcSegments);
    const int fullTurn =
        wanted < double(kPlotMaxArcSegments) ? std::max(4, static_cast<int>(wanted)) : kPlotMaxArcSegments;
    // More than a whole turn draws the whole circle once.
    const double sweep = std::clamp(angle, -turn, turn);
    // The arc gets its share of a full turn's segments, rounded up and at least one: half a turn
    // out of 10 gives 5 segments and 6 points.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / turn * fullTurn)));
    const double a0 = std::atan2(from.y, from.x);
    for (int i = 0; i <= segments; ++i)
    {
        const double a = a0 + sweep * i / segments;
        points.append(WzGePoint3d(center.x + r * std::cos(a), center.y + r * std::sin(a), center.z));
    }
}

void WzGiPlotGeneratorImpl::discPoints(const WzGePoint3d& center, double radius, WzArray<WzGePoint3d>& points) const
{
    // The full turn ends where it began, so the first point is repeated as the last. A radius of
    // zero yields no points, which the callers catch by asking for at least three.
    arcPoints(center, WzGeVector3d(radius, 0.0, 0.0), 2.0 * std::numbers::pi, points);
}

void WzGiPlotGeneratorImpl::drawWidePolyline(std::uint32_t count, const WzGePoint3d* pPoints, bool closed,
                                             std::int32_t startCap, std::int32_t endCap, std::int32_t join)
{
    // A thin line goes on as given; caps and joins would not show, so their styles are ignored.
    if (!isWide())
    {
        destinationGeometry().polylineProc(count, pPoints, nullptr, nullptr, -1);
        return;
    }
    // Covers the body, the joins and the caps alike, since the helpers called below send plain
    // polygons.
    FilledTraitsScope filled(m_pTraits, m_pContext);
    const double h = halfWidth();
    if (count == 1)
    {
        drawDot(pPoints[0], 1, join, h);
        return;
    }
    // The device is offered the line first, but its call takes one cap style for both ends, so the
    // caps must agree. End or join style 3 and dashed styles are kept here. If the device
    // declines, drawing goes on below.
    if (m_pPolylineOut && isSolid() && m_style.endStyle != 3 && m_style.joinStyle != 3 && startCap == endCap &&
        m_pPolylineOut->outputWidePolyline(pPoints, count, startCap, join, m_width))
        return;
    // Within a curve, the closed flag of the curve replaces the argument, as the points are only
    // its samples. A curve counted closed has no caps; one under a per-segment linetype keeps them
    // even if it is closed.
    bool countsClosed = closed;
    if (m_inCurve)
    {
        countsClosed = m_curveClosed && !m_style.perSegmentLinetype;
        if (!countsClosed) drawCap(count, pPoints, true, startCap, h);
    }
    else if (!closed)
    {
        drawCap(count, pPoints, true, startCap, h);
    }
    // A sampled curve is drawn as one outline polygon rather than as one quad per chord. With a
    // polyline output set, a solid style and neither style equal to 3, it is drawn in segments
    // instead.
    const bool outline = m_inCurve && (!m_pPolylineOut || !isSolid() || m_style.endStyle == 3 || m_style.joinStyle == 3);
    if (outline)
    {
        // False means that no chord had a usable direction, so the curve has shrunk to a point and
        // is shown as a dot.
        if (!outlineCurve(count, pPoints, h, countsClosed)) drawDot(pPoints[0], 1, join, h);
    }
    else
    {
        drawSegments(count, pPoints, h, countsClosed, join);
    }
    if (!countsClosed) drawCap(count, pPoints, false, endCap, h);
}

void WzGiPlotGeneratorImpl::drawSegments(std::uint32_t count, const WzGePoint3d* pPoints, double h, bool closed,
                                         std::int32_t join)
{
    bool havePrevious = false;
    WzGeVector3d previous, first;
    double previousLength = 0.0, firstLength = 0.0;
    for (std::uint32_t i = 1; i < count; ++i)
    {
        const WzGeVector3d d = pPoints[i] - pPoints[i - 1];
        WzGeVector3d m;
        // A segment of no length in xy is skipped without touching previous, so the next usable
        // segment still joins to the last one that was drawn.
        if (!scaledXY(leftOf(d), h, m)) continue;
        // m is the left offset of half the width. From (0, 0) to (10, 0) with h = 2, m is (0, 2)
        // and the quad is (0, -2), (10, -2), (10, 2), (0, 2).
        const WzGePoint3d corners[4] = {pPoints[i - 1] - m, pPoints[i] - m, pPoints[i] + m, pPoints[i - 1] + m};
        destinationGeometry().polygonProc(4, corners, nullptr, nullptr);
        const double length = std::hypot(d.x, d.y);
        if (havePrevious && std::fabs(previousLength) > kPlotNear && std::fabs(length) > kPlotNear)
            drawJoin(pPoints[i - 1], join, previous, m, h);
        // The first usable offset is kept for the join that closes the outline after the loop.
        if (!havePrevious)
        {
            first = m;
            firstLength = length;
        }
        previous = m;
        previousLength = length;
        havePrevious = true;
    }
    // A closed outline also joins at its first point, else that corner
    // shows a notch.
    if (closed && havePrevious && count > 2 && pPoints[0].isEqualTo(pPoints[count - 1]) &&
        std::fabs(previousLength) > kPlotNear && std::fabs(firstLength) > kPlotNear)
        drawJoin(pPoints[0], join, previous, first, h);
}

// Fills the wedge that two segment quads leave open on the outer side of a corner. a and b are the
// left offsets, each of length h, of the incoming and the outgoing segment; a full circle needs
// neither.
void WzGiPlotGeneratorImpl::drawJoin(const WzGePoint3d& vertex, std::int32_t join, const WzGeVector3d& a,
                                     const WzGeVector3d& b, double h)
{
    WzArray<WzGePoint3d> shape;
    if (join == 5)
    {
        discPoints(vertex, h, shape);
    }
    else
    {
        // theta is the signed turn from a to b, positive to the left. An exact reversal has cross
        // 0 and comes out as -pi, so it is handled like a right turn.
        const double cross = a.x * b.y - a.y * b.x;
        const double dot = a.x * b.x + a.y * b.y;
        double theta = std::atan2(std::fabs(cross), dot);
        if (!(cross > 0.0)) theta = -theta;
        if (std::fabs(theta) <= kPlotNear) return;
        // A left turn opens its gap on the right, so the left offsets are flipped. Going along +x
        // and then +y with h = 2: a = (0, 2), b = (-2, 0), theta = pi / 2, and the flipped offsets
        // (0, -2) and (2, 0) span the gap.
        const double c = theta > kPlotNear ? -1.0 : 1.0;
        const WzGeVector3d ca = a * c, cb = b * c;
        if (join == 2)
        {
            arcPoints(vertex, ca, theta, shape);
            shape.append(vertex);
        }
        else if (join == 1)
        {
            shape.append(vertex);
            shape.append(vertex + ca);
            shape.append(vertex + cb);
        }
        else
        {
            WzGeVector3d t;
            // The sum of the offsets points along the bisector to the outer side. At an exact
            // reversal they cancel, there is no bisector, and nothing is drawn.
            if (!scaledXY(ca + cb, h, t)) return;
            if (join == 0)
            {
                // phi: between the bisector and the outgoing segment, whose
                // direction is b turned back by a quarter.
                const WzGeVector3d outgoing(b.y, -b.x, 0.0);
                // For the right-angled left turn with h = 2, t is (1.41, -1.41) and outgoing is
                // (0, 2), so sinPhi is 0.707.
                const double sinPhi = std::fabs(t.x * outgoing.y - t.y * outgoing.x) / (h * h);
                if (sinPhi > kPlotNear)
                {
                    // The distance from vertex to mitre tip: 2 / 0.707 = 2.83 puts it at (2, -2),
                    // where the outer edges meet. The limit of ten half widths is passed when
                    // sinPhi falls below 0.1, at a turn of about 168.5 degrees.
                    const double length = h / sinPhi;
                    if (length > kPlotMitreLimit * h)
                    {
                        // Bevelled: the triangle instead of a spike.
                        shape.append(vertex);
                        shape.append(vertex + ca);
                        shape.append(vertex + cb);
                        destinationGeometry().polygonProc(shape.length(), shape.asArrayPtr(), nullptr, nullptr);
                        return;
                    }
                    scaledXY(t, length, t);
                }
            }
            // A mitre ends in its computed tip; the other styles that get here keep t at length h,
            // so their tip stays within the stroke's radius.
            shape.append(vertex);
            shape.append(vertex + ca);
            shape.append(vertex + t);
            shape.append(vertex + cb);
        }
    }
    if (shape.length() >= 3) destinationGeometry().polygonProc(shape.length(), shape.asArrayPtr(), nullptr, nullptr);
}

// Draws the shape that extends a line beyond its first or last point. Style 0 draws nothing; codes
// other than 1, 3 and 4 give a half disc.
void WzGiPlotGeneratorImpl::drawCap(std::uint32_t count, const WzGePoint3d* pPoints, bool atStart,
                                    std::int32_t style, double h)
{
    if (style == 0 || count == 0) return;
    const WzGePoint3d p(pPoints[atStart ? 0 : count - 1].x, pPoints[atStart ? 0 : count - 1].y, 0.0);
    WzArray<WzGePoint3d> shape;
    if (style == 4)
    {
        discPoints(p, h, shape);
    }
    else
    {
        WzGeVector3d e;
        bool found = false;
        // Walks inward from the chosen end until two neighbouring points differ in xy, so repeated
        // end points do not lose the cap. The difference is taken outwards, so e points away from
        // the line.
        for (std::uint32_t k = 1; k < count && !found; ++k)
        {
            const WzGeVector3d d = atStart ? pPoints[k - 1] - pPoints[k] : pPoints[count - k] - pPoints[count - k - 1];
            found = scaledXY(d, h, e);
        }
        // All points coincide, so there is no direction; only the full circle above can do without
        // one.
        if (!found) return;
        const WzGeVector3d m = leftOf(e);
        if (style == 1)
        {
            // For a line ending at (10, 0) along +x with h = 2, e is (2, 0) and m is (0, 2): the
            // square cap covers x from 10 to 12 and y from -2 to 2. The triangle has the same base
            // and its tip at (12, 0).
            shape.append(p + m);
            shape.append(p + m + e);
            shape.append(p - m + e);
            shape.append(p - m);
        }
        else if (style == 3)
        {
            shape.append(p + m);
            shape.append(p + e);
            shape.append(p - m);
        }
        else
        {
            arcPoints(p, -m, std::numbers::pi, shape);  // from -m over e to m
        }
    }
    if (shape.length() >= 3) destinationGeometry().polygonProc(shape.length(), shape.asArrayPtr(), nullptr, nullptr);
}

void WzGiPlotGeneratorImpl::drawDot(const WzGePoint3d& point, std::int32_t style, std::int32_t join, double h)
{
    // Dots are shaped only in dashed styles with a join other than 3; a single point of a solid
    // line is round whatever style is passed in.
    const bool shaped = join != 3 && !isSolid();
    const bool bar = style == 0 && shaped;
    const bool square = style == 1 && shaped;
    if (m_pPolylineOut)
    {
        // A round dot goes to the device as a single point with round cap style 2. Bars and
        // squares go as a vertical segment of length 2h without caps, one pixel wide for a bar and
        // the full line width for a square. If the device declines, the polygon below is drawn.
        if (!bar && !square)
        {
            if (m_pPolylineOut->outputWidePolyline(&point, 1, 2, join, m_width)) return;
        }
        else
        {
            const WzGePoint3d ends[2] = {point - WzGeVector3d(0.0, h, 0.0), point + WzGeVector3d(0.0, h, 0.0)};
            if (m_pPolylineOut->outputWidePolyline(ends, 2, 0, join, bar ? 1.0 : m_width)) return;
        }
    }
    WzArray<WzGePoint3d> shape;
    if (bar || square)
    {
        // Bar and square are aligned with the axes, not with the line: both are 2h high, and the
        // bar is one pixel wide.
        const double hx = bar ? 0.5 : h;
        shape.append(WzGePoint3d(point.x - hx, point.y - h, point.z));
        shape.append(WzGePoint3d(point.x + hx, point.y - h, point.z));
        shape.append(WzGePoint3d(point.x + hx, point.y + h, point.z));
        shape.append(WzGePoint3d(point.x - hx, point.y + h, point.z));
    }
    else
    {
        discPoints(point, h, shape);
    }
    if (shape.length() >= 3) destinationGeometry().polygonProc(shape.length(), shape.asArrayPtr(), nullptr, nullptr);
}

// Collects the offsets of all chords on both sides, left holding the points at minus m and right
// those at plus m, and sends them as one polygon. Returns false without drawing when no chord has
// a length in xy.
bool WzGiPlotGeneratorImpl::outlineCurve(std::uint32_t count, const WzGePoint3d* pPoints, double h, bool closed)
{
    if (count < 2) return false;
    WzArray<WzGePoint3d> left, right;
    // A closed curve gets one more chord, from the last point back to the first; if these
    // coincide, that chord has no length and is skipped.
    const std::uint32_t segments = closed ? count : count - 1;
    bool haveUsable = false;
    WzGeVector3d previousM;
    WzGePoint3d previousEnd;
    double previousLength = 0.0;
    for (std::uint32_t k = 0; k < segments; ++k)
    {
        const WzGePoint3d p(pPoints[k].x, pPoints[k].y, 0.0);
        const WzGePoint3d q(pPoints[(k + 1) % count].x, pPoints[(k + 1) % count].y, 0.0);
        WzGeVector3d m;
        if (!scaledXY(leftOf(q - p), h, m)) continue;
        const double length = (q - p).length();
        left.append(p - m);
        left.append(q - m);
        right.append(p + m);
        right.append(q + m);
        if (haveUsable)
        {
            // The threshold is the half width, or the shorter of the two chords once either is
            // shorter than that.
            const double limit = previousLength >= h && length >= h ? h : std::min(previousLength, length);
            if ((previousEnd - previousM).distanceTo(q - m) > limit)
            {
                const double cross = previousM.x * m.y - previousM.y * m.x;
                const double dot = previousM.x * m.x + previousM.y * m.y;
                const double angle = std::atan2(std::fabs(cross), dot);
                WzArray<WzGePoint3d> arc;
                arcPoints(p, previousM, angle, arc);
                WzArray<WzGePoint3d> rightTail, leftTail;
                // The current chord has already been appended, but the arc belongs in front of it.
                // Its last two points are therefore taken off each side, the arc is added, and
                // they are put back.
                for (std::uint32_t i = right.length() - 2; i < right.length(); ++i) rightTail.append(right[i]);
                for (std::uint32_t i = left.length() - 2; i < left.length(); ++i) leftTail.append(left[i]);
                right.setLogicalLength(right.length() - 2);
                left.setLogicalLength(left.length() - 2);
                for (const WzGePoint3d& a : arc) right.append(a);
                // The arc was computed for the right side; the left side gets it mirrored through
                // p. With p = (10, 0), the arc point (12, 2) becomes (8, -2).
                for (std::uint32_t i = arc.length(); i-- > 0;)
                    left.append(WzGePoint3d(2.0 * p.x - arc[i].x, 2.0 * p.y - arc[i].y, 0.0));
                right.append(rightTail);
                left.append(leftTail);
            }
        }
        haveUsable = true;
        previousM = m;
        previousEnd = q;
        previousLength = length;
    }
    if (!haveUsable) return false;
    // Ends that meet within the deviation close both sides, even if the curve was not counted as
    // closed.
    if (pPoints[0].distanceTo(pPoints[count - 1]) <= sampleDeviation(pPoints[0]))
    {
        right.append(right[0]);
        left.append(left[0]);
    }
    // Running the right side backwards turns the two open sides into one continuous outline, which
    // the first left point then closes.
    for (std::uint32_t i = right.length(); i-- > 0;) left.append(right[i]);
    left.append(left[0]);
    destinationGeometry().polygonProc(left.length(), left.asArrayPtr(), nullptr, nullptr);
    return true;
}

void WzGiPlotGeneratorImpl::dashedPolylineOut(std::uint32_t count, const WzGePoint3d* pPoints)
{
    // The curve takes its point count as an int, so larger counts must be refused before the cast.
    if (count > 0x7FFFFFFFu) throw WzError(eInvalidInput);
    const WzGePolyline3d curve(static_cast<int>(count), pPoints);
    if (isWide())
    {
        WzPsSegTakerLW taker(*this, curve);
        // finish is needed to bring out the first and last dashes, which the taker holds back. If
        // apply returns false, nothing is left pending and the line is drawn undashed with its
        // caps.
        if (m_applier.apply(curve, taker, WzGiLinetypeApplier::kClosed))
            taker.finish(true, true);
        else
            drawWidePolyline(count, pPoints, false, m_style.endStyle, m_style.endStyle, m_style.joinStyle);
        return;
    }
    // The thin taker sends each piece on at once, so no finish call follows.
    WzPsSegTaker taker(*this, curve);
    if (!m_applier.apply(curve, taker, WzGiLinetypeApplier::kClosed))
        destinationGeometry().polylineProc(count, pPoints, nullptr, nullptr, -1);
}

// Starts the dash pattern afresh on each segment, so that corners do not depend on where a running
// pattern happens to be. The applier's scale may change per segment and is put back each time.
void WzGiPlotGeneratorImpl::perSegmentDashesOut(std::uint32_t count, const WzGePoint3d* pPoints)
{
    const WzGeTolerance tol;
    const bool closed = count > 2 && pPoints[0].isEqualTo(pPoints[count - 1], tol);
    const double h = halfWidth();
    // Copies, because shrinking the pattern replaces the applier's linetype and scale, and both
    // are needed again to restore them.
    const WzGiLinetype linetype = m_applier.linetype();
    const double scale = m_applier.linetypeScale();
    double unscaledLength = 0.0;
    // Dash lengths count without their sign, so a pattern of 5 and -3 is 8 units long.
    for (const WzGiLinetypeDash& dash : linetype.m_dashes) unscaledLength += std::fabs(dash.m_length);
    const double patternLength = unscaledLength * scale;
    for (std::uint32_t i = 1; i < count; ++i)
    {
        if (m_pContext && m_pContext->regenAbort()) return;
        const WzGePoint3d segment[2] = {pPoints[i - 1], pPoints[i]};
        const double length = pPoints[i - 1].distanceTo(pPoints[i]);
        // A zero-length segment has nothing to lay a pattern on.
        if (!(length > tol.pointValue)) continue;
        // One repetition fills a segment shorter than the pattern.
        const bool shrink = patternLength >= length && unscaledLength > 0.0;
        // With 8 pattern units at scale 2, a repetition is 16 long; on a segment of 12 the scale
        // becomes 12 / 8 = 1.5. The small tolerance is taken off so that one repetition ends just
        // inside the segment.
        if (shrink) m_applier.setLinetypeUnchecked(linetype, length / unscaledLength - tol.pointValue);
        try
        {
            const WzGePolyline3d curve(2, segment);
            if (isWide())
            {
                // The corner at the start of this segment gets its join here, since each segment
                // is dashed on its own. An open line has no corner at its first point.
                if (closed || i > 1)
                {
                    // In a closed line the last point repeats the first, so the neighbour before
                    // the first point is the one at count - 2.
                    const WzGePoint3d& before = i > 1 ? pPoints[i - 2] : pPoints[count - 2];
                    const WzGeVector3d previous = pPoints[i - 1] - before;
                    const WzGeVector3d current = pPoints[i] - pPoints[i - 1];
                    WzGeVector3d a, b;
                    // Both segments must be at least half the width long; shorter ones get no
                    // join.
                    if (previous.length() >= h && current.length() >= h && scaledXY(leftOf(previous), h, a) &&
                        scaledXY(leftOf(current), h, b))
                    {
                        // drawJoin sends bare polygons, and no drawWidePolyline scope is open at
                        // this point.
                        FilledTraitsScope filled(m_pTraits, m_pContext);
                        drawJoin(pPoints[i - 1], m_style.joinStyle, a, b, h);
                    }
                }
                // Only the outer ends of an open line take caps; a closed line has none.
                const bool startCap = i == 1 && !closed;
                const bool endCap = i == count - 1 && !closed;
                // A new taker per segment, because its first and last pieces are those of this
                // segment alone.
                WzPsSegTakerLW taker(*this, curve);
                if (m_applier.apply(curve, taker, WzGiLinetypeApplier::kOpen))
                    taker.finish(startCap, endCap);
                else
                    drawWidePolyline(2, segment, false, startCap ? m_style.endStyle : 0,
                                     endCap ? m_style.endStyle : 0, m_style.joinStyle);
            }
            else
            {
                WzPsSegTaker taker(*this, curve);
                if (!m_applier.apply(curve, taker, WzGiLinetypeApplier::kOpen))
                    destinationGeometry().polylineProc(2, segment, nullptr, nullptr, -1);
            }
        }
        catch (...)
        {
            // The next polyline uses the same applier, so the shrunken scale must not survive an
            // exception either.
            if (shrink) m_applier.setLinetypeUnchecked(linetype, scale);
            throw;
        }
        if (shrink) m_applier.setLinetypeUnchecked(linetype, scale);
    }
}
