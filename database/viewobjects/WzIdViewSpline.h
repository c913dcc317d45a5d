#pragma once
// A spline of one drawing view: drawn only in the viewport it belongs to (with its control frame under SPLFRAME).

#include "database/curves/WzDbSpline.h"

class WzIdViewSpline : public WzDbSpline
{
    WZ_RX_DECLARE_MEMBERS(WzIdViewSpline)
    WZ_DB_FILES_OWN_STATE(WzDbSpline)

    static WzSmartPtr<WzIdViewSpline> createObject();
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
    explicit WzIdViewSpline(WzDbSplineImpl* pImpl) noexcept : WzDbSpline(pImpl) {}

private:
    WzDbObjectId m_viewportId;
};
