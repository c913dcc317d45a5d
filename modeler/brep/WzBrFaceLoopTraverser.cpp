/*
 * Starts a walk over a face's loops with the base's setFrom and hands out the walk state's current
 * element as a handle.
 */
#include "modeler/brep/WzBrFaceLoopTraverser.h"

#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrWalkStateImpl.h"

WzBrFaceLoopTraverser::WzBrFaceLoopTraverser() : WzBrTraverser(WzBrWalkKind::kFaceLoop) {}

std::int32_t WzBrFaceLoopTraverser::setFace(const WzBrFace& face)
{
    return setFrom(face, kWzBrNotSet);
}

WzBrLoop& WzBrFaceLoopTraverser::getLoop(WzBrLoop& loop) const
{
    // Drops the caller's old item, path and flag.
    loop = WzBrLoop();
    fill(loop, state().element());
    return loop;
}
