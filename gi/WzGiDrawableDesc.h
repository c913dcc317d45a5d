#pragma once
// One drawable being drawn; lives on the stack of draw. The conveyor nodes
// read it through their context: the selection nodes keep what they learnt
// of the drawable in its selection state.

#include <cstdint>

#include "gi/WzGiPathNode.h"

class WzGiDrawable;

class WzGiDrawableDesc : public WzGiPathNode
{
public:
    const WzGiPathNode* parent() const override { return m_pParent; }
    WzDbObjectId persistentDrawableId() const override { return m_id; }
    const WzGiDrawable* transientDrawable() const override { return m_id.isNull() ? m_pDrawable : nullptr; }
    std::int64_t selectionMarker() const override { return m_marker; }

    WzGiDrawableDesc* m_pParent = nullptr;
    WzDbObjectId m_id;
    WzGiDrawable* m_pDrawable = nullptr;
    std::uint32_t m_flags = 0;
    std::int64_t m_marker = 0;
    // Bits of the selection pass in progress (the selection nodes' own);
    // mutable: the nodes see the descriptor through a const context.
    mutable std::uint32_t m_selectionState = 0;
};
