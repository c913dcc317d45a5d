#pragma once
// The base of the OLE objects an entity embeds.

#include "database/blockref/WzDbFrame.h"

class WzDbOleFrame : public WzDbFrame
{
    WZ_RX_DECLARE_MEMBERS(WzDbOleFrame)
    WZ_DB_FILES_OWN_STATE(WzDbFrame)

protected:
    explicit WzDbOleFrame(WzDbEntityImpl* pImpl) noexcept;
};
