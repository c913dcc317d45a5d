#pragma once
// The base of every attribute: a record hung on another record, its owner.
// The attributes of one owner form a doubly linked chain that starts at the
// owner's attribute reference.

#include "modeler/acis/records/AcisRows.h"
#include "modeler/acis/records/ENTITY.h"

namespace ACIS
{
class Attrib : public ENTITY
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "attrib";

    explicit Attrib(File* pFile) : ENTITY(pFile) {}
    std::string recordName(std::int32_t) const override { return kRecordName; }

    AUXPointer& nextAttrib() noexcept { return m_next; }
    AUXPointer& previousAttrib() noexcept { return m_previous; }
    AUXPointer& owner() noexcept { return m_owner; }
    const AUXPointer& nextAttrib() const noexcept { return m_next; }
    const AUXPointer& previousAttrib() const noexcept { return m_previous; }
    const AUXPointer& owner() const noexcept { return m_owner; }

private:
    AUXPointer m_next;
    AUXPointer m_previous;
    AUXPointer m_owner;
};
} // namespace ACIS
