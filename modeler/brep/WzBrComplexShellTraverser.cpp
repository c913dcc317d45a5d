/*
 * Starts a walk over a complex's shells with the base's setFrom and hands out the walk state's
 * current element as a handle.
 */
#include "modeler/brep/WzBrComplexShellTraverser.h"

#include "modeler/brep/WzBrComplex.h"
#include "modeler/brep/WzBrShell.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrWalkStateImpl.h"

WzBrComplexShellTraverser::WzBrComplexShellTraverser() : WzBrTraverser(WzBrWalkKind::kComplexShell) {}

std::int32_t WzBrComplexShellTraverser::setComplex(const WzBrComplex& complex)
{
    return setFrom(complex, kWzBrNotSet);
}

WzBrShell& WzBrComplexShellTraverser::getShell(WzBrShell& shell) const
{
    // Clears the item, path and flag the caller's handle still held.
    shell = WzBrShell();
    fill(shell, state().element());
    return shell;
}
