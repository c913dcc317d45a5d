#pragma once
// The walk state of every traverser kind: the owner, its first element and
// the current one (null: at the first). The owner's next-operations come
// back to the first element after the last; topology read from a file may
// not, so a walk counts its steps and past the model's record count `next`
// throws 3020 instead of running on.

#include <cstdint>

#include "modeler/brep/WzIBaseTraverser.h"

class WzIBrEntity;

enum class WzBrWalkKind : std::uint8_t
{
    kBrepComplex,
    kBrepFace,
    kBrepEdge,
    kBrepVertex,
    kComplexShell,
    kShellFace,
    kFaceLoop,
    kLoopEdge,
    kLoopVertex,
    kEdgeLoop,
};

class WzBrWalkState : public WzIBaseTraverser
{
public:
    explicit WzBrWalkState(WzBrWalkKind kind) noexcept : m_kind(kind) {}

    WzBrWalkKind kind() const noexcept { return m_kind; }
    // False (nothing stored) without owner or first element; for the
    // edge-loop kind also when the coedge is not the edge's or has no loop.
    bool setOwner(WzIBrEntity* pOwner, WzIBrEntity* pFirst, WzIBrEntity* pStart);
    // The owner's first element, by the kind (null when none).
    static WzIBrEntity* firstOf(WzBrWalkKind kind, WzIBrEntity* pOwner);

    WzIBrEntity* owner() const noexcept { return m_pOwner; }
    WzIBrEntity* first() const noexcept { return m_pFirst; }
    WzIBrEntity* element() const noexcept { return m_pCurrent ? m_pCurrent : m_pFirst; }
    bool isSet() const noexcept { return m_pFirst != nullptr; }

    bool done() const override;
    void next() override;
    void restart() override;
    bool isEqualTo(const WzIBaseTraverser* pOther) const override;
    bool isNull() const override;

private:
    WzIBrEntity* following(WzIBrEntity* pElement) const;

    WzBrWalkKind m_kind;
    WzIBrEntity* m_pOwner = nullptr;
    WzIBrEntity* m_pFirst = nullptr;
    WzIBrEntity* m_pCurrent = nullptr;
    std::int64_t m_steps = 0;
    std::int64_t m_budget = 0;
};
