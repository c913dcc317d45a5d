/*
 * Two families stand side by side here. The rh_entity records file their base fields first and
 * then a fixed run of shaders, while the rbase attribute is filed through its row table, with a
 * helper for the optional transform. Record names are built from the most derived part down to the
 * base.
 */
#pragma once
// The render data of the modeler's renderer: background, light and material
// records with their shaders, and the render attribute that names two
// records and may carry a transform. Kept and written back; nothing renders.

#include <array>
#include <memory>

#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/attributes/Shader.h"
#include "modeler/acis/stream/AcisTransformData.h"

namespace ACIS
{
class RH_Entity : public ENTITY
{
    ACIS_RECORD_ROWS
public:
    using ENTITY::ENTITY;
    std::string recordName(std::int32_t) const override { return "rh_entity"; }
    std::int32_t rhNumber() const noexcept { return m_rhNumber; }

private:
    std::int32_t m_rhNumber = 0;
};

// The background and the light carry one shader, the material four.
template <std::size_t N>
class RH_Shaded : public RH_Entity
{
public:
    using RH_Entity::RH_Entity;
    // The base fields come first, then exactly N shaders in slot order. No shader count is read,
    // so N must match the record kind. Reading again replaces the shaders held before.
    AUXStreamIn& readFrom(AUXStreamIn& in) override
    {
        RH_Entity::readFrom(in);
        for (auto& pShader : m_shaders) pShader = Shader::read(file(), in);
        return in;
    }
    AUXStreamOut& writeTo(AUXStreamOut& out) override
    {
        RH_Entity::writeTo(out);
        for (auto& pShader : m_shaders)
        {
            // An empty slot still puts out a word, so that a record has N shader entries and the
            // later ones keep their places.
            if (pShader) pShader->write(out);
            else out.writeString("none");
        }
        return out;
    }
    // Null for an empty slot; an index of N or more throws std::out_of_range, so a material takes
    // 0 to 3.
    const Shader* shader(std::size_t i) const { return m_shaders.at(i).get(); }

private:
    std::array<std::unique_ptr<Shader>, N> m_shaders;
};

class RH_Background : public RH_Shaded<1>
{
public:
    using RH_Shaded::RH_Shaded;
    std::string recordName(std::int32_t version) const override
    {
        // RH_Shaded adds no part of its own, which gives "rh_background-rh_entity".
        return "rh_background-" + RH_Entity::recordName(version);
    }
};

class RH_Light : public RH_Shaded<1>
{
public:
    using RH_Shaded::RH_Shaded;
    std::string recordName(std::int32_t version) const override { return "rh_light-" + RH_Entity::recordName(version); }
};

class RH_Material : public RH_Shaded<4>
{
public:
    using RH_Shaded::RH_Shaded;
    std::string recordName(std::int32_t version) const override
    {
        return "rh_material-" + RH_Entity::recordName(version);
    }
};

class RBase : public Attrib
{
public:
    using Attrib::Attrib;
    std::string recordName(std::int32_t version) const override { return "rbase-" + Attrib::recordName(version); }
};

class RBase_attached_render : public RBase
{
    ACIS_RECORD_ROWS
public:
    using RBase::RBase;
    std::string recordName(std::int32_t version) const override { return "render-" + RBase::recordName(version); }
    const AcisTransformData& transform() const noexcept { return m_transform; }

private:
    struct Transform;
    friend struct Transform;

    AUXPointer m_firstRef;
    AUXPointer m_secondRef;
    std::int32_t m_renderNumber = 0;
    // Above 0 the transform is filed with the record; at 0 or below it is left out.
    std::int32_t m_transformFlag = 0;
    AcisTransformData m_transform;
};
} // namespace ACIS
