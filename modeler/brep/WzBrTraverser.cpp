/*
 * Holds what the traverser kinds have in common: a set step that checks the owner handle, finds
 * the first element and stores both in the shared walk state, and the forwarding of each step to
 * that state. The path and flag taken from the owner go into the handles filled later.
 */
#include "modeler/brep/WzBrTraverser.h"

#include "modeler/brep/WzBrEntity.h"
#include "modeler/brep/WzBrException.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrWalkStateImpl.h"
#include "modeler/brep/WzIBrComplex.h"
#include "modeler/brep/WzIBrEdge.h"
#include "modeler/brep/WzIBrFace.h"
#include "modeler/brep/WzIBrFile.h"
#include "modeler/brep/WzIBrLoop.h"
#include "modeler/brep/WzIBrShell.h"

namespace
{
// The null item of an empty handle fails these casts too, so it is refused as an owner of the
// wrong kind.
bool isOwnerOfWalk(WzBrWalkKind kind, WzIBrEntity* p)
{
    switch (kind)
    {
    case WzBrWalkKind::kBrepComplex:
    case WzBrWalkKind::kBrepFace:
    case WzBrWalkKind::kBrepEdge:
    case WzBrWalkKind::kBrepVertex: return dynamic_cast<WzIBrFile*>(p) != nullptr;
    case WzBrWalkKind::kComplexShell: return dynamic_cast<WzIBrComplex*>(p) != nullptr;
    case WzBrWalkKind::kShellFace: return dynamic_cast<WzIBrShell*>(p) != nullptr;
    case WzBrWalkKind::kFaceLoop: return dynamic_cast<WzIBrFace*>(p) != nullptr;
    case WzBrWalkKind::kLoopEdge:
    case WzBrWalkKind::kLoopVertex: return dynamic_cast<WzIBrLoop*>(p) != nullptr;
    case WzBrWalkKind::kEdgeLoop: return dynamic_cast<WzIBrEdge*>(p) != nullptr;
    }
    return false;
}
} // namespace

WzBrTraverser::WzBrTraverser(WzBrWalkKind kind) : m_pState(std::make_shared<WzBrWalkState>(kind)) {}

WzBrWalkState* WzBrTraverser::statePtr() const noexcept
{
    // The pointer is set by the constructor, which makes a WzBrWalkState, or copied from another
    // traverser, so the cast down is exact.
    return static_cast<WzBrWalkState*>(m_pState.get());
}

WzBrWalkState& WzBrTraverser::state() const
{
    if (!m_pState) throwBrepError(kWzBrEmptyHandle);
    return *statePtr();
}

bool WzBrTraverser::done() const
{
    // Without a walk state the walk counts as done, so a get-and-next loop ends before its first
    // get.
    return !m_pState || m_pState->done();
}

std::int32_t WzBrTraverser::next()
{
    if (m_pState) m_pState->next();
    return kWzBrOk;
}

std::int32_t WzBrTraverser::restart()
{
    if (m_pState) m_pState->restart();
    return kWzBrOk;
}

bool WzBrTraverser::isEqualTo(const WzBrTraverser& other) const
{
    if (!m_pState || !other.m_pState) return !m_pState && !other.m_pState;
    return m_pState->isEqualTo(other.m_pState.get());
}

std::int32_t WzBrTraverser::setFrom(const WzBrEntity& owner, std::int32_t failStatus)
{
    WzBrWalkState& walk = state();
    WzIBrEntity* pOwner = owner.implementation();
    if (!isOwnerOfWalk(walk.kind(), pOwner)) return kWzBrUnrecoverable;
    WzIBrEntity* pFirst = WzBrWalkState::firstOf(walk.kind(), pOwner);
    if (!walk.setOwner(pOwner, pFirst, nullptr)) return failStatus;
    // The path and flag are taken only once the walk has accepted the owner, so a failed set
    // leaves the earlier walk and its origin as they were.
    takeOrigin(owner.path(), owner.validationFlag());
    return kWzBrOk;
}

void WzBrTraverser::fill(WzBrEntity& handle, WzIBrEntity* pItem) const
{
    handle.setImplementation(pItem);
    handle.setOrigin(m_path, m_validationFlag);
}
