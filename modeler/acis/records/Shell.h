#pragma once
// A connected set of faces (and, from version 107, wires) of a lump. The
// subshell is kept as the record read, which nothing here makes.

#include "modeler/acis/records/ENTITYPatTemplate.h"
#include "modeler/brep/WzIBrShell.h"

namespace ACIS
{
class Face;
class Lump;
class Wire;

class Shell : public ENTITYPatTemplate, public WzIBrShell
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
    AUXPointer& faceRef() noexcept { return m_face; }

    // The B-rep access of the record.
    bool isEqualTo(const WzIBrEntity* pOther) const override { return pOther == this; }
    bool isNull() const override { return false; }
    WzIBrFile* file() const override;
    bool getSubentId(std::int32_t& type, std::int32_t& index) const override;
    std::uint32_t displayFlags() const override { return 0; }
    void releaseDisplayFlags() override {}
    WzIBrComplex* complex() const override;
    WzIBrFace* nextFace(WzIBrFace* pFirst, WzIBrFace* pCurrent) const override;

    void setLump(Lump* pLump) noexcept;

private:
    AUXPointer m_nextShell;
    AUXPointer m_subshell;
    AUXPointer m_face;
    AUXPointer m_wire;
    AUXPointer m_lump;
};
} // namespace ACIS
