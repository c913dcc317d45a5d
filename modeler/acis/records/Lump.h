#pragma once
// One connected piece of a body: the next lump of the body, its first shell
// and its body.

#include "modeler/acis/records/ENTITYPatTemplate.h"
#include "modeler/brep/WzIBrComplex.h"

namespace ACIS
{
class Body;
class Shell;

class Lump : public ENTITYPatTemplate, public WzIBrComplex
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "lump";

    using ENTITYPatTemplate::ENTITYPatTemplate;
    explicit Lump(Body* pBody);
    // The lump of the shell: the shell names it.
    explicit Lump(Shell* pShell);
    std::string recordName(std::int32_t) const override { return kRecordName; }

    Lump* nextLump() const;
    Shell* shell() const;
    Body* body() const;
    AUXPointer& nextLumpRef() noexcept { return m_nextLump; }
    AUXPointer& shellRef() noexcept { return m_shell; }

    // The B-rep access of the record.
    bool isEqualTo(const WzIBrEntity* pOther) const override { return pOther == this; }
    bool isNull() const override { return false; }
    WzIBrFile* file() const override;
    bool getSubentId(std::int32_t& type, std::int32_t& index) const override;
    std::uint32_t displayFlags() const override { return 0; }
    void releaseDisplayFlags() override {}
    WzIBrShell* nextShell(WzIBrShell* pFirst, WzIBrShell* pCurrent) const override;

    void setShell(Shell* pShell) noexcept;
    void setBody(Body* pBody) noexcept;
    void insertAfter(Lump* pOther) noexcept;

private:
    AUXPointer m_nextLump;
    AUXPointer m_shell;
    AUXPointer m_body;
};
} // namespace ACIS
