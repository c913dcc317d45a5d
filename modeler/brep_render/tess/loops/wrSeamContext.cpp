// Registration of the seam crossings of a face's loops.

#include "modeler/brep_render/tess/loops/wrSeamContextImpl.h"

#include <cmath>

#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "runtime/errors/WzError.h"

wrSeamContext::wrSeamContext(stEdgePool* pEdgePool, stNodePool& pool, wrSurface& s, WzArray<WzGePoint3d>& pts)
    : edgePool(pEdgePool), nodePool(&pool), surface(&s), points(&pts)
{
    wrLoopRepair::makeSurfaceDomain(s, domain);
    if (std::isfinite(domain.vMin) && std::isfinite(domain.vMax))
    {
        topSide.setBound(domain.vMax);
        bottomSide.setBound(domain.vMin);
    }
    if (std::isfinite(domain.uMin) && std::isfinite(domain.uMax))
    {
        rightSide.setBound(domain.uMax);
        leftSide.setBound(domain.uMin);
    }
    vJump = s.seamJumpV();
    uJump = s.seamJumpU();
}

wrSideCrossings& wrSeamContext::side(int s)
{
    switch (s)
    {
    case kTop: return topSide;
    case kRight: return rightSide;
    case kBottom: return bottomSide;
    case kLeft: return leftSide;
    default: throw WzError_InvalidIndex();
    }
}

bool wrSeamContext::registerSeamCrossings(wrFaceTess& face, std::uint32_t i)
{
    stLoop& loop = face.loops[i];
    if (crossingIds.size() <= i) crossingIds.resize(i + 1);
    std::vector<std::int32_t>& ids = crossingIds[i];
    ids.assign(loop.nodes.length(), -1);
    if (loop.nodes.length() <= 1) return true;
    for (int s = kTop; s <= kLeft; ++s) side(s).markLength();
    const SurfaceDomain& d = domain;
    const auto coord = [](const stNode* n, int c) { return c == 0 ? n->u : n->v; };
    for (std::uint32_t q = 0; q < loop.nodes.length();)
    {
        const std::uint32_t len = loop.nodes.length();
        const std::uint32_t s = q + 1 == len ? 0 : q + 1;
        stNode* v = loop.nodes[q];
        stNode* w = loop.nodes[s];
        const bool ju = d.closedU && std::fabs(v->u - w->u) > uJump;
        const bool jv = d.closedV && std::fabs(v->v - w->v) > vJump;
        if (!ju && !jv)
        {
            ++q;
            continue;
        }
        if (d.planeOrNurbs)
        {
            const int cv = wrLoopRepair::classifyDomainPoint(d, v->point(), 1e-6);
            const int cw = wrLoopRepair::classifyDomainPoint(d, w->point(), 1e-6);
            if ((cv == 2 || cv == 3) && (cw == 2 || cw == 3))
            {
                ++q;
                continue;
            }
        }
        loop.flag = 1;
        if (ju && jv)
        {
            ++q;
            continue;
        }
        // c: the coordinate across the sides crossed, a: the one along them.
        const int c = ju ? 0 : 1;
        const int a = 1 - c;
        int exitSide, entrySide;
        std::int32_t direction;
        if (ju)
        {
            const bool toLeft = v->u > w->u;
            exitSide = toLeft ? kRight : kLeft;
            entrySide = toLeft ? kLeft : kRight;
            direction = toLeft ? -1 : 1;
        }
        else
        {
            const bool toBottom = v->v > w->v;
            exitSide = toBottom ? kTop : kBottom;
            entrySide = toBottom ? kBottom : kTop;
            direction = toBottom ? 1 : -1;
        }
        const double exitValue = c == 0 ? (exitSide == kRight ? d.uMax : d.uMin) : (exitSide == kTop ? d.vMax : d.vMin);
        const double entryValue =
            c == 0 ? (entrySide == kRight ? d.uMax : d.uMin) : (entrySide == kTop ? d.vMax : d.vMin);
        const bool vOnExit = std::fabs(coord(v, c) - exitValue) <= 1e-10;
        const bool wOnEntry = std::fabs(coord(w, c) - entryValue) <= 1e-10;
        const double along = wOnEntry ? coord(w, a) : (vOnExit ? coord(v, a) : (coord(v, a) + coord(w, a)) / 2);
        const double alongIn = vOnExit ? coord(v, a) : (wOnEntry ? coord(w, a) : (coord(v, a) + coord(w, a)) / 2);
        const auto makeNode = [&](double across, double at) {
            stNode* n = nodePool->allocate();
            (c == 0 ? n->u : n->v) = across;
            (c == 0 ? n->v : n->u) = at;
            n->vertexIndex = kNoVertex;
            return n;
        };
        std::uint32_t exitIdx = q;
        if (!(vOnExit && ids[q] == -1))
        {
            exitIdx = q + 1;
            loop.nodes.insertAt(exitIdx, makeNode(exitValue, along));
            ids.insert(ids.begin() + std::ptrdiff_t(exitIdx), -1);
        }
        stNode* exitNode = loop.nodes[exitIdx];
        const std::int32_t exitId =
            side(exitSide).append(coord(exitNode, a), direction, std::int32_t(i), ~std::int32_t(exitIdx), exitNode);
        if (exitId < 0) return false;
        ids[exitIdx] = exitId;
        const std::uint32_t n2 = loop.nodes.length();
        std::uint32_t wIdx = exitIdx + 1 == n2 ? 0 : exitIdx + 1;
        std::uint32_t entryIdx = wIdx;
        if (!(wOnEntry && ids[wIdx] == -1))
        {
            // Before W; before index 0 is the end of the chain.
            entryIdx = wIdx == 0 ? n2 : wIdx;
            loop.nodes.insertAt(entryIdx, makeNode(entryValue, alongIn));
            ids.insert(ids.begin() + std::ptrdiff_t(entryIdx), -1);
        }
        stNode* entryNode = loop.nodes[entryIdx];
        const std::int32_t entryId =
            side(entrySide).append(coord(entryNode, a), direction, std::int32_t(i), std::int32_t(entryIdx), entryNode);
        if (entryId < 0) return false;
        ids[entryIdx] = entryId;
        if (edgePool)
        {
            stEdge* twin = edgePool->allocate();
            twin->set(exitNode, entryNode, 0);
            exitNode->addLink(twin);
            entryNode->addLink(twin);
        }
        if (entryIdx <= exitIdx) break; // the cut wrapped past the chain's end
        q = entryIdx;
    }
    return true;
}

void wrSeamContext::reverseCrossings()
{
    for (int s : {kTop, kBottom, kRight, kLeft})
        if (side(s).bounded) side(s).flipDirectionsFrom(0);
}

void wrSeamContext::sortSides()
{
    rightSide.repairAlternation();
    leftSide.repairAlternation();
    topSide.repairAlternation();
    bottomSide.repairAlternation();
}
