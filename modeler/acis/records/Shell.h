#pragma once
// A connected set of faces (and, from version 107, wires) of a lump. The
// subshell is kept as the record read, which nothing here makes.

#include "modeler/acis/records/ENTITYPatTemplate.h"

namespace ACIS
{
class Face;
class Lump;
class Wire;

class Shell : public ENTITYPatTemplate
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "shell";

    using ENTITYPatTemplate::ENTITYPatTemplate;
    // The shell of the face: the face names it.
    explicit Shell(Face* pFace);
    std::string recordName(std::int32_t) const override { return kRecordName; }

    Shell* nextShell() const;
    Face* face() const;
    Wire* wire() const;
    Lump* lump() const;
    AUXPointer& nextShellRef() noexcept { return m_nextShell; }

    void setLump(Lump* pLump) noexcept;

private:
    AUXPointer m_nextShell;
    AUXPointer m_subshell;
    AUXPointer m_face;
    AUXPointer m_wire;
    AUXPointer m_lump;
};
} // namespace ACIS
