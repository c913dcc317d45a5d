/*
 * Resolves a shell's links to its neighbours and serves its faces to B-rep callers. The lump is
 * what the B-rep side sees as the complex, and the faces are walked along the chain that the faces
 * themselves hold.
 */
#include "modeler/acis/records/Shell.h"

#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/records/AcisRecordCast.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Wire.h"

namespace ACIS
{
// Both directions are linked here, and the face must not be null since its file is taken first.
Shell::Shell(Face* pFace) : ENTITYPatTemplate(pFace->acisFile())
{
    m_face.set(pFace);
    pFace->setShell(this);
}

Shell* Shell::nextShell() const
{
    return recordAs<Shell>(m_nextShell);
}
Face* Shell::face() const
{
    return recordAs<Face>(m_face);
}
Wire* Shell::wire() const
{
    return recordAs<Wire>(m_wire);
}
Lump* Shell::lump() const
{
    return recordAs<Lump>(m_lump);
}
WzIBrFile* Shell::file() const
{
    return brepFileOf(acisFile());
}
bool Shell::getSubentId(std::int32_t&, std::int32_t&) const
{
    return false;
}

WzIBrComplex* Shell::complex() const
{
    return lump();
}

WzIBrFace* Shell::nextFace(WzIBrFace*, WzIBrFace* pCurrent) const
{
    Face* pFirst = face();
    if (!pCurrent) return pFirst;
    const auto* pFace = dynamic_cast<const Face*>(pCurrent);
    Face* pNext = pFace ? pFace->nextFace() : nullptr;
    // The last face is followed by the first, so the walk has no null end; null comes back only
    // when the shell has no first face.
    return pNext ? pNext : pFirst;
}

void Shell::setLump(Lump* pLump) noexcept
{
    m_lump.set(pLump);
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Shell
#define ACIS_ROWS_BASE ACIS::ENTITYPatTemplate
#define ACIS_ROWS_TABLE "modeler/acis/records/Shell.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
