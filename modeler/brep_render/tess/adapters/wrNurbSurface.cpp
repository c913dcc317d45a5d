/*
 * Adapts a NURBS surface for tessellation and isoline drawing. Seam thresholds are fixed on
 * construction, while pole bits, average knot spans and the shifted copy are worked out on first
 * use and then kept, so the surface must not change afterwards. The base class's paramOfPoint ends
 * in paramOfPointTol here, which inverts a point on the shifted copy or on the surface itself;
 * vertexLoopParams builds on that result and on the pole bits. Step limits come from the knots,
 * with narrow spans merged first.
 */
#include "modeler/brep_render/tess/adapters/wrNurbSurfaceImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/wrIsolineRequestImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "runtime/errors/WzError.h"

namespace
{
// No finite parameter difference can exceed an infinite threshold, so such a direction counts as
// having no seam.
constexpr double kNurbsNoSeam = std::numeric_limits<double>::infinity();

WzGeKnotVector nurbsKnots(const WzGeNurbSurface& s, bool inV)
{
    WzGeKnotVector k(1e-9);
    if (inV)
        s.getVKnots(k);
    else
        s.getUKnots(k);
    k.setTolerance(1e-9);
    return k;
}
} // namespace

wrNurbSurface::wrNurbSurface(WzGeNurbSurface* pSurface)
    : wrGeSurfaceImpl<WzGeNurbSurface>(pSurface), seamThresholdU(kNurbsNoSeam), seamThresholdV(kNurbsNoSeam)
{
    if (isEmptyDefinition()) return;
    const bool closedU = surface->isClosedInU(), closedV = surface->isClosedInV();
    if (!closedU && !closedV) return;
    WzGeInterval u(1e-12), v(1e-12);
    surface->getEnvelope(u, v);
    // A closed direction running from 0 to 8 gets a threshold of 6.
    if (closedU && u.isBounded()) seamThresholdU = 0.75 * u.length();
    if (closedV && v.isBounded()) seamThresholdV = 0.75 * v.length();
    // A length that overflows gives a product that is not finite, which falls back to no seam.
    if (!std::isfinite(seamThresholdU)) seamThresholdU = kNurbsNoSeam;
    if (!std::isfinite(seamThresholdV)) seamThresholdV = kNurbsNoSeam;
}

wrNurbSurface::~wrNurbSurface() = default;

bool wrNurbSurface::isEmptyDefinition() const noexcept
{
    return surface->numControlPointsInU() == 0 || surface->numControlPointsInV() == 0;
}

bool wrNurbSurface::isDegenerateSide(int mask)
{
    // -1 marks bits not worked out yet. Zero is a valid result, so a surface without poles is not
    // examined again.
    if (degenerateMask < 0)
    {
        degenerateMask = 0;
        if (!isEmptyDefinition())
        {
            const std::int32_t pu = surface->propertiesInU(), pv = surface->propertiesInV();
            // Bit 0x10 switches off both ends of its direction, whatever the other bits say.
            // Otherwise 0x20 marks the lower end, 0x40 the upper and 0x80 both.
            if (!(pu & 0x10))
            {
                if (pu & (0x20 | 0x80)) degenerateMask |= kUMinDegenerate;
                if (pu & (0x40 | 0x80)) degenerateMask |= kUMaxDegenerate;
            }
            if (!(pv & 0x10))
            {
                if (pv & (0x20 | 0x80)) degenerateMask |= kVMinDegenerate;
                if (pv & (0x40 | 0x80)) degenerateMask |= kVMaxDegenerate;
            }
        }
    }
    return (mask & degenerateMask) != 0;
}

int wrNurbSurface::isolineCountU(const wrIsolineRequest& request)
{
    if (isEmptyDefinition()) return 0;
    // In a closed direction the last line would fall on the first, so it is left out: a countU of
    // 4 gives 5 lines on an open surface and 4 on a closed one.
    if (request.perDirection) return surface->isClosedInU() ? request.countU : request.countU + 1;
    return surface->numControlPointsInU() == 2 ? 0 : request.countU;
}

int wrNurbSurface::isolineCountV(const wrIsolineRequest& request)
{
    if (isEmptyDefinition()) return 0;
    if (request.perDirection) return surface->isClosedInV() ? request.count : request.count + 1;
    return surface->numControlPointsInV() == 2 ? 0 : request.count;
}

// Turns a vertex at a pole into two parameter points, the ends of the box side that collapses
// there, since inversion yields just one point of that side. Nothing is appended when the vertex
// cannot be inverted or lands off the sides of the box. orientToSurface decides the order of the
// two points, so it must be set before the call.
void wrNurbSurface::vertexLoopParams(const WzGePoint3d& vertex, WzArray<WzGePoint2d>* pOut, const wrIsolineRequest*)
{
    if (!pOut || isEmptyDefinition()) return;
    WzGeInterval iu(1e-12), iv(1e-12);
    surface->getEnvelope(iu, iv);
    const double umin = iu.lowerBound(), umax = iu.upperBound(), vmin = iv.lowerBound(), vmax = iv.upperBound();
    const WzGePoint2d p = paramOfPoint(vertex, 0.0);
    if (isNoParam(p)) return;
    if (isDegenerateSide(kUMaxDegenerate) || isDegenerateSide(kUMinDegenerate))
    {
        const bool atMax = std::fabs(p.x - umax) <= 1e-10, atMin = std::fabs(p.x - umin) <= 1e-10;
        if (atMax || atMin)
        {
            const double w = atMax ? umax : umin;
            // Clockwise in the box without the face's orientation, else counter-clockwise.
            const bool downward = atMax && atMin ? true : (orientToSurface ? atMin : atMax);
            pOut->append(WzGePoint2d(w, downward ? vmax : vmin));
            pOut->append(WzGePoint2d(w, downward ? vmin : vmax));
        }
    }
    if (isDegenerateSide(kVMaxDegenerate) || isDegenerateSide(kVMinDegenerate))
    {
        const bool atMax = std::fabs(p.y - vmax) <= 1e-10, atMin = std::fabs(p.y - vmin) <= 1e-10;
        if (!atMax && !atMin) return;
        const double w = atMax ? vmax : vmin;
        // With u from 0 to 1, v from 0 to 2 and a vertex at v = 2, orientToSurface gives (1, 2)
        // then (0, 2); without it the order is reversed.
        const bool leftward = atMax && atMin ? true : (orientToSurface ? atMax : atMin);
        pOut->append(WzGePoint2d(leftward ? umax : umin, w));
        pOut->append(WzGePoint2d(leftward ? umin : umax, w));
    }
}

void wrNurbSurface::drawIsoline(bool atU, double value, double from, double to, WzGiCommonDraw& draw)
{
    if (isEmptyDefinition() || !std::isfinite(value)) return;
    // A line at constant u is checked against the U knots, hence the inverted flag.
    const WzGeKnotVector knots = nurbsKnots(*surface, !atU);
    if (knots.isEmpty()) return;
    const double first = knots[0], last = knots[knots.length() - 1];
    // A value up to 1e-10 outside the knot range is pulled onto its end, so rounding does not lose
    // a boundary line; further out nothing is drawn.
    if (value > last || value < first)
    {
        if (std::fabs(value - last) <= 1e-10)
            value = last;
        else if (std::fabs(value - first) <= 1e-10)
            value = first;
        else
            return;
    }
    WzGeNurbCurve3d curve;
    if (atU)
        surface->getIsoCurveAtU(value, curve);
    else
        surface->getIsoCurveAtV(value, curve);
    if (curve.numControlPoints() == 0) return;
    WzGiGeometry& g = *draw.rawGeometry();
    const double scale = g.getModelToWorldTransform().scale();
    // The curve is sampled in model space, so the deviation is divided by the model-to-world
    // scale: 0.1 at a scale of 10 becomes 0.01.
    double d = draw.deviation(1, curve.controlPointAt(0)) / scale;
    if (!std::isfinite(d) || d < 0.0) d = 0.0;
    WzArray<WzGePoint3d> points(0, -100);
    curve.getSamplePoints(from, to, d, points);
    g.polyline(points.length(), points.asArrayPtr(), nullptr, -1);
}

void wrNurbSurface::drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw)
{
    drawIsoline(false, v, ua, ub, draw);
}

void wrNurbSurface::drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw)
{
    drawIsoline(true, u, va, vb, draw);
}

WzGePoint2d wrNurbSurface::paramOfPointTol(const WzGePoint3d& point, const WzGeTolerance& tol)
{
    if (useSurfaceParamOf() || !isFinitePoint(point)) return wrSurface::paramOfPointTol(point, tol);
    if (!shiftedCopyMade)
    {
        // Set before the attempt, so a surface near the origin, which gets no copy, is not tested
        // again on the next inversion.
        shiftedCopyMade = true;
        shiftedCopy = makeShiftedCopy(*surface, shift, 1000.0);
        // The copy does not change: its box is measured once, not per inversion.
        if (shiftedCopy) shiftedBoxSize = controlBoxSize(*shiftedCopy);
    }
    if (shiftedCopy)
    {
        double t1 = tol.vectorValue;
        // A non-negative tolerance below a hundredth of shiftedBoxSize is passed on negated; one
        // that is already negative stays as it is. With a shiftedBoxSize of 0.5 the limit is
        // 0.005, so 0.001 becomes -0.001.
        if (t1 >= 0.0 && t1 < shiftedBoxSize / 100.0) t1 = -t1;
        // The point moves by the same vector as the control points. The copy keeps the knots and
        // weights, so the parameters found on it hold for the original surface too.
        return finiteParamOrNone(
            shiftedCopy->paramOf(point - (shift - WzGePoint3d::kOrigin), WzGeTolerance(tol.pointValue, t1)));
    }
    return finiteParamOrNone(surface->paramOf(point, tol));
}

std::unique_ptr<WzGeNurbSurface> wrNurbSurface::makeShiftedCopy(const WzGeNurbSurface& source, WzGePoint3d& shift,
                                                                double distance)
{
    int degreeU = 0, degreeV = 0, numU = 0, numV = 0;
    std::int32_t propsU = 0, propsV = 0;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    WzGeKnotVector knotsU(1e-9), knotsV(1e-9);
    source.getDefinition(degreeU, degreeV, propsU, propsV, numU, numV, points, weights, knotsU, knotsV);
    if (points.isEmpty()) return nullptr;
    shift = points[0];
    // The negated test also turns away a length that is not a number. shift is already written by
    // then, so it has a meaning only together with a non-null copy.
    if (!((shift - WzGePoint3d::kOrigin).length() > distance)) return nullptr;
    const WzGeVector3d by = (shift - WzGePoint3d::kOrigin);
    for (WzGePoint3d* p = points.beginWritable(); p != points.endWritable(); ++p) *p -= by;
    return std::make_unique<WzGeNurbSurface>(degreeU, degreeV, propsU, propsV, numU, numV, points, weights, knotsU,
                                             knotsV);
}

double wrNurbSurface::controlBoxSize(const WzGeNurbSurface& source)
{
    WzArray<WzGePoint3d> points;
    source.getControlPoints(points);
    WzGePoint3d lo(1e20, 1e20, 1e20), hi(-1e20, -1e20, -1e20);
    for (const WzGePoint3d& p : points)
    {
        lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const WzGePoint3d centre = lo + (hi - lo) * 0.5;
    return 0.01 * centre.distanceTo(lo);
}

double wrNurbSurface::averageKnotSpan(bool inV)
{
    // Both averages start at -1 and are filled together, whichever direction is asked for first.
    if (std::fabs(avgKnotSpanU + 1.0) <= 1e-10 || std::fabs(avgKnotSpanV + 1.0) <= 1e-10)
    {
        for (int k = 0; k < 2; ++k)
        {
            WzArray<double> distinct;
            nurbsKnots(*surface, k == 1).getDistinctKnots(distinct);
            // The divisor is the number of distinct knots, not of spans: 0, 1, 2, 3, 4 give 4 / 5
            // = 0.8. Evenly spaced spans are thus wider than the average and survive
            // mergeNarrowSpans.
            const double avg =
                distinct.length() >= 1 ? (distinct.last() - distinct.first()) / double(distinct.length()) : 0.0;
            (k == 0 ? avgKnotSpanU : avgKnotSpanV) = avg;
        }
    }
    return inV ? avgKnotSpanV : avgKnotSpanU;
}

double wrNurbSurface::mergeNarrowSpans(const WzGeKnotVector& knots, double threshold, WzArray<double>& values)
{
    values.setLogicalLength(0);
    knots.getDistinctKnots(values);
    std::sort(values.beginWritable(), values.endWritable());
    double m = std::numeric_limits<double>::infinity();
    std::uint32_t j = 0;
    while (values.length() >= 2 && j < values.length() - 1)
    {
        const double w = values[j + 1] - values[j];
        // The first span overwrites m instead of lowering it, so when a merge has widened that
        // span its new width replaces the narrow one.
        if (j == 0) m = w;
        // After a removal j stays put, so the widened span is measured again. While more than two
        // values remain, the knot removed is an inner one: 0, 1, 1.1, 2 with a threshold of 0.5
        // becomes 0, 1, 2.
        if (w < threshold)
        {
            if (j == 0)
                values.removeAt(1);
            else if (j + 1 == values.length() - 1)
                values.removeAt(j);
            else
                values.removeAt(j + 1);
            continue;
        }
        m = std::min(m, w);
        ++j;
    }
    return m;
}

double wrNurbSurface::nearestValue(const WzArray<double>& values, double x)
{
    if (values.isEmpty()) throw WzError_InvalidIndex();
    double best = values[0];
    for (double v : values)
        if (std::fabs(v - x) < std::fabs(best - x)) best = v;
    return best;
}

void wrNurbSurface::computeMaxSteps(double& stepU, double& stepV)
{
    stepU = stepV = 0.0;
    if (isEmptyDefinition()) return;
    const double n = renderSettings ? renderSettings->linesPerKnotSpan : 2;
    WzArray<double> values;
    // Knots 0, 1, 2, 3 have an average of 0.75, keep their spans of 1 and with n = 2 give a step
    // of 1/3. Fewer than two distinct knots give infinity, which fillStepCaches turns into no
    // limit.
    stepU = mergeNarrowSpans(nurbsKnots(*surface, false), averageKnotSpan(false), values) / (n + 1.0);
    stepV = mergeNarrowSpans(nurbsKnots(*surface, true), averageKnotSpan(true), values) / (n + 1.0);
}
