/*
 * Walks a loop's vertices on the base traverser's shared walk state, and gives each one out in a
 * handle that is emptied before it is filled again.
 */
#include "modeler/brep/WzBrLoopVertexTraverser.h"

#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrWalkStateImpl.h"

WzBrLoopVertexTraverser::WzBrLoopVertexTraverser() : WzBrTraverser(WzBrWalkKind::kLoopVertex) {}

std::int32_t WzBrLoopVertexTraverser::setLoop(const WzBrLoop& loop)
{
    return setFrom(loop, kWzBrNotSet);
}

WzBrVertex& WzBrLoopVertexTraverser::getVertex(WzBrVertex& vertex) const
{
    vertex = WzBrVertex();
    fill(vertex, state().element());
    return vertex;
}
