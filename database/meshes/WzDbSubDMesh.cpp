// The subdivision mesh entity: its filing through its record and its drawing.

#include "database/meshes/WzDbSubDMesh.h"

#include <vector>

#include "database/curves/WzDbCurveFiling.h"
#include "database/meshes/WzDbSubDMeshImpl.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/proxies/WzGrDataDrawer.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"

WZ_DB_DEFINE_MEMBERS(WzDbSubDMesh, WzDbEntity, AcDbSubDMesh)
WZ_DB_DEFINE_CREATOR(AcDbSubDMesh, &WzDbSubDMesh::pseudoConstructor)

using namespace wzcurves;

namespace
{
WzDbSubDMeshImpl* subdRecord(const WzDbObject* p) { return static_cast<WzDbSubDMeshImpl*>(WzDbObjectImpl::getImpl(p)); }

// The faces of a face list (a count, then as many vertex indexes) that name
// at least three vertices the mesh has; the walk ends at a count that runs
// past the list.
std::vector<std::int32_t> drawableFaces(const std::vector<std::int32_t>& list, std::size_t vertexCount)
{
    std::vector<std::int32_t> faces;
    for (std::size_t i = 0; i < list.size();)
    {
        const std::int32_t n = list[i];
        if (n < 1 || std::size_t(n) > list.size() - i - 1) break;
        bool known = n >= 3;
        for (std::int32_t k = 1; known && k <= n; ++k)
            known = list[i + std::size_t(k)] >= 0 && std::size_t(list[i + std::size_t(k)]) < vertexCount;
        const auto first = list.begin() + std::ptrdiff_t(i);
        if (known) faces.insert(faces.end(), first, first + 1 + n);
        i += 1 + std::size_t(n);
    }
    return faces;
}
} // namespace

WzDbSubDMesh::WzDbSubDMesh(WzDbSubDMeshImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbSubDMesh> WzDbSubDMesh::createObject()
{
    return wzCreateObjectWithImpl<WzDbSubDMesh, WzDbSubDMeshImpl>();
}
WzRxObjectPtr WzDbSubDMesh::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

bool WzDbSubDMesh::subWorldDraw(WzGiWorldDraw* pWd)
{
    requireReadOpen();
    if (!pWd) return true;
    const WzDbSubDMeshImpl* p = readable<WzDbSubDMeshImpl>(this);
    // What the writer stored, the smoothed form included, draws as stored.
    std::uint32_t size = 0;
    if (const std::uint8_t* pBytes = p->graphicsData(size); pBytes && size > 0)
    {
        WzDbDatabase* pDb = database();
        if (!pDb && pWd->context()) pDb = pWd->context()->database();
        GrDataDrawer drawer(pBytes, size, pDb);
        const bool drawn = drawer.draw(pWd);
        // A stored drawing damaged from its first record leaves the control
        // mesh to draw.
        if (drawer.recordsDrawn() > 0) return drawn;
    }
    // Nothing stored, or nothing of it readable: the control mesh's faces
    // with all their edges, as a mesh without an edge list has them too.
    if (p->m_vertices.empty()) return true;
    std::vector<std::int32_t> faces = drawableFaces(p->m_faceList, p->m_vertices.size());
    WzGiSubEntityTraits& traits = pWd->subEntityTraits();
    const std::int32_t regen = pWd->regenType();
    if (!faces.empty())
    {
        traits.setFillType((regen == 3 || regen == 4) ? 1 : WzGiSubEntityTraits::kFillNever);
        pWd->geometry().shell(std::uint32_t(p->m_vertices.size()), p->m_vertices.data(), std::uint32_t(faces.size()),
                              faces.data());
        return true;
    }
    // No face: the edges that name vertices of the mesh.
    for (std::size_t i = 0; i + 1 < p->m_edges.size(); i += 2)
    {
        const std::int32_t a = p->m_edges[i], b = p->m_edges[i + 1];
        if (a < 0 || b < 0 || std::size_t(a) >= p->m_vertices.size() || std::size_t(b) >= p->m_vertices.size())
            continue;
        const WzGePoint3d ends[2] = {p->m_vertices[std::size_t(a)], p->m_vertices[std::size_t(b)]};
        pWd->geometry().polyline(2, ends);
    }
    return true;
}

WzResult WzDbSubDMesh::subGetGeomExtents(WzGeExtents3d& extents) const
{
    requireReadOpen();
    return readable<WzDbSubDMeshImpl>(this)->geomExtents(extents);
}

WzResult WzDbSubDMesh::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    subdRecord(this)->readDwgFields(pFiler);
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
    if (!pFiler->atSubclassData(WzString(u"AcDbSubDMesh"))) return eOk;
    subdRecord(this)->readDxfFields(pFiler);
    return eOk;
}

void WzDbSubDMesh::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbSubDMesh"));
    readable<WzDbSubDMeshImpl>(this)->writeDxfFields(pFiler);
}
