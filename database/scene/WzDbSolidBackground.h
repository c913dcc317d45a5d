#pragma once
// A background of one colour (DXF "SOLID_BACKGROUND").

#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/scene/WzDbBackground.h"
#include "runtime/values/WzCmEntityColor.h"

class WzDbSolidBackgroundImpl : public WzDbObjectImpl
{
public:
    // Colours are packed entity colours, true colour black by default.
    WzCmEntityColor m_color{0xC2000000u};
};

class WzDbSolidBackground : public WzDbBackground
{
    WZ_DB_BACKGROUND_MEMBERS(WzDbSolidBackground)

protected:
    explicit WzDbSolidBackground(WzDbSolidBackgroundImpl* pImpl) noexcept;
};
