/*
 * Walks the coedges around an edge and shows each as the loop it belongs to. The walk state holds
 * the edge as owner and a coedge as current element. It starts at the edge's first coedge, or at
 * the one where a loop's edge walk stands, which lets a caller cross from a loop to its
 * neighbours.
 */
#include "modeler/brep/WzBrEdgeLoopTraverser.h"

#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrException.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrWalkStateImpl.h"
#include "modeler/brep/WzIBrCoedge.h"
#include "modeler/brep/WzIBrEdge.h"
#include "modeler/brep/WzIBrLoop.h"

WzBrEdgeLoopTraverser::WzBrEdgeLoopTraverser() : WzBrTraverser(WzBrWalkKind::kEdgeLoop) {}

std::int32_t WzBrEdgeLoopTraverser::setEdge(const WzBrEdge& edge)
{
    WzBrWalkState& walk = state();
    auto* pEdge = dynamic_cast<WzIBrEdge*>(edge.implementation());
    if (!pEdge) return kWzBrUnrecoverable;
    WzIBrCoedge* pFirst = pEdge->firstCoedge();
    if (!pFirst || !walk.setOwner(pEdge, pFirst, nullptr)) return kWzBrUnsuitable;
    takeOrigin(edge.path(), edge.validationFlag());
    return kWzBrOk;
}

WzIBrCoedge* WzBrEdgeLoopTraverser::currentCoedge() const
{
    const WzBrWalkState& walk = state();
    if (!walk.isSet()) throwBrepError(kWzBrEmptyHandle);
    // The plain cast relies on both setters storing a coedge as the element.
    return static_cast<WzIBrCoedge*>(walk.element());
}

std::int32_t WzBrEdgeLoopTraverser::setFromLoopEdge(const WzBrLoopEdgeTraverser& loopEdge)
{
    WzBrWalkState& walk = state();
    // Throws when the other walk was never set, before this walk is changed.
    WzIBrCoedge* pCoedge = loopEdge.currentCoedge();
    WzIBrEdge* pEdge = pCoedge->edge();
    if (!pEdge) return kWzBrUnsuitable;
    if (!walk.setOwner(pEdge, pCoedge, nullptr)) return kWzBrNotSet;
    // Only the path comes from the other traverser; this one keeps its own flag.
    takeOrigin(loopEdge.path(), validationFlag());
    return kWzBrOk;
}

WzBrLoop& WzBrEdgeLoopTraverser::getLoop(WzBrLoop& loop) const
{
    WzIBrCoedge* pCoedge = currentCoedge();
    loop = WzBrLoop();
    fill(loop, pCoedge->loop());
    return loop;
}
