/*
 * Walks the coedges of a loop and gives for each its edge, curves and sense. The walk state holds
 * the loop as owner and a coedge as current element, and the curve and sense queries need both. A
 * walk starts at the loop's first coedge or at the coedge where an edge's loop walk stands.
 */
#include "modeler/brep/WzBrLoopEdgeTraverser.h"

#include <memory>

#include "geometry/curves/WzGeCurve3d.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrEdgeLoopTraverser.h"
#include "modeler/brep/WzBrException.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrWalkStateImpl.h"
#include "modeler/brep/WzIBrCoedge.h"
#include "modeler/brep/WzIBrEdge.h"
#include "modeler/brep/WzIBrLoop.h"

WzBrLoopEdgeTraverser::WzBrLoopEdgeTraverser() : WzBrTraverser(WzBrWalkKind::kLoopEdge) {}

std::int32_t WzBrLoopEdgeTraverser::setLoop(const WzBrLoop& loop)
{
    WzBrWalkState& walk = state();
    auto* pLoop = dynamic_cast<WzIBrLoop*>(loop.implementation());
    if (!pLoop) return kWzBrUnrecoverable;
    WzIBrCoedge* pFirst = pLoop->nextCoedge(nullptr, nullptr);
    // A loop without a coedge skips the edge checks and leaves the decision to setOwner.
    if (pFirst)
    {
        const WzIBrEdge* pEdge = pFirst->edge();
        if (!pEdge) return kWzBrUnsuitable;
        // This kind is also reported for an edge with no curve, so the curve is built once to tell
        // the two apart and freed at once. Other kinds pass without that cost.
        if (pEdge->curveKind() == kExternalCurve3d)
        {
            const std::unique_ptr<WzGeCurve3d> pCurve(pEdge->curve());
            if (!pCurve) return kWzBrUnsuitable;
        }
    }
    if (!walk.setOwner(pLoop, pFirst, nullptr)) return kWzBrUnsuitable;
    takeOrigin(loop.path(), loop.validationFlag());
    return kWzBrOk;
}

WzIBrCoedge* WzBrLoopEdgeTraverser::currentCoedge() const
{
    const WzBrWalkState& walk = state();
    if (!walk.isSet()) throwBrepError(kWzBrEmptyHandle);
    return static_cast<WzIBrCoedge*>(walk.element());
}

std::int32_t WzBrLoopEdgeTraverser::setFromEdgeLoop(const WzBrEdgeLoopTraverser& edgeLoop)
{
    WzBrWalkState& walk = state();
    WzIBrCoedge* pCoedge = edgeLoop.currentCoedge();
    WzIBrLoop* pLoop = pCoedge->loop();
    if (!walk.setOwner(pLoop, pCoedge, nullptr)) return kWzBrNotSet;
    // The path follows the other traverser, but the flag stays this one's own.
    takeOrigin(edgeLoop.path(), validationFlag());
    return kWzBrOk;
}

WzBrEdge& WzBrLoopEdgeTraverser::getEdge(WzBrEdge& edge) const
{
    WzIBrCoedge* pCoedge = currentCoedge();
    edge = WzBrEdge();
    fill(edge, pCoedge->edge());
    return edge;
}

WzBrLoop& WzBrLoopEdgeTraverser::getLoop(WzBrLoop& loop) const
{
    loop = WzBrLoop();
    // The loop is the walk's owner, so the current coedge is not needed.
    fill(loop, state().owner());
    return loop;
}

std::int32_t WzBrLoopEdgeTraverser::getParameterCurve(WzGeNurbCurve2d& curve) const
{
    // Comes first because it throws for a walk never set, before the owner is used.
    const WzIBrCoedge* pCoedge = currentCoedge();
    // The plain cast holds because both setters store a loop as owner.
    const auto* pLoop = static_cast<const WzIBrLoop*>(state().owner());
    return pLoop->paramCurve(pCoedge, curve) ? kWzBrOk : kWzBrDegenerateGeometry;
}

WzGeCurve3d* WzBrLoopEdgeTraverser::getCoedgeCurve() const
{
    const WzIBrCoedge* pCoedge = currentCoedge();
    // The loop makes the curve, so it gets the coedge as an argument.
    return static_cast<const WzIBrLoop*>(state().owner())->newCoedgeCurve(pCoedge);
}

bool WzBrLoopEdgeTraverser::getCoedgeSense() const
{
    // Rejects a walk never set before the owner is dereferenced.
    const WzIBrCoedge* pCoedge = currentCoedge();
    return static_cast<const WzIBrLoop*>(state().owner())->coedgeSense(pCoedge);
}
