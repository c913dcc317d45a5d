#pragma once
// Shared block contents made without a block node: an empty definition and
// a reference placed at the origin over it, for tests of what update states
// and their chains do with them.

#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"

namespace gstest
{
inline WzSmartPtr<WzGsSharedRefDefinition> gsNewSharedDefinition()
{
    return WzSmartPtr<WzGsSharedRefDefinition>(new WzGsSharedRefDefinition(wzGsNewImpl<WzGsReferenceImpl>()),
                                               kWzAttach);
}

inline WzSmartPtr<WzGsSharedReferenceImpl> gsNewSharedReference(WzSmartPtr<WzGsSharedRefDefinition> definition)
{
    WzGsReferencePlacement placement;
    placement.decompose(WzGeMatrix3d());
    return WzSmartPtr<WzGsSharedReferenceImpl>(new WzGsSharedReferenceImpl(std::move(definition), placement),
                                               kWzAttach);
}
}  // namespace gstest
