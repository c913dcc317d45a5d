/*
 * Builds the names of these attributes along the class chain: each recordName puts its own part
 * before the name its base returns, so the most derived part comes first. The version is passed
 * down unchanged, which leaves a name that depends on it to the base. The classes in the middle of
 * a chain add a part of the name and no fields.
 */
#pragma once
// Attributes other applications write, one class each of its own family: a
// persistent-id name, an entity id, an exchange id, and spline data.

#include <vector>

#include "modeler/acis/attributes/Attrib.h"

namespace ACIS
{
class AttribSG : public Attrib
{
public:
    using Attrib::Attrib;
    // The trailing hyphen belongs to the part, as the base name follows directly.
    std::string recordName(std::int32_t version) const override { return "sg-" + Attrib::recordName(version); }
};

class AttribSG_pid_name : public AttribSG
{
    ACIS_RECORD_ROWS
public:
    using AttribSG::AttribSG;
    // Calls AttribSG and not Attrib, or the "sg-" part would be lost from the name.
    std::string recordName(std::int32_t version) const override { return "pid_name-" + AttribSG::recordName(version); }
    std::int64_t number() const noexcept { return m_number; }

private:
    std::string m_name;
    std::int64_t m_number = 0;
    std::int32_t m_count1 = 0;
    std::int32_t m_count2 = 0;
};

class BSI : public Attrib
{
public:
    using Attrib::Attrib;
    std::string recordName(std::int32_t version) const override { return "bsi-" + Attrib::recordName(version); }
};

class BSI_attached_entityid : public BSI
{
    ACIS_RECORD_ROWS
public:
    using BSI::BSI;
    std::string recordName(std::int32_t version) const override { return "entityId-" + BSI::recordName(version); }

private:
    std::int32_t m_firstId = 0;
    std::int32_t m_secondId = 0;
};

// Read only under its exact name, "DXID-attrib".
class Attrib_DXID : public Attrib
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kLabel = "STEP Id#";

    using Attrib::Attrib;
    std::string recordName(std::int32_t version) const override { return "DXID-" + Attrib::recordName(version); }
    bool requiresExactName() const override { return true; }
    const std::string& dxid() const noexcept { return m_dxid; }

private:
    // Nested so that its read and write can reach the private fields.
    struct Label;

    std::string m_dxid;
};

class Adesk : public Attrib
{
public:
    using Attrib::Attrib;
    std::string recordName(std::int32_t version) const override { return "adesk-" + Attrib::recordName(version); }
};

class Adesk_spline_data : public Adesk
{
    ACIS_RECORD_ROWS
public:
    using Adesk::Adesk;
    std::string recordName(std::int32_t version) const override { return "Spline_Data-" + Adesk::recordName(version); }
    const std::vector<WzGePoint3d>& points() const noexcept { return m_points; }

private:
    struct Points;
    friend struct Points;

    // Replaced as a whole by Points::read; its size is the count that Points::write puts before
    // the points.
    std::vector<WzGePoint3d> m_points;
    WzGeVector3d m_startVector;
    WzGeVector3d m_endVector;
    double m_scalar = 0.0;
};
} // namespace ACIS
