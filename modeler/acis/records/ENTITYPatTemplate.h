#pragma once
// The base of topology and geometry records that may carry a pattern: from
// version 700 a reference after the ENTITY fields.

#include "modeler/acis/records/AcisRows.h"
#include "modeler/acis/records/ENTITY.h"

namespace ACIS
{
class ENTITYPatTemplate : public ENTITY
{
    ACIS_RECORD_ROWS
public:
    using ENTITY::ENTITY;
    ENTITYPatTemplate(File* pFile, ENTITY* pPattern) : ENTITY(pFile), m_pattern(pPattern) {}

    AUXPointer& pattern() noexcept { return m_pattern; }

private:
    AUXPointer m_pattern;
};
} // namespace ACIS
