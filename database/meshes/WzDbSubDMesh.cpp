// The subdivision mesh entity: its filing through its record and its drawing.

#include "database/meshes/WzDbSubDMesh.h"

#include <new>

#include "database/curves/WzDbCurveFiling.h"
#include "database/meshes/WzDbSubDMeshImpl.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiWorldDraw.h"

// Passes the mesh's drawing, extents, transform and filing on to its record, a WzDbSubDMeshImpl,
// and turns selection markers into subentity paths and back. Filing runs the entity base first and
// the record second, in the same order for reading and writing, so what is written can be read
// back. Both reads end with the record's completeRead, which gets the filer's database.
WZ_DB_DEFINE_MEMBERS(WzDbSubDMesh, WzDbEntity, AcDbSubDMesh)
WZ_DB_DEFINE_CREATOR(AcDbSubDMesh, &WzDbSubDMesh::pseudoConstructor)

using namespace wzcurves;

namespace
{
// The cast is unchecked: it holds because createObject pairs the entity with a WzDbSubDMeshImpl.
WzDbSubDMeshImpl* subdRecord(const WzDbObject* p) { return static_cast<WzDbSubDMeshImpl*>(WzDbObjectImpl::getImpl(p)); }
} // namespace

WzDbSubDMesh::WzDbSubDMesh(WzDbSubDMeshImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbSubDMesh> WzDbSubDMesh::createObject()
{
    return wzCreateObjectWithImpl<WzDbSubDMesh, WzDbSubDMeshImpl>();
}
WzRxObjectPtr WzDbSubDMesh::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

std::uint32_t WzDbSubDMesh::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    return WzDbEntity::subSetAttributes(pTraits) | kDrawableIsModelerGeometry;
}

bool WzDbSubDMesh::subWorldDraw(WzGiWorldDraw* pWd)
{
    requireReadOpen();
    if (!pWd) return true;
    try
    {
        // A false return is passed on as it is; only an exception leads to the stored graphics.
        return readable<WzDbSubDMeshImpl>(this)->subWorldDraw(pWd);
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (...)
    {
        // What the record could not draw, the stored graphics still show.
        return WzDbEntity::subWorldDraw(pWd);
    }
}

WzResult WzDbSubDMesh::subGetGeomExtents(WzGeExtents3d& extents) const
{
    requireReadOpen();
    return readable<WzDbSubDMeshImpl>(this)->geomExtents(extents);
}

WzResult WzDbSubDMesh::subTransformBy(const WzGeMatrix3d& xform)
{
    requireWriteOpen();
    // The record goes first: if it refuses the transform, the extended data is left as it was and
    // the two stay in step.
    const WzResult result = subdRecord(this)->transformBy(xform);
    if (result != eOk) return result;
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbSubDMesh::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    requireReadOpen();
    WzArray<WzRxObjectPtr> drawn;
    const WzResult result = explodeGeometry(drawn);
    if (result != eOk) return result;
    // An empty result ends here too, and entities is untouched on each of these early returns.
    if (drawn.length() != 1) return eCanNotExplodeEntity;
    const auto* pMesh = dynamic_cast<const WzDbPolyFaceMesh*>(drawn[0].get());
    if (!pMesh) return eCanNotExplodeEntity;
    return pMesh->explode(entities);
}

WzResult WzDbSubDMesh::getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d&,
                                                const WzGeMatrix3d&, WzDbSubentityPathArray& paths,
                                                const WzDbObjectIdArray*) const
{
    requireReadOpen();
    // The low three bits of a marker hold its type and the rest its index. Marker 42 asked for as
    // kind 2 passes, since 42 & 7 is 2, and gives edge (42 - 2) / 8 = 5.
    if (kind < 1 || kind > 3 || (gsMarker & 7) != kind) return eWrongSubentityType;
    paths.append(WzDbSubentityPath(objectId(), WzDbSubentityId(kind, (gsMarker - kind) / 8)));
    return eOk;
}

WzResult WzDbSubDMesh::getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const
{
    requireReadOpen();
    const int kind = int(path.subentId().type());
    if (kind < 1 || kind > 3) return eWrongSubentityType;
    // The inverse of getSubentPathsAtGsMarker: edge 5 gives 2 + 8 * 5 = 42. The drawing code
    // builds its edge and vertex markers by the same formula, so all of them must change together.
    markers.append(kind + 8 * path.subentId().index());
    return eOk;
}

WzResult WzDbSubDMesh::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbSubDMeshImpl* p = subdRecord(this);
    p->readDwgFields(pFiler);
    p->completeRead(pFiler->database());
    return eOk;
}

void WzDbSubDMesh::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbEntity::writeDwgFields(pFiler);
    readable<WzDbSubDMeshImpl>(this)->writeDwgFields(pFiler);
}

WzResult WzDbSubDMesh::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    // The marker must be consumed before the record reads its groups; writeDxfFields puts it at
    // the same place.
    if (!pFiler->atSubclassData(WzString(u"AcDbSubDMesh"))) return eBadDxfSequence;
    WzDbSubDMeshImpl* p = subdRecord(this);
    const WzResult read = p->readDxfFields(pFiler);
    // Runs even when the record's read failed; the failure is returned afterwards.
    p->completeRead(pFiler->database());
    return read;
}

void WzDbSubDMesh::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbSubDMesh"));
    readable<WzDbSubDMeshImpl>(this)->writeDxfFields(pFiler);
}
