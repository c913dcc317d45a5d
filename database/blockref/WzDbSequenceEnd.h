#pragma once

#include "database/entities/WzDbEntity.h"

// The entity that closes an owned entity list. Erasing it directly answers
// 116; a result-buffer filer carries its owner in group -2.
class WzDbSequenceEnd : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbSequenceEnd)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbSequenceEnd> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzResult subErase(bool erasing) override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbSequenceEnd(WzDbEntityImpl* pImpl) noexcept;
};

using WzDbSequenceEndPtr = WzSmartPtr<WzDbSequenceEnd>;
