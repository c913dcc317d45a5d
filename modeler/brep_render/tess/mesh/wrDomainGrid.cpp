#include "modeler/brep_render/tess/mesh/wrDomainGridImpl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <vector>

#include "geometry/base/WzGeTolerance.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceCommonImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/tess/mesh/GridEndListImpl.h"
#include "modeler/brep_render/tess/mesh/GridLineGroupsImpl.h"
#include "modeler/brep_render/tess/mesh/wrGridLinesImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
std::atomic<std::uint64_t> s_domainCoarsenedGrids{0};

bool domainNonZeroStep(double step) noexcept
{
    return std::fabs(step) > 1e-10;
}

// Lines of an equal-step family over [lo, hi]; 1 without a step.
double domainLineCount(double lo, double hi, double step) noexcept
{
    if (!domainNonZeroStep(step)) return 1.0;
    const double n = std::floor((hi - lo) / std::fabs(step)) + 1.0;
    return std::isfinite(n) ? std::max(n, 1.0) : HUGE_VAL;
}

// The first line at or above x of the family origin + k step.
double domainNextLineValue(double origin, double step, double x) noexcept
{
    return origin - std::floor((origin - x) / step) * step;
}

// Whether x lies inside [lo, hi], off its ends: a line that only touches a
// loop's box (along an edge or at a vertex of the loop) may pass the loop by
// without a node on it, and the loop would then be walked as a region of
// its own and covered by the cell around it as well.
bool domainStrictlyInside(double x, double lo, double hi) noexcept
{
    return x > lo + 1e-10 && x < hi - 1e-10;
}

bool domainAnyValueIn(const WzArray<double>& values, double lo, double hi) noexcept
{
    for (double x : values)
        if (domainStrictlyInside(x, lo, hi)) return true;
    return false;
}

void domainStrokesOf(const WzArray<WzGeHatchSegment2d>& boundary, const WzArray<std::int32_t>& loopOfSegment,
                     const WzArray<std::int32_t>& loopFlags, WzGeHatchStrokes& lines, int direction,
                     WzArray<WzGeHatchSegment2d>& strokes, WzArray<WzGeHatchStrokePair>& ends)
{
    const WzGeTolerance tol(1e-10, 1e-10);
    if (direction == 0)
        computeHatchStrokesX(boundary, loopOfSegment, loopFlags, lines, 0, WzGeHatchOutput::kStrokes, strokes, tol,
                             &ends);
    else
        computeHatchStrokesY(boundary, loopOfSegment, loopFlags, lines, 0, WzGeHatchOutput::kStrokes, strokes, tol,
                             &ends);
}

// The strokes of the lines origin + k step over [lo, hi], the lines given by
// their values: the equal-step family finds its first line past an event by
// rounding (x - origin) / step up, which passes over a line lying exactly at
// x when the quotient rounds past the whole number; a line through the
// refined boundary's nodes would then be missing across the whole face.
void domainRegularStrokes(const WzArray<WzGeHatchSegment2d>& boundary, const WzArray<std::int32_t>& loopOfSegment,
                          const WzArray<std::int32_t>& loopFlags, double origin, double step, double lo, double hi,
                          int direction, WzArray<WzGeHatchSegment2d>& strokes, WzArray<WzGeHatchStrokePair>& ends)
{
    const double first = std::floor((lo - origin) / step) - 1.0, last = std::ceil((hi - origin) / step) + 1.0;
    if (!(step > 0.0) || !std::isfinite(first) || !std::isfinite(last) || !(last - first <= kMaxGridCrossings + 4.0))
    {
        WzGeEqualStepHatchStrokes lines(origin, step);
        domainStrokesOf(boundary, loopOfSegment, loopFlags, lines, direction, strokes, ends);
        return;
    }
    WzArray<double> values(std::uint32_t(last - first) + 1, -100);
    for (double k = first; k <= last; k += 1.0) values.append(origin + k * step);
    WzGeNonEqualStepHatchStrokes lines(values.first(), values);
    domainStrokesOf(boundary, loopOfSegment, loopFlags, lines, direction, strokes, ends);
}

void domainAppendExtraStrokes(const WzArray<WzGeHatchSegment2d>& boundary, const WzArray<std::int32_t>& loopOfSegment,
                              const WzArray<std::int32_t>& loopFlags, WzArray<double> values, int direction,
                              WzArray<WzGeHatchSegment2d>& strokes, WzArray<WzGeHatchStrokePair>& ends)
{
    sortLineValues(values);
    if (values.isEmpty()) return;
    WzGeNonEqualStepHatchStrokes lines(values.first(), values);
    WzArray<WzGeHatchSegment2d> more;
    WzArray<WzGeHatchStrokePair> moreEnds;
    domainStrokesOf(boundary, loopOfSegment, loopFlags, lines, direction, more, moreEnds);
    strokes.append(more);
    ends.append(moreEnds);
}

bool domainExactStrokeLess(const WzGeHatchSegment2d& a, const WzGeHatchSegment2d& b, int direction) noexcept
{
    const double ka = direction == 0 ? a.start.x : a.start.y, kb = direction == 0 ? b.start.x : b.start.y;
    if (ka != kb) return ka < kb;
    const double la = direction == 0 ? std::min(a.start.y, a.end.y) : std::min(a.start.x, a.end.x);
    const double lb = direction == 0 ? std::min(b.start.y, b.end.y) : std::min(b.start.x, b.end.x);
    return la < lb;
}
// Whether stroke a runs over all of the shorter stroke b of its line.
bool domainStrokeHolds(const WzGeHatchSegment2d& a, const WzGeHatchSegment2d& b, int direction) noexcept
{
    const double ka = direction == 0 ? a.start.x : a.start.y, kb = direction == 0 ? b.start.x : b.start.y;
    if (std::fabs(ka - kb) > 1e-10) return false;
    const double a0 = direction == 0 ? a.start.y : a.start.x, a1 = direction == 0 ? a.end.y : a.end.x;
    const double b0 = direction == 0 ? b.start.y : b.start.x, b1 = direction == 0 ? b.end.y : b.end.x;
    const double alo = std::min(a0, a1), ahi = std::max(a0, a1), blo = std::min(b0, b1), bhi = std::max(b0, b1);
    return blo >= alo - 1e-10 && bhi <= ahi + 1e-10 && bhi - blo < ahi - alo - 1e-10;
}
} // namespace

std::uint64_t coarsenedGrids() noexcept
{
    return s_domainCoarsenedGrids.load(std::memory_order_relaxed);
}

void countCoarsenedGrid() noexcept
{
    s_domainCoarsenedGrids.fetch_add(1, std::memory_order_relaxed);
}

bool fitGridToCrossingBudget(const wrLoopBox& box, wrParamGrid& grid)
{
    bool grown = false;
    for (int round = 0; round < 64; ++round)
    {
        const double crossings =
            domainLineCount(box.umin, box.umax, grid.du) * domainLineCount(box.vmin, box.vmax, grid.dv);
        if (crossings <= kMaxGridCrossings) break;
        double f = std::sqrt(crossings / kMaxGridCrossings);
        if (!std::isfinite(f) || f < 1.01) f = 1.01;
        if (domainNonZeroStep(grid.du)) grid.du *= f;
        if (domainNonZeroStep(grid.dv)) grid.dv *= f;
        grown = true;
    }
    return grown;
}

void faceBoundarySegments(const wrFaceTess& face, std::uint32_t minPoints, WzArray<WzGeHatchSegment2d>& boundary,
                          WzArray<std::int32_t>& loopOfSegment, WzArray<std::int32_t>& loopFlags,
                          WzArray<std::int32_t>& pointOfSegment)
{
    boundary.setLogicalLength(0);
    loopOfSegment.setLogicalLength(0);
    loopFlags.setLogicalLength(0);
    pointOfSegment.setLogicalLength(0);
    std::int32_t point = 0;
    for (std::uint32_t i = 0; i < face.loops.length(); ++i)
    {
        const stLoop& loop = face.loops[i];
        const std::uint32_t m = loop.nodes.length();
        loopFlags.append(1);
        if (m >= minPoints)
            for (std::uint32_t k = 0; k < m; ++k)
            {
                boundary.append({loop.nodes[k]->point(), loop.nodes[(k + 1) % m]->point()});
                loopOfSegment.append(std::int32_t(i));
                pointOfSegment.append(point + std::int32_t(k));
            }
        point += std::int32_t(m);
    }
}

void endsToLoopPoints(WzArray<WzGeHatchStrokePair>& ends, const WzArray<std::int32_t>& pointOfSegment)
{
    for (std::uint32_t k = 0; k < ends.length(); ++k)
    {
        WzGeHatchStrokePair& p = ends[k];
        p.lower = pointOfSegment[std::uint32_t(p.lower)];
        p.upper = pointOfSegment[std::uint32_t(p.upper)];
    }
}

bool strokeLessU(const WzGeHatchSegment2d& a, const WzGeHatchSegment2d& b) noexcept
{
    if (std::fabs(a.start.x - b.start.x) > 1e-10) return a.start.x < b.start.x;
    const double la = a.end.y > a.start.y ? a.start.y : a.end.y;
    const double lb = b.end.y > b.start.y ? b.start.y : b.end.y;
    return la < lb;
}

bool strokeLessV(const WzGeHatchSegment2d& a, const WzGeHatchSegment2d& b) noexcept
{
    if (std::fabs(a.start.y - b.start.y) > 1e-10) return a.start.y < b.start.y;
    const double la = a.end.x > a.start.x ? a.start.x : a.end.x;
    const double lb = b.end.x > b.start.x ? b.start.x : b.end.x;
    return la < lb;
}

void orderStrokes(WzArray<WzGeHatchSegment2d>& strokes, WzArray<WzGeHatchStrokePair>& ends, int direction)
{
    const std::uint32_t n = strokes.length();
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    const WzGeHatchSegment2d* s = strokes.begin();
    // The tolerant order is no strict weak order, which std::sort needs: sort
    // exactly, then let an insertion pass apply the tolerance (it moves only
    // strokes within 1e-10 of one line).
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return domainExactStrokeLess(s[a], s[b], direction); });
    const auto less = direction == 0 ? strokeLessU : strokeLessV;
    for (std::uint32_t i = 1; i < n; ++i)
        for (std::uint32_t j = i; j > 0 && less(s[order[j]], s[order[j - 1]]); --j) std::swap(order[j], order[j - 1]);

    WzArray<WzGeHatchSegment2d> kept(n ? n : 1, -100);
    WzArray<WzGeHatchStrokePair> keptEnds(n ? n : 1, -100);
    const WzGeTolerance tol(1e-6, 1e-6);
    for (std::uint32_t i : order)
    {
        const WzGeHatchSegment2d& g = s[i];
        if ((g.end - g.start).length() <= 1e-6) continue;
        if (!kept.isEmpty())
        {
            const WzGeHatchSegment2d& last = kept.last();
            const bool same = (g.start.isEqualTo(last.start, tol) && g.end.isEqualTo(last.end, tol)) ||
                              (g.start.isEqualTo(last.end, tol) && g.end.isEqualTo(last.start, tol));
            if (same) continue;
        }
        kept.append(g);
        keptEnds.append(ends[i]);
    }
    // A line running exactly along an edge of a hole comes back both as its
    // pieces beside the hole and as one stroke across it; the long one would
    // lay a second edge over the hole's edge (its crossings then duplicate
    // the hole's corners): keep the pieces.
    WzArray<WzGeHatchSegment2d> pieces(kept.length() ? kept.length() : 1, -100);
    WzArray<WzGeHatchStrokePair> pieceEnds(kept.length() ? kept.length() : 1, -100);
    for (std::uint32_t i = 0; i < kept.length(); ++i)
    {
        const bool across = (i > 0 && domainStrokeHolds(kept[i], kept[i - 1], direction)) ||
                            (i + 1 < kept.length() && domainStrokeHolds(kept[i], kept[i + 1], direction));
        if (across) continue;
        pieces.append(kept[i]);
        pieceEnds.append(keptEnds[i]);
    }
    strokes = pieces;
    ends = pieceEnds;
}

void sortLineValues(WzArray<double>& values)
{
    std::vector<double> v;
    v.reserve(values.length());
    for (double x : values)
        if (std::isfinite(x)) v.push_back(x);
    std::sort(v.begin(), v.end());
    values.setLogicalLength(0);
    for (double x : v)
        if (values.isEmpty() || x - values.last() > 1e-10) values.append(x);
}

void wrSurfaceImpl::tessellate(wrFaceTess& face, GridLineGroups& uLines, GridLineGroups& vLines, GridEndList& ends)
{
    WzArray<WzGeHatchSegment2d> boundary;
    WzArray<std::int32_t> loopOfSegment, loopFlags, pointOfSegment;
    faceBoundarySegments(face, 2, boundary, loopOfSegment, loopFlags, pointOfSegment);

    wrParamGrid grid;
    const wrLoopBox box = face.parameterBox();
    if (meshGrid(nullptr, grid, nullptr))
    {
        const wrParamBox b{box.umin, box.vmin, box.umax, box.vmax};
        meshGrid(&b, grid, nullptr);
    }
    const bool stepU = domainNonZeroStep(grid.du), stepV = domainNonZeroStep(grid.dv);
    if (!stepU && !stepV) return;
    if (!std::isfinite(grid.du) || !std::isfinite(grid.dv) || !std::isfinite(grid.u) || !std::isfinite(grid.v)) return;
    if (fitGridToCrossingBudget(box, grid)) countCoarsenedGrid();

    WzArray<WzGeHatchSegment2d> uStrokes, vStrokes;
    WzArray<WzGeHatchStrokePair> uEnds, vEnds;
    if (stepU)
        domainRegularStrokes(boundary, loopOfSegment, loopFlags, grid.u, grid.du, box.umin, box.umax, 0, uStrokes,
                             uEnds);
    if (stepV)
        domainRegularStrokes(boundary, loopOfSegment, loopFlags, grid.v, grid.dv, box.vmin, box.vmax, 1, vStrokes,
                             vEnds);

    // Every loop is looked at: a hole no line reaches would be walked as a
    // region of its own and covered by the cell around it as well. A
    // direction that would need more extra lines than the budget is given
    // up for the other; with both given up the face is skipped.
    WzArray<double> extraU(0, -100), extraV(0, -100);
    if (face.hasCounterClockwiseLoop())
        for (const stLoop& loop : face.loops)
        {
            if (loop.nodes.isEmpty()) continue;
            if (extraU.length() > kMaxExtraGridLines && extraV.length() > kMaxExtraGridLines) break;
            wrLoopBox b{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
            loopParamBox(b, loop);
            if (stepV && extraV.length() <= kMaxExtraGridLines)
            {
                const double mv = (b.vmin + b.vmax) / 2.0;
                const double next = domainNextLineValue(grid.v, grid.dv, mv);
                if (!domainAnyValueIn(extraV, b.vmin, b.vmax) && !domainStrictlyInside(next, b.vmin, b.vmax))
                    extraV.append(mv);
            }
            if (stepU && extraU.length() <= kMaxExtraGridLines)
            {
                const double mu = (b.umin + b.umax) / 2.0;
                const double next = domainNextLineValue(grid.u, grid.du, mu);
                if (!domainAnyValueIn(extraU, b.umin, b.umax) && !domainStrictlyInside(next, b.umin, b.umax))
                    extraU.append(mu);
            }
        }
    if (!extraU.isEmpty() || !extraV.isEmpty())
    {
        const bool usableU = stepU && extraU.length() <= kMaxExtraGridLines;
        const bool usableV = stepV && extraV.length() <= kMaxExtraGridLines;
        bool inV = extraU.isEmpty() || (!extraV.isEmpty() && extraV.length() < extraU.length());
        if (!(inV ? usableV : usableU)) inV = !inV;
        if (!(inV ? usableV : usableU)) throw WzError(eTooManyVertices);
        if (inV)
            domainAppendExtraStrokes(boundary, loopOfSegment, loopFlags, extraV, 1, vStrokes, vEnds);
        else
            domainAppendExtraStrokes(boundary, loopOfSegment, loopFlags, extraU, 0, uStrokes, uEnds);
    }

    if (stepU)
    {
        orderStrokes(uStrokes, uEnds, 0);
        endsToLoopPoints(uEnds, pointOfSegment);
        gridLinesToEdges(uLines, uStrokes, 0);
        collectGridEnds(ends, face, uLines, uEnds);
    }
    if (stepV)
    {
        orderStrokes(vStrokes, vEnds, 1);
        endsToLoopPoints(vEnds, pointOfSegment);
        gridLinesToEdges(vLines, vStrokes, 1);
        collectGridEnds(ends, face, vLines, vEnds);
    }
}
