/*
 * Declares attribute records that differ in their fields and in the name they are filed under. A
 * name is built by a chain of calls: a class puts its own part in front of what its base returns,
 * so the most derived part comes first and the inheritance order decides the text. The fields are
 * private, have no setters here and are reached from outside through a few read-only accessors.
 * Blend classes share one branch, and face-face blends add a common set of fields below it.
 */
#pragma once
// The modeler's own system attributes: a tag naming a record or a lost
// origin, the edges met at a vertex, and the blend settings of edges and
// vertices (face-face blends of constant round or chamfer, vertex blends).
// They are kept and written back; nothing blends.

#include <memory>
#include <vector>

#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/records/Definition.h"

namespace ACIS
{
// Adds no fields; it only puts "sys-" in the name chain, so changing that text renames the records
// of the classes derived from it.
class Attrib_Sys : public Attrib
{
public:
    using Attrib::Attrib;
    // The version is passed down unchanged, because a base may choose its part by it.
    std::string recordName(std::int32_t version) const override { return "sys-" + Attrib::recordName(version); }
};

class Attrib_Blend : public Attrib_Sys
{
public:
    using Attrib_Sys::Attrib_Sys;
    std::string recordName(std::int32_t version) const override { return "blend-" + Attrib_Sys::recordName(version); }
};

// A new tag counts as having lost its origin, with number 0, until its fields are filled.
class Attrib_Tag : public Attrib_Sys
{
    ACIS_RECORD_ROWS
public:
    using Attrib_Sys::Attrib_Sys;
    std::string recordName(std::int32_t version) const override { return "tag-" + Attrib_Sys::recordName(version); }
    bool originLost() const noexcept { return m_originLost.value(); }
    std::int32_t tagNumber() const noexcept { return m_tagNumber; }
    // Returned by reference, so it is valid only as long as the attribute lives.
    const AUXPointer& taggedRecord() const noexcept { return m_taggedRecord; }

private:
    struct Tag;
    friend struct Tag;

    AUXLogicalOriginLost m_originLost{true};
    std::int32_t m_tagNumber = 0;
    AUXPointer m_taggedRecord;
};

// The edges and the flags are held in two separate lists; a caller that walks them together should
// check both lengths, since no rule here ties them.
class Attrib_Vertedge : public Attrib_Sys
{
    ACIS_RECORD_ROWS
public:
    using Attrib_Sys::Attrib_Sys;
    std::string recordName(std::int32_t version) const override
    {
        return "vertedge-" + Attrib_Sys::recordName(version);
    }
    const std::vector<AUXPointer>& edges() const noexcept { return m_edges; }
    const std::vector<std::int32_t>& edgeFlags() const noexcept { return m_edgeFlags; }

private:
    struct Edges;
    friend struct Edges;

    std::vector<AUXPointer> m_edges;
    std::vector<std::int32_t> m_edgeFlags;
};

// Derives from the blend branch directly and not from the face-face one, so it has none of the
// setback or surface fields. Its name starts "vblend-blend-sys-".
class Attrib_Vblend : public Attrib_Blend
{
    ACIS_RECORD_ROWS
public:
    using Attrib_Blend::Attrib_Blend;
    std::string recordName(std::int32_t version) const override
    {
        return "vblend-" + Attrib_Blend::recordName(version);
    }

private:
    double m_value = 0.0;
    Enum::Continuity m_continuity;
    Enum::Vblend_Auto m_autoMode;
};

// The fields every face-face blend has; not a record of its own.
class Attrib_FFblend : public Attrib_Blend
{
    // Classes derived from this one inherit its constructor and these fields, and put their own
    // name part in front of "ffblend-blend-sys-".
    ACIS_RECORD_ROWS
public:
    explicit Attrib_FFblend(File* pFile);
    ~Attrib_FFblend() override;
    std::string recordName(std::int32_t version) const override
    {
        return "ffblend-" + Attrib_Blend::recordName(version);
    }
    // A borrowed pointer: the attribute keeps ownership, and the result is null while no surface
    // is held.
    const Definition* surface() const noexcept { return m_pSurface.get(); }
    const AUXPointer& firstEntity() const noexcept { return m_firstEntity; }
    bool firstSetbackState() const noexcept { return m_firstSetbackState.value(); }

private:
    struct Surface;
    friend struct Surface;

    Enum::FFblend_Convexity m_convexity;
    AUXPointer m_firstEntity;
    AUXPointer m_secondEntity;
    double m_firstValue = 0.0;
    double m_secondValue = 0.0;
    double m_firstSetback = 0.0;
    double m_secondSetback = 0.0;
    // Both setback states start as true, while the numeric fields around them start at zero.
    AUXLogicalSetbackDiference m_firstSetbackState{true};
    AUXLogicalSetbackDiference m_secondSetbackState{true};
    double m_thirdValue = 0.0;
    double m_fourthValue = 0.0;
    Enum::BlendHow m_blendHow;
    std::unique_ptr<Definition> m_pSurface;
    std::int32_t m_firstCount = 0;
    std::int32_t m_secondCount = 0;
};

// Named "const_round-ffblend-blend-sys-" and so on. Another class below also starts with
// "const_round-", so the first part alone does not tell the two apart.
class Attrib_FFblend_ConstRound : public Attrib_FFblend
{
    ACIS_RECORD_ROWS
public:
    using Attrib_FFblend::Attrib_FFblend;
    std::string recordName(std::int32_t version) const override
    {
        return "const_round-" + Attrib_FFblend::recordName(version);
    }
    double radius() const noexcept { return m_radius; }

private:
    double m_radius = 0.0;
};

class Attrib_FFblend_ConstChamfer : public Attrib_FFblend
{
    ACIS_RECORD_ROWS
public:
    using Attrib_FFblend::Attrib_FFblend;
    std::string recordName(std::int32_t version) const override
    {
        return "const_chamfer-" + Attrib_FFblend::recordName(version);
    }

private:
    double m_firstDistance = 0.0;
    double m_secondDistance = 0.0;
};

// A level with no fields of its own, which only adds "const_blend-" between a derived class and
// the face-face part.
class Attrib_FFblend_ConstBlend : public Attrib_FFblend
{
public:
    using Attrib_FFblend::Attrib_FFblend;
    std::string recordName(std::int32_t version) const override
    {
        return "const_blend-" + Attrib_FFblend::recordName(version);
    }
};

// Named "const_round-const_blend-ffblend-blend-sys-" and so on. It holds its own radius and is not
// related to the other constant round except through the face-face base.
class Attrib_ConstBlend_ConstRound : public Attrib_FFblend_ConstBlend
{
    ACIS_RECORD_ROWS
public:
    using Attrib_FFblend_ConstBlend::Attrib_FFblend_ConstBlend;
    std::string recordName(std::int32_t version) const override
    {
        return "const_round-" + Attrib_FFblend_ConstBlend::recordName(version);
    }

private:
    double m_radius = 0.0;
};
} // namespace ACIS
