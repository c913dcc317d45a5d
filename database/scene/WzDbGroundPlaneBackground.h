#pragma once
// A ground plane under a sky: six colours (sky zenith and horizon,
// underground horizon and azimuth, ground plane near and far).

#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/scene/WzDbBackground.h"
#include "runtime/values/WzCmEntityColor.h"

class WzDbGroundPlaneBackgroundImpl : public WzDbObjectImpl
{
public:
    WzCmEntityColor m_colors[6] = {WzCmEntityColor(0xC2000000u), WzCmEntityColor(0xC2000000u),
                                   WzCmEntityColor(0xC2000000u), WzCmEntityColor(0xC2000000u),
                                   WzCmEntityColor(0xC2000000u), WzCmEntityColor(0xC2000000u)};
};

class WzDbGroundPlaneBackground : public WzDbBackground
{
    WZ_DB_BACKGROUND_MEMBERS(WzDbGroundPlaneBackground)

protected:
    explicit WzDbGroundPlaneBackground(WzDbGroundPlaneBackgroundImpl* pImpl) noexcept;
};
