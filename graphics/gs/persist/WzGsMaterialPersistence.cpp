// The material node's traits in the graphics filer's stream: whether the
// traits are kept, then the traits record field by field (colours, maps
// with their mappers, lighting values). A load reads and checks the whole
// record before it changes the node.

#include <cmath>

#include "gi/gsinterface/WzGsFiler.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "runtime/errors/WzError.h"

namespace
{
[[noreturn]] void mpInvalid() { throw WzError(eInvalidInput); }

double mpReadDouble(WzGsFiler& filer)
{
    const double v = filer.readDouble();
    if (!std::isfinite(v)) mpInvalid();
    return v;
}

void mpWriteColor(WzGsFiler& filer, const WzGiMaterialColorRecord& c)
{
    filer.writeInt32(c.m_method);
    filer.writeDouble(c.m_factor);
    filer.writeInt32(std::int32_t(c.m_color.color()));
}

WzGiMaterialColorRecord mpReadColor(WzGsFiler& filer)
{
    WzGiMaterialColorRecord c;
    c.m_method = filer.readInt32();
    c.m_factor = mpReadDouble(filer);
    const auto color = std::uint32_t(filer.readInt32());
    // A colour the setter refuses or changes is not one a material handed over.
    c.m_color.setPackedColor(color);
    if (c.m_color.color() != color) mpInvalid();
    return c;
}

void mpWriteMap(WzGsFiler& filer, const WzGiMaterialMapRecord& m)
{
    filer.writeInt32(m.m_source);
    filer.writeString(m.m_fileName);
    filer.writeDouble(m.m_blendFactor);
    filer.writeInt32(m.m_mapper.m_projection);
    filer.writeInt32(m.m_mapper.m_uTiling);
    filer.writeInt32(m.m_mapper.m_vTiling);
    filer.writeInt32(m.m_mapper.m_autoTransform);
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) filer.writeDouble(m.m_mapper.m_transform(r, c));
}

WzGiMaterialMapRecord mpReadMap(WzGsFiler& filer)
{
    WzGiMaterialMapRecord m;
    m.m_source = filer.readInt32();
    m.m_fileName = filer.readString();
    m.m_blendFactor = mpReadDouble(filer);
    m.m_mapper.m_projection = filer.readInt32();
    m.m_mapper.m_uTiling = filer.readInt32();
    m.m_mapper.m_vTiling = filer.readInt32();
    m.m_mapper.m_autoTransform = filer.readInt32();
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) m.m_mapper.m_transform(r, c) = mpReadDouble(filer);
    return m;
}

template <class F>
void mpEachMap(const WzGiMaterialTraitsData& d, F&& f)
{
    for (const WzGiMaterialMapRecord* m : {&d.m_diffuseMap, &d.m_specularMap, &d.m_reflectionMap, &d.m_opacityMap,
                                           &d.m_bumpMap, &d.m_refractionMap, &d.m_normalMap, &d.m_extraMap})
        f(*m);
}

void mpWriteTraits(WzGsFiler& filer, const WzGiMaterialTraitsData& d)
{
    filer.writeInt32(std::int32_t(d.m_flags));
    mpWriteColor(filer, d.m_ambient);
    mpWriteColor(filer, d.m_diffuse);
    mpWriteMap(filer, d.m_diffuseMap);
    mpWriteColor(filer, d.m_specular);
    mpWriteMap(filer, d.m_specularMap);
    filer.writeDouble(d.m_specularGloss);
    mpWriteMap(filer, d.m_reflectionMap);
    filer.writeDouble(d.m_opacity);
    mpWriteMap(filer, d.m_opacityMap);
    mpWriteMap(filer, d.m_bumpMap);
    filer.writeDouble(d.m_refractionIndex);
    mpWriteMap(filer, d.m_refractionMap);
    for (const double v : {d.m_translucence, d.m_selfIllumination, d.m_reflectivity}) filer.writeDouble(v);
    for (const std::int32_t v : {d.m_illuminationModel, d.m_channelFlags, d.m_mode}) filer.writeInt32(v);
    for (const double v : {d.m_colorBleedScale, d.m_indirectBumpScale, d.m_reflectanceScale, d.m_transmittanceScale})
        filer.writeDouble(v);
    filer.writeBool(d.m_twoSided);
    filer.writeInt32(d.m_luminanceMode);
    filer.writeDouble(d.m_luminance);
    mpWriteMap(filer, d.m_normalMap);
    filer.writeInt32(d.m_normalMapMethod);
    filer.writeDouble(d.m_normalMapStrength);
    filer.writeInt32(d.m_globalIllumination);
    filer.writeInt32(d.m_finalGather);
    mpWriteMap(filer, d.m_extraMap);
}

WzGiMaterialTraitsData mpReadTraits(WzGsFiler& filer)
{
    WzGiMaterialTraitsData d;
    d.m_flags = std::uint32_t(filer.readInt32());
    d.m_ambient = mpReadColor(filer);
    d.m_diffuse = mpReadColor(filer);
    d.m_diffuseMap = mpReadMap(filer);
    d.m_specular = mpReadColor(filer);
    d.m_specularMap = mpReadMap(filer);
    d.m_specularGloss = mpReadDouble(filer);
    d.m_reflectionMap = mpReadMap(filer);
    d.m_opacity = mpReadDouble(filer);
    d.m_opacityMap = mpReadMap(filer);
    d.m_bumpMap = mpReadMap(filer);
    d.m_refractionIndex = mpReadDouble(filer);
    d.m_refractionMap = mpReadMap(filer);
    for (double* v : {&d.m_translucence, &d.m_selfIllumination, &d.m_reflectivity}) *v = mpReadDouble(filer);
    for (std::int32_t* v : {&d.m_illuminationModel, &d.m_channelFlags, &d.m_mode}) *v = filer.readInt32();
    for (double* v : {&d.m_colorBleedScale, &d.m_indirectBumpScale, &d.m_reflectanceScale, &d.m_transmittanceScale})
        *v = mpReadDouble(filer);
    d.m_twoSided = filer.readBool();
    d.m_luminanceMode = filer.readInt32();
    d.m_luminance = mpReadDouble(filer);
    d.m_normalMap = mpReadMap(filer);
    d.m_normalMapMethod = filer.readInt32();
    d.m_normalMapStrength = mpReadDouble(filer);
    d.m_globalIllumination = filer.readInt32();
    d.m_finalGather = filer.readInt32();
    d.m_extraMap = mpReadMap(filer);
    return d;
}
}  // namespace

bool WzGsMaterialNode::saveState(WzGsFiler* pFiler, WzGsCacheVectorizer*) const
{
    WzGsFiler& filer = filerOf(pFiler);
    bool kept = m_traitsTaken;
    mpEachMap(m_traits, [&](const WzGiMaterialMapRecord& m) { kept = kept && !m.m_pTexture; });
    saveBaseState(filer);
    filer.writeBool(kept);
    if (kept) mpWriteTraits(filer, m_traits);
    return true;
}

bool WzGsMaterialNode::loadState(WzGsFiler* pFiler, WzGsCacheVectorizer*)
{
    WzGsFiler& filer = filerOf(pFiler);
    const std::uint32_t filed = readBaseState(filer);
    const bool kept = filer.readBool();
    WzGiMaterialTraitsData traits;
    if (kept) traits = mpReadTraits(filer);
    traits.m_materialId = persistentId();
    m_traits = std::move(traits);
    m_traitsTaken = kept;
    // Each view hands the traits over again.
    m_viewData.clear();
    applyBaseState(filed, 0);
    return true;
}
