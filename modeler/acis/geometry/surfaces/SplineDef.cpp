/*
 * Reads, writes and evaluates a spline surface whose shape lives in a subtype object held by a
 * bare pointer. The geometry calls share one path: splSurface narrows the subtype, then bs3Surface
 * supplies its NURBS, and a null from either step ends in null or false. Only makeGeSurface asks
 * the subtype for an exact surface before that.
 */
#include "modeler/acis/geometry/surfaces/SplineDef.h"

#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/geometry/surfaces/ABSurface_ExternalImpl.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"
#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
SplineDef::SplineDef(File* pFile) : SurfaceDef(pFile) {}

// Defined here, where ABSurface_ExternalImpl is a complete type, as the unique_ptr to it needs.
SplineDef::~SplineDef() = default;

Spl_sur* SplineDef::splSurface() const noexcept
{
    return dynamic_cast<Spl_sur*>(m_pSubtype);
}

void SplineDef::setSplSur(SUBTYPE_OBJECT* pSubtype)
{
    if (m_pSubtype) throw ABException(kAbUnresolved);
    m_pSubtype = pSubtype;
}

AUXStreamIn& SplineDef::readFrom(AUXStreamIn& in)
{
    if (since(in.version(), kAcisV103)) in.readLogical(m_reversed);
    // The subtype belongs to the file (and may be shared): a definition read
    // again only lets go of the one it held.
    m_pSubtype = nullptr;
    // readSubtype takes the file by reference, so a definition without one must stop here.
    if (!file()) throw ABException(kAbUnresolved);
    m_pSubtype = readSubtype(*file(), in);
    if (since(in.version(), kAcisV106)) in.readInterval(m_uRange).readInterval(m_vRange);
    return in;
}

AUXStreamOut& SplineDef::writeTo(AUXStreamOut& out)
{
    if (since(out.version(), kAcisV103)) out.writeLogical(m_reversed);
    writeSubtype(m_pSubtype, out);
    if (since(out.version(), kAcisV106)) out.writeInterval(m_uRange).writeInterval(m_vRange);
    return out;
}

WzGeSurface* SplineDef::makeGeSurface()
{
    Spl_sur* pSpl = splSurface();
    if (!pSpl) return nullptr;
    if (WzGeSurface* pExact = pSpl->makeExactGeSurface()) return pExact;
    BS3_Surface* pSurface = pSpl->bs3Surface();
    if (!pSurface) return nullptr;
    // The adaptor is given the definition's own copy, not the surface that the shared subtype
    // holds.
    m_nurbs = *pSurface;
    return ABSurface_ExternalImpl::handOut(m_pAdaptor, m_nurbs);
}

bool SplineDef::toNurbSurface(WzGeNurbSurface& out, const WzGeInterval&, const WzGeInterval&)
{
    Spl_sur* pSpl = splSurface();
    BS3_Surface* pSurface = pSpl ? pSpl->bs3Surface() : nullptr;
    if (!pSurface) return false;
    out = *pSurface;
    return true;
}

// Hands out the subtype's own surface, not a copy as toNurbSurface does; the caller must not
// delete it.
const WzGeNurbSurface* nurbSurfaceOf(SplineDef& definition)
{
    Spl_sur* pSpl = definition.splSurface();
    return pSpl ? pSpl->bs3Surface() : nullptr;
}
} // namespace ACIS
