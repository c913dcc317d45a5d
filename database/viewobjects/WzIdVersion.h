#pragma once
// The version record of a drawing's view objects: kept and filed, its
// number meaning nothing here.

#include "database/objectmodel/WzDbObject.h"

class WzIdVersion : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzIdVersion)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzIdVersion> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // A 32-bit version, read and dropped; written as 1.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;

protected:
    explicit WzIdVersion(WzDbObjectImpl* pImpl) noexcept : WzDbObject(pImpl) {}
};
