#include "graphics/gs/properties/WzGiRenderTraitsImpl.h"

#include <cmath>
#include <numbers>

#include "gi/WzGiMaterialTextures.h"

bool WzGiSpotLightTraitsImpl::setHotspotAndFalloff(double hotspot, double falloff)
{
    // Written so that NaN fails every comparison and is refused.
    const auto inRange = [](double angle) { return angle >= 0.0 && angle / std::numbers::pi * 180.0 <= 160.0; };
    if (!(inRange(hotspot) && inRange(falloff) && hotspot <= falloff)) return false;
    m_data.m_hotspot = hotspot;
    m_data.m_falloff = falloff;
    return true;
}

void WzGiRenderEnvironmentTraitsImpl::setEnvironment(const WzGiMaterialTexture* pTexture)
{
    // Cloned before the held texture goes: it may be the one given.
    WzRxObjectPtr pClone = pTexture ? pTexture->cloneObject() : WzRxObjectPtr();
    if (!dynamic_cast<WzGiMaterialTexture*>(pClone.get())) pClone = nullptr;
    m_data.m_environment = pClone;
}

WzGiMaterialTexturePtr WzGiRenderEnvironmentTraitsImpl::environment() const
{
    return WzGiMaterialTexturePtr(static_cast<WzGiMaterialTexture*>(m_data.m_environment.get()));
}
