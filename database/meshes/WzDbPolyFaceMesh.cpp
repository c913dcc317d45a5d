// The polyface mesh, its vertices and face records: filing, the shell it
// draws, its transform, extents and explode into 3D faces.

#include "database/meshes/WzDbPolyFaceMesh.h"

#include <cmath>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbVertex.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/meshes/WzDbFace.h"
#include "database/meshes/WzDbMeshMarkers.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzCmEntityColor.h"

using namespace wzcurves;

// Draws, transforms, explodes, audits and files a mesh held as an owned list: vertices first, then
// face records that name them by number. A number is a vertex's place among the vertices, counted
// from 1, and a negative one hides the edge starting there, so drawing, explode and audit take in
// vertices as they walk and resolve each face against those already met. The two counts in the
// mesh's record are kept by the append calls, counted anew after a DXF read and corrected by the
// audit. Mesh and face record file their fields through row tables, the vertex through shared
// functions.
WZ_DB_DEFINE_MEMBERS(WzDbPolyFaceMesh, WzDbEntity, AcDbPolyFaceMesh)
WZ_DB_DEFINE_CREATOR(AcDbPolyFaceMesh, &WzDbPolyFaceMesh::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbPolyFaceMeshVertex, WzDbVertex, AcDbPolyFaceMeshVertex)
WZ_DB_DEFINE_CREATOR(AcDbPolyFaceMeshVertex, &WzDbPolyFaceMeshVertex::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbFaceRecord, WzDbEntity, AcDbFaceRecord)
WZ_DB_DEFINE_CREATOR(AcDbFaceRecord, &WzDbFaceRecord::pseudoConstructor)

namespace
{
// Does no check of the open mode, and hands out a changeable record even from a const object; a
// caller that writes must have asked for write access itself.
WzDbPolyFaceMeshImpl* pfaceRecord(const WzDbObject* p)
{
    return static_cast<WzDbPolyFaceMeshImpl*>(WzDbObjectImpl::getImpl(p));
}

bool derivesFrom(const WzRxClass* pClass, WzDbClass::Id row)
{
    const WzRxClass* pBase = wzDbClassDesc(row);
    return pClass && pBase && pClass->isDerivedFrom(pBase);
}

// The number of vertex numbers a face record uses, in order: 0 when its
// first is 0 (no face); a fourth equal to the third is left out.
int usedIndexes(const std::int16_t v[4]) noexcept
{
    // The first 0 ends the list: 1, 2, 0, 4 uses two numbers. 1, 2, 3, 0 and 1, 2, 3, 3 both use
    // three. The last comparison minds the sign, so 1, 2, 3, -3 uses four.
    if (v[0] == 0) return 0;
    if (v[1] == 0) return 1;
    if (v[2] == 0) return 2;
    return (v[3] != 0 && v[3] != v[2]) ? 4 : 3;
}

// Widened before the sign is turned, since -32768 has no positive counterpart in 16 bits; here it
// gives 32768.
int absIndex(std::int16_t v) noexcept { return v < 0 ? -int(v) : int(v); }

// The owned entities in order (erased ones skipped), each opened for read.
template <class Fn> void forEachOwned(const WzDbPolyFaceMesh* pMesh, Fn fn)
{
    const WzDbObjectIteratorPtr pIterator = pfaceRecord(pMesh)->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
        if (!pObject) continue;
        // False from fn ends the walk. The plain pointer it gets is good only for that call, as
        // the smart pointer holding the entity goes at the end of the turn.
        if (!fn(pObject.get())) return;
    }
}
} // namespace

bool WzDbPolyFaceMeshImpl::isValidSubentityClass(const WzRxClass* pClass) const
{
    // The mesh takes just these two kinds; readDxf filters its sequence by the same two, so a kind
    // added here must be added there.
    return derivesFrom(pClass, WzDbClass::AcDbPolyFaceMeshVertex) || derivesFrom(pClass, WzDbClass::AcDbFaceRecord);
}

// --- mesh

WzDbPolyFaceMesh::WzDbPolyFaceMesh(WzDbPolyFaceMeshImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbPolyFaceMesh> WzDbPolyFaceMesh::createObject()
{
    return wzCreateObjectWithImpl<WzDbPolyFaceMesh, WzDbPolyFaceMeshImpl>();
}
WzRxObjectPtr WzDbPolyFaceMesh::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

std::int16_t WzDbPolyFaceMesh::numVertices() const { return readable<WzDbPolyFaceMeshImpl>(this)->m_numVertices; }
std::int16_t WzDbPolyFaceMesh::numFaces() const { return readable<WzDbPolyFaceMeshImpl>(this)->m_numFaces; }

// A vertex's number is its place among the vertices, so those a face names have to be appended
// before that face: drawing and explode know only the vertices they have already passed.
WzDbObjectId WzDbPolyFaceMesh::appendVertex(WzDbPolyFaceMeshVertex* pVertex)
{
    auto* p = writable<WzDbPolyFaceMeshImpl>(this);
    const WzDbObjectId id = p->appendSubentity(pVertex);
    // The count stops at 32767, because one more would not fit its 16 bits; the list itself may
    // still grow.
    if (p->m_numVertices < INT16_MAX) ++p->m_numVertices;
    return id;
}

WzDbObjectId WzDbPolyFaceMesh::appendFaceRecord(WzDbFaceRecord* pFace)
{
    auto* p = writable<WzDbPolyFaceMeshImpl>(this);
    const WzDbObjectId id = p->appendSubentity(pFace);
    if (p->m_numFaces < INT16_MAX) ++p->m_numFaces;
    return id;
}

WzResult WzDbPolyFaceMesh::getPlane(WzGePlane&, int& planarity) const
{
    requireReadOpen();
    planarity = 0;
    return eNonCoplanarGeometry;
}

WzResult WzDbPolyFaceMesh::subTransformBy(const WzGeMatrix3d& xform)
{
    requireWriteOpen();
    const WzDbObjectIteratorPtr pIterator = pfaceRecord(this)->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForWrite, false);
        // Only the vertices move. Face records hold numbers, not points, and follow by themselves;
        // an entry that could not be opened gives null here and is passed by.
        auto* pVertex = dynamic_cast<WzDbPolyFaceMeshVertex*>(pObject.get());
        // A vertex that cannot move stays; the others still follow.
        if (pVertex) (void)pVertex->transformBy(xform);
    }
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbPolyFaceMesh::subGetGeomExtents(WzGeExtents3d& extents) const
{
    requireReadOpen();
    // Starts from a fresh box, so nothing of the caller's is merged in. Each vertex counts, named
    // by a face or not, and a mesh without vertices returns the fresh box with eOk.
    extents = WzGeExtents3d();
    forEachOwned(this, [&](WzDbObject* pObject) {
        if (auto* pVertex = dynamic_cast<WzDbPolyFaceMeshVertex*>(pObject)) extents.addPoint(pVertex->position());
        return true;
    });
    return eOk;
}

WzResult WzDbPolyFaceMesh::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    requireReadOpen();
    std::vector<WzGePoint3d> positions;
    WzResult result = eOk;
    forEachOwned(this, [&](WzDbObject* pObject) {
        if (auto* pVertex = dynamic_cast<WzDbPolyFaceMeshVertex*>(pObject))
        {
            positions.push_back(pVertex->position());
            return true;
        }
        const auto* pRecord = dynamic_cast<WzDbFaceRecord*>(pObject);
        if (!pRecord) return true;
        const std::int16_t* v = readable<WzDbFaceRecordImpl>(pRecord)->m_vertexIndices;
        if (v[0] == 0) return true;
        const WzDbFacePtr pFace = WzDbFace::createObject();
        pFace->copyPropertiesFrom(pRecord);
        // Set after the copy, so that the mesh's material stands in place of the record's.
        pFace->setMaterial(materialId(), false);
        int used = 0;
        // Unlike in usedIndexes, a fourth number equal to the third is counted; 1, 2, 3, 3 and 1,
        // 2, 3, 0 still make the same corners. The test of v[0] above makes used at least 1, so
        // used - 1 below is a valid place.
        while (used < 4 && v[used] != 0)
        {
            // A vertex not met yet ends the explode with eInvalidIndex; the faces made before it
            // stay in the caller's array.
            if (absIndex(v[used]) > int(positions.size()))
            {
                result = eInvalidIndex;
                return false;
            }
            ++used;
        }
        // The corners after the last number used repeat it, with its edge.
        for (int i = 0; i < 4; ++i)
        {
            // For 1, 2, -3, 0 three numbers are used: corners 0 to 3 get vertices 1, 2, 3, 3, and
            // as -3 is taken twice, edges 2 and 3 are both hidden.
            const std::int16_t index = v[i < used ? i : used - 1];
            pFace->setVertexAt(std::uint16_t(i), positions[std::size_t(absIndex(index) - 1)]);
            if (index < 1) pFace->makeEdgeInvisibleAt(std::uint16_t(i));
        }
        entities.append(WzRxObjectPtr(pFace));
        return true;
    });
    return result;
}

void WzDbPolyFaceMesh::subClose()
{
    WzDbEntity::subClose();
    pfaceRecord(this)->finishClose(this);
}

void WzDbPolyFaceMesh::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    if (!pAuditInfo || isErased()) return;
    const bool fix = pAuditInfo->fixErrors();
    // Each finding is counted as found, and as fixed too when the audit may fix; the change itself
    // is made by the code that calls this.
    const auto report = [&](const WzRxObject* pObject, const WzString& value, std::uint32_t validation,
                            std::uint32_t defaultText) {
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(pObject, value, WzString(messageText(validation)),
                                WzString(messageText(defaultText)));
        if (fix) pAuditInfo->errorsFixed(1);
    };
    const auto erased = [&](WzDbObject* pObject) {
        if (!fix) return;
        // The walk opens entries for read only, so write access is gained here, just for the
        // entries to go.
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        pObject->erase(true);
    };
    // Counted from the walk, without the entries that are turned down, so both come out the same
    // whether the audit fixes or only reports.
    std::int32_t vertices = 0, faces = 0;
    const WzDbObjectIteratorPtr pIterator = pfaceRecord(this)->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
        if (!pObject) continue;
        if (dynamic_cast<WzDbPolyFaceMeshVertex*>(pObject.get()))
        {
            // Vertices belong ahead of the first valid face. In vertex, vertex, vertex, face,
            // vertex the last is reported, since faces is already 1 there.
            if (faces == 0)
            {
                ++vertices;
                continue;
            }
            report(this, formatMessageArgs(eEntryObject, describeObject(pObject.get()).chars()),
                   ePolyfaceMeshVertexAfterFace2, eRemoved);
            erased(pObject.get());
        }
        else if (const auto* pRecord = dynamic_cast<WzDbFaceRecord*>(pObject.get()))
        {
            bool known = true;
            // A 0 passes, as it stands for a number not used. With three vertices passed, 1, -3,
            // 2, 0 is known and 1, 2, 4, 0 is not.
            for (std::int16_t v : readable<WzDbFaceRecordImpl>(pRecord)->m_vertexIndices)
                known = known && absIndex(v) <= vertices;
            if (known)
            {
                ++faces;
                continue;
            }
            report(this, formatMessageArgs(eEntryObject, describeObject(pObject.get()).chars()),
                   eInvalidVertexIndex2, eRemoved);
            erased(pObject.get());
        }
    }
    if (faces == 0)
    {
        report(this, WzString(messageText(ePolyfaceMeshHasNoValidFaces)), eInvalid, eRemoved);
        erased(this);
        return;
    }
    WzDbPolyFaceMeshImpl* p = pfaceRecord(this);
    const auto counted = [&](std::int16_t& count, std::int32_t value, std::uint32_t what) {
        if (count == value) return;
        report(this, WzString(messageText(what)), eInvalid, eUpdated);
        if (!fix) return;
        if (!isWriteEnabled()) upgradeOpen();
        count = std::int16_t(value > INT16_MAX ? INT16_MAX : value);
    };
    counted(p->m_numVertices, vertices, ePolyfaceMeshVertexsNumber);
    counted(p->m_numFaces, faces, ePolyfaceMeshFacesNumber);
}

bool WzDbPolyFaceMesh::subWorldDraw(WzGiWorldDraw* pWd)
{
    requireReadOpen();
    if (pWd->regenAbort()) return true;
    WzDbDatabase* pDb = database();
    if (!pDb && pWd->context()) pDb = pWd->context()->database();
    const bool frame = pDb && pDb->impl()->m_SPLFRAME;
    const bool markers = !pWd->isDragging();
    // The lists grow as the owned list is walked: the counts the mesh keeps
    // come from the file and are not trusted.
    std::vector<WzGePoint3d> vertices;
    // Each face is its corner count followed by places from 0: the record 1, -2, 3, 0 adds 3, 0,
    // 1, 2 here and, with SPLFRAME off, 1, 0, 1 to the edge visibility.
    std::vector<std::int32_t> faceList;
    std::vector<std::uint8_t> edgeVisibility;
    std::vector<std::int64_t> edgeMarkers, faceMarkers;
    std::vector<WzCmEntityColor> faceColors;
    // A face record that names no colour of its own (by block, or by layer
    // on the mesh's own layer, as writers that give face records no colour
    // leave them) is a part of the mesh and draws in the mesh's colour; a
    // colour or another layer it names is its own.
    const WzCmEntityColor meshColor = color();
    const WzDbObjectId meshLayer = layerId();
    std::vector<WzDbObjectId> faceLayers;
    std::vector<std::uint8_t> faceVisibility;
    // The first markers of the kind + 4 x index scheme: 2 + 4 x 1 = 6 for an edge and 1 + 4 x 1 =
    // 5 for a face. Steps of 4 raise the index and leave the kind.
    std::int64_t edgeMarker = 6, faceMarker = 5;
    bool aborted = false;
    forEachOwned(this, [&](WzDbObject* pObject) {
        if (auto* pVertex = dynamic_cast<WzDbPolyFaceMeshVertex*>(pObject))
            vertices.push_back(pVertex->position());
        else if (const auto* pRecord = dynamic_cast<WzDbFaceRecord*>(pObject))
        {
            const std::int16_t* v = readable<WzDbFaceRecordImpl>(pRecord)->m_vertexIndices;
            const int used = usedIndexes(v);
            bool known = used > 0;
            // Checked against the vertices gathered so far, because the places are handed to the
            // shell, which must not be sent past the end of the vertex list.
            for (int i = 0; i < used; ++i) known = known && absIndex(v[i]) <= int(vertices.size());
            if (known)
            {
                faceList.push_back(used);
                for (int i = 0; i < used; ++i)
                {
                    faceList.push_back(absIndex(v[i]) - 1);
                    // A used number is never 0, so with SPLFRAME set each edge shows; otherwise a
                    // negative number hides its edge.
                    edgeVisibility.push_back(std::uint8_t(frame ? v[i] != 0 : v[i] > 0));
                    if (markers) edgeMarkers.push_back(edgeMarker);
                    edgeMarker += 4;
                }
                if (markers) faceMarkers.push_back(faceMarker);
                const WzCmEntityColor own = pRecord->color();
                const std::uint8_t method = own.colorMethod();
                const bool inherits = method == WzCmEntityColor::kByBlock ||
                                      (method == WzCmEntityColor::kByLayer && pRecord->layerId() == meshLayer);
                faceColors.push_back(inherits ? meshColor : own);
                faceLayers.push_back(pRecord->layerId());
                // The sense turns round: a record value of 1 becomes 0 in the list, any other
                // becomes 1.
                faceVisibility.push_back(std::uint8_t(pRecord->visibility() == 1 ? 0 : 1));
            }
            else
                // A face naming a vertex not met yet is left out; its
                // numbers stay taken so that the markers after it still
                // name their own faces.
                edgeMarker += 4 * used;
            // A record whose first number is 0 is no face and takes no marker; one left out above
            // still does.
            if (used > 0) faceMarker += 4;
        }
        // Asked after each entry, so that a long mesh can be given up midway; nothing has been
        // drawn by then.
        aborted = pWd->regenAbort();
        return !aborted;
    });
    if (aborted || vertices.size() <= 2 || faceList.empty()) return true;
    WzGiSubEntityTraits& traits = pWd->subEntityTraits();
    if (pDb) traits.setLineType(pDb->continuousLinetypeId());
    const std::int32_t regen = pWd->regenType();
    traits.setFillType((regen == 3 || regen == 4) ? 1 : WzGiSubEntityTraits::kFillNever);
    WzGiEdgeData edges;
    // The vectors must live until shell returns, and must hold one entry for each edge or face in
    // faceList, in the same order.
    edges.setVisibility(edgeVisibility.data());
    if (markers) edges.setSelectionMarkers(edgeMarkers.data());
    WzGiFaceData faces;
    faces.setTrueColors(faceColors.data());
    faces.setLayers(faceLayers.data());
    faces.setVisibility(faceVisibility.data());
    if (markers) faces.setSelectionMarkers(faceMarkers.data());
    // The list size passed is that of the whole list, corner counts included, not the number of
    // faces: a single triangle gives 4.
    pWd->geometry().shell(std::uint32_t(vertices.size()), vertices.data(), std::uint32_t(faceList.size()),
                          faceList.data(), &edges, &faces);
    return true;
}

// --- selection markers

bool WzDbPolyFaceMesh::hasSubentity(int kind, std::int64_t index) const
{
    if (index < 1) return false;
    if (kind == 1) return index <= readable<WzDbPolyFaceMeshImpl>(this)->m_numFaces && !pfaceRecord(this)->firstSubentityId().isNull();
    // Edges and vertices: the face records' edges counted in order.
    std::int64_t edges = 0;
    bool found = false;
    forEachOwned(this, [&](WzDbObject* pObject) {
        if (const auto* pRecord = dynamic_cast<WzDbFaceRecord*>(pObject))
        {
            const std::int16_t* v = readable<WzDbFaceRecordImpl>(pRecord)->m_vertexIndices;
            // The running sum is the number of the record's last edge. With a record of four edges
            // and one of three the sums are 4 and 7, so index 6 is found at the second record and
            // the walk stops.
            edges += v[3] != 0 ? 4 : (v[2] != 0 ? 3 : 2);
            found = edges >= index;
        }
        return !found;
    });
    return found;
}

WzResult WzDbPolyFaceMesh::getSubentPathsAtGsMarker(int, std::int64_t gsMarker, const WzGePoint3d&, const WzGeMatrix3d&,
                                       WzDbSubentityPathArray& paths, const WzDbObjectIdArray*) const
{
    requireReadOpen();
    // The kind passed in is ignored, because the marker holds it: 10 % 4 = 2 is an edge, and (10 -
    // 2) / 4 = 2 its index. hasSubentity has the last word on whether the mesh has it.
    return wzmeshes::pathsAtMarker(objectId(), gsMarker, paths,
                                   [this](int kind, std::int64_t index) { return hasSubentity(kind, index); });
}

WzResult WzDbPolyFaceMesh::getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const
{
    requireReadOpen();
    // The way back: edge 2 gives 2 + 4 x 2 = 10, the marker that subWorldDraw gave the second
    // edge.
    return wzmeshes::markersAtPath(path, markers,
                                   [this](int kind, std::int64_t index) { return hasSubentity(kind, index); });
}

WzResult WzDbPolyFaceMesh::readDxf(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDxf(pFiler);
    if (result != eOk) return result;
    WzDbPolyFaceMeshImpl* p = pfaceRecord(this);
    // The owned entities follow the mesh's own groups, so the base read has to come first. When
    // the sequence is not read, the counts are left as they are.
    if (!readMeshSequence(this, pFiler, *p, [](const WzDbEntity* pEntity) {
            return derivesFrom(pEntity->dynamicClass(), WzDbClass::AcDbPolyFaceMeshVertex) ||
                   derivesFrom(pEntity->dynamicClass(), WzDbClass::AcDbFaceRecord);
        }))
        return eOk;
    // The groups 71 and 72 were passed over by PolyFaceCountsStep; the counts come from what the
    // mesh really owns. An entry that does not open counts as neither kind.
    std::int32_t vertexCount = 0, faceCount = 0;
    for (const WzDbObjectId& id : p->ids())
    {
        const WzDbObjectPtr pOwned = id.open(WzDb::kForRead, false);
        if (!pOwned) continue;
        if (dynamic_cast<const WzDbPolyFaceMeshVertex*>(pOwned.get()))
            ++vertexCount;
        else if (dynamic_cast<const WzDbFaceRecord*>(pOwned.get()))
            ++faceCount;
    }
    p->m_numVertices = std::int16_t(vertexCount > INT16_MAX ? INT16_MAX : vertexCount);
    p->m_numFaces = std::int16_t(faceCount > INT16_MAX ? INT16_MAX : faceCount);
    return eOk;
}

void WzDbPolyFaceMesh::writeDxf(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxf(pFiler);
    readable<WzDbPolyFaceMeshImpl>(this)->writeSequenceDxf(pFiler);
}

namespace
{
// What the header's rows file: the record, and whether the R12 form is
// written.
struct PolyFaceFiling
{
    WzDbPolyFaceMeshImpl& self;
    bool bR12Write = false;
    // 38 means nothing here: it goes to the entity's groups.
    static constexpr bool kTakesR12Elevation = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
    // 75: always to a bag filer; to others from AC1005 on unless 0; never in R12.
    bool curveTypeWritten(std::int16_t value, bool bag, bool dflt, int version) const noexcept
    {
        return !bR12Write && (bag || (since(version, WzDwgVersion::AC1005) && (dflt || value != 0)));
    }
};

// 66, the origin as 10 (from AC1005 on) and 70 with the polyface bit set;
// the full reader reads 10, 20, 30 and 66 over.
struct PolyFaceHeadStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, PolyFaceFiling&)
    {
        // True means the group was taken. Its value is read only to be consumed, since 10, 20, 30
        // and 66 have no place in the record; false leaves the group unread.
        if (code == 10)
            pFiler->readPoint3d();
        else if (code == 20 || code == 30)
            pFiler->readDouble();
        else if (code == 66)
            pFiler->readInt16();
        else
            return false;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const PolyFaceFiling& r)
    {
        pFiler->writeInt16(66, 1);
        if (since(pFiler->fileVersion(), WzDwgVersion::AC1005)) pFiler->writePoint3d(10, WzGePoint3d());
        // The bit is set again on writing, so 0 becomes 64 and 65 stays 65, whatever the flags
        // hold.
        pFiler->writeInt16(70, std::int16_t(r.self.m_polyFlags | 64));
    }
};

// The widths (40, 41), the normal (210) and the counts (71 to 74): the counts
// read are passed over, being those of the owned list; the rest mean
// nothing for a mesh.
struct PolyFaceCountsStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, PolyFaceFiling&)
    {
        if (code == 40 || code == 41)
            pFiler->readDouble();
        else if (code >= 71 && code <= 74)
            pFiler->readInt16();
        else if (code == 210)
            pFiler->readVector3d();
        else
            return false;
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, PolyFaceFiling&)
    {
        // A bag filer holds 210 as one vector; from other filers the normal comes as three single
        // numbers, 210, 220 and 230.
        if (code == 210 && pFiler->kind() == WzDbFiler::BagFiler)
            pFiler->readVector3d();
        else if (code == 40 || code == 41 || code == 210 || code == 220 || code == 230)
            pFiler->readDouble();
        else if (code >= 71 && code <= 74)
            pFiler->readInt16();
        else
            return false;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const PolyFaceFiling& r)
    {
        const WzDbPolyFaceMeshImpl& p = r.self;
        // A bag filer gets the full set, defaults and zeros included, in a fixed order, and none
        // of the version tests below.
        if (!r.bR12Write && pFiler->kind() == WzDbFiler::BagFiler)
        {
            pFiler->writeDouble(40, 0.0);
            pFiler->writeDouble(41, 0.0);
            pFiler->writeVector3d(210, WzGeVector3d(0.0, 0.0, 1.0));
            pFiler->writeInt16(71, p.m_numVertices);
            pFiler->writeInt16(72, p.m_numFaces);
            pFiler->writeInt16(73, 0);
            pFiler->writeInt16(74, 0);
            return;
        }
        if (!r.bR12Write)
        {
            // Below AC1005 the full writer files no normal and no counts; the R12 writer skips
            // this block and goes straight to the counts.
            if (before(pFiler->fileVersion(), WzDwgVersion::AC1005)) return;
            if (pFiler->wantsDefaultValues()) pFiler->writeVector3d(210, WzGeVector3d(0.0, 0.0, 1.0));
        }
        pFiler->writeInt16IfNotDefault(71, p.m_numVertices, 0);
        pFiler->writeInt16IfNotDefault(72, p.m_numFaces, 0);
    }
};

// The owned vertices and face records end the DWG record.
struct PolyFaceVerticesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, PolyFaceFiling& r) { r.self.readOwnedDwg(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const PolyFaceFiling& r) { r.self.writeOwnedDwg(pFiler); }
};

// The rows of WzDbPolyFaceMesh.fields.def as visits.
#define WZ_ROWS PolyFaceFieldRows
#define WZ_ROWS_TABLE "database/meshes/WzDbPolyFaceMesh.fields.def"
#include "database/filing/WzDbFieldRows.inc"

PolyFaceFiling polyFaceFiling(const WzDbPolyFaceMeshImpl* pSelf, bool r12Write = false)
{
    // One filing struct serves reading and writing, so the const is cast away here; on a write the
    // record must still not be changed through it.
    PolyFaceFiling filing{*const_cast<WzDbPolyFaceMeshImpl*>(pSelf)};
    filing.bR12Write = r12Write;
    return filing;
}

// The mesh's filing for its entry points (WzDbFiledClass.h): its reads open
// it for writing first, and its rows visit the record through
// PolyFaceFiling, which tells the R12 write.
struct PolyFaceFiledClass
{
    using Impl = WzDbPolyFaceMeshImpl;
    using Rows = PolyFaceFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbPolyFaceMesh";
    static constexpr bool kDwgReadOpens = true;
    static constexpr bool kDxfReadOpens = true;
    static PolyFaceFiling filed(const WzDbPolyFaceMeshImpl* p) { return polyFaceFiling(p); }
    static PolyFaceFiling filedR12(const WzDbPolyFaceMeshImpl* p) { return polyFaceFiling(p, true); }
};
} // namespace

// readDxf and writeDxf stand apart above, because the owned sequence comes after the fields that
// these rows file.
WZ_FILED_ENTITY(WzDbPolyFaceMesh, WzDbEntity, PolyFaceFiledClass)

// --- vertex

WzDbPolyFaceMeshVertex::WzDbPolyFaceMeshVertex(WzDbPolyFaceMeshVertexImpl* pImpl) noexcept : WzDbVertex(pImpl) {}

WzResult WzDbPolyFaceMeshVertex::subErase(bool erasing)
{
    if (erasing)
    {
        WzDbObjectPtr pOwner;
        // The mesh may be open for write by the caller already.
        if (ownerId().openObject(pOwner, WzDb::kForRead, true) != eOk) pOwner = WzDbObjectPtr();
        // When the owner does not open or is no polyface mesh, nothing here blocks the erase.
        const auto* pMesh = pOwner ? dynamic_cast<const WzDbPolyFaceMesh*>(pOwner.get()) : nullptr;
        // Faces name the vertices before them: one that follows this vertex
        // holds it (a vertex after the last face, as the audit removes, goes).
        bool passed = false;
        if (pMesh)
            for (const WzDbObjectId& id : pfaceRecord(pMesh)->ids())
            {
                // Numbers go by place, so taking a vertex out would shift those after it: without
                // vertex 1, a face naming 2 would get the old vertex 3. Any live face further on
                // therefore blocks the erase, whichever vertices it names.
                if (id == objectId())
                {
                    passed = true;
                    continue;
                }
                if (!passed || id.isErased()) continue;
                const WzDbObjectPtr pOwned = id.open(WzDb::kForRead, false);
                if (pOwned && dynamic_cast<const WzDbFaceRecord*>(pOwned.get())) return eObjectCantBeErased;
            }
    }
    return WzDbVertex::subErase(erasing);
}
WzSmartPtr<WzDbPolyFaceMeshVertex> WzDbPolyFaceMeshVertex::createObject()
{
    return wzCreateObjectWithImpl<WzDbPolyFaceMeshVertex, WzDbPolyFaceMeshVertexImpl>();
}
WzRxObjectPtr WzDbPolyFaceMeshVertex::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzGePoint3d WzDbPolyFaceMeshVertex::position() const
{
    return readable<WzDbPolyFaceMeshVertexImpl>(this)->m_position;
}

void WzDbPolyFaceMeshVertex::setPosition(const WzGePoint3d& position)
{
    writable<WzDbPolyFaceMeshVertexImpl>(this)->m_position = position;
}

WzResult readMeshVertexDwg(WzDbVertex* pVertex, WzDbDwgFiler* pFiler)
{
    return readVertexFieldsDwg(pVertex, pFiler, false);
}

void writeMeshVertexDwg(const WzDbVertex* pVertex, WzDbDwgFiler* pFiler) { writeVertexFieldsDwg(pVertex, pFiler); }

void writeMeshVertexDxfR12(const WzDbVertex* pVertex, WzDbDxfFiler* pFiler)
{
    writeVertexFieldsR12(pVertex, pFiler, true);
}

WzResult WzDbPolyFaceMeshVertex::readDwgFields(WzDbDwgFiler* pFiler) { return readMeshVertexDwg(this, pFiler); }
void WzDbPolyFaceMeshVertex::writeDwgFields(WzDbDwgFiler* pFiler) const { writeMeshVertexDwg(this, pFiler); }
WzResult WzDbPolyFaceMeshVertex::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    return writable<WzDbPolyFaceMeshVertexImpl>(this)->readVertexDxfR12(this, pFiler);
}
void WzDbPolyFaceMeshVertex::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const { writeMeshVertexDxfR12(this, pFiler); }

// --- face record

WzDbFaceRecord::WzDbFaceRecord(WzDbFaceRecordImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbFaceRecord> WzDbFaceRecord::createObject()
{
    return wzCreateObjectWithImpl<WzDbFaceRecord, WzDbFaceRecordImpl>();
}
WzRxObjectPtr WzDbFaceRecord::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

std::int16_t WzDbFaceRecord::getVertexAt(std::uint16_t index) const
{
    const WzDbFaceRecordImpl* p = readable<WzDbFaceRecordImpl>(this);
    if (index > 3) throw WzError_InvalidIndex();
    // The number comes back with its sign: negative means that the edge starting there is hidden,
    // and 0 that the place is unused.
    return p->m_vertexIndices[index];
}

void WzDbFaceRecord::setVertexAt(std::uint16_t index, std::int16_t vertex)
{
    requireWriteOpen();
    if (index > 3) throw WzError_InvalidIndex();
    readable<WzDbFaceRecordImpl>(this)->m_vertexIndices[index] = vertex;
}

void WzDbFaceRecord::makeEdgeInvisibleAt(std::uint16_t index)
{
    requireWriteOpen();
    if (index > 3) throw WzError_InvalidIndex();
    std::int16_t& v = readable<WzDbFaceRecordImpl>(this)->m_vertexIndices[index];
    // Turning the absolute value round makes a second call harmless: 5 becomes -5 and stays there.
    // An unused 0 stays 0 and can hold no mark.
    v = std::int16_t(-absIndex(v));
}

WzResult WzDbFaceRecord::subGetGeomExtents(WzGeExtents3d&) const
{
    requireReadOpen();
    // A record holds numbers and no points; its extent is part of the mesh's, taken from the
    // vertices.
    return eInvalidExtents;
}

namespace
{
// What the face record's rows file: the record, and whether the R12 form is
// written.
struct FaceRecordFiling
{
    WzDbFaceRecordImpl& self;
    bool bR12Write = false;
    // 38 means nothing here: it goes to the entity's groups.
    static constexpr bool kTakesR12Elevation = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
    // The full writer writes the first three vertex numbers whatever they are.
    bool indexWritten(std::int16_t value, bool dflt, int index) const noexcept
    {
        // With defaults not asked for, the full writer files three numbers of 1, 2, 3, 0 and drops
        // the fourth; of 1, 2, 0, 0 it still files the 0 at the third place, while R12 drops both
        // zeros.
        return (!bR12Write && index < 3) || dflt || value != 0;
    }
};

// The origin as 10 (full writer: 2D before AC1005; R12 always 3D), a bag
// filer's 40 to 42, 70 as 128 and a bag filer's 50; the full reader reads 10,
// 40 to 42, 50 and 70 over, the R12 reader 67.
struct FaceRecordHeadStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, FaceRecordFiling&)
    {
        // The flags in 70 are read but not stored, and writeDxf files a fixed 128 in their place.
        if (code == 10)
            pFiler->readPoint3d();
        else if ((code >= 40 && code <= 42) || code == 50)
            pFiler->readDouble();
        else if (code == 70)
            pFiler->readInt16();
        else
            return false;
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, FaceRecordFiling&)
    {
        if (code != 67) return false;
        pFiler->readInt16();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FaceRecordFiling& r)
    {
        if (r.bR12Write)
        {
            pFiler->writePoint3d(10, WzGePoint3d());
            pFiler->writeInt16(70, 128);
            return;
        }
        const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
        if (since(pFiler->fileVersion(), WzDwgVersion::AC1005))
            pFiler->writePoint3d(10, WzGePoint3d());
        else
            pFiler->writePoint2d(10, WzGePoint2d());
        // Only a bag filer gets these and the 50 below, at 0; readDxf takes them in again and
        // drops them.
        if (bag)
            for (int code = 40; code <= 42; ++code) pFiler->writeDouble(code, 0.0);
        pFiler->writeInt16(70, 128);
        if (bag) pFiler->writeAngle(50, 0.0);
    }
};

// The rows of WzDbFaceRecord.fields.def as visits.
#define WZ_ROWS FaceRecordFieldRows
#define WZ_ROWS_TABLE "database/meshes/WzDbFaceRecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"

FaceRecordFiling faceRecordFiling(const WzDbFaceRecordImpl* pSelf, bool r12Write = false)
{
    FaceRecordFiling filing{*const_cast<WzDbFaceRecordImpl*>(pSelf)};
    filing.bR12Write = r12Write;
    return filing;
}

// The face record's filing for its entry points (WzDbFiledClass.h): its DXF
// subclass follows the vertex base's empty one, and its rows visit the
// record through FaceRecordFiling, which tells the R12 write.
struct FaceRecordFiledClass
{
    using Impl = WzDbFaceRecordImpl;
    using Rows = FaceRecordFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbFaceRecord";
    static FaceRecordFiling filed(const WzDbFaceRecordImpl* p) { return faceRecordFiling(p); }
    static FaceRecordFiling filedR12(const WzDbFaceRecordImpl* p) { return faceRecordFiling(p, true); }
    static WzResult readBeforeRows(WzDbFaceRecord*, WzDbDxfFiler* pFiler)
    {
        // The marker is tested, not demanded: a record without the empty subclass goes straight on
        // to its own.
        if (pFiler->atSubclassData(WzString(u"AcDbVertex"))) pFiler->skipToEndOfSubclass();
        return eOk;
    }
    static void writeBeforeRows(const WzDbFaceRecord*, WzDbDxfFiler* pFiler)
    {
        // No group is written under this marker here, which is why the reader can skip its
        // subclass whole.
        pFiler->writeSubclassMarker(WzString(u"AcDbVertex"));
    }
};
} // namespace

WZ_FILED_ENTITY(WzDbFaceRecord, WzDbEntity, FaceRecordFiledClass)
