#pragma once
// The attributes of the "st" family other applications write: a name, an
// id, a display flag, and the OLE marker.

#include "modeler/acis/attributes/Attrib.h"

namespace ACIS
{
// The family base: no fields of its own.
class AttribST : public Attrib
{
public:
    using Attrib::Attrib;
    std::string recordName(std::int32_t version) const override { return "st-" + Attrib::recordName(version); }
};

class AttribST_named_attribute : public AttribST
{
    ACIS_RECORD_ROWS
public:
    using AttribST::AttribST;
    std::string recordName(std::int32_t version) const override
    {
        return "named_attribute-" + AttribST::recordName(version);
    }
    const std::string& name() const noexcept { return m_name; }

private:
    std::string m_name;
};

// The id and display attributes carry one long, as text in SAB.
class AttribST_attached_id : public AttribST
{
    ACIS_RECORD_ROWS
public:
    using AttribST::AttribST;
    std::string recordName(std::int32_t version) const override
    {
        return "id_attribute-" + AttribST::recordName(version);
    }
    std::int32_t id() const noexcept { return m_id; }

private:
    std::int32_t m_id = 0;
};

class AttribST_attached_display : public AttribST
{
    ACIS_RECORD_ROWS
public:
    using AttribST::AttribST;
    std::string recordName(std::int32_t version) const override
    {
        return "display_attribute-" + AttribST::recordName(version);
    }
    std::int32_t display() const noexcept { return m_display; }

private:
    std::int32_t m_display = 0;
};

class AttribST_ole_attribute : public AttribST
{
public:
    using AttribST::AttribST;
    std::string recordName(std::int32_t version) const override
    {
        return "ole_attribute-" + AttribST::recordName(version);
    }
};
} // namespace ACIS
