#pragma once
// The vertex templates of another modeler's faceter: a count and as many
// node numbers, kept and written back.

#include <vector>

#include "modeler/acis/records/AcisRows.h"
#include "modeler/acis/records/ENTITY.h"

namespace ACIS
{
// No record of its own.
class Af_Node_Mapping : public ENTITY
{
    ACIS_RECORD_ROWS
public:
    using ENTITY::ENTITY;
    const std::vector<std::int32_t>& nodes() const noexcept { return m_nodes; }

private:
    struct Nodes;
    friend struct Nodes;

    std::vector<std::int32_t> m_nodes;
};

class VertexTemplate : public Af_Node_Mapping
{
public:
    static constexpr const char* kRecordName = "vertex_template";

    using Af_Node_Mapping::Af_Node_Mapping;
    std::string recordName(std::int32_t) const override { return kRecordName; }
};
} // namespace ACIS
