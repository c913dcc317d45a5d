/*
 * Starts a walk over a body's vertices with the base's setFrom and hands out the walk state's
 * current element as a handle.
 */
#include "modeler/brep/WzBrBrepVertexTraverser.h"

#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrWalkStateImpl.h"

WzBrBrepVertexTraverser::WzBrBrepVertexTraverser() : WzBrTraverser(WzBrWalkKind::kBrepVertex) {}

std::int32_t WzBrBrepVertexTraverser::setBrep(const WzBrBrep& brep)
{
    return setFrom(brep, kWzBrNotSet);
}

WzBrVertex& WzBrBrepVertexTraverser::getVertex(WzBrVertex& vertex) const
{
    // Drops the caller's old item, path and flag.
    vertex = WzBrVertex();
    fill(vertex, state().element());
    return vertex;
}
