/*
 * Files two small spline-surface subtypes, one that borrows its B-spline from a parent and one
 * that keeps a list of blend boundaries. Neither passes through the base class's own reading and
 * writing, so what they read here is their whole record. Within each subtype, writing must keep
 * the order of reading.
 */
#include "modeler/acis/geometry/splines/SubVblSurfaces.h"

#include "modeler/acis/geometry/laws/BlendSupport.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/geometry/surfaces/SplineDef.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
Sub_spl_sur::Sub_spl_sur(File* pFile) : Spl_sur(pFile) {}
Sub_spl_sur::~Sub_spl_sur() = default;

std::string Sub_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "sub_spl_sur" : "subsur";
}

AUXStreamIn& Sub_spl_sur::readFrom(AUXStreamIn& in)
{
    reset();
    m_pParent.reset();
    WzGeInterval u(1e-12), v(1e-12);
    // The two ranges come before the parent in the record.
    in.readInterval(u).readInterval(v);
    setURange(u);
    setVRange(v);
    m_pParent = readSurfaceDef(file(), in);
    return in;
}

AUXStreamOut& Sub_spl_sur::writeTo(AUXStreamOut& out)
{
    out.writeInterval(uRange()).writeInterval(vRange());
    writeNamedDef(m_pParent.get(), out);
    return out;
}

bool Sub_spl_sur::makeNurbs(BS3_Surface& out)
{
    // A missing parent and one that is no spline both end up as a null here, and so as false
    // below.
    auto* pSpline = dynamic_cast<SplineDef*>(m_pParent.get());
    Spl_sur* pParent = pSpline ? pSpline->splSurface() : nullptr;
    // A parent that is this surface again would never end.
    if (!pParent || pParent == this) return false;
    BS3_Surface* pSurface = pParent->bs3Surface();
    if (!pSurface) return false;
    // The parent's surface is copied, so later edits of out do not touch it. The ranges read for
    // this surface are not applied to the copy.
    out = *pSurface;
    return true;
}

Vbl_spl_sur::Vbl_spl_sur(File* pFile) : Spl_sur(pFile) {}
Vbl_spl_sur::~Vbl_spl_sur() = default;

std::string Vbl_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "VBL_SURF" : "vertexblendsur";
}

AUXStreamIn& Vbl_spl_sur::readFrom(AUXStreamIn& in)
{
    // Cleared first, since the loop below appends and a second read would otherwise add to the old
    // list.
    m_boundaries.clear();
    std::int32_t n = 0;
    in.readLong(n);
    // A name and a field at least per boundary; the list grows as read.
    in.checkCount(n, 2);
    for (std::int32_t i = 0; i < n; ++i) m_boundaries.push_back(readBdyGeom(file(), in));
    in.readLong(m_extraValue);
    in.readDouble(m_vblFitTolerance);
    return in;
}

AUXStreamOut& Vbl_spl_sur::writeTo(AUXStreamOut& out)
{
    out.writeLong(static_cast<std::int32_t>(m_boundaries.size()));
    // Entries are dereferenced without a check, so the list must hold no null. Their order is that
    // of the record, and boundary(i) relies on it.
    for (const std::unique_ptr<BdyGeom>& p : m_boundaries) writeBdyGeom(*p, out);
    out.writeLong(m_extraValue);
    out.writeDouble(m_vblFitTolerance);
    return out;
}
} // namespace ACIS
