/*
 * Starts a walk over a body's faces with the base's setFrom and hands out the walk state's current
 * element as a handle.
 */
#include "modeler/brep/WzBrBrepFaceTraverser.h"

#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrWalkStateImpl.h"

WzBrBrepFaceTraverser::WzBrBrepFaceTraverser() : WzBrTraverser(WzBrWalkKind::kBrepFace) {}

std::int32_t WzBrBrepFaceTraverser::setBrep(const WzBrBrep& brep)
{
    return setFrom(brep, kWzBrNotSet);
}

WzBrFace& WzBrBrepFaceTraverser::getFace(WzBrFace& face) const
{
    // Drops the caller's old item, path and flag.
    face = WzBrFace();
    fill(face, state().element());
    return face;
}
