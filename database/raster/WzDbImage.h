#pragma once
// The entity base of images: raster images and wipeouts. It adds nothing of
// its own beyond the class; images have no form in R12 files.

#include "database/entities/WzDbEntity.h"

class WzDbImage : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbImage)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

protected:
    explicit WzDbImage(WzDbEntityImpl* pImpl) noexcept;
};
