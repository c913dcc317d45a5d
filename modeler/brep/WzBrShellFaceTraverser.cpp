/*
 * Sets a face walk from a shell through the base traverser's common set step, and gives out the
 * current face with the walk's path and flag.
 */
#include "modeler/brep/WzBrShellFaceTraverser.h"

#include "modeler/brep/WzBrShell.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrWalkStateImpl.h"

WzBrShellFaceTraverser::WzBrShellFaceTraverser() : WzBrTraverser(WzBrWalkKind::kShellFace) {}

std::int32_t WzBrShellFaceTraverser::setShell(const WzBrShell& shell)
{
    return setFrom(shell, kWzBrNotSet);
}

WzBrFace& WzBrShellFaceTraverser::getFace(WzBrFace& face) const
{
    face = WzBrFace();
    fill(face, state().element());
    return face;
}
