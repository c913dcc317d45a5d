#include "modeler/brep_render/tess/mesh/wrBoundaryRefinementImpl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stLoopImpl.h"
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

// The pieces of segments cut into the piece budget only: wider than a step,
// they are walked past wherever they come up again (the chain back along a
// seam, a twin's chain, a later pass), so that one segment never makes more
// than the budget's pieces. Each cut's nodes map to the cut; its two ends
// are kept beside it.
class wrRefineCappedPieces
{
public:
    void add(stNode* a, stNode* b, const std::vector<stNode*>& nodes)
    {
        const std::uint32_t id = std::uint32_t(m_ends.size());
        m_ends.emplace_back(a, b);
        for (stNode* n : nodes) m_cut.emplace(n, id);
    }
    void beginTwin(stNode* a, stNode* b) { m_ends.emplace_back(a, b); }
    void addTwinNode(stNode* n) { m_cut.emplace(n, std::uint32_t(m_ends.size() - 1)); }
    // True when a and b are two nodes of one cut, or one of its nodes and an end.
    bool holds(const stNode* a, const stNode* b) const
    {
        if (m_cut.empty()) return false;
        const auto ia = m_cut.find(a), ib = m_cut.find(b);
        if (ia != m_cut.end() && ib != m_cut.end()) return ia->second == ib->second;
        if (ia != m_cut.end()) return isEnd(ia->second, b);
        if (ib != m_cut.end()) return isEnd(ib->second, a);
        return false;
    }

private:
    bool isEnd(std::uint32_t id, const stNode* n) const
    {
        return m_ends[id].first == n || m_ends[id].second == n;
    }
    std::unordered_map<const stNode*, std::uint32_t> m_cut;
    std::vector<std::pair<stNode*, stNode*>> m_ends;
};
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
    wrRefineCappedPieces capped;
    // Each chain is rebuilt in one pass: the nodes already walked go into
    // done, those still ahead wait on a stack (top first), and a cut or a
    // graph step pushes its nodes onto it; no node of the chain is moved
    // more than once.
    WzArray<stNode*> done;
    std::vector<stNode*> ahead;
    for (int pass = 0; pass < kRefineMaxTwinPasses; ++pass)
    {
        bool twinCut = false;
        for (std::uint32_t l = 0; l < face.loops.length(); ++l)
        {
            stLoop& loop = face.loops[l];
            const std::uint32_t oldLength = loop.nodes.length();
            if (oldLength == 0) continue;
            done = WzArray<stNode*>(oldLength, loop.nodes.growLength());
            ahead.assign(loop.nodes.begin() + 1, loop.nodes.end());
            std::reverse(ahead.begin(), ahead.end());
            stNode* const first = loop.nodes[0];
            stNode* ni = first;
            // A failed refinement leaves the chain as far as it got.
            const auto giveUp = [&] {
                done.append(ni);
                for (std::size_t k = ahead.size(); k-- > 0;) done.append(ahead[k]);
                loop.nodes.swap(done);
                return false;
            };
            for (;;)
            {
                // The chain is done, ni, then ahead from its top; past the
                // last node comes the first again.
                const bool last = ahead.empty();
                stNode* nj = last ? first : ahead.back();
                if (graph && !ni->hasFanEdgeTo(nj))
                {
                    const stNode* p = nullptr;
                    if (!done.isEmpty())
                        p = done.last();
                    else if (last)
                        p = ni;
                    else
                        p = ahead.front() != ni || ahead.size() < 2 ? ahead.front() : ahead[1];
                    for (stEdge* e : ni->fan)
                        if (!e->isIncident(p))
                        {
                            if (++graphSteps > kRefineMaxGraphSteps) return giveUp();
                            nj = e->otherNode(ni);
                            ahead.push_back(nj);
                            break;
                        }
                }
                const bool wrapped = nj == first && ahead.empty();
                const WzGePoint2d a = ni->point(), b = nj->point();
                const double du = std::fabs(a.x - b.x), dv = std::fabs(a.y - b.y);
                if ((!(du > passU) && !(dv > passV)) || capped.holds(ni, nj))
                {
                    done.append(ni);
                    if (ahead.empty()) break;
                    ni = ahead.back();
                    ahead.pop_back();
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
                // the walk then moves on past them, and they are never cut
                // again (neither they nor their twins, in no chain or pass).
                const bool overBudget = !(m <= kRefineMaxPieces + 1.0);
                if (overBudget)
                {
                    m = kRefineMaxPieces + 1.0;
                    s_refineBudgetHits.fetch_add(1, std::memory_order_relaxed);
                }
                const int count = int(m);
                scratch.set(a, b);
                samples.setLogicalLength(0);
                scratch.getSamplePoints(count, samples);
                if (samples.length() != std::uint32_t(count)) return giveUp();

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
                // splitting the piece of the old edge next to ni.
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
                        if (!e) return giveUp();
                        e->splitAt(node, *face.edgePool);
                    }
                    fresh[std::size_t(k - 1)] = node;
                    next = node;
                }
                if (overBudget) capped.add(ni, nj, fresh);

                if (twin && graph)
                {
                    twinCut = true;
                    stNode* y = twin->start->hasLinkTo(ni) ? twin->start : twin->end;
                    stNode* z = twin->otherNode(y);
                    scratch.set(y->point(), z->point());
                    twinSamples.setLogicalLength(0);
                    scratch.getSamplePoints(count, twinSamples);
                    if (twinSamples.length() != std::uint32_t(count)) return giveUp();
                    if (overBudget) capped.beginTwin(y, z);
                    for (int k = count - 2; k >= 1 && twin; --k)
                    {
                        stNode* node = face.nodePool->allocate();
                        node->u = twinSamples[std::uint32_t(k)].x;
                        node->v = twinSamples[std::uint32_t(k)].y;
                        node->vertexIndex = sampleVertex[std::uint32_t(k)];
                        twin->splitAt(node, *face.edgePool);
                        stNode* partner = fresh[std::size_t(k - 1)];
                        stEdge* link = face.edgePool->createEdgeBetween(node, partner, 0);
                        node->addLink(link);
                        partner->addLink(link);
                        if (overBudget) capped.addTwinNode(node);
                        twin = y->findFanEdge(node);
                    }
                }
                if (overBudget)
                {
                    // On to nj (or the end when nj is the first node again).
                    done.append(ni);
                    for (stNode* node : fresh) done.append(node);
                    if (wrapped) break;
                    ni = ahead.back();
                    ahead.pop_back();
                }
                else
                    // The pieces are walked next, from ni on.
                    for (std::size_t k = fresh.size(); k-- > 0;) ahead.push_back(fresh[k]);
            }
            loop.nodes.swap(done);
        }
        if (!twinCut) return true;
    }
    s_refineBudgetHits.fetch_add(1, std::memory_order_relaxed);
    return true;
}
