#pragma once
// A background of three colours (DXF "GRADIENT_BACKGROUND"): the second a
// band sized by the second value and placed by the first (0.5 the centre),
// the whole turned by the third value in degrees.

#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/scene/WzDbBackground.h"
#include "runtime/values/WzCmEntityColor.h"

class WzDbGradientBackgroundImpl : public WzDbObjectImpl
{
public:
    WzCmEntityColor m_color1{0xC2000000u};
    WzCmEntityColor m_color2{0xC2000000u};
    WzCmEntityColor m_color3{0xC2000000u};
    double m_value1 = 0.0;
    double m_value2 = 0.0;
    double m_value3 = 0.0;
};

class WzDbGradientBackground : public WzDbBackground
{
    WZ_DB_BACKGROUND_MEMBERS(WzDbGradientBackground)

protected:
    explicit WzDbGradientBackground(WzDbGradientBackgroundImpl* pImpl) noexcept;
};
