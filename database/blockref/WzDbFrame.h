#pragma once
// The base of the framed entities (OLE objects).

#include "database/entities/WzDbEntity.h"

class WzDbFrame : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbFrame)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

protected:
    explicit WzDbFrame(WzDbEntityImpl* pImpl) noexcept;
};
