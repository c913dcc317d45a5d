#pragma once
// A chain of coedges owned by a body or a shell, with no face.

#include "modeler/acis/records/ENTITYPatTemplate.h"

namespace ACIS
{
class Coedge;

class Wire : public ENTITYPatTemplate
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "wire";

    using ENTITYPatTemplate::ENTITYPatTemplate;
    std::string recordName(std::int32_t) const override { return kRecordName; }

    Wire* nextWire() const;
    Coedge* coedge() const;
    ENTITY* owner() const { return m_owner.get(); }
    bool containment() const noexcept { return m_containment.value(); }

private:
    AUXPointer m_nextWire;
    AUXPointer m_coedge;
    AUXPointer m_owner;
    AUXPointer m_subshell;
    AUXLogicalContainment m_containment;
};
} // namespace ACIS
