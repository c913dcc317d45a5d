#pragma once
// A circle of one drawing view: drawn only in the viewport it belongs to.

#include "database/curves/WzDbCircle.h"

class WzIdViewCircle : public WzDbCircle
{
    WZ_RX_DECLARE_MEMBERS(WzIdViewCircle)
    WZ_DB_FILES_OWN_STATE(WzDbCircle)

    static WzSmartPtr<WzIdViewCircle> createObject();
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

protected:
    explicit WzIdViewCircle(WzDbCircleImpl* pImpl) noexcept : WzDbCircle(pImpl) {}

private:
    WzDbObjectId m_viewportId;
};
