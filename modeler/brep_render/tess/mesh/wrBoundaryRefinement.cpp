#include "modeler/brep_render/tess/mesh/wrBoundaryRefinementImpl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/tess/mesh/wrDomainGridImpl.h"

namespace
{
std::atomic<std::uint64_t> s_refineBudgetHits{0};

// Nodes one refinement may take from the graph into the chains; a graph
// that keeps leading the walk on is given up.
constexpr std::uint32_t kRefineMaxGraphSteps = 1u << 20;

// The points a span of width d needs for pieces no wider than s: d / s + 1,
// raised by one past a fraction of 1e-8.
double refinePointCount(double d, double s) noexcept
{
    if (!(d > s)) return 0.0;
    const double q = d / s + 1.0;
    double n = std::floor(q);
    if (q - n > 1e-8) n += 1.0;
    return n;
}

bool refineNear(double a, double b) noexcept
{
    return std::fabs(a - b) <= 1e-10;
}

struct wrRefinePoleSides
{
    bool any = false;
    WzGeInterval u{1e-12}, v{1e-12};
};

bool refineOnPoleSide(wrSurface& surface, const wrRefinePoleSides& sides, const WzGePoint2d& a, double du, double dv,
                      double su, double sv)
{
    if (!sides.any) return false;
    if (du > su && std::fabs(dv) <= 1e-10)
    {
        if (sides.v.isBoundedBelow() && refineNear(a.y, sides.v.lowerBound()) &&
            surface.isDegenerateSide(wrSurface::kVMinDegenerate))
            return true;
        if (sides.v.isBoundedAbove() && refineNear(a.y, sides.v.upperBound()) &&
            surface.isDegenerateSide(wrSurface::kVMaxDegenerate))
            return true;
    }
    if (dv > sv && std::fabs(du) <= 1e-10)
    {
        if (sides.u.isBoundedBelow() && refineNear(a.x, sides.u.lowerBound()) &&
            surface.isDegenerateSide(wrSurface::kUMinDegenerate))
            return true;
        if (sides.u.isBoundedAbove() && refineNear(a.x, sides.u.upperBound()) &&
            surface.isDegenerateSide(wrSurface::kUMaxDegenerate))
            return true;
    }
    return false;
}

// The step less 1e-10; no split (infinity) for a step at or below 1e-10.
double refineSplitLimit(double step) noexcept
{
    if (!std::isfinite(step) || !(step > kRefineMinStep)) return HUGE_VAL;
    return step - 1e-10;
}
} // namespace

std::uint64_t refinementBudgetHits() noexcept
{
    return s_refineBudgetHits.load(std::memory_order_relaxed);
}

bool refineBoundary(wrFaceTess& face, wrSurface& surface, bool graph, const wrIsolineRequest* pRequest,
                    WzGeLineSeg2d& scratch)
{
    wrParamGrid grid;
    const wrLoopBox b = face.parameterBox();
    if (surface.meshGrid(nullptr, grid, pRequest))
    {
        const wrParamBox box{b.umin, b.vmin, b.umax, b.vmax};
        surface.meshGrid(&box, grid, pRequest);
    }
    // Cut to the steps the grid lines will have: a grid over the crossing
    // budget is laid coarser, and pieces of the finer step would only fill
    // the pools.
    fitGridToCrossingBudget(b, grid);
    const double su = refineSplitLimit(grid.du), sv = refineSplitLimit(grid.dv);
    if (su == HUGE_VAL && sv == HUGE_VAL) return true;
    // A piece passes when it is no wider than a step: su + 1e-10 taken with
    // a relative margin, since the pieces of a cut (and step - 1e-10 itself)
    // round, and a piece of exactly one step would be cut again.
    const double passU = su == HUGE_VAL ? HUGE_VAL : grid.du * (1.0 + 1e-12);
    const double passV = sv == HUGE_VAL ? HUGE_VAL : grid.dv * (1.0 + 1e-12);

    wrRefinePoleSides sides;
    sides.any = surface.isDegenerateSide(15);
    if (sides.any) surface.geSurface().getEnvelope(sides.u, sides.v);

    std::uint32_t graphSteps = 0;
    WzArray<WzGePoint2d> samples, twinSamples;
    WzArray<std::int32_t> sampleVertex;
    std::vector<stNode*> fresh;
    for (int pass = 0; pass < kRefineMaxTwinPasses; ++pass)
    {
        bool twinCut = false;
        for (std::uint32_t l = 0; l < face.loops.length(); ++l)
        {
            stLoop& loop = face.loops[l];
            for (std::uint32_t i = 0; i < loop.nodes.length();)
            {
                const std::uint32_t n = loop.nodes.length();
                std::uint32_t j = i + 1 == n ? 0 : i + 1;
                stNode* ni = loop.nodes[i];
                if (graph && !ni->hasFanEdgeTo(loop.nodes[j]))
                {
                    const stNode* p = i > 0
                                          ? loop.nodes[i - 1]
                                          : (loop.nodes[n - 1] != ni || n < 2 ? loop.nodes[n - 1] : loop.nodes[n - 2]);
                    for (stEdge* e : ni->fan)
                        if (!e->isIncident(p))
                        {
                            if (++graphSteps > kRefineMaxGraphSteps) return false;
                            loop.nodes.insertAt(i + 1, e->otherNode(ni));
                            j = i + 1;
                            break;
                        }
                }
                stNode* nj = loop.nodes[j];
                const WzGePoint2d a = ni->point(), b = nj->point();
                const double du = std::fabs(a.x - b.x), dv = std::fabs(a.y - b.y);
                if (!(du > passU) && !(dv > passV))
                {
                    ++i;
                    continue;
                }

                const bool pole = refineOnPoleSide(surface, sides, a, du, dv, su, sv);
                stEdge* twin = nullptr;
                if (!pole)
                {
                    stEdge* e1 = nullptr;
                    stEdge* e2 = nullptr;
                    if (ni->findLinkedQuad(nj, e1, e2)) twin = e2;
                }
                double m = std::max(refinePointCount(du, su), refinePointCount(dv, sv));
                if (m < 3.0) m = 3.0;
                // Past the piece budget the pieces stay wider than a step;
                // the walk then moves on past them instead of cutting again.
                const bool capped = !(m <= kRefineMaxPieces + 1.0);
                if (capped)
                {
                    m = kRefineMaxPieces + 1.0;
                    s_refineBudgetHits.fetch_add(1, std::memory_order_relaxed);
                }
                const int count = int(m);
                scratch.set(a, b);
                samples.setLogicalLength(0);
                scratch.getSamplePoints(count, samples);
                if (samples.length() != std::uint32_t(count)) return false;

                sampleVertex.setLogicalLength(std::uint32_t(count));
                for (int k = 0; k < count; ++k)
                {
                    std::int32_t index = kNoVertex;
                    if (pole)
                        index = ni->vertexIndex;
                    else if (twin && k > 0 && k + 1 < count)
                        index = appendPoint(*face.points, surface.geSurface().evalPoint(samples[std::uint32_t(k)]));
                    sampleVertex[std::uint32_t(k)] = index;
                }
                // The new nodes from the last sample back to the first, each
                // splitting the piece of the old edge next to the node at i;
                // then into the chain at once (one move of the chain's tail).
                fresh.resize(std::size_t(count - 2));
                stNode* next = nj;
                for (int k = count - 2; k >= 1; --k)
                {
                    stNode* node = face.nodePool->allocate();
                    node->u = samples[std::uint32_t(k)].x;
                    node->v = samples[std::uint32_t(k)].y;
                    node->vertexIndex = sampleVertex[std::uint32_t(k)];
                    if (graph)
                    {
                        stEdge* e = ni->findFanEdge(next);
                        if (!e) return false;
                        e->splitAt(node, *face.edgePool);
                    }
                    fresh[std::size_t(k - 1)] = node;
                    next = node;
                }
                loop.nodes.insertRange(loop.nodes.begin() + (i + 1), fresh.data(), fresh.data() + fresh.size());

                if (twin && graph)
                {
                    twinCut = true;
                    stNode* y = twin->start->hasLinkTo(ni) ? twin->start : twin->end;
                    stNode* z = twin->otherNode(y);
                    scratch.set(y->point(), z->point());
                    twinSamples.setLogicalLength(0);
                    scratch.getSamplePoints(count, twinSamples);
                    if (twinSamples.length() != std::uint32_t(count)) return false;
                    for (int k = count - 2; k >= 1 && twin; --k)
                    {
                        stNode* node = face.nodePool->allocate();
                        node->u = twinSamples[std::uint32_t(k)].x;
                        node->v = twinSamples[std::uint32_t(k)].y;
                        node->vertexIndex = sampleVertex[std::uint32_t(k)];
                        twin->splitAt(node, *face.edgePool);
                        stNode* partner = loop.nodes[i + std::uint32_t(k)];
                        stEdge* link = face.edgePool->createEdgeBetween(node, partner, 0);
                        node->addLink(link);
                        partner->addLink(link);
                        twin = y->findFanEdge(node);
                    }
                }
                if (capped) i += std::uint32_t(count - 1);
            }
        }
        if (!twinCut) return true;
    }
    s_refineBudgetHits.fetch_add(1, std::memory_order_relaxed);
    return true;
}
