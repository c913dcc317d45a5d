#pragma once
// What a material hands to drawing: its colour channels, texture maps and
// lighting values, passed to a material traits object (WzGiMaterialTraits)
// that the graphics system gives the material's attribute step. The taker
// keeps everything it is given in one record.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "gi/WzGiMaterialTextures.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzMaterialMapping.h"

using WzGiMapperRecord = WzGiMapper;

// One texture map. Source 1 takes an image file (the file name), source 2
// a procedural texture (the texture); other sources carry neither. Copies
// share the texture.
struct WzGiMaterialMapRecord
{
    enum Source : std::int32_t
    {
        kScene = 0,
        kFile = 1,
        kProcedural = 2,
    };

    std::int32_t m_source = kFile;
    WzString m_fileName;
    double m_blendFactor = 1.0;
    WzGiMapperRecord m_mapper;
    WzGiMaterialTexturePtr m_pTexture;

    // Equal fields; textures equal when both are missing or they compare
    // equal by value.
    bool isEqualTo(const WzGiMaterialMapRecord& other) const;
};

class WzGiMaterialTraits : public WzGiDrawableTraits
{
    WZ_RX_DECLARE_MEMBERS(WzGiMaterialTraits)

    virtual void setAmbient(const WzGiMaterialColorRecord& color) = 0;
    virtual void setDiffuse(const WzGiMaterialColorRecord& color, const WzGiMaterialMapRecord& map) = 0;
    virtual void setSpecular(const WzGiMaterialColorRecord& color, const WzGiMaterialMapRecord& map,
                             double gloss) = 0;
    virtual void setReflection(const WzGiMaterialMapRecord& map) = 0;
    virtual void setOpacity(double percentage, const WzGiMaterialMapRecord& map) = 0;
    virtual void setBump(const WzGiMaterialMapRecord& map) = 0;
    virtual void setRefraction(double index, const WzGiMaterialMapRecord& map) = 0;
    virtual void setTranslucence(double value) = 0;
    virtual void setSelfIllumination(double value) = 0;
    virtual void setReflectivity(double value) = 0;
    virtual void setIlluminationModel(std::int32_t model) = 0;
    virtual void setChannelFlags(std::int32_t flags) = 0;
    virtual void setMode(std::int32_t mode) = 0;
    virtual void setColorBleedScale(double value) = 0;
    virtual void setIndirectBumpScale(double value) = 0;
    virtual void setReflectanceScale(double value) = 0;
    virtual void setTransmittanceScale(double value) = 0;
    virtual void setTwoSided(bool value) = 0;
    virtual void setLuminanceMode(std::int32_t mode) = 0;
    virtual void setLuminance(double value) = 0;
    virtual void setNormalMap(const WzGiMaterialMapRecord& map, std::int32_t method, double strength) = 0;
    virtual void setGlobalIllumination(std::int32_t mode) = 0;
    virtual void setFinalGather(std::int32_t mode) = 0;

protected:
    WzGiMaterialTraits() = default;
};

// Material traits the graphics system keeps per material id: the values a
// material handed over, with the id and attribute flags of the material.
struct WzGiMaterialTraitsData
{
    WzDbObjectId m_materialId;
    std::uint32_t m_flags = 0;

    WzGiMaterialColorRecord m_ambient, m_diffuse;
    WzGiMaterialMapRecord m_diffuseMap;
    WzGiMaterialColorRecord m_specular;
    WzGiMaterialMapRecord m_specularMap;
    double m_specularGloss = 0.0;
    WzGiMaterialMapRecord m_reflectionMap;
    double m_opacity = 1.0;
    WzGiMaterialMapRecord m_opacityMap, m_bumpMap;
    double m_refractionIndex = 0.0;
    WzGiMaterialMapRecord m_refractionMap;
    double m_translucence = 0.0;
    double m_selfIllumination = 0.0;
    double m_reflectivity = 0.0;
    std::int32_t m_illuminationModel = 0;
    std::int32_t m_channelFlags = 1;
    std::int32_t m_mode = 0;
    double m_colorBleedScale = 100.0;
    double m_indirectBumpScale = 100.0;
    double m_reflectanceScale = 100.0;
    double m_transmittanceScale = 100.0;
    bool m_twoSided = true;
    std::int32_t m_luminanceMode = 0;
    double m_luminance = 0.0;
    WzGiMaterialMapRecord m_normalMap;
    std::int32_t m_normalMapMethod = 0;
    double m_normalMapStrength = 1.0;
    std::int32_t m_globalIllumination = 3;
    std::int32_t m_finalGather = 3;
    // The eighth channel's map; a material's attribute step leaves it as made.
    WzGiMaterialMapRecord m_extraMap;
};

// Keeps every value a material sets in its record. Held by value by its
// user: counting does nothing.
class WzGiMaterialTraitsTaker : public WzGiMaterialTraits
{
public:
    WzGiMaterialTraitsTaker() = default;

    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    const WzGiMaterialTraitsData& data() const noexcept { return m_data; }
    WzGiMaterialTraitsData& data() noexcept { return m_data; }
    void reset() { m_data = WzGiMaterialTraitsData(); }

    void setAmbient(const WzGiMaterialColorRecord& color) override { m_data.m_ambient = color; }
    void setDiffuse(const WzGiMaterialColorRecord& color, const WzGiMaterialMapRecord& map) override;
    void setSpecular(const WzGiMaterialColorRecord& color, const WzGiMaterialMapRecord& map, double gloss) override;
    void setReflection(const WzGiMaterialMapRecord& map) override { m_data.m_reflectionMap = map; }
    void setOpacity(double percentage, const WzGiMaterialMapRecord& map) override;
    void setBump(const WzGiMaterialMapRecord& map) override { m_data.m_bumpMap = map; }
    void setRefraction(double index, const WzGiMaterialMapRecord& map) override;
    void setTranslucence(double value) override { m_data.m_translucence = value; }
    void setSelfIllumination(double value) override { m_data.m_selfIllumination = value; }
    void setReflectivity(double value) override { m_data.m_reflectivity = value; }
    void setIlluminationModel(std::int32_t model) override { m_data.m_illuminationModel = model; }
    void setChannelFlags(std::int32_t flags) override { m_data.m_channelFlags = flags; }
    void setMode(std::int32_t mode) override { m_data.m_mode = mode; }
    void setColorBleedScale(double value) override { m_data.m_colorBleedScale = value; }
    void setIndirectBumpScale(double value) override { m_data.m_indirectBumpScale = value; }
    void setReflectanceScale(double value) override { m_data.m_reflectanceScale = value; }
    void setTransmittanceScale(double value) override { m_data.m_transmittanceScale = value; }
    void setTwoSided(bool value) override { m_data.m_twoSided = value; }
    void setLuminanceMode(std::int32_t mode) override { m_data.m_luminanceMode = mode; }
    void setLuminance(double value) override { m_data.m_luminance = value; }
    void setNormalMap(const WzGiMaterialMapRecord& map, std::int32_t method, double strength) override;
    void setGlobalIllumination(std::int32_t mode) override { m_data.m_globalIllumination = mode; }
    void setFinalGather(std::int32_t mode) override { m_data.m_finalGather = mode; }

private:
    WzGiMaterialTraitsData m_data;
};
