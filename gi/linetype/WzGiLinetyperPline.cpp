// The classic linetyper's polylines with bulges and widths: per segment, or
// (with the polyline's own linetype generation) as one curve so that the
// pattern runs on across vertices.

#include <cmath>
#include <memory>

#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeLengthScaledCurve3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiTraitsGuards.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/linetype/WzGiLinetypeWidth.h"
#include "gi/linetype/WzGiLinetyperImpl.h"

namespace
{
// Widths, thicknesses and differences between widths up to this size count as none, so a remainder
// such as 1e-12 does not make a segment wide or tapered.
constexpr double kPlineTol = 1e-10;

// True when the matrix scales x, y and z alike and keeps them at right angles, so that a circle
// stays a circle. The allowance e * (lx + 1.0) is absolute for small axes and relative for long
// ones. Axis lengths 2, 2, 3 fail, and so does a first axis no longer than e.
bool isConformal(const WzGeMatrix3d& m)
{
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    const WzGeVector3d x = m.getCsXAxis(), y = m.getCsYAxis(), z = m.getCsZAxis();
    const double lx = x.length(), ly = y.length(), lz = z.length();
    const double e = tol.pointValue;
    if (std::fabs(lx - ly) > e * (lx + 1.0) || std::fabs(lx - lz) > e * (lx + 1.0) || lx <= e) return false;
    return x.isPerpendicularTo(y, tol) && y.isPerpendicularTo(z, tol) && x.isPerpendicularTo(z, tol);
}

// The borrowed evaluator for the time of one apply.
class EvaluatorScope
{
public:
    EvaluatorScope(LinetypeWidthEvaluator*& slot, std::unique_ptr<LinetypeWidthEvaluator> p)
        : m_slot(slot), m_p(std::move(p))
    {
        // The slot is a plain pointer while m_p keeps the ownership. A null p is allowed and
        // leaves the slot null for the scope.
        m_slot = m_p.get();
    }
    EvaluatorScope(const EvaluatorScope&) = delete;
    EvaluatorScope& operator=(const EvaluatorScope&) = delete;
    // This body runs before m_p is destroyed, so the slot does not outlive the evaluator. The slot
    // becomes null rather than its earlier value, so two scopes on one slot must not be nested.
    ~EvaluatorScope() { m_slot = nullptr; }

private:
    LinetypeWidthEvaluator*& m_slot;
    std::unique_ptr<LinetypeWidthEvaluator> m_p;
};
}  // namespace

// Builds the 3D point of a vertex in a fixed order: the 2D vertex takes the elevation as its z, is
// turned from the polyline's plane into world coordinates, and goes through pXfm last.
WzGePoint3d WzGiLinetyperImpl::plinePoint(const WzGiPolyline& polyline, std::uint32_t index,
                                          const WzGeMatrix3d* pXfm) const
{
    WzGePoint2d p2;
    polyline.getPointAt(index, p2);
    WzGePoint3d p(p2.x, p2.y, polyline.elevation());
    const WzGeVector3d normal = polyline.normal();
    // A zero normal defines no plane, and for +Z the plane's axes are already the world's, so both
    // skip the rotation.
    if (!normal.isZeroLength() && !normal.normal().isEqualTo(WzGeVector3d(0, 0, 1)))
        p.transformBy(WzGeMatrix3d::planeToWorld(normal));
    if (pXfm) p.transformBy(*pXfm);
    return p;
}

// Fallback for a segment that applyCurve reported as not laid. By then applyCurve has cleared
// m_pCurve, so it is set again for the two addDot calls, and cleared afterwards because the
// segment belongs to the caller.
void WzGiLinetyperImpl::dotsAtEnds(const WzGeLineSeg3d& segment)
{
    WzGeInterval interval(1e-12);
    segment.getInterval(interval);
    m_pCurve = &segment;
    addDot(interval.lowerBound());
    addDot(interval.upperBound());
    m_pCurve = nullptr;
}

// Lays the segments from fromIndex up to, but not including, the end. It first sets the shared
// normal, width and extrusion members, then gives the range to one of three methods:
// plinePerSegment, plineFlattened or plineComposite.
void WzGiLinetyperImpl::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                                  std::uint32_t endIndex)
{
    if (passesThrough())
    {
        destinationGeometry().plineProc(polyline, pXfm, fromIndex, endIndex);
        return;
    }
    const std::uint32_t numVerts = polyline.numVerts();
    if (numVerts == 0) return;
    const bool closed = polyline.isClosed();
    // A closed polyline has one more segment, from the last vertex back to the first: four
    // vertices give 4 segments closed and 3 open. A single open vertex gives 0, and the range
    // check below then ends the call.
    const std::uint32_t lastEnd = closed ? numVerts : numVerts - 1;
    // The range ends as the simplifier's does: 0 means all segments.
    std::uint32_t end = endIndex == 0 || endIndex > lastEnd ? lastEnd : endIndex;
    const std::uint32_t first = fromIndex;
    if (first >= end) return;
    const bool noTransform = !pXfm || pXfm->isEqualTo(WzGeMatrix3d::kIdentity);
    const bool conformal = pXfm && isConformal(*pXfm);

    WzGeVector3d normal = polyline.normal();
    // The matrix may scale the normal, and the extrusion below is the normal times the thickness,
    // so the length is brought back to one here. A zero result is left alone, as it cannot be
    // normalised.
    if (!noTransform)
    {
        normal.transformBy(*pXfm);
        if (!normal.isZeroLength()) normal.normalize();
    }
    m_normal = normal;
    m_bNoNormal = false;
    const bool hasConstantWidth = std::fabs(polyline.constantWidth()) > kPlineTol;
    // The reset sits in a destructor so that an exception out of the laying also triggers it.
    // Width and extrusion would otherwise leak into the next primitive; m_normal and m_bNoNormal
    // are not put back.
    struct WidthReset
    {
        WzGiLinetyperImpl& self;
        ~WidthReset()
        {
            self.m_bNoWidth = true;
            self.m_startWidth = self.m_endWidth = 0.0;
            self.m_bConstantPlinegenWidths = false;
            self.m_pExtrusion = nullptr;
        }
    } widthReset{*this};
    if (hasConstantWidth)
    {
        m_bNoWidth = false;
        m_startWidth = m_endWidth = polyline.constantWidth();
    }
    else
    {
        // With vertex widths the two member widths are just zeroed here; plinePerSegment loads
        // them anew for each segment.
        m_bNoWidth = !polyline.hasWidth();
        m_startWidth = m_endWidth = 0.0;
    }
    m_pExtrusion = nullptr;
    if (std::fabs(polyline.thickness()) > kPlineTol)
    {
        m_extrusionValue = m_normal * polyline.thickness();
        m_pExtrusion = &m_extrusionValue;
    }
    bool plinegen = polyline.hasPlinegen();
    m_bConstantPlinegenWidths = false;
    // One tapered segment in the range turns the continuous pattern off for the whole range:
    // widths 0.5 to 0.5 followed by 0.5 to 0.2 go through plinePerSegment. plineFlattened can
    // therefore rely on the start and end width of a segment agreeing within kPlineTol.
    if (plinegen && polyline.hasWidth())
    {
        m_bConstantPlinegenWidths = true;
        for (std::uint32_t i = first; i < end; ++i)
        {
            double w0 = 0, w1 = 0;
            polyline.getWidthsAt(i, w0, w1);
            if (std::fabs(w0 - w1) > kPlineTol)
            {
                m_bConstantPlinegenWidths = false;
                plinegen = false;
                break;
            }
        }
    }
    WzGiTraitsSaver scope(m_pContext, m_pTraits);
    // Filling is switched off just for bare lines; with a width or an extrusion the traits stay as
    // they are.
    if (m_bNoWidth && !m_pExtrusion && m_pTraits) scope.apply(scope.keptLineWeight(), 2, nullptr);
    const bool closedWhole = closed && first == 0 && end == numVerts;
    // plineComposite keeps true arcs, so it gets the range only without widths and with no
    // transform or a conformal one. Other continuous patterns go to plineFlattened, which samples
    // arcs into points.
    if (!plinegen)
        plinePerSegment(polyline, pXfm, first, end, noTransform, conformal, hasConstantWidth);
    else if ((pXfm && !noTransform && !conformal) || polyline.hasWidth() || hasConstantWidth)
        plineFlattened(polyline, pXfm, first, end, closedWhole, noTransform, hasConstantWidth);
    else
        plineComposite(polyline, pXfm, first, end, closedWhole, noTransform);
    // An abort inside plinePerSegment returns to here, so the traits are restored in that case
    // too.
    scope.restore();
}

// Lays each line or arc as a curve of its own, so the pattern starts afresh at each vertex. A
// segment with width gets an evaluator that lives in m_pWidthEvaluator just while that segment is
// laid.
void WzGiLinetyperImpl::plinePerSegment(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t first,
                                        std::uint32_t end, bool noTransform, bool conformal, bool hasConstantWidth)
{
    const int closedMode = (m_state & kWzGiLinetypeScaleToFit) ? WzGiLinetypeApplier::kClosed
                                                                : WzGiLinetypeApplier::kOpen;
    const std::uint32_t flags = m_pContext ? m_pContext->contextFlags() : 0u;
    const bool hasWidth = polyline.hasWidth();
    for (std::uint32_t i = first; i < end; ++i)
    {
        // The abort is asked for at every tenth segment after the first: with first = 0, at
        // segments 10, 20 and so on.
        if (i != first && (i - first) % 10 == 0 && m_pContext && m_pContext->regenAbort()) return;
        const WzGiPolyline::SegType type = polyline.segType(i);
        bool segmentWidth = false;
        if (hasWidth)
        {
            // This overwrites the member widths, so here vertex widths win over a constant width.
            polyline.getWidthsAt(i, m_startWidth, m_endWidth);
            if (type == WzGiPolyline::kArc)
            {
                // Clamped before the mean is taken below, so that a negative end does not eat into
                // a positive one: -1 and 3 count as 0 and 3.
                if (m_startWidth < 0.0) m_startWidth = 0.0;
                if (m_endWidth < 0.0) m_endWidth = 0.0;
            }
            segmentWidth = std::fabs(m_startWidth) > kPlineTol || std::fabs(m_endWidth) > kPlineTol;
        }
        const bool withEvaluator = segmentWidth || hasConstantWidth;
        // Markers count from one, so segment 0 gets marker 1.
        if (flags & 0x40u) setMarker(std::int64_t(i) + 1);
        if (type == WzGiPolyline::kLine)
        {
            WzGeLineSeg3d segment;
            polyline.getLineSegAt(i, segment);
            std::unique_ptr<LinetypeWidthEvaluator> pEvaluator;
            // The evaluator is built before the segment is transformed: it gets the untransformed
            // segment and normal, with the matrix passed beside them.
            if (withEvaluator)
                pEvaluator = std::make_unique<LineSegWidthEvaluator>(m_startWidth, m_endWidth, segment,
                                                                     polyline.normal(), noTransform ? nullptr : pXfm);
            EvaluatorScope evaluator(m_pWidthEvaluator, std::move(pEvaluator));
            if (!noTransform) segment.transformBy(*pXfm);
            if (!applyCurve(segment, closedMode)) dotsAtEnds(segment);
        }
        else if (type == WzGiPolyline::kArc)
        {
            // The true arc is laid only if the transform keeps it circular and it has either no
            // width or one constant width that the destination takes with curves. Otherwise the
            // polyline approximation is laid.
            const bool exact =
                (noTransform || conformal) &&
                (m_bNoWidth || (hasConstantWidth && !hasWidth && acceptsCurvesFor(flags)));
            WzGeCircArc3d arc;
            polyline.getArcSegAt(i, arc);
            // The negated comparison also catches a radius that is NaN. The radius is a divisor
            // below, so such a segment is skipped.
            if (!(arc.radius() > 0.0) || !std::isfinite(arc.radius())) continue;
            WzGeCircArc3d copy(arc);
            if (!noTransform) copy.transformBy(*pXfm);
            if (exact) arc = copy;
            // Sampled from the transformed copy. It is needed even for an exact arc, because the
            // evaluator takes the upper bound of its interval.
            const WzGePolyline3d approximation(copy, deviation(kWzGiMaxDevForCurve, copy.center()));
            const WzGeCurve3d& current = exact ? static_cast<const WzGeCurve3d&>(arc) : approximation;
            const double r = arc.radius();
            // A quarter of the sum is half the mean width, so r + w is the radius of the outer
            // edge and the walked length is scaled to it. With r = 10 and widths 1 and 3, w is 1
            // and the factor 1.1; the cap at r holds the factor to 2.
            double w = (m_startWidth + m_endWidth) * 0.25;
            if (w > r) w = r;
            // A negative constant width counts as none here, as a negative
            // vertex width does: the walked length stays positive.
            if (!(w > 0.0)) w = 0.0;
            const WzGeLengthScaledCurve3d walked(&current, (r + w) / r);
            std::unique_ptr<LinetypeWidthEvaluator> pEvaluator;
            if (withEvaluator)
            {
                WzGeInterval interval;
                approximation.getInterval(interval);
                // An exact arc has been transformed already and comes without a matrix; otherwise
                // the untransformed arc comes with it. Passing both would apply the transform
                // twice.
                pEvaluator = std::make_unique<CircArcWidthEvaluator>(m_startWidth, m_endWidth, arc,
                                                                     exact || noTransform ? nullptr : pXfm,
                                                                     interval.upperBound());
            }
            EvaluatorScope evaluator(m_pWidthEvaluator, std::move(pEvaluator));
            m_frameSegment = -1;
            // The scaled curve is what is walked, while the pieces are prepared from the curve
            // beneath it, given as the base.
            applyCurve(walked, closedMode, &current);
        }
        else if (type == WzGiPolyline::kCoincident && i == first)
        {
            std::uint32_t k = i;
            while (k < end && polyline.segType(k) == WzGiPolyline::kCoincident) ++k;
            if (k < end) continue;
            const WzGePoint3d p = plinePoint(polyline, end - 1, noTransform ? nullptr : pXfm);
            WzGeLineSeg3d segment(p, p);
            EvaluatorScope evaluator(m_pWidthEvaluator, nullptr);
            if (!applyCurve(segment, closedMode)) dotsAtEnds(segment);
        }
    }
}

// Joins the segments into composite curves and lays each composite in one go, which carries the
// pattern across vertices. Arcs stay arcs, so the caller must rule out widths and non-conformal
// transforms.
void WzGiLinetyperImpl::plineComposite(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t first,
                                       std::uint32_t end, bool closedWhole, bool noTransform)
{
    WzArray<WzSharedPtr<WzGeCurve3d>> curves;
    const std::uint32_t count = end - first;
    // Runs of curves that join; a segment of another kind breaks the chain,
    // and each run is laid on its own.
    const int closedMode = (m_state & kWzGiLinetypeScaleToFit) ? WzGiLinetypeApplier::kClosed
                                                                : WzGiLinetypeApplier::kAskCurve;
    // The list is replaced after laying so that the next run starts empty. An empty list is
    // ignored, so two breaking segments in a row do no harm.
    const auto layRun = [&] {
        if (curves.isEmpty()) return;
        const WzGeCompositeCurve3d composite(curves);
        applyCurve(composite, closedMode);
        curves = WzArray<WzSharedPtr<WzGeCurve3d>>();
    };
    for (std::uint32_t n = 0; n < count; ++n)
    {
        // A whole closed polyline is walked from segment 1 and ends with segment 0: four segments
        // go 1, 2, 3, 0. The modulo is right because closedWhole implies first = 0 and end = the
        // vertex count.
        const std::uint32_t i = closedWhole ? (first + 1 + n) % end : first + n;
        switch (polyline.segType(i))
        {
        case WzGiPolyline::kLine:
        {
            WzGeLineSeg3d segment;
            polyline.getLineSegAt(i, segment);
            if (!noTransform) segment.transformBy(*pXfm);
            const WzGePoint3d points[2] = {segment.startPoint(), segment.endPoint()};
            curves.append(WzSharedPtr<WzGeCurve3d>(new WzGePolyline3d(2, points)));
            break;
        }
        case WzGiPolyline::kArc:
        {
            auto* pArc = new WzGeCircArc3d();
            // The shared pointer takes ownership at once, so an arc with an unusable radius is
            // freed when the case ends. Leaving it out does not end the run.
            WzSharedPtr<WzGeCurve3d> hold(pArc);
            polyline.getArcSegAt(i, *pArc);
            if (!noTransform) pArc->transformBy(*pXfm);
            if (pArc->radius() > 0.0 && std::isfinite(pArc->radius())) curves.append(hold);
            break;
        }
        case WzGiPolyline::kCoincident:
        {
            // A zero-length piece keeps the segment's place in the chain instead of breaking it.
            const WzGePoint3d p = plinePoint(polyline, i, noTransform ? nullptr : pXfm);
            const WzGePoint3d points[2] = {p, p};
            curves.append(WzSharedPtr<WzGeCurve3d>(new WzGePolyline3d(2, points)));
            break;
        }
        default:
            layRun();
            break;
        }
    }
    // The last run has no breaking segment after it, so it is laid here.
    layRun();
}

// Samples arcs into points and lays the range as one curve. Without markers the points go into one
// polyline with a width for each point; with markers each segment becomes its own polyline inside
// a composite, with one width per segment.
void WzGiLinetyperImpl::plineFlattened(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t first,
                                       std::uint32_t end, bool closedWhole, bool noTransform, bool hasConstantWidth)
{
    const std::uint32_t flags = m_pContext ? m_pContext->contextFlags() : 0u;
    const bool markers = (flags & 0x40u) != 0;
    const bool hasWidth = polyline.hasWidth();
    const WzGeMatrix3d* pMatrix = noTransform ? nullptr : pXfm;
    WzArray<WzGePoint3d> points;
    WzArray<double> widths;
    WzArray<WzSharedPtr<WzGeCurve3d>> curves;
    const std::uint32_t count = end - first;
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    for (std::uint32_t n = 0; n < count; ++n)
    {
        const std::uint32_t i = closedWhole ? (first + 1 + n) % end : first + n;
        double w0 = 0, w1 = 0;
        if (hasWidth) polyline.getWidthsAt(i, w0, w1);
        if (markers)
        {
            // With markers the point list serves one segment at a time, so the points of the
            // previous segment are dropped first.
            points.setLogicalLength(0);
            if (hasWidth) widths.append(w0);
        }
        switch (polyline.segType(i))
        {
        case WzGiPolyline::kLine:
        {
            WzGeLineSeg3d segment;
            polyline.getLineSegAt(i, segment);
            if (pMatrix) segment.transformBy(*pMatrix);
            points.append(segment.startPoint());
            points.append(segment.endPoint());
            if (markers)
                curves.append(WzSharedPtr<WzGeCurve3d>(new WzGePolyline3d(points)));
            else if (hasWidth)
            {
                // Widths must stay parallel to the points. Two lines of widths 0.5 and 0.3 give
                // four points, the shared vertex twice, and the widths 0.5, 0.5, 0.3, 0.3.
                widths.append(w0);
                widths.append(w1);
            }
            break;
        }
        case WzGiPolyline::kArc:
        {
            WzGeCircArc3d arc;
            polyline.getArcSegAt(i, arc);
            if (pMatrix) arc.transformBy(*pMatrix);
            WzGeInterval interval;
            arc.getInterval(interval);
            // The number of samples is known only after sampling, so the old length marks where
            // this arc's points begin and each new one gets a width.
            const std::uint32_t before = points.length();
            arc.appendSamplePoints(interval.lowerBound(), interval.upperBound(),
                                   deviation(kWzGiMaxDevForCurve, arc.center()), points);
            if (markers)
                curves.append(WzSharedPtr<WzGeCurve3d>(new WzGePolyline3d(points)));
            else if (hasWidth)
                for (std::uint32_t k = before; k < points.length(); ++k) widths.append(w0);
            break;
        }
        case WzGiPolyline::kCoincident:
        {
            const WzGePoint3d p = plinePoint(polyline, i, pMatrix);
            // A point equal to the last one is not repeated, and its width is left out with it so
            // that the two lists keep the same length.
            if (points.isEmpty() || !points.last().isEqualTo(p))
            {
                points.append(p);
                if (!markers && hasWidth) widths.append(w0);
            }
            if (markers)
            {
                const WzGePoint3d pair[2] = {p, p};
                curves.append(WzSharedPtr<WzGeCurve3d>(new WzGePolyline3d(2, pair)));
            }
            break;
        }
        default:
            break;
        }
    }
    const int closedMode = (m_state & kWzGiLinetypeScaleToFit) ? WzGiLinetypeApplier::kClosed
                                                                : WzGiLinetypeApplier::kAskCurve;
    if (!markers)
    {
        if (points.isEmpty()) return;
        m_frameSegment = -1;
        const WzGePolyline3d curve(points);
        std::unique_ptr<LinetypeWidthEvaluator> pEvaluator;
        // A single point, as from a range of coincident segments at one place, has no direction to
        // lay a width along, so it goes out without an evaluator.
        if (points.length() > 1)
        {
            // Here a constant width wins over vertex widths, unlike in plinePerSegment.
            if (!hasConstantWidth)
                pEvaluator = std::make_unique<CurveVarWidthEvaluator>(widths, curve, &m_normal, pMatrix);
            else
                pEvaluator = std::make_unique<CurveWidthEvaluator>(polyline.constantWidth(), curve, &m_normal,
                                                                   pMatrix);
        }
        // Declared after the curve, so the evaluator built from it is destroyed first.
        EvaluatorScope evaluator(m_pWidthEvaluator, std::move(pEvaluator));
        applyCurve(curve, closedMode);
        return;
    }
    if (curves.isEmpty()) return;
    const WzGeCompositeCurve3d curve(curves);
    std::unique_ptr<LinetypeWidthEvaluator> pEvaluator;
    // A composite of coincident segments has no length, and like the single point above it is laid
    // without an evaluator.
    if (curve.length() > tol)
    {
        if (!hasConstantWidth)
            pEvaluator = std::make_unique<CompositeCurveVarWidthEvaluator>(widths, curve, &m_normal, pMatrix);
        else
            pEvaluator = std::make_unique<CompositeCurveWidthEvaluatorBase>(polyline.constantWidth(), curve,
                                                                            &m_normal, pMatrix);
    }
    EvaluatorScope evaluator(m_pWidthEvaluator, std::move(pEvaluator));
    applyCurve(curve, closedMode);
}
