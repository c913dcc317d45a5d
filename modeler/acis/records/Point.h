#pragma once
// The position of a vertex; a long follows unless the stream is in compact
// form.

#include "geometry/base/WzGePoint3d.h"
#include "modeler/acis/records/ENTITYPatTemplate.h"

namespace ACIS
{
class Point : public ENTITYPatTemplate
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "point";

    using ENTITYPatTemplate::ENTITYPatTemplate;
    std::string recordName(std::int32_t) const override { return kRecordName; }

    const WzGePoint3d& position() const noexcept { return m_position; }
    void setPosition(const WzGePoint3d& position) noexcept { m_position = position; }

private:
    struct ExtraLong;
    friend struct ExtraLong;

    WzGePoint3d m_position;
    std::int32_t m_extraLong = 0;
};
} // namespace ACIS
