#pragma once
// The record that opens every model from version 20800: the text of the
// modeler version that wrote it.

#include "modeler/acis/records/AcisRows.h"
#include "modeler/acis/records/ENTITY.h"

namespace ACIS
{
class Attrib_Unknown_AsmHeader : public ENTITY
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "asmheader";

    explicit Attrib_Unknown_AsmHeader(File* pFile) : ENTITY(pFile) {}
    std::string recordName(std::int32_t) const override { return kRecordName; }

    const std::string& text() const noexcept { return m_text; }

private:
    std::string m_text = "208.0.4.7009";
};
} // namespace ACIS
