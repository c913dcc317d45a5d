/*
 * Starts a walk over a body's edges with the base's setFrom and hands out the walk state's current
 * element as a handle.
 */
#include "modeler/brep/WzBrBrepEdgeTraverser.h"

#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrWalkStateImpl.h"

WzBrBrepEdgeTraverser::WzBrBrepEdgeTraverser() : WzBrTraverser(WzBrWalkKind::kBrepEdge) {}

std::int32_t WzBrBrepEdgeTraverser::setBrep(const WzBrBrep& brep)
{
    return setFrom(brep, kWzBrNotSet);
}

WzBrEdge& WzBrBrepEdgeTraverser::getEdge(WzBrEdge& edge) const
{
    // Drops the caller's old item, path and flag.
    edge = WzBrEdge();
    fill(edge, state().element());
    return edge;
}
