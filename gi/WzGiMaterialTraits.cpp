/*
 * Compares texture map records by value and stores the material channels that arrive as several
 * values at once. The taker's setters overwrite the matching fields of its one record, so the last
 * call wins until reset() restores the defaults.
 */
#include "gi/WzGiMaterialTraits.h"

bool WzGiMaterialMapRecord::isEqualTo(const WzGiMaterialMapRecord& other) const
{
    // The plain fields go first, so the virtual texture comparison runs only when they all agree.
    // The file name counts whatever the source is.
    if (m_source != other.m_source || m_fileName != other.m_fileName || m_blendFactor != other.m_blendFactor ||
        !(m_mapper == other.m_mapper))
        return false;
    // Past this line both textures exist, so the call below has an object on each side.
    if (!m_pTexture || !other.m_pTexture) return !m_pTexture && !other.m_pTexture;
    return m_pTexture->isEqualTo(other.m_pTexture.get());
}

void WzGiMaterialTraitsTaker::setDiffuse(const WzGiMaterialColorRecord& color, const WzGiMaterialMapRecord& map)
{
    m_data.m_diffuse = color;
    m_data.m_diffuseMap = map;
}

void WzGiMaterialTraitsTaker::setSpecular(const WzGiMaterialColorRecord& color, const WzGiMaterialMapRecord& map,
                                          double gloss)
{
    m_data.m_specular = color;
    m_data.m_specularMap = map;
    m_data.m_specularGloss = gloss;
}

void WzGiMaterialTraitsTaker::setOpacity(double percentage, const WzGiMaterialMapRecord& map)
{
    m_data.m_opacity = percentage;
    m_data.m_opacityMap = map;
}

void WzGiMaterialTraitsTaker::setRefraction(double index, const WzGiMaterialMapRecord& map)
{
    m_data.m_refractionIndex = index;
    m_data.m_refractionMap = map;
}

void WzGiMaterialTraitsTaker::setNormalMap(const WzGiMaterialMapRecord& map, std::int32_t method, double strength)
{
    m_data.m_normalMap = map;
    m_data.m_normalMapMethod = method;
    m_data.m_normalMapStrength = strength;
}
