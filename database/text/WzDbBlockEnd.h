#pragma once
// The marker entity that closes a block definition: no geometry, no data of
// its own beyond the entity's.

#include "database/entities/WzDbEntity.h"

class WzDbBlockEndImpl;

class WzDbBlockEnd : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbBlockEnd)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbBlockEnd> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // Always 35 "Invalid extents".
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;

protected:
    explicit WzDbBlockEnd(WzDbBlockEndImpl* pImpl) noexcept;
};

using WzDbBlockEndPtr = WzSmartPtr<WzDbBlockEnd>;
