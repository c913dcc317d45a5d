/*
 * Links a lump to its body, its first shell and the next lump, and serves the shells through the
 * B-rep interface. Setters change only this lump's own reference, so the other side has to be set
 * separately.
 */
#include "modeler/acis/records/Lump.h"

#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/records/AcisRecordCast.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Shell.h"

namespace ACIS
{
// Only the lump's side is set; the body is not told.
Lump::Lump(Body* pBody) : ENTITYPatTemplate(pBody->acisFile())
{
    m_body.set(pBody);
}

Lump::Lump(Shell* pShell) : ENTITYPatTemplate(pShell->acisFile())
{
    m_shell.set(pShell);
    pShell->setLump(this);
}

Lump* Lump::nextLump() const
{
    return recordAs<Lump>(m_nextLump);
}
Shell* Lump::shell() const
{
    return recordAs<Shell>(m_shell);
}
Body* Lump::body() const
{
    return recordAs<Body>(m_body);
}

WzIBrFile* Lump::file() const
{
    return brepFileOf(acisFile());
}
bool Lump::getSubentId(std::int32_t&, std::int32_t&) const
{
    return false;
}

WzIBrShell* Lump::nextShell(WzIBrShell*, WzIBrShell* pCurrent) const
{
    Shell* pFirst = shell();
    if (!pCurrent) return pFirst;
    const auto* pShell = dynamic_cast<const Shell*>(pCurrent);
    Shell* pNext = pShell ? pShell->nextShell() : nullptr;
    // Wraps to the first shell after the last, so a caller detects the end by the first one
    // returning; null means no shell.
    return pNext ? pNext : pFirst;
}

void Lump::setShell(Shell* pShell) noexcept
{
    m_shell.set(pShell);
}
void Lump::setBody(Body* pBody) noexcept
{
    m_body.set(pBody);
}
void Lump::insertAfter(Lump* pOther) noexcept
{
    // This lump's successor is handed over before being replaced, or the rest of the chain would
    // be lost: A, C becomes A, B, C.
    pOther->m_nextLump = m_nextLump;
    m_nextLump.set(pOther);
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Lump
#define ACIS_ROWS_BASE ACIS::ENTITYPatTemplate
#define ACIS_ROWS_TABLE "modeler/acis/records/Lump.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
