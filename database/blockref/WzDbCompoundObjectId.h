#pragma once
// An object named together with the chain of block references it is reached
// through (selection paths). It owns its implementation, a block-reference
// path; without one it is the empty compound id.

#include "database/blockref/WzDbCompoundObjectIdImpl.h"

class WzDbCompoundObjectId : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbCompoundObjectId)

    WzDbCompoundObjectId() = default;
    WzDbCompoundObjectId(const WzDbCompoundObjectId&) = delete;
    WzDbCompoundObjectId& operator=(const WzDbCompoundObjectId&) = delete;
    ~WzDbCompoundObjectId() override = default;

    static WzSmartPtr<WzDbCompoundObjectId> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // The one empty compound id of the process.
    static const WzDbCompoundObjectId& empty();

    // Null for the empty compound id.
    WzDbCompoundObjectIdImpl* impl() const noexcept { return m_pImpl.get(); }
    void setImpl(WzDbCompoundObjectIdImpl* pImpl) { m_pImpl = WzSmartPtr<WzDbCompoundObjectIdImpl>(pImpl); }

private:
    WzSmartPtr<WzDbCompoundObjectIdImpl> m_pImpl;
};
