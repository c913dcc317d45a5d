#pragma once
// A tolerant vertex: its tolerance and, from version 21500, two more
// (below it both equal the first).

#include "modeler/acis/records/Vertex.h"

namespace ACIS
{
class Tvertex : public Vertex
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "tvertex-vertex";

    using Vertex::Vertex;
    std::string recordName(std::int32_t) const override { return kRecordName; }

    double tolerance() const noexcept { return m_tolerance; }
    double tolerance2() const noexcept { return m_tolerance2; }
    double tolerance3() const noexcept { return m_tolerance3; }

private:
    struct Tolerances;
    friend struct Tolerances;

    double m_tolerance = 0.0;
    double m_tolerance2 = 0.0;
    double m_tolerance3 = 0.0;
};
} // namespace ACIS
