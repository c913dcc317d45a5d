#include "modeler/acis/records/Face.h"

#include <unordered_set>

#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/attributes/AcisColorAttributes.h"
#include "modeler/acis/geometry/surfaces/Plane.h"
#include "modeler/acis/geometry/surfaces/Spline.h"
#include "modeler/acis/geometry/surfaces/Surface.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/records/AcisRecordCast.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Shell.h"

namespace ACIS
{
// A double-sided face's containment (a single-sided one has none).
struct Face::Containment
{
    static void read(AUXStreamIn& in, Face& r)
    {
        if (r.m_doubleSided.value()) in.readLogical(r.m_containment);
        else r.m_containment.setValue(false);
    }
    static void write(AUXStreamOut& out, Face& r)
    {
        if (r.m_doubleSided.value()) out.writeLogical(r.m_containment);
    }
};

Face::Face(Loop* pLoop, Surface* pSurface) : ColoredEntity(pLoop ? pLoop->acisFile() : pSurface->acisFile())
{
    m_loop.set(pLoop);
    m_surface.set(pSurface);
    m_doubleSided.setValue(true);
    // The chain of a fresh loop is short and acyclic; still, stop at a
    // loop met before.
    for (Loop* p = pLoop; p; p = p->nextLoop())
    {
        if (p->face() == this) break;
        p->attachFace(this);
    }
}

Face* Face::nextFace() const
{
    return recordAs<Face>(m_nextFace);
}
Loop* Face::loop() const
{
    return recordAs<Loop>(m_loop);
}
Shell* Face::shell() const
{
    return recordAs<Shell>(m_shell);
}
Surface* Face::surfaceRecord() const
{
    return recordAs<Surface>(m_surface);
}

WzIBrFile* Face::file() const
{
    return brepFileOf(acisFile());
}
bool Face::getSubentId(std::int32_t& type, std::int32_t& index) const
{
    if (m_subentityIndex <= 0) return false;
    type = 1;
    index = m_subentityIndex;
    return true;
}

bool Face::surfaceKind(WzGeEntityKind& kind) const
{
    kind = kExternalBoundedSurface;
    if (const Surface* pSurface = surfaceRecord()) kind = pSurface->definition().geKind();
    return kind != kExternalBoundedSurface;
}

bool Face::orientToSurface() const
{
    // Only a spline surface may be reversed against its own parameters.
    const auto* pSpline = dynamic_cast<const Spline*>(surfaceRecord());
    const bool surfaceReversed = pSpline && pSpline->definition().isReversed();
    return isReversed() == surfaceReversed;
}

bool Face::trueColor(std::uint32_t& color) const
{
    std::int32_t value = 0;
    if (!attachedTrueColor(value)) return false;
    color = static_cast<std::uint32_t>(value);
    return true;
}

bool Face::materialReference(std::uint64_t& reference) const
{
    for (Attrib* p : attributeList())
        if (const auto* pMaterial = dynamic_cast<const Adesk_material*>(p))
        {
            reference = pMaterial->materialId();
            return true;
        }
    return false;
}

bool Face::materialMapper(WzGeMatrix3d& xfm, std::uint8_t& projection, std::uint8_t& tiling,
                          std::uint8_t& autoTransform) const
{
    for (Attrib* p : attributeList())
        if (const auto* pMapper = dynamic_cast<const Adesk_MaterialMapper*>(p))
        {
            xfm = pMapper->transform();
            projection = std::uint8_t(pMapper->projection());
            tiling = std::uint8_t(pMapper->tiling());
            autoTransform = std::uint8_t(pMapper->autoTransform());
            return true;
        }
    return false;
}

bool Face::setMaterial(std::uint64_t materialId)
{
    // Every material of the chain goes: one left behind a colour would still
    // be the face's material, the one readers take first.
    for (Attrib* p : attributeList())
        if (auto* pOld = dynamic_cast<Adesk_material*>(p)) deleteAttribute(pOld);
    attachAttribute(new Adesk_material(acisFile(), materialId));
    return true;
}

bool Face::setMaterialMapping(const WzGeMatrix3d& transform, std::uint8_t projection, std::uint8_t tiling,
                              std::uint8_t autoTransform)
{
    for (Attrib* p : attributeList())
        if (auto* pOld = dynamic_cast<Adesk_MaterialMapper*>(p)) deleteAttribute(pOld);
    attachAttribute(new Adesk_MaterialMapper(acisFile(), projection, tiling, autoTransform, transform));
    return true;
}

bool Face::isOpen() const
{
    if (surfaceRecord() && isDoubleSided()) return true;
    std::unordered_set<const Loop*> seen;
    for (Loop* pLoop = loop(); pLoop && seen.insert(pLoop).second; pLoop = pLoop->nextLoop())
    {
        const std::vector<Coedge*> ring = pLoop->ringCoedges();
        if (ring.empty()) return false;
        for (const Coedge* pCoedge : ring)
        {
            const Edge* pEdge = pCoedge->edge();
            if (!pEdge) return false;
            if (pEdge->isPointEdge()) continue;
            const int uses = pEdge->coedgeCount();
            if (uses != 2 && uses != 4) return true;
        }
    }
    return false;
}

WzIBrLoop* Face::nextLoop(WzIBrLoop*, WzIBrLoop* pCurrent) const
{
    Loop* pFirst = loop();
    if (!pCurrent) return pFirst;
    const auto* pLoop = dynamic_cast<const Loop*>(pCurrent);
    Loop* pNext = pLoop ? pLoop->nextLoop() : nullptr;
    return pNext ? pNext : pFirst;
}

void Face::setShell(Shell* pShell) noexcept
{
    m_shell.set(pShell);
}

void Face::insertAfter(Face* pOther) noexcept
{
    pOther->m_nextFace = m_nextFace;
    m_nextFace.set(pOther);
    pOther->m_shell = m_shell;
    pOther->m_subshell = m_subshell;
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Face
#define ACIS_ROWS_BASE ACIS::ENTITYPatTemplate
#define ACIS_ROWS_TABLE "modeler/acis/records/Face.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
