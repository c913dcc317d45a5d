/*
 * Runs a circular walk over topology links. The base traverser finds the first element with
 * firstOf and hands it to setOwner, which also sets the step budget; next then follows the links
 * until they lead back to the first element. A null current means the walk has not left the first
 * element, and a current equal to the first means it has come round, so element gives the same
 * item in both states and only done tells them apart.
 */
#include "modeler/brep/WzBrWalkStateImpl.h"

#include "modeler/brep/WzBrException.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzIBrCoedge.h"
#include "modeler/brep/WzIBrComplex.h"
#include "modeler/brep/WzIBrEdge.h"
#include "modeler/brep/WzIBrFace.h"
#include "modeler/brep/WzIBrFile.h"
#include "modeler/brep/WzIBrLoop.h"
#include "modeler/brep/WzIBrShell.h"
#include "modeler/brep/WzIBrVertex.h"

namespace
{
// Elements are stored as their entity interface; each came from the kind's
// own interface, so the casts back are exact.
template <class T>
T* asWalkKind(WzIBrEntity* p)
{
    return static_cast<T*>(p);
}
} // namespace

// Static, so that a first element can be looked up before the stored walk is touched. Null for
// both arguments asks the owner to start.
WzIBrEntity* WzBrWalkState::firstOf(WzBrWalkKind kind, WzIBrEntity* pOwner)
{
    if (!pOwner) return nullptr;
    switch (kind)
    {
    case WzBrWalkKind::kBrepComplex: return asWalkKind<WzIBrFile>(pOwner)->nextComplex(nullptr, nullptr);
    case WzBrWalkKind::kBrepFace: return asWalkKind<WzIBrFile>(pOwner)->nextFace(nullptr, nullptr);
    case WzBrWalkKind::kBrepEdge: return asWalkKind<WzIBrFile>(pOwner)->nextEdge(nullptr, nullptr);
    case WzBrWalkKind::kBrepVertex: return asWalkKind<WzIBrFile>(pOwner)->nextVertex(nullptr, nullptr);
    case WzBrWalkKind::kComplexShell: return asWalkKind<WzIBrComplex>(pOwner)->nextShell(nullptr, nullptr);
    case WzBrWalkKind::kShellFace: return asWalkKind<WzIBrShell>(pOwner)->nextFace(nullptr, nullptr);
    case WzBrWalkKind::kFaceLoop: return asWalkKind<WzIBrFace>(pOwner)->nextLoop(nullptr, nullptr);
    case WzBrWalkKind::kLoopEdge: return asWalkKind<WzIBrLoop>(pOwner)->nextCoedge(nullptr, nullptr);
    case WzBrWalkKind::kLoopVertex: return asWalkKind<WzIBrLoop>(pOwner)->nextVertex(nullptr, nullptr);
    case WzBrWalkKind::kEdgeLoop: return asWalkKind<WzIBrEdge>(pOwner)->firstCoedge();
    }
    return nullptr;
}

WzIBrEntity* WzBrWalkState::following(WzIBrEntity* p) const
{
    WzIBrEntity* o = m_pOwner;
    switch (m_kind)
    {
    case WzBrWalkKind::kBrepComplex:
        return asWalkKind<WzIBrFile>(o)->nextComplex(asWalkKind<WzIBrComplex>(m_pFirst), asWalkKind<WzIBrComplex>(p));
    case WzBrWalkKind::kBrepFace:
        return asWalkKind<WzIBrFile>(o)->nextFace(asWalkKind<WzIBrFace>(m_pFirst), asWalkKind<WzIBrFace>(p));
    case WzBrWalkKind::kBrepEdge:
        return asWalkKind<WzIBrFile>(o)->nextEdge(asWalkKind<WzIBrEdge>(m_pFirst), asWalkKind<WzIBrEdge>(p));
    case WzBrWalkKind::kBrepVertex:
        return asWalkKind<WzIBrFile>(o)->nextVertex(asWalkKind<WzIBrVertex>(m_pFirst), asWalkKind<WzIBrVertex>(p));
    case WzBrWalkKind::kComplexShell:
        return asWalkKind<WzIBrComplex>(o)->nextShell(asWalkKind<WzIBrShell>(m_pFirst), asWalkKind<WzIBrShell>(p));
    case WzBrWalkKind::kShellFace:
        return asWalkKind<WzIBrShell>(o)->nextFace(asWalkKind<WzIBrFace>(m_pFirst), asWalkKind<WzIBrFace>(p));
    case WzBrWalkKind::kFaceLoop:
        return asWalkKind<WzIBrFace>(o)->nextLoop(asWalkKind<WzIBrLoop>(m_pFirst), asWalkKind<WzIBrLoop>(p));
    case WzBrWalkKind::kLoopEdge:
        return asWalkKind<WzIBrLoop>(o)->nextCoedge(asWalkKind<WzIBrCoedge>(m_pFirst), asWalkKind<WzIBrCoedge>(p));
    case WzBrWalkKind::kLoopVertex:
        return asWalkKind<WzIBrLoop>(o)->nextVertex(asWalkKind<WzIBrVertex>(m_pFirst), asWalkKind<WzIBrVertex>(p));
    case WzBrWalkKind::kEdgeLoop:
        // The owner plays no part in this step: each coedge leads to the next use of the same
        // edge.
        return asWalkKind<WzIBrCoedge>(p)->nextPartner();
    }
    return nullptr;
}

bool WzBrWalkState::setOwner(WzIBrEntity* pOwner, WzIBrEntity* pFirst, WzIBrEntity* pStart)
{
    if (!pOwner || !pFirst) return false;
    if (m_kind == WzBrWalkKind::kEdgeLoop)
    {
        const WzIBrCoedge* pCoedge = asWalkKind<WzIBrCoedge>(pFirst);
        const WzIBrEdge* pEdge = pCoedge->edge();
        // Checked before anything is stored, so a refused coedge leaves the previous walk whole.
        if (!pEdge || pEdge != pOwner || !pCoedge->loop()) return false;
    }
    m_pOwner = pOwner;
    m_pFirst = pFirst;
    // A start equal to the first is stored as null. Stored as it is, it would make done true
    // before the first step.
    m_pCurrent = (!pStart || pStart == pFirst) ? nullptr : pStart;
    m_steps = 0;
    const WzIBrFile* pFile = pOwner->file();
    // An owner without a model gets a budget of 0, so the first next throws.
    m_budget = pFile ? pFile->recordCount() : 0;
    return true;
}

bool WzBrWalkState::done() const
{
    // A null current stands at the first element before the walk; the walk
    // is done once it comes back to it (and a walk never set is done).
    return m_pCurrent == m_pFirst;
}

void WzBrWalkState::next()
{
    if (!m_pFirst) return;
    // Counted before the step is taken: with a record count of 3, three steps may run and a fourth
    // throws, leaving the current element unchanged. A walk over A, B and C needs exactly three,
    // the last one from C back to A.
    if (++m_steps > m_budget) throwBrepError(kWzBrUnsuitable);
    WzIBrEntity* pNext = following(element());
    if (!pNext || pNext == m_pFirst)
    {
        // A missing successor ends the walk just as coming back does. Current becomes the first
        // element itself, because null would read as not started and done would stay false. One
        // more next begins a second round with a fresh count.
        m_pCurrent = m_pFirst;
        m_steps = 0;
    }
    else
        m_pCurrent = pNext;
}

void WzBrWalkState::restart()
{
    // Goes back to the first element, even when setOwner was given a different start.
    m_pCurrent = nullptr;
    m_steps = 0;
}

bool WzBrWalkState::isEqualTo(const WzIBaseTraverser* pOther) const
{
    const auto* pState = dynamic_cast<const WzBrWalkState*>(pOther);
    if (!pState) return false;
    if (m_kind == WzBrWalkKind::kEdgeLoop)
        return m_pFirst == pState->m_pFirst && element() == pState->element();
    // A finished walk equals one not yet started over the same owner, since element gives the
    // first for both.
    return m_pOwner == pState->m_pOwner && element() == pState->element();
}

bool WzBrWalkState::isNull() const
{
    return m_kind == WzBrWalkKind::kEdgeLoop ? !m_pFirst : !m_pOwner;
}
