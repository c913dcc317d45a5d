/*
 * Starts a walk over a body's complexes with the base's setFrom and hands out the walk state's
 * current element as a handle.
 */
#include "modeler/brep/WzBrBrepComplexTraverser.h"

#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrComplex.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrWalkStateImpl.h"

WzBrBrepComplexTraverser::WzBrBrepComplexTraverser() : WzBrTraverser(WzBrWalkKind::kBrepComplex) {}

std::int32_t WzBrBrepComplexTraverser::setBrep(const WzBrBrep& brep)
{
    return setFrom(brep, kWzBrNotSet);
}

WzBrComplex& WzBrBrepComplexTraverser::getComplex(WzBrComplex& complex) const
{
    // Clears the item, path and flag the caller's handle still held.
    complex = WzBrComplex();
    fill(complex, state().element());
    return complex;
}
