/*
 * Answers questions about the top of the topology and builds or changes it. The links are stored
 * as references and cast to their class on each access, so a missing record shows up as null and
 * callers test for it. New records are made with a file and then linked to this body. The stream
 * methods come from the row table at the end.
 */
#include "modeler/acis/records/Body.h"

#include <unordered_set>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/geometry/surfaces/Plane.h"
#include "modeler/acis/records/AcisRecordCast.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Transform.h"
#include "modeler/acis/records/Wire.h"

namespace ACIS
{
Lump* Body::lump() const
{
    return recordAs<Lump>(m_lump);
}
Wire* Body::wire() const
{
    return recordAs<Wire>(m_wire);
}
Transform* Body::transform() const
{
    return recordAs<Transform>(m_transform);
}

WzIBrFile* Body::file() const
{
    return brepFileOf(acisFile());
}
bool Body::getSubentId(std::int32_t&, std::int32_t&) const
{
    return false;
}

// The matrix is left untouched when the result is false, so the caller must supply the identity
// itself.
bool Body::getTransformation(WzGeMatrix3d& xfm) const
{
    const Transform* pTransform = transform();
    if (!pTransform) return false;
    pTransform->fullMatrix(xfm);
    return true;
}

bool Body::isPlanarSheet() const
{
    Lump* pLump = lump();
    if (!pLump) return false;
    std::unordered_set<const Lump*> seen;
    // The set ends the walk when a lump comes up a second time, so a chain that loops back does
    // not run forever.
    for (; pLump && seen.insert(pLump).second; pLump = pLump->nextLump())
    {
        const Shell* pShell = pLump->shell();
        if (!pShell || pShell->nextShell()) return false;
        const Face* pFace = pShell->face();
        if (!pFace || pFace->nextFace() || !pFace->isPlanar()) return false;
    }
    return true;
}

// Null clears the link. A lump that was linked before is not told and still names this body.
void Body::setLump(Lump* pLump)
{
    m_lump.set(pLump);
    if (pLump) pLump->setBody(this);
}

void Body::transformBy(const WzGeMatrix3d& matrix)
{
    if (Transform* pTransform = transform())
    {
        pTransform->preMultiply(matrix);
        return;
    }
    // Without a record the body stands at the identity, so the matrix itself becomes the new
    // transform, normalized before it is linked.
    AcisTransformData value;
    value.matrix = matrix;
    auto* pTransform = new Transform(acisFile(), value);
    pTransform->normalize();
    m_transform.set(pTransform);
}
// Builds from the inside out, since each constructor takes the record below it. A null loop throws
// before anything is made, leaving the body as it was. The new lump replaces the body's first lump
// and is not chained to it.
Lump* Body::makePlanarFaceLump(Loop* pLoop, const WzGePlane& plane)
{
    if (!pLoop) throw ABException(kAbCannotCreate);
    auto* pSurface = new Plane(pLoop->acisFile(), plane.pointOnPlane(), plane.normal());
    auto* pFace = new Face(pLoop, pSurface);
    auto* pShell = new Shell(pFace);
    auto* pLump = new Lump(pShell);
    m_lump.set(pLump);
    pLump->setBody(this);
    return pLump;
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Body
#define ACIS_ROWS_BASE ACIS::ENTITYPatTemplate
#define ACIS_ROWS_TABLE "modeler/acis/records/Body.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
