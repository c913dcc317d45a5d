// Assembly of a face's boundary loops from runs of parameter points.

#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrFaceLoopTraverser.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeWiresImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "runtime/errors/WzError.h"

std::atomic<std::uint64_t> wrFaceTess::mismatchedUses{0};

namespace
{
constexpr double kNoBox = -std::numeric_limits<double>::infinity();
} // namespace

wrFaceTess::wrFaceTess(wrSurface* pSurface, WzArray<WzGePoint3d>* pPoints, stEdgePool* pEdgePool,
                       stNodePool* pNodePool)
    : loops(0, -100), edgePool(pEdgePool), nodePool(pNodePool), points(pPoints), surface(pSurface),
      paramBox{kNoBox, kNoBox, kNoBox, kNoBox}
{
}

bool wrFaceTess::buildLoopsFromWires(const WzBrFace& face, const wrEdgeWires& wires)
{
    WzBrFaceLoopTraverser faceLoops;
    if (faceLoops.setFace(face) != kWzBrOk) return true;
    for (; !faceLoops.done(); faceLoops.next())
    {
        WzBrLoop loop;
        faceLoops.getLoop(loop);
        WzBrLoopEdgeTraverser walk;
        const std::int32_t status = walk.setLoop(loop);
        startLoop();
        if (status == kWzBrUnsuitable)
        {
            const wrVertexLoopWire* pRecord = wires.findVertexLoop(loop);
            if (!pRecord) return false;
            const wrVertexLoopUse* pUse = nullptr;
            for (const wrVertexLoopUse& use : pRecord->uses)
                if (use.loop.isEqualTo(loop)) pUse = &use;
            if (!pUse) return false;
            if (!pUse->uvPoints.empty() && pUse->uvPoints.size() == pRecord->pointIndices.size())
            {
                WzArray<WzGePoint2d> run;
                for (const WzGePoint2d& p : pUse->uvPoints) run.append(p);
                appendRun(run, pRecord->pointIndices.data(), false);
            }
            else if (pUse->uvPoints.size() != pRecord->pointIndices.size())
                ++mismatchedUses;
        }
        else if (status == kWzBrOk)
        {
            for (; !walk.done(); walk.next())
            {
                WzBrEdge edge;
                walk.getEdge(edge);
                const bool forward = walk.getCoedgeSense() == edge.getOrientToCurve();
                const wrEdgeWire* pWire = wires.findWire(edge);
                if (!pWire) return false;
                const wrWireFaceUse* pUse = pWire->findUse(walk.currentCoedge());
                if (!pUse) return false;
                if (pUse->uvPoints.size() != pWire->pointCount())
                {
                    ++mismatchedUses;
                    continue;
                }
                if (pUse->uvPoints.empty()) continue;
                std::vector<WzGePoint2d> uvs(pUse->uvPoints);
                std::vector<std::uint32_t> indices(pWire->pointIndices);
                if (!forward)
                {
                    std::reverse(uvs.begin(), uvs.end());
                    std::reverse(indices.begin(), indices.end());
                }
                WzArray<WzGePoint2d> run;
                for (const WzGePoint2d& p : uvs) run.append(p);
                appendRun(run, indices.data(), pWire->isNurbs);
            }
        }
        closeLoop();
    }
    return true;
}

stLoop& wrFaceTess::appendLoop()
{
    loops.append(stLoop());
    return loops[loops.length() - 1];
}

void wrFaceTess::startLoop()
{
    appendLoop();
    firstRunNurbs = false;
    lastRunNurbs = false;
}

void wrFaceTess::appendRun(const WzArray<WzGePoint2d>& pts, const std::uint32_t* pIndices, bool nurbs)
{
    if (loops.isEmpty()) throw WzError_InvalidIndex();
    stLoop& loop = loops[loops.length() - 1];
    if (!pts.isEmpty())
    {
        std::uint32_t from = 0;
        if (loopEnd > 0 && !loop.nodes.isEmpty())
        {
            stNode* last = loop.nodes[loop.nodes.length() - 1];
            const WzGePoint2d p0 = pts[0];
            if (!poleJoined(last->point(), p0, 1e-8))
            {
                // The run's first point is the vertex the last node stands for.
                from = 1;
                if (!nurbs && lastRunNurbs)
                {
                    last->u = p0.x;
                    last->v = p0.y;
                    last->vertexIndex = pIndices ? std::int32_t(pIndices[0]) : kNoVertex;
                }
                else if (nurbs == lastRunNurbs && !last->point().isEqualTo(p0))
                {
                    stNode* bridge = nodePool->allocate();
                    bridge->u = p0.x;
                    bridge->v = p0.y;
                    bridge->vertexIndex = last->vertexIndex;
                    const WzGeTolerance tol(1e-10, 1e-10);
                    if (bridge->coincides(*last, surface->geSurface(), *points, tol)) loop.nodes.append(bridge);
                    else bridge->detach();
                }
            }
        }
        if (loopEnd == 0) firstRunNurbs = nurbs;
        for (std::uint32_t k = from; k < pts.length(); ++k)
        {
            stNode* node = nodePool->allocate();
            node->u = pts[k].x;
            node->v = pts[k].y;
            node->vertexIndex = pIndices ? std::int32_t(pIndices[k]) : kNoVertex;
            loop.nodes.append(node);
        }
    }
    lastRunNurbs = nurbs;
    loopEnd = std::int32_t(loop.nodes.length());
}

void wrFaceTess::closeLoop()
{
    if (loops.isEmpty()) throw WzError_InvalidIndex();
    stLoop& loop = loops[loops.length() - 1];
    const std::uint32_t n = loop.nodes.length();
    if (n > 2)
    {
        if (lastLoopPoleJoined(0, n - 1, 1e-8))
        {
            if (!loop.nodes[0]->point().isEqualTo(loop.nodes[n - 1]->point())) loop.nodes.append(loop.nodes[0]);
        }
        else
        {
            if (lastRunNurbs && !firstRunNurbs) loop.nodes[n - 1] = loop.nodes[0];
            else if (!lastRunNurbs && firstRunNurbs) loop.nodes[0] = loop.nodes[n - 1];
            if (!loop.nodes[0]->point().isEqualTo(loop.nodes[n - 1]->point())) loop.nodes[n - 1] = loop.nodes[0];
        }
    }
    loopEnd = 0;
    firstRunNurbs = true;
    lastRunNurbs = true;
}

void wrFaceTess::closeAllLoops()
{
    for (std::uint32_t i = 0; i < loops.length(); ++i)
    {
        stLoop& loop = loops[i];
        const std::uint32_t n = loop.nodes.length();
        if (n == 0) throw WzError_InvalidIndex();
        if (loop.nodes[0]->point().isEqualTo(loop.nodes[n - 1]->point())) loop.nodes[n - 1] = loop.nodes[0];
        else loop.nodes.append(loop.nodes[0]);
    }
}

void wrFaceTess::swapLoopKinds()
{
    for (std::uint32_t i = 0; i < loops.length(); ++i)
    {
        stLoop& loop = loops[i];
        const std::int32_t low = (loop.kind & 1) ? 2 : 1;
        loop.kind = (loop.kind & ~3) | low;
    }
}

bool wrFaceTess::removeDegenerateLoops()
{
    const double a = degenerateAreaTolerance();
    for (std::uint32_t i = 0; i < loops.length();)
    {
        const stLoop& loop = loops[i];
        bool keep = false;
        if (loop.nodes.length() > 2)
        {
            const double area = loopSignedArea2(loop);
            keep = area > a || area < -a;
        }
        if (keep) ++i;
        else loops.removeAt(i);
    }
    return loops.isEmpty();
}

wrLoopBox wrFaceTess::parameterBox()
{
    if (paramBox.umin == kNoBox || paramBox.vmin == kNoBox || paramBox.umax == kNoBox || paramBox.vmax == kNoBox)
        faceParamBox(paramBox, loops);
    return paramBox;
}

void wrFaceTess::resetParameterBox() noexcept
{
    paramBox = {kNoBox, kNoBox, kNoBox, kNoBox};
}

double wrFaceTess::degenerateAreaTolerance()
{
    const wrLoopBox box = parameterBox();
    const double t = 0.001 * std::min(box.umax - box.umin, box.vmax - box.vmin);
    return std::min(t * t, 1e-7);
}

bool wrFaceTess::poleJoined(const WzGePoint2d& a, const WzGePoint2d& b, double t) const
{
    if (!surface || !surface->isDegenerateSide(15)) return false;
    if (a.isEqualTo(b, WzGeTolerance(t, t))) return false;
    WzGeInterval iu(1e-12), iv(1e-12);
    surface->geSurface().getEnvelope(iu, iv);
    if (std::fabs(a.x - b.x) <= t &&
        ((surface->isDegenerateSide(wrSurface::kUMinDegenerate) && std::fabs(a.x - iu.lowerBound()) <= t) ||
         (surface->isDegenerateSide(wrSurface::kUMaxDegenerate) && std::fabs(a.x - iu.upperBound()) <= t)))
        return true;
    if (std::fabs(a.y - b.y) <= t &&
        ((surface->isDegenerateSide(wrSurface::kVMinDegenerate) && std::fabs(a.y - iv.lowerBound()) <= t) ||
         (surface->isDegenerateSide(wrSurface::kVMaxDegenerate) && std::fabs(a.y - iv.upperBound()) <= t)))
        return true;
    return false;
}

bool wrFaceTess::lastLoopPoleJoined(std::uint32_t i, std::uint32_t j, double t) const
{
    if (loops.isEmpty()) throw WzError_InvalidIndex();
    const stLoop& loop = loops[loops.length() - 1];
    return poleJoined(loop.nodes[i]->point(), loop.nodes[j]->point(), t);
}

std::uint32_t wrFaceTess::loopNodeCount() const noexcept
{
    std::uint32_t n = 0;
    for (const stLoop& loop : loops) n += loop.nodes.length();
    return n;
}

stLoop& wrFaceTess::loopAt(std::uint32_t i)
{
    return loops.at(i);
}

stNode** wrFaceTess::firstSlot(stLoop& loop)
{
    return loop.nodes.isEmpty() ? nullptr : loop.nodes.asArrayPtr();
}

stEdge* wrFaceTess::boundaryEdgeAt(std::uint32_t n) const
{
    for (const stLoop& loop : loops)
    {
        const std::uint32_t len = loop.nodes.length();
        if (n < len) return loop.nodes[n]->findFanEdge(loop.nodes[(n + 1) % len]);
        n -= len;
    }
    throw WzError_InvalidIndex();
}

bool wrFaceTess::hasCounterClockwiseLoop() const noexcept
{
    for (const stLoop& loop : loops)
        if (loop.kind & stLoop::kCounterClockwise) return true;
    return false;
}

bool hasNoMarkedOrClockwiseLoop(const WzArray<stLoop>& loops) noexcept
{
    for (const stLoop& loop : loops)
        if (loop.flag != 0 || (loop.kind & stLoop::kClockwise)) return false;
    return true;
}

void clearLoops(WzArray<stLoop>& loops)
{
    loops.setLogicalLength(0);
}

void loopParamBox(wrLoopBox& box, const stLoop& loop)
{
    if (loop.nodes.isEmpty()) return;
    wrLoopBox b{loop.nodes[0]->u, loop.nodes[0]->v, loop.nodes[0]->u, loop.nodes[0]->v};
    for (const stNode* node : loop.nodes)
    {
        b.umin = std::min(b.umin, node->u);
        b.vmin = std::min(b.vmin, node->v);
        b.umax = std::max(b.umax, node->u);
        b.vmax = std::max(b.vmax, node->v);
    }
    box = b;
}

void faceParamBox(wrLoopBox& box, const WzArray<stLoop>& loops)
{
    if (loops.isEmpty()) return;
    bool any = false;
    wrLoopBox b{0, 0, 0, 0};
    for (const stLoop& loop : loops)
    {
        if (loop.nodes.isEmpty()) continue;
        wrLoopBox one{};
        loopParamBox(one, loop);
        if (!any) b = one;
        else b = {std::min(b.umin, one.umin), std::min(b.vmin, one.vmin), std::max(b.umax, one.umax),
                  std::max(b.vmax, one.vmax)};
        any = true;
    }
    box = b;
}
