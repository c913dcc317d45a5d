#pragma once
// A background image (DXF "IMAGE_BACKGROUND"): stretched over the view, or
// placed by its offsets and scales and tiled.

#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/scene/WzDbBackground.h"
#include "runtime/text/WzString.h"

class WzDbImageBackgroundImpl : public WzDbObjectImpl
{
public:
    WzString m_fileName;
    bool m_fitToView = false;
    bool m_keepAspectRatio = false;
    bool m_tile = false;
    double m_offset[2] = {0.0, 0.0};
    double m_scale[2] = {1.0, 1.0};
};

class WzDbImageBackground : public WzDbBackground
{
    WZ_DB_BACKGROUND_MEMBERS(WzDbImageBackground)

protected:
    explicit WzDbImageBackground(WzDbImageBackgroundImpl* pImpl) noexcept;
};
