#pragma once
// A tolerant edge: the edge and its tolerance; from version 21500 a long,
// kept as read.

#include "modeler/acis/records/Edge.h"

namespace ACIS
{
class Tedge : public Edge
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "tedge-edge";

    using Edge::Edge;
    std::string recordName(std::int32_t) const override { return kRecordName; }

    double tolerance() const noexcept { return m_tolerance; }
    void setTolerance(double tolerance) noexcept { m_tolerance = tolerance; }

private:
    double m_tolerance = 0.0;
    std::int32_t m_extraLong = 21301;
};
} // namespace ACIS
