// The classic linetyper's dash output: what the applier reports along the
// current curve becomes dots, line strings, arcs, circles, wide outlines,
// shapes and text for the destination.

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLengthScaledCurve3d.h"
#include "geometry/curves/WzGeLine3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiTraitsGuards.h"
#include "gi/WzGiViewport.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/linetype/WzGiLinetypeWidth.h"
#include "gi/linetype/WzGiLinetyperImpl.h"

namespace
{
// Serves as the tolerance for equal widths, full circles, rotations and eye directions, and as the
// small step that moves a parameter off a vertex.
constexpr double kDashTol = 1e-10;
constexpr double kDashTwoPi = 6.283185307179586476925286766559;

// Rotated about an axis; unchanged for a zero axis.
WzGeVector3d turnedAbout(WzGeVector3d v, double angle, const WzGeVector3d& axis)
{
    if (axis.isZeroLength()) return v;
    return v.rotateBy(angle, axis);
}
}  // namespace

// Tabulates where the parts of a curve begin, so that the many lookups of one walk need not search
// the curve again. The tables belong to one curve, known by its address in m_pPiecesOf;
// compositeLocal(), curvePoint() and polylineSamples() compare that address and fall back to the
// curve's own methods when it differs. Kinds other than composites and polylines leave the tables
// empty.
void WzGiLinetyperImpl::preparePieces(const WzGeCurve3d& curve)
{
    // Cleared first and set again only once the tables are full, so a throw in between leaves no
    // half-built table in use.
    m_pPiecesOf = nullptr;
    m_pieceStarts.setLogicalLength(0);
    m_pieceLengths.setLogicalLength(0);
    m_pieceLowers.setLogicalLength(0);
    m_pieces = WzArray<WzSharedPtr<WzGeCurve3d>>();
    const WzGeEntityKind kind = curve.type();
    if (kind == kCompositeCrv3d)
    {
        static_cast<const WzGeCompositeCurve3d&>(curve).getCurveList(m_pieces);
        // Starts are running lengths: components of length 3, 0 and 5 start at 0, 3 and 3.
        double start = 0.0;
        for (std::uint32_t i = 0; i < m_pieces.length(); ++i)
        {
            WzGeInterval interval;
            m_pieces[i]->getInterval(interval);
            const double length = m_pieces[i]->lengthBetween(interval.lowerBound(), interval.upperBound());
            m_pieceStarts.append(start);
            m_pieceLengths.append(length);
            m_pieceLowers.append(interval.lowerBound());
            start += length;
        }
        m_pPiecesOf = &curve;
    }
    else if (kind == kPolyline3d)
    {
        const auto& polyline = static_cast<const WzGePolyline3d&>(curve);
        const int n = polyline.numFitPoints();
        // Vertex parameters are distances along the polyline, and a repeated vertex repeats its
        // value: (0,0), (3,4), (3,4), (3,6) give 0, 5, 5, 7.
        double param = 0.0;
        WzGePoint3d previous;
        for (int i = 0; i < n; ++i)
        {
            const WzGePoint3d p = polyline.vertexAt(i);
            if (i > 0) param += p.distanceTo(previous);
            m_pieceStarts.append(param);
            previous = p;
        }
        m_pPiecesOf = &curve;
    }
}

// Turns a distance along the composite into a component index and that component's own parameter.
// Callers must test for a negative index, which means that no component was found.
int WzGiLinetyperImpl::compositeLocal(const WzGeCompositeCurve3d& composite, double t, double& local)
{
    if (&composite != m_pPiecesOf || m_pieces.isEmpty())
    {
        int index = -1;
        local = composite.globalToLocalParam(t, index);
        return index;
    }
    const double* pStarts = m_pieceStarts.asArrayPtr();
    const std::uint32_t n = m_pieceStarts.length();
    // Finds the last component starting at or before t, so a joint belongs to the component after
    // it. With starts 0, 3, 3, a t of 2 gives component 0 and a t of 3 gives component 2, past the
    // one without length. A t before the first start gives component 0.
    std::uint32_t i = std::uint32_t(std::upper_bound(pStarts, pStarts + n, t) - pStarts);
    i = i == 0 ? 0 : i - 1;
    // A component without length takes no parameter of its own.
    const WzArray<double>& lengths = m_pieceLengths;
    while (lengths[i] == 0.0 && i + 1 < n) ++i;
    // A length of zero leaves nothing to measure along, so the lower bound is taken. Otherwise the
    // distance into the component is converted: t 4 with a start of 3 is the parameter at length
    // 1.
    local = lengths[i] == 0.0 ? std::as_const(m_pieceLowers)[i]
                              : std::as_const(m_pieces)[i]->paramAtLength(std::as_const(m_pieceLowers)[i],
                                                                          t - pStarts[i], true, 1e-10);
    return int(i);
}

// Evaluates a point, and the first derivative if an array is given. For a prepared composite the
// derivative is taken by the component's own parameter, so rely on its direction and not on its
// length.
WzGePoint3d WzGiLinetyperImpl::curvePoint(const WzGeCurve3d& curve, double t, WzArray<WzGeVector3d>* pDerivatives)
{
    if (&curve == m_pPiecesOf && curve.type() == kCompositeCrv3d)
    {
        double local = 0.0;
        const int i = compositeLocal(static_cast<const WzGeCompositeCurve3d&>(curve), t, local);
        if (i >= 0)
        {
            const WzGeCurve3d& piece = *std::as_const(m_pieces)[std::uint32_t(i)];
            return pDerivatives ? piece.evalPoint(local, 1, *pDerivatives) : piece.evalPoint(local);
        }
    }
    return pDerivatives ? curve.evalPoint(t, 1, *pDerivatives) : curve.evalPoint(t);
}

// Fills m_workPoints and m_workParams, scratch arrays shared with the other drawing methods; use
// the result before calling one that refills them.
void WzGiLinetyperImpl::polylineSamples(const WzGePolyline3d& polyline, double t0, double t1)
{
    m_workPoints.setLogicalLength(0);
    m_workParams.setLogicalLength(0);
    if (&polyline != m_pPiecesOf)
    {
        polyline.getSamplePoints(t0, t1, 0.0, m_workPoints, &m_workParams);
        return;
    }
    // The ends and the vertices strictly between them (a repeated vertex
    // twice, at one parameter).
    const double* pStarts = m_pieceStarts.asArrayPtr();
    const std::uint32_t n = m_pieceStarts.length();
    m_workPoints.append(polyline.evalPoint(t0));
    m_workParams.append(t0);
    // The search skips vertices at t0 itself, since that point is already in. With vertex
    // parameters 0, 5, 5, 7, a dash from 2 to 6 gives 2, 5, 5, 6, and one from 5 to 6 gives 5, 6.
    for (std::uint32_t j = std::uint32_t(std::upper_bound(pStarts, pStarts + n, t0) - pStarts);
         j < n && pStarts[j] < t1; ++j)
    {
        m_workPoints.append(polyline.vertexAt(int(j)));
        m_workParams.append(pStarts[j]);
    }
    // A dash without length keeps a single point.
    if (t1 > t0)
    {
        m_workPoints.append(polyline.evalPoint(t1));
        m_workParams.append(t1);
    }
}

// Callers pass the component index plus one. The context is told of the change only when its 0x80
// flag is set.
void WzGiLinetyperImpl::setMarker(std::int64_t marker)
{
    if (!m_pTraits) return;
    m_pTraits->setSelectionMarker(marker);
    if (m_pContext && (m_pContext->contextFlags() & 0x80u)) m_pContext->onTraitsModified();
}

// Replaces n centre points with a ring of 2n: one edge forward, then the other backward, so the
// ring does not cross itself at its ends. For n = 3, point 0 fills places 0 and 5, and point 2
// fills places 2 and 3. Needs a width evaluator, and one parameter per point.
void WzGiLinetyperImpl::outline(WzArray<WzGePoint3d>& points, const WzArray<double>& params)
{
    const std::uint32_t n = points.length();
    WzArray<WzGePoint3d> band(2 * n);
    band.setLogicalLength(2 * n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzGeVector3d o = m_pWidthEvaluator->offset(params[i], points[i]);
        band[i] = points[i] + o;
        band[2 * n - 1 - i] = points[i] - o;
    }
    points = band;
}

// Draws a dash of no length: a short line across the curve when an evaluator gives the width,
// otherwise a polyline of one point.
void WzGiLinetyperImpl::addDot(double t)
{
    if (!m_pCurve) return;
    if (m_pCurve->type() == kCompositeCrv3d)
    {
        const auto* pComposite = static_cast<const WzGeCompositeCurve3d*>(m_pCurve);
        if (m_pContext && (m_pContext->contextFlags() & 0x40u))
        {
            double local = 0.0;
            const int index = compositeLocal(*pComposite, t, local);
            if (index < 0) return;
            WzArray<WzSharedPtr<WzGeCurve3d>> list;
            if (pComposite != m_pPiecesOf) pComposite->getCurveList(list);
            const WzArray<WzSharedPtr<WzGeCurve3d>>& components = pComposite == m_pPiecesOf ? m_pieces : list;
            setMarker(index + 1);
            if (m_pWidthEvaluator) m_pWidthEvaluator->setComponentIndex(index);
            const WzGeCurve3d* pSaved = m_pCurve;
            // The component stands in as the current curve for the nested call, which then takes
            // the plain path with the local parameter. The saved pointer must come back on a throw
            // as well, or later dashes would be laid on the component.
            m_pCurve = components[std::uint32_t(index)].get();
            try
            {
                addDot(local);
            }
            catch (...)
            {
                m_pCurve = pSaved;
                throw;
            }
            m_pCurve = pSaved;
            return;
        }
    }
    // The base curve is preferred where there is one, as both share the same parameters.
    const WzGePoint3d p = curvePoint(*(m_pCurveBase ? m_pCurveBase : m_pCurve), t);
    WzGiTraitsSaver scope(m_pContext, m_pTraits);
    if (!m_bNoWidth && m_pWidthEvaluator)
    {
        // The line across the curve already spans the width, so the lineweight is applied as 0.
        if (m_renderMode == 0 && isFilled() && m_pTraits) scope.apply(0, m_pTraits->fillType(), nullptr);
        m_workPoints.setLogicalLength(0);
        m_workPoints.append(p);
        m_workParams.setLogicalLength(0);
        m_workParams.append(t);
        // One point in, two out: the ends of the line across the curve.
        outline(m_workPoints, m_workParams);
        destinationGeometry().polylineProc(2, m_workPoints.asArrayPtr(), normalOut(), m_pExtrusion, -1);
    }
    else
    {
        if (!m_bNoWidth && m_pTraits && !m_pExtrusion) scope.apply(scope.keptLineWeight(), 2, nullptr);
        destinationGeometry().polylineProc(1, &p, normalOut(), m_pExtrusion, -1);
    }
    scope.restore();
}

void WzGiLinetyperImpl::addSegment(double t0, double t1)
{
    if (m_pCurve) segmentOn(*m_pCurve, t0, t1);
    // Cleared after the first dash, whether or not there is a curve. The polyline case of
    // segmentOn() reads it to treat the start of the walk apart.
    m_bFirstOfWalk = false;
}

// Draws the stretch from t0 to t1 with the destination call that suits the kind of curve, calling
// itself for base curves and for the components of a composite. Three width cases run through it:
// an evaluator builds an outline, width without an evaluator is left to the destination or the
// traits, and m_bNoWidth draws thin. Kinds without a branch draw nothing.
void WzGiLinetyperImpl::segmentOn(const WzGeCurve3d& curve, double t0, double t1)
{
    const bool wideWithEvaluator = !m_bNoWidth && m_pWidthEvaluator;
    const bool wideWithout = !m_bNoWidth && !m_pWidthEvaluator;
    // A length-scaled or caching view shares its base curve's parameters.
    if (&curve == m_pCurve && m_pCurveBase)
    {
        const WzGeCurve3d* pBase = m_pCurveBase;
        const WzGeCurve3d* pSaved = m_pCurve;
        m_pCurve = pBase;
        // With the base cleared, the nested call does not enter this branch again. Both pointers
        // are put back on the normal path and on a throw.
        m_pCurveBase = nullptr;
        try
        {
            segmentOn(*pBase, t0, t1);
        }
        catch (...)
        {
            m_pCurve = pSaved;
            m_pCurveBase = pBase;
            throw;
        }
        m_pCurve = pSaved;
        m_pCurveBase = pBase;
        return;
    }
    const WzGeEntityKind kind = curve.type();
    if (kind == kCircArc3d)
    {
        const auto* pArc = static_cast<const WzGeCircArc3d*>(&curve);
        WzGiTraitsSaver scope(m_pContext, m_pTraits);
        if (wideWithout && m_pTraits && !m_pExtrusion) scope.apply(scope.keptLineWeight(), 2, nullptr);
        if (wideWithEvaluator)
        {
            m_workPoints.setLogicalLength(0);
            m_workParams.setLogicalLength(0);
            // The outline is made of straight edges, so the arc is sampled as finely as the circle
            // deviation at its centre asks.
            pArc->getSamplePoints(t0, t1, deviation(kWzGiMaxDevForCircle, pArc->center()), m_workPoints,
                                  &m_workParams);
            outline(m_workPoints, m_workParams);
            const WzGeVector3d normal = pArc->normal();
            destinationGeometry().polygonProc(m_workPoints.length(), m_workPoints.asArrayPtr(), &normal,
                                              m_pExtrusion);
        }
        else if (wideWithout && std::fabs(m_startWidth - m_endWidth) <= kDashTol)
        {
            // Equal widths let the arc travel as a true arc with one width. The object lives on
            // the stack and its reference counting does nothing, so it is valid only during the
            // call.
            const WzGiPolylineImplForGeCircArc3d polyline(*pArc, t0, t1, m_startWidth);
            destinationGeometry().plineProc(polyline, nullptr, 0, 0);
        }
        else if (std::fabs((t1 - t0) - kDashTwoPi) > kDashTol)
        {
            const WzGePoint3d center = pArc->center();
            destinationGeometry().circArcProc(center, pArc->radius(), pArc->normal(), pArc->evalPoint(t0) - center,
                                              t1 - t0, 0, m_pExtrusion);
        }
        else
            destinationGeometry().circleProc(pArc->center(), pArc->radius(), pArc->normal(), m_pExtrusion);
        scope.restore();
        return;
    }
    if (kind == kEllipArc3d)
    {
        const auto* pEllipse = static_cast<const WzGeEllipArc3d*>(&curve);
        // The interval is set on a copy, so the curve being walked keeps its full range for the
        // dashes that follow.
        WzGeEllipArc3d piece(*pEllipse);
        piece.setInterval(WzGeInterval(t0, t1));
        destinationGeometry().ellipArcProc(piece, nullptr, 0, m_pExtrusion);
        return;
    }
    if (kind == kLineSeg3d)
    {
        const WzGePoint3d p0 = curve.evalPoint(t0), p1 = curve.evalPoint(t1);
        if (wideWithEvaluator)
        {
            const WzGeVector3d o0 = m_pWidthEvaluator->offset(t0, p0);
            const WzGeVector3d o1 = m_pWidthEvaluator->offset(t1, p1);
            // In ring order: one edge from start to end, then the other edge back.
            const WzGePoint3d q[4] = {p0 + o0, p1 + o1, p1 - o1, p0 - o0};
            WzGePoint3d x;
            // The ends point to opposite sides when the offsets are opposed. For p0 (0,0), p1
            // (2,0) and offsets (0,1) and (0,-1) the product is -4, and the edges meet at (1,0).
            // The equality tests come first because a line needs two distinct points.
            if ((q[2] - q[1]).dotProduct(q[3] - q[0]) < 0.0 && !q[0].isEqualTo(q[1]) && !q[3].isEqualTo(q[2]) &&
                WzGeLine3d(q[0], q[1]).intersectWith(WzGeLine3d(q[3], q[2]), x))
            {
                // The outline crosses itself: two triangles meeting there.
                const WzGePoint3d a[3] = {q[0], x, q[3]};
                const WzGePoint3d b[3] = {x, q[2], q[1]};
                destinationGeometry().polygonProc(3, a, normalOut(), m_pExtrusion);
                destinationGeometry().polygonProc(3, b, normalOut(), m_pExtrusion);
            }
            else
                destinationGeometry().polygonProc(4, q, normalOut(), m_pExtrusion);
            return;
        }
        WzGiTraitsSaver scope(m_pContext, m_pTraits);
        if (wideWithout && m_pTraits && !m_pExtrusion) scope.apply(scope.keptLineWeight(), 2, nullptr);
        const WzGePoint3d p[2] = {p0, p1};
        // A dash on a segment without length is a dot.
        destinationGeometry().polylineProc(p0.isEqualTo(p1) ? 1 : 2, p, normalOut(), m_pExtrusion, -1);
        scope.restore();
        return;
    }
    if (kind == kPolyline3d)
    {
        const auto* pPolyline = static_cast<const WzGePolyline3d*>(&curve);
        polylineSamples(*pPolyline, t0, t1);
        if (wideWithEvaluator)
        {
            WzGeInterval interval;
            pPolyline->getInterval(interval);
            // All vertices coincide, so there is no direction to lay a width across.
            if (interval.length() == 0.0) return;
            WzArray<WzGePoint3d> run;
            WzArray<double> runParams;
            const std::uint32_t n = m_workPoints.length();
            const double tol = WzGeSettings::defaultTolerance.pointValue;
            for (std::uint32_t i = 0; i < n; ++i)
            {
                // Two samples at one parameter mark a repeated vertex, and the outline is cut
                // there. Parameters 2, 5, 5, 6 give the runs 2 to 5 and 5 to 6, each its own
                // polygon.
                const bool closes = i + 1 == n || std::fabs(m_workParams[i + 1] - m_workParams[i]) <= tol;
                double param = m_workParams[i];
                // A vertex belongs to two segments, and the evaluator picks by parameter. Stepping
                // back from 5 to 4.9999999999 makes the end of a run use the segment it closes.
                // With constant widths the other samples step forward into the segment they open,
                // except for the very first of the walk.
                if (closes)
                    param -= kDashTol;
                else if (m_bConstantPlinegenWidths && !(m_bFirstOfWalk && i == 0))
                    param += kDashTol;
                run.append(m_workPoints[i]);
                runParams.append(param);
                if (!closes) continue;
                // A single point, as from a vertex repeated three times, has no area and is
                // dropped.
                if (run.length() > 1)
                {
                    outline(run, runParams);
                    destinationGeometry().polygonProc(run.length(), run.asArrayPtr(), normalOut(), m_pExtrusion);
                }
                run.setLogicalLength(0);
                runParams.setLogicalLength(0);
            }
            return;
        }
        WzGiTraitsSaver scope(m_pContext, m_pTraits);
        if (wideWithout && m_pTraits && !m_pExtrusion) scope.apply(scope.keptLineWeight(), 2, nullptr);
        destinationGeometry().polylineProc(m_workPoints.length(), m_workPoints.asArrayPtr(), normalOut(),
                                           m_pExtrusion, -1);
        scope.restore();
        return;
    }
    if (kind == kNurbCurve3d)
    {
        const auto* pNurbs = static_cast<const WzGeNurbCurve3d*>(&curve);
        // Trimmed on a copy, as for the elliptical arc.
        WzGeNurbCurve3d piece(*pNurbs);
        piece.setInterval(WzGeInterval(t0, t1));
        destinationGeometry().nurbsProc(piece);
        return;
    }
    if (kind == kCompositeCrv3d)
    {
        const auto* pComposite = static_cast<const WzGeCompositeCurve3d*>(&curve);
        double l0 = 0.0, l1 = 0.0;
        const int i0 = compositeLocal(*pComposite, t0, l0);
        const int i1 = compositeLocal(*pComposite, t1, l1);
        // An end that falls on no component leaves the dash out.
        if (i0 < 0 || i1 < 0) return;
        // Read only: a written element would copy the shared list.
        WzArray<WzSharedPtr<WzGeCurve3d>> list;
        if (pComposite != m_pPiecesOf) pComposite->getCurveList(list);
        const WzArray<WzSharedPtr<WzGeCurve3d>>& components = pComposite == m_pPiecesOf ? m_pieces : list;
        const std::uint32_t flags = m_pContext ? m_pContext->contextFlags() : 0u;
        const bool markers = (flags & 0x40u) != 0;
        const auto bounds = [&](int i, double& lo, double& hi) {
            WzGeInterval interval;
            components[std::uint32_t(i)]->getInterval(interval);
            lo = interval.lowerBound();
            hi = interval.upperBound();
        };
        const auto piece = [&](int i, double a, double b, bool mark) {
            if (mark && markers)
            {
                // The marker and the evaluator's component are set before drawing, since both
                // describe the piece about to be sent.
                setMarker(i + 1);
                if (m_pWidthEvaluator) m_pWidthEvaluator->setComponentIndex(i);
            }
            segmentOn(*components[std::uint32_t(i)], a, b);
        };
        double lo = 0, hi = 0;
        // Both ends on one component, in order: a single piece. The order matters, as a dash with
        // t0 after t1 on the same component runs round the whole closed curve and is handled by
        // the last branch.
        if (i0 == i1 && t0 <= t1)
            piece(i0, l0, l1, true);
        else if (i0 < i1)
        {
            // The rest of the first component, the whole ones between, then the beginning of the
            // last. With lengths 3, 4 and 5, a dash from 2 to 8 covers the last 1 of the first,
            // all 4 of the second and 1 of the third.
            bounds(i0, lo, hi);
            piece(i0, l0, hi, true);
            for (int k = i0 + 1; k < i1; ++k)
            {
                bounds(k, lo, hi);
                piece(k, lo, hi, true);
            }
            bounds(i1, lo, hi);
            piece(i1, lo, l1, true);
        }
        else
        {
            // Across the closing point.
            const int count = int(components.length());
            // The dash runs to the end of the list and starts again at component 0. With lengths
            // 3, 4 and 5, a dash from 11 to 1 is the last 1 of the third and the first 1 of the
            // first.
            bounds(i0, lo, hi);
            piece(i0, l0, hi, false);
            for (int k = i0 + 1; k < count; ++k)
            {
                bounds(k, lo, hi);
                piece(k, lo, hi, false);
            }
            for (int k = 0; k < i1; ++k)
            {
                bounds(k, lo, hi);
                piece(k, lo, hi, false);
            }
            bounds(i1, lo, hi);
            piece(i1, lo, l1, false);
        }
        return;
    }
}

// Loads the text style for a shape or text and answers whether it can be used. The last id is
// remembered together with its result, so a run of equal dashes opens the style once.
bool WzGiLinetyperImpl::setShapeStyle(WzDbObjectId styleId)
{
    // A failed style is remembered too and answers false without another try. A null id does not
    // match here.
    if (styleId.stub() == m_shapeStyleId.stub() && !m_shapeStyleId.isNull()) return m_bShapeStyleValid;
    WzGiDrawablePtr pDrawable;
    if (m_pContext && !styleId.isNull()) pDrawable = m_pContext->giContext().openDrawable(styleId);
    if (pDrawable)
    {
        pDrawable->setAttributes(&m_textStyleTraits);
        m_bShapeStyleValid = true;
    }
    else
    {
        // Reset so that nothing of the previous style shows through after a failure.
        m_shapeStyle = WzGiTextStyle();
        m_bShapeStyleValid = false;
    }
    m_shapeStyleId = styleId;
    return m_bShapeStyleValid;
}

// Works out the direction and up vectors whose length carries the size of the shape or text.
// Relies on m_shapeStyle, so setShapeStyle() must have succeeded first.
void WzGiLinetyperImpl::directionAndUp(const WzGeVector3d& direction, double scale, WzGeVector3d& d, WzGeVector3d& u)
{
    m_placementStyle = m_shapeStyle;
    // The style is made neutral because the size goes into the vectors; left in both places it
    // would count twice.
    m_placementStyle.setTextSize(1.0);
    m_placementStyle.setXScale(1.0);
    m_placementStyle.setObliquingAngle(0.0);
    double c = scale;
    if (!(m_shapeStyle.flags() & WzGiTextStyle::kShapeFile))
    {
        const double size = m_shapeStyle.textSize();
        // A scale of 0.5 with a text size of 3 gives 1.5. A size of zero counts as 1, and a shape
        // file style uses the scale alone.
        c = scale * (size == 0.0 ? 1.0 : size);
    }
    if (c == 0.0) c = 1.0;
    d = direction.isZeroLength() ? WzGeVector3d(c, 0, 0) : direction.normal() * c;
    bool haveUp = false;
    if (!m_bNoNormal)
    {
        WzGeVector3d up = m_normal.crossProduct(d);
        const double len = up.length();
        if (len > 0.0)
        {
            u = up / len;
            haveUp = true;
        }
    }
    // Taken when there is no normal, or when the normal runs along the direction and the cross
    // product vanishes.
    if (!haveUp) u = d.perpVector().normal();
    u *= c;
    // Mirroring moves from the style into the vectors, and the flag is cleared so that it is not
    // applied again.
    if (m_placementStyle.flags() & WzGiTextStyle::kBackward)
    {
        m_placementStyle.setBackward(false);
        d.negate();
    }
    if (m_placementStyle.flags() & WzGiTextStyle::kUpsideDown)
    {
        m_placementStyle.setUpsideDown(false);
        u.negate();
    }
}

void WzGiLinetyperImpl::addShapeOrText(double t, const WzGiLinetypeDash& dash)
{
    if (!m_pCurve) return;
    // A damaged record's shape or text that cannot be placed is left out; the
    // dashes around it are drawn.
    if (!std::isfinite(dash.m_shapeScale) || !std::isfinite(dash.m_rotation) || !std::isfinite(dash.m_offsetX) ||
        !std::isfinite(dash.m_offsetY))
        return;
    WzGePoint3d p;
    WzGeVector3d direction, side, normal;
    // The frame is taken from the base curve where there is one, which also lets a wrapped
    // polyline be seen as such.
    const WzGeCurve3d* pFrameCurve = m_pCurveBase ? m_pCurveBase : m_pCurve;
    if (pFrameCurve->type() == kPolyline3d)
    {
        const auto* pPolyline = static_cast<const WzGePolyline3d*>(pFrameCurve);
        int s = 0;
        p = pPolyline->evalPointAndSegment(t, s);
        // Direction, side and normal stay the same along a straight segment, so they are worked
        // out once and kept until the segment changes.
        if (s != m_frameSegment)
        {
            const int count = pPolyline->numFitPoints();
            int j = s + 1;
            while (j < count - 1 && pPolyline->vertexAt(j).isEqualTo(pPolyline->vertexAt(s))) ++j;
            // Repeated vertices were stepped over to find a real direction. If the rest of the
            // polyline is one point, the X axis stands in.
            WzGeVector3d dir = j < count ? pPolyline->vertexAt(j) - pPolyline->vertexAt(s) : WzGeVector3d();
            m_frameDirection = dir.isZeroLength() ? WzGeVector3d(1, 0, 0) : dir.normal();
            m_frameNormal = m_bNoNormal ? m_frameDirection.crossProduct(m_frameDirection.perpVector()) : m_normal;
            m_frameSide = m_frameNormal.crossProduct(m_frameDirection);
            m_frameSegment = s;
        }
        direction = m_frameDirection;
        side = m_frameSide;
        normal = m_frameNormal;
    }
    else
    {
        p = curvePoint(*pFrameCurve, t, &m_workDerivatives);
        direction = m_workDerivatives.length() ? m_workDerivatives[0].normal() : WzGeVector3d(1, 0, 0);
        normal = m_bNoNormal ? direction.crossProduct(direction.perpVector()) : m_normal;
        side = normal.crossProduct(direction);
    }
    // Offsets follow the curve's direction and are applied before any rotation, so a rotation
    // turns the shape without moving its place. At (10,0) with direction X and normal Z, offsets 1
    // and 0.5 give (11,0.5).
    WzGePoint3d position = p + direction * dash.m_offsetX + side * dash.m_offsetY;
    if (dash.m_flags & WzLinetypeDash::kAbsoluteRotation) direction = WzGeVector3d(1, 0, 0);
    // An upright shape is turned later, since its turn depends on how the curve runs in the view.
    if (!(dash.m_flags & WzLinetypeDash::kUpright)) direction = turnedAbout(direction, dash.m_rotation, normal);
    // Must come before directionAndUp(), which copies the style loaded here.
    if (!setShapeStyle(WzDbObjectId(dash.m_pStyleId))) return;
    const bool isText = (dash.m_flags & WzLinetypeDash::kText) != 0;
    WzGeVector3d d, u;
    directionAndUp(direction, dash.m_shapeScale, d, u);
    if (dash.m_flags & WzLinetypeDash::kUpright)
    {
        WzGeVector3d v = direction;
        if (m_pContext)
            if (const WzGiViewport* pViewport = m_pContext->giViewport()) v.transformBy(pViewport->worldToEyeTransform());
        // A negative x in eye space means that the text would read from right to left. The
        // tolerance keeps rounding from flipping text on a vertical curve.
        if (v.x < -kDashTol || std::fabs(dash.m_rotation) > kDashTol)
        {
            WzGePoint3d lo, hi, endPosition;
            WzGiContext* pGiContext = m_pContext ? &m_pContext->giContext() : nullptr;
            if (pGiContext)
            {
                if (isText)
                    pGiContext->textExtentsBox(m_placementStyle, dash.m_text.chars(), std::int32_t(dash.m_text.getLength()),
                                               0, lo, hi, &endPosition);
                else
                {
                    pGiContext->shapeExtentsBox(m_placementStyle, dash.m_shapeNumber, lo, hi);
                    endPosition = hi;
                }
            }
            // Extents were measured at size 1, so the length of the up vector scales them: a box 3
            // wide with h = 2 gives w = 6.
            const double h = u.length();
            const double w = (m_placementStyle.flags() & WzGiTextStyle::kShxFont) ? (hi.x - lo.x) * h
                                                                                   : endPosition.x * h;
            double a = 0.0;
            if (v.x < -kDashTol)
            {
                // The start moves to the far end and the side offset changes sign, so the half
                // turn leaves the text on the same stretch. At (10,0) running towards -X with w 4
                // and offsets 1 and 0.5, the start becomes (5,0.5), and the text runs from x 5 to
                // 9 instead of 9 to 5.
                position = p + direction * w + direction * dash.m_offsetX + side * dash.m_offsetY -
                           side * (2.0 * dash.m_offsetY);
                direction.negate();
                side.negate();
                a = kDashTwoPi / 2.0;
            }
            if (std::fabs(dash.m_rotation) > kDashTol)
            {
                const double k = (hi.y - lo.y) * h * 0.5;
                // Goes to the middle of the box, turns the axes and steps back by the same halves,
                // so the rotation is about the middle and not about the start.
                position += direction * (w / 2.0) + side * k;
                direction = turnedAbout(direction, dash.m_rotation, normal);
                side = turnedAbout(side, dash.m_rotation, normal);
                position -= direction * (w / 2.0) + side * k;
                a += dash.m_rotation;
            }
            // The vectors carry the size and any mirroring, so they are turned by the total angle
            // and not rebuilt from the direction.
            d = turnedAbout(d, a, normal);
            u = turnedAbout(u, a, normal);
        }
    }
    if (!isText)
    {
        destinationGeometry().shapeProc(position, d, u, dash.m_shapeNumber, &m_placementStyle, m_pExtrusion);
        return;
    }
    const std::uint32_t flags = m_pTraits ? m_pTraits->drawFlags() : 0u;
    const bool secondary = (flags & kDrawSecondaryFill) != 0;
    // The secondary fill flag is taken off for the text alone and put back on both ways out, so a
    // throw from the destination does not change how later geometry is filled.
    if (secondary) m_pTraits->setDrawFlags(flags & ~std::uint32_t(kDrawSecondaryFill));
    try
    {
        destinationGeometry().textProc(position, d, u, dash.m_text.chars(), std::int32_t(dash.m_text.getLength()), false,
                                       &m_placementStyle, m_pExtrusion);
    }
    catch (...)
    {
        if (secondary) m_pTraits->setDrawFlags(flags);
        throw;
    }
    if (secondary) m_pTraits->setDrawFlags(flags);
}
