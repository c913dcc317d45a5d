#include <algorithm>
#include <cmath>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "modeler/brep_render/tess/adapters/wrNurbSurfaceImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/tess/mesh/GridEndListImpl.h"
#include "modeler/brep_render/tess/mesh/GridLineGroupsImpl.h"
#include "modeler/brep_render/tess/mesh/wrDomainGridImpl.h"
#include "modeler/brep_render/tess/mesh/wrGridLinesImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "runtime/errors/WzError.h"

namespace
{
// How one direction's knot lines are laid: lines per merged span, and every
// how many merged knots are kept when even one line per knot is too many.
struct wrKnotLineFit
{
    double perSpan;
    std::uint32_t stride;
};

// Lines of one direction: spans x (n + 1) + 1 (1 for a single value).
double knotLineCount(std::uint32_t knots, double n) noexcept
{
    return knots < 2 ? double(knots) : double(knots - 1) * (n + 1.0) + 1.0;
}

// The lines per span (and the knot stride) that keep both directions'
// crossings within the budget; the counts are reckoned before any value is
// made, so that a file's knot count times its lines per span never is.
wrKnotLineFit knotFitDirection(std::uint32_t knots, double n, double allowed)
{
    wrKnotLineFit fit{n, 1};
    if (knots < 2 || knotLineCount(knots, n) <= allowed) return fit;
    const double spans = double(knots - 1);
    fit.perSpan = std::max(0.0, std::floor((allowed - 1.0) / spans) - 1.0);
    if (knotLineCount(knots, fit.perSpan) > allowed)
        fit.stride = std::uint32_t(std::min(std::ceil(double(knots) / std::max(allowed, 2.0)), 4294967295.0));
    return fit;
}

void knotLineValues(const WzArray<double>& merged, const wrKnotLineFit& fit, double lo, double hi,
                    WzArray<double>& values)
{
    values.setLogicalLength(0);
    WzArray<double> knots(merged.length() ? merged.length() : 1, -100);
    const std::uint32_t stride = std::max<std::uint32_t>(fit.stride, 1);
    for (std::uint32_t k = 0; k < merged.length(); k += stride) knots.append(merged[k]);
    if (!merged.isEmpty() && knots.last() != merged.last()) knots.append(merged.last());
    if (knots.length() == 1)
        values.append(knots[0]);
    else
        for (std::uint32_t k = 0; k + 1 < knots.length(); ++k)
        {
            const double a = knots[k], b = knots[k + 1];
            values.append(a);
            const double step = (b - a) / (fit.perSpan + 1.0);
            double x = a;
            for (double i = 1.0; i <= fit.perSpan; i += 1.0)
            {
                x += step;
                values.append(x);
            }
            if (k + 2 == knots.length()) values.append(b);
        }
    std::uint32_t front = 0;
    while (front < values.length() && !(values[front] - lo > 0.0001)) ++front;
    if (front) values.removeRange(0, front - 1);
    while (!values.isEmpty() && !(values.last() - hi < -0.0001)) values.removeLast();
}

void knotStrokes(const WzArray<WzGeHatchSegment2d>& boundary, const WzArray<std::int32_t>& loopOfSegment,
                 const WzArray<std::int32_t>& loopFlags, WzArray<double> values, int direction,
                 WzArray<WzGeHatchSegment2d>& strokes, WzArray<WzGeHatchStrokePair>& ends)
{
    sortLineValues(values);
    if (values.isEmpty()) return;
    WzGeNonEqualStepHatchStrokes lines(values.first(), values);
    const WzGeTolerance tol(1e-10, 1e-10);
    if (direction == 0)
        computeHatchStrokesX(boundary, loopOfSegment, loopFlags, lines, 0, WzGeHatchOutput::kStrokes, strokes, tol,
                             &ends);
    else
        computeHatchStrokesY(boundary, loopOfSegment, loopFlags, lines, 0, WzGeHatchOutput::kStrokes, strokes, tol,
                             &ends);
}

// Inside [lo, hi], off its ends (a line only touching a loop may pass it by).
bool knotStrictlyInside(double x, double lo, double hi) noexcept
{
    return x > lo + 1e-10 && x < hi - 1e-10;
}

bool knotAnyValueIn(const WzArray<double>& values, double lo, double hi) noexcept
{
    for (double x : values)
        if (knotStrictlyInside(x, lo, hi)) return true;
    return false;
}
} // namespace

void wrNurbSurface::tessellate(wrFaceTess& face, GridLineGroups& uLines, GridLineGroups& vLines, GridEndList& ends)
{
    if (isEmptyDefinition()) return;
    const wrLoopBox box = face.parameterBox();
    const double n = renderSettings ? renderSettings->linesPerKnotSpan : wrRenderSettings().linesPerKnotSpan;

    WzArray<WzGeHatchSegment2d> boundary;
    WzArray<std::int32_t> loopOfSegment, loopFlags, pointOfSegment;
    faceBoundarySegments(face, 1, boundary, loopOfSegment, loopFlags, pointOfSegment);

    WzArray<double> mergedU, mergedV;
    WzGeKnotVector knotsU(1e-9), knotsV(1e-9);
    surface->getUKnots(knotsU);
    surface->getVKnots(knotsV);
    knotsU.setTolerance(1e-9);
    knotsV.setTolerance(1e-9);
    mergeNarrowSpans(knotsU, averageKnotSpan(false), mergedU);
    mergeNarrowSpans(knotsV, averageKnotSpan(true), mergedV);

    const double cu = knotLineCount(mergedU.length(), n), cv = knotLineCount(mergedV.length(), n);
    wrKnotLineFit fitU{n, 1}, fitV{n, 1};
    if (cu * cv > kMaxGridCrossings)
    {
        const double r = std::sqrt(kMaxGridCrossings / (cu * cv));
        fitU = knotFitDirection(mergedU.length(), n, std::max(2.0, std::floor(cu * r)));
        fitV = knotFitDirection(mergedV.length(), n, std::max(2.0, std::floor(cv * r)));
        countCoarsenedGrid();
    }
    WzArray<double> uValues(0, -100), vValues(0, -100);
    knotLineValues(mergedU, fitU, box.umin, box.umax, uValues);
    knotLineValues(mergedV, fitV, box.vmin, box.vmax, vValues);

    WzArray<WzGeHatchSegment2d> uStrokes, vStrokes;
    WzArray<WzGeHatchStrokePair> uEnds, vEnds;
    knotStrokes(boundary, loopOfSegment, loopFlags, uValues, 0, uStrokes, uEnds);
    knotStrokes(boundary, loopOfSegment, loopFlags, vValues, 1, vStrokes, vEnds);

    bool anyCounterClockwise = false;
    for (const stLoop& loop : face.loops)
        if (loop.kind & stLoop::kCounterClockwise) anyCounterClockwise = true;
    // As on the equal-step grid: every loop is looked at, a direction over
    // the budget is given up for the other, and with both the face skipped.
    WzArray<double> extraU(0, -100), extraV(0, -100);
    if (anyCounterClockwise)
        for (const stLoop& loop : face.loops)
        {
            if (loop.nodes.isEmpty()) continue;
            if (extraU.length() > kMaxExtraGridLines && extraV.length() > kMaxExtraGridLines) break;
            wrLoopBox b{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
            loopParamBox(b, loop);
            const double mv = (b.vmin + b.vmax) / 2.0;
            if (extraV.length() <= kMaxExtraGridLines && !knotAnyValueIn(extraV, b.vmin, b.vmax))
            {
                const double near = vValues.isEmpty() ? 0.0 : nearestValue(vValues, mv);
                if (vValues.isEmpty() || !knotStrictlyInside(near, b.vmin, b.vmax)) extraV.append(mv);
            }
            const double mu = (b.umin + b.umax) / 2.0;
            if (extraU.length() <= kMaxExtraGridLines && !knotAnyValueIn(extraU, b.umin, b.umax))
            {
                const double near = uValues.isEmpty() ? 0.0 : nearestValue(uValues, mu);
                if (uValues.isEmpty() || !knotStrictlyInside(near, b.umin, b.umax)) extraU.append(mu);
            }
        }
    if (!extraU.isEmpty() || !extraV.isEmpty())
    {
        const bool overU = extraU.length() > kMaxExtraGridLines, overV = extraV.length() > kMaxExtraGridLines;
        if (overU && overV) throw WzError(eTooManyVertices);
        bool inU = !extraU.isEmpty() && (extraU.length() <= extraV.length() || extraV.isEmpty());
        if (inU && overU) inU = false;
        if (!inU && overV) inU = true;
        WzArray<WzGeHatchSegment2d> more;
        WzArray<WzGeHatchStrokePair> moreEnds;
        knotStrokes(boundary, loopOfSegment, loopFlags, inU ? extraU : extraV, inU ? 0 : 1, more, moreEnds);
        (inU ? uStrokes : vStrokes).append(more);
        (inU ? uEnds : vEnds).append(moreEnds);
    }

    if (!uValues.isEmpty())
    {
        orderStrokes(uStrokes, uEnds, 0);
        endsToLoopPoints(uEnds, pointOfSegment);
        gridLinesToEdges(uLines, uStrokes, 0);
        collectGridEnds(ends, face, uLines, uEnds);
    }
    if (!vValues.isEmpty())
    {
        orderStrokes(vStrokes, vEnds, 1);
        endsToLoopPoints(vEnds, pointOfSegment);
        gridLinesToEdges(vLines, vStrokes, 1);
        collectGridEnds(ends, face, vLines, vEnds);
    }
}
