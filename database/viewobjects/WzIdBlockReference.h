#pragma once
// A block reference of one drawing view: drawn only in the viewport it belongs to.

#include "database/blockref/WzDbBlockReference.h"

class WzIdBlockReference : public WzDbBlockReference
{
    WZ_RX_DECLARE_MEMBERS(WzIdBlockReference)
    WZ_DB_FILES_OWN_STATE(WzDbBlockReference)

    static WzSmartPtr<WzIdBlockReference> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The paper-space viewport the object belongs to (null when made).
    WzDbObjectId viewportId() const;
    void setViewportId(const WzDbObjectId& id);

    // In the paper-space block drawn as the parent draws; elsewhere nothing
    // here (false), the view being drawn in its own viewport only.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    // No entities, no error.
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    void copyContentsFrom(const WzRxObject* pSource) override;
    // The parent's fields, then the viewport as a soft pointer.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // A plain reference of the same block; placed through the viewport onto
    // its layout when the viewport opens (into the viewport's block unless a
    // block is given), otherwise into this reference's block.
    WzResult subExplodeToBlock(WzDbBlockTableRecord* pBlock, WzDbObjectIdArray* pIds) const override;

protected:
    explicit WzIdBlockReference(WzDbBlockReferenceImpl* pImpl) noexcept : WzDbBlockReference(pImpl) {}

private:
    WzDbObjectId m_viewportId;
};
