// The polygon mesh and its vertices: filing, the vertex grid, its drawing as
// a mesh, its transform and explode into 3D faces.

#include "database/meshes/WzDbPolygonMesh.h"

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
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

// Turns the vertices a mesh owns into a rectangular array of points, and builds the drawing and
// the exploded faces from that array, so both show the same cells. buildVertexGrid does this work;
// meshGrid chooses the surface and falls back to the plain vertices. The marker queries build no
// grid: hasSubentity works out the counts again from the sizes and closing flags, so its formulas
// must stay in step with the drawing. Sizes, flags and surface type live in the
// WzDbPolygonMeshImpl record. Filing runs through the field rows and the step structs, with the
// vertices following the mesh's own data.
WZ_DB_DEFINE_MEMBERS(WzDbPolygonMesh, WzDbEntity, AcDbPolygonMesh)
WZ_DB_DEFINE_CREATOR(AcDbPolygonMesh, &WzDbPolygonMesh::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbPolygonMeshVertex, WzDbVertex, AcDbPolygonMeshVertex)
WZ_DB_DEFINE_CREATOR(AcDbPolygonMeshVertex, &WzDbPolygonMeshVertex::pseudoConstructor)

namespace
{
// Both are bits of m_polyFlags and combine freely: 1 + 32 = 33 marks a mesh closed in both
// directions.
constexpr std::uint16_t kMeshClosedM = 1;
constexpr std::uint16_t kMeshClosedN = 32;

// The static_cast checks nothing, so the object passed in must be a polygon mesh. The record comes
// back writable even from a const mesh; a caller that changes it has to see to the open mode
// itself.
WzDbPolygonMeshImpl* gridRecord(const WzDbObject* p)
{
    return static_cast<WzDbPolygonMeshImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace

// Gives false for a null class, and also while the vertex class has no descriptor. Classes derived
// from the mesh vertex are accepted, the same test as the one readDxf uses for the sequence.
bool WzDbPolygonMeshImpl::isValidSubentityClass(const WzRxClass* pClass) const
{
    const WzRxClass* pVertex = wzDbClassDesc(WzDbClass::AcDbPolygonMeshVertex);
    return pClass && pVertex && pClass->isDerivedFrom(pVertex);
}

WzDbPolygonMesh::WzDbPolygonMesh(WzDbPolygonMeshImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbPolygonMesh> WzDbPolygonMesh::createObject()
{
    return wzCreateObjectWithImpl<WzDbPolygonMesh, WzDbPolygonMeshImpl>();
}
WzRxObjectPtr WzDbPolygonMesh::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// Sizes are held and returned signed, while buildVertexGrid and hasSubentity read the same bits as
// unsigned: a size returned as -25536 counts there as 40000 rows.
std::int16_t WzDbPolygonMesh::mSize() const { return readable<WzDbPolygonMeshImpl>(this)->m_mCount; }
std::int16_t WzDbPolygonMesh::nSize() const { return readable<WzDbPolygonMeshImpl>(this)->m_nCount; }
// Only the number changes, no vertex is added or dropped here. If the mesh then owns too few
// vertices, buildVertexGrid returns fewer rows or completes the last one with fillers; surplus
// vertices are passed over.
void WzDbPolygonMesh::setMSize(std::int16_t size) { writable<WzDbPolygonMeshImpl>(this)->m_mCount = size; }

WzDbObjectId WzDbPolygonMesh::appendVertex(WzDbPolygonMeshVertex* pVertex)
{
    return writable<WzDbPolygonMeshImpl>(this)->appendSubentity(pVertex);
}
void WzDbPolygonMesh::setNSize(std::int16_t size) { writable<WzDbPolygonMeshImpl>(this)->m_nCount = size; }
bool WzDbPolygonMesh::isMClosed() const { return readable<WzDbPolygonMeshImpl>(this)->m_polyFlags & kMeshClosedM; }
bool WzDbPolygonMesh::isNClosed() const { return readable<WzDbPolygonMeshImpl>(this)->m_polyFlags & kMeshClosedN; }

// Walks the owned vertices once, in list order. With M = 3 and N = 4 closed in N, a row has 5
// points and 15 are wanted. Ten vertices give two rows of 4 + 1 points and a third row of 2, so 3
// stay missing and become fillers: 3 rows, 5 columns, 3 fillers. The output grid is emptied first
// and is empty again on failure.
WzResult WzDbPolygonMesh::buildVertexGrid(int surfaceType, Grid& grid) const
{
    const WzDbPolygonMeshImpl* p = readable<WzDbPolygonMeshImpl>(this);
    grid = Grid();
    // Sizes are unsigned 16-bit values; their products need 64 bits.
    std::uint64_t rows = std::uint16_t(p->m_mCount), columns = std::uint16_t(p->m_nCount);
    int kind = 0;
    if (surfaceType != 0)
    {
        // A smoothed mesh holds two sets of vertices. With SPLFRAME on, the control points (type
        // 1) are taken in the M x N sizes; otherwise, and also without a database, the generated
        // points (type 2) are taken in the density sizes.
        const WzDbDatabase* pDb = database();
        if (pDb && pDb->impl()->m_SPLFRAME)
            kind = 1;
        else
        {
            kind = 2;
            rows = std::uint16_t(p->m_mDensity);
            columns = std::uint16_t(p->m_nDensity);
        }
    }
    // Tested before the closing column is added, so a mesh with N = 1 closed in N is refused and
    // does not pass as two columns.
    if (rows < 2 || columns < 2) return eDegenerateGeometry;
    const bool closedN = p->m_polyFlags & kMeshClosedN;
    const bool closedM = p->m_polyFlags & kMeshClosedM;
    if (closedN) ++columns;
    // Counts the points still wanted, the repeated row starts included. It starts as a multiple of
    // columns, and the row and filler arithmetic below rests on that.
    std::uint64_t remaining = rows * columns;
    std::uint64_t column = 0;
    WzGePoint3d rowStart;
    const WzDbObjectIteratorPtr pIterator = gridRecord(this)->newIterator(true, true);
    // Ends when the grid is full or the list runs out, whichever comes first, so a large size in
    // the record cannot make the points outgrow the vertices.
    for (; remaining > 0 && !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForRead, false);
        // A vertex that does not open is skipped without leaving a gap: the following vertices
        // move up by one place.
        if (!pObject) continue;
        const auto* pVertex = dynamic_cast<const WzDbPolygonMeshVertex*>(pObject.get());
        // An owned object of another class stops the build with an exception, whereas
        // subTransformBy passes over such objects.
        if (!pVertex) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbPolygonMeshVertex::desc());
        // The other set of vertices shares the list and must not take up places in the grid.
        if (pVertex->vertexType() != kind) continue;
        const WzGePoint3d position = pVertex->position();
        if (closedN && column == 0) rowStart = position;
        grid.points.push_back(position);
        --remaining;
        ++column;
        // After the N real points of a row its first point is repeated, which closes the row
        // without a special case in the users of the grid. Only this branch resets column; in an
        // open mesh it just counts on and is not used.
        if (closedN && column == columns - 1 && remaining > 0)
        {
            grid.points.push_back(rowStart);
            --remaining;
            column = 0;
        }
    }
    // Rows not begun at all are dropped, a row begun is kept. With 15 points wanted in rows of 5,
    // 8 missing give 3 - 8 / 5 = 2 rows and 8 % 5 = 3 fillers.
    const std::uint64_t fullRows = rows - remaining / columns;
    // A single row, complete or not, has no cells.
    if (fullRows <= 1)
    {
        grid = Grid();
        return eDegenerateGeometry;
    }
    // Stays below columns, since whole missing rows were taken off above. The users of the grid
    // rely on this when they subtract fillers from columns - 1 in unsigned arithmetic.
    const std::uint64_t fillers = remaining % columns;
    grid.points.insert(grid.points.end(), std::size_t(fillers), WzGePoint3d());
    std::uint64_t outRows = fullRows;
    if (closedM)
    {
        ++outRows;
        grid.points.insert(grid.points.end(), grid.points.begin(), grid.points.begin() + std::ptrdiff_t(columns));
    }
    grid.rows = std::uint32_t(outRows);
    grid.columns = std::uint32_t(columns);
    grid.fillers = std::uint32_t(fillers);
    return eOk;
}

// A mesh is reported as having no plane even if its vertices happen to lie in one; the plane
// argument is left as it came.
WzResult WzDbPolygonMesh::getPlane(WzGePlane&, int& planarity) const
{
    requireReadOpen();
    planarity = 0;
    return eNonCoplanarGeometry;
}

WzResult WzDbPolygonMesh::subTransformBy(const WzGeMatrix3d& xform)
{
    requireWriteOpen();
    const WzDbObjectIteratorPtr pIterator = gridRecord(this)->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        // A vertex that cannot be opened gives a null pointer, which the cast below turns into a
        // skip.
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForWrite, false);
        // Only vertices move: a damaged list naming the mesh itself (or
        // another mesh) would otherwise recurse without end. A vertex that
        // cannot move stays; the others still follow.
        if (auto* pVertex = dynamic_cast<WzDbPolygonMeshVertex*>(pObject.get())) (void)pVertex->transformBy(xform);
    }
    transformXData(this, xform);
    return eOk;
}

namespace
{
// The grid of the mesh's surface type, else of its plain vertices.
WzResult meshGrid(const WzDbPolygonMesh* pMesh, WzDbPolygonMesh::Grid& grid)
{
    const int surface = readable<WzDbPolygonMeshImpl>(pMesh)->m_curveType;
    WzResult result = pMesh->buildVertexGrid(surface, grid);
    // Covers a mesh marked as smoothed whose matching vertices are absent or too few: its plain
    // vertices are tried before the mesh is given up.
    if (result != eOk && surface != 0) result = pMesh->buildVertexGrid(0, grid);
    return result;
}
} // namespace

// Appends one new face for each cell and keeps what the array already holds: an open 3 x 4 grid
// gives 2 x 3 = 6 faces. Without a grid the error is returned and nothing is appended.
WzResult WzDbPolygonMesh::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    requireReadOpen();
    Grid grid;
    const WzResult result = meshGrid(this, grid);
    if (result != eOk) return result;
    const std::uint32_t rows = grid.rows, columns = grid.columns, fillers = grid.fillers;
    // Cell rows above this one touch the fillers. They sit in the last row of points, or in the
    // one before it when closed in M, because the closing row comes after them; then two cell rows
    // are affected. With 5 rows closed in M the fillers are in row 3, lastFull is 2, and cell rows
    // 3 and 4 are checked.
    const std::uint32_t lastFull = rows - 2 - (isMClosed() ? 1 : 0);
    const auto at = [&](std::uint32_t r, std::uint32_t c) { return grid.points[std::size_t(r) * columns + c]; };
    for (std::uint32_t i = 1; i < rows; ++i)
        for (std::uint32_t k = 1; k < columns; ++k)
        {
            // The cells that touch the filler points are no faces.
            if (k > columns - 1 - fillers && i > lastFull) continue;
            const WzDbFacePtr pFace = WzDbFace::createObject();
            pFace->copyPropertiesFrom(this);
            // The corners go around the cell. Taking them row by row would swap the last two and
            // give a face that crosses itself.
            pFace->setVertexAt(0, at(i - 1, k - 1));
            pFace->setVertexAt(1, at(i - 1, k));
            pFace->setVertexAt(2, at(i, k));
            pFace->setVertexAt(3, at(i, k - 1));
            entities.append(WzRxObjectPtr(pFace));
        }
    return eOk;
}

void WzDbPolygonMesh::subClose()
{
    WzDbEntity::subClose();
    gridRecord(this)->finishClose(this);
}

// Returns true also when there is no grid to draw, so an empty or degenerate mesh simply shows
// nothing.
bool WzDbPolygonMesh::subWorldDraw(WzGiWorldDraw* pWd)
{
    Grid grid;
    if (meshGrid(this, grid) != eOk) return true;
    WzDbDatabase* pDb = database();
    // A mesh outside any database takes the continuous linetype from the database being drawn;
    // with neither, the linetype stays as it was.
    if (!pDb && pWd->context()) pDb = pWd->context()->database();
    if (pDb) pWd->subEntityTraits().setLineType(pDb->continuousLinetypeId());
    const std::uint64_t rows = grid.rows, columns = grid.columns, fillers = grid.fillers;
    const std::uint64_t faces = (rows - 1) * (columns - 1);
    // Edges along the rows come first in the sum, then those between the rows: 3 x 4 points have 3
    // x 3 + 2 x 4 = 17.
    const std::uint64_t edges = rows * (columns - 1) + (rows - 1) * columns;
    std::vector<std::int64_t> faceMarkers(faces), edgeMarkers(edges);
    // Index k + 1 with kind 1 gives 4 x (k + 1) + 1, so the faces get 5, 9, 13; the edges with
    // kind 2 get 6, 10, 14. The two series never share a value.
    for (std::uint64_t k = 0; k < faces; ++k) faceMarkers[k] = std::int64_t(4 * k + 5);
    for (std::uint64_t k = 0; k < edges; ++k) edgeMarkers[k] = std::int64_t(4 * k + 6);
    std::vector<std::uint8_t> visibility;
    WzGiFaceData faceData;
    faceData.setSelectionMarkers(faceMarkers.data());
    if (fillers != 0)
    {
        // The faces that touch the filler points are hidden.
        visibility.assign(faces, 1);
        // Faces are numbered row by row, columns - 1 to a row. With 4 rows closed in M, 5 columns
        // and 2 fillers there are 12 faces: 12 - 5 - 2 + 1 = 6 hides faces 6 and 7, and the
        // closing row hides 10 and 11 as well. These are the cells subExplode leaves out.
        const std::uint64_t hiddenFrom = isMClosed() ? faces - columns - fillers + 1 : faces - fillers;
        for (std::uint64_t k = hiddenFrom; k < hiddenFrom + fillers && k < faces; ++k) visibility[k] = 0;
        if (isMClosed())
            for (std::uint64_t k = faces - fillers; k < faces; ++k) visibility[k] = 0;
        faceData.setVisibility(visibility.data());
    }
    WzGiEdgeData edgeData;
    edgeData.setSelectionMarkers(edgeMarkers.data());
    // The marker and visibility vectors are handed over as bare pointers and must live until this
    // call is done.
    pWd->geometry().mesh(grid.rows, grid.columns, grid.points.data(), &edgeData, &faceData);
    return true;
}

// --- selection markers

bool WzDbPolygonMesh::hasSubentity(int kind, std::int64_t index) const
{
    const WzDbPolygonMeshImpl* p = readable<WzDbPolygonMeshImpl>(this);
    std::int64_t rows = std::uint16_t(p->m_mCount), cols = std::uint16_t(p->m_nCount);
    if (p->m_curveType != 0)
    {
        // A smoothed surface's markers follow what its drawing shows.
        const WzDbDatabase* pDb = database();
        if (!pDb) return false;
        if (!pDb->impl()->m_SPLFRAME) rows = std::uint16_t(p->m_mDensity), cols = std::uint16_t(p->m_nDensity);
    }
    // Closing adds a column or a row of points here just as in buildVertexGrid; without that the
    // markers of the closing cells would be refused.
    if (p->m_polyFlags & kMeshClosedN) ++cols;
    if (p->m_polyFlags & kMeshClosedM) ++rows;
    if (index < 1 || rows < 1 || cols < 1) return false;
    switch (kind)
    {
    // For 3 x 4 closed in N, cols is 5: faces run to 4 x 2 = 8, edges to 5 x 2 + 3 x 4 = 22 and
    // vertices to 15.
    case 1: return index <= (cols - 1) * (rows - 1);
    case 2: return index <= cols * (rows - 1) + rows * (cols - 1);
    default: return index <= cols * rows;
    }
}

// The kind passed in is ignored, since the marker carries its own kind; the pick point and the
// view transform are not needed either.
WzResult WzDbPolygonMesh::getSubentPathsAtGsMarker(int, std::int64_t gsMarker, const WzGePoint3d&, const WzGeMatrix3d&,
                                       WzDbSubentityPathArray& paths, const WzDbObjectIdArray*) const
{
    requireReadOpen();
    return wzmeshes::pathsAtMarker(objectId(), gsMarker, paths,
                                   [this](int kind, std::int64_t index) { return hasSubentity(kind, index); });
}

WzResult WzDbPolygonMesh::getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const
{
    requireReadOpen();
    return wzmeshes::markersAtPath(path, markers,
                                   [this](int kind, std::int64_t index) { return hasSubentity(kind, index); });
}

// --- filing

WzResult WzDbPolygonMesh::readDxf(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbEntity::readDxf(pFiler);
    if (result != eOk) return result;
    WzDbPolygonMeshImpl* p = gridRecord(this);
    // The vertices are separate entities after the mesh, so they are read only once the mesh's own
    // groups came in without error. The predicate tells which of the entities that follow belong
    // to the grid.
    readMeshSequence(this, pFiler, *p, [](const WzDbEntity* pEntity) {
        const WzRxClass* pVertex = wzDbClassDesc(WzDbClass::AcDbPolygonMeshVertex);
        return pVertex && pEntity->dynamicClass()->isDerivedFrom(pVertex);
    });
    return eOk;
}

void WzDbPolygonMesh::writeDxf(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxf(pFiler);
    readable<WzDbPolygonMeshImpl>(this)->writeSequenceDxf(pFiler);
}

namespace
{
// What the header's rows file: the record, and whether the R12 form is
// written.
struct PolygonMeshFiling
{
    WzDbPolygonMeshImpl& self;
    bool bR12Write = false;
    // 38 means nothing here: it goes to the entity's groups.
    static constexpr bool kTakesR12Elevation = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
    bool sizeWritten(std::int16_t value, bool bag, bool dflt) const noexcept
    {
        // A size of 0 is left out unless it is asked for: by the default values in the R12 form,
        // by a bag filer in the full form.
        return value != 0 || (bR12Write ? dflt : bag);
    }
};

// 66 and the origin as 10 (R12 files from AC1005 on); the full reader reads
// 10 over.
struct MeshHeadStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, PolygonMeshFiling&)
    {
        // False hands the group on to the other rows; true means that its value has been consumed.
        if (code != 10) return false;
        pFiler->readPoint3d();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const PolygonMeshFiling& r)
    {
        pFiler->writeInt16(66, 1);
        if (!r.bR12Write || since(pFiler->fileVersion(), WzDwgVersion::AC1005)) pFiler->writePoint3d(10, WzGePoint3d());
    }
};

// 70 is written with the mesh bit set.
struct MeshFlagsDxfStep
{
    static void writeDxf(WzDbDxfFiler* pFiler, const PolygonMeshFiling& r)
    {
        // The bit is added to the written value only, the record keeps its flags: a mesh closed in
        // both directions holds 33 and files 49.
        pFiler->writeInt16(70, std::int16_t(r.self.m_polyFlags | 16));
    }
};

// The widths (40, 41) and the normal (210) mean nothing for a mesh: read
// over (R12: the normal by its components, a bag filer's whole), written
// only to a bag filer (210 also when the filer asks for default values).
struct MeshUnusedGroupsStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, PolygonMeshFiling&)
    {
        if (code == 40 || code == 41)
            pFiler->readDouble();
        else if (code == 210)
            pFiler->readVector3d();
        else
            return false;
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, PolygonMeshFiling&)
    {
        if (code == 210 && pFiler->kind() == WzDbFiler::BagFiler)
            pFiler->readVector3d();
        else if (code == 40 || code == 41 || code == 210 || code == 220 || code == 230)
            pFiler->readDouble();
        else
            return false;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const PolygonMeshFiling& r)
    {
        if (r.bR12Write) return;
        const bool bag = pFiler->kind() == WzDbFiler::BagFiler;
        if (bag)
        {
            pFiler->writeDouble(40, 0.0);
            pFiler->writeDouble(41, 0.0);
        }
        if (bag || pFiler->wantsDefaultValues()) pFiler->writeVector3d(210, WzGeVector3d(0.0, 0.0, 1.0));
    }
};

// The owned vertices end the DWG record.
struct MeshVerticesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, PolygonMeshFiling& r)
    {
        r.self.readOwnedDwg(pFiler);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const PolygonMeshFiling& r)
    {
        r.self.writeOwnedDwg(pFiler);
    }
};

// The rows of WzDbPolygonMesh.fields.def as visits.
#define WZ_ROWS PolygonMeshFieldRows
#define WZ_ROWS_TABLE "database/meshes/WzDbPolygonMesh.fields.def"
#include "database/filing/WzDbFieldRows.inc"

PolygonMeshFiling polygonMeshFiling(const WzDbPolygonMeshImpl* pSelf, bool r12Write = false)
{
    // One filing type serves reading and writing, hence the const_cast. The write steps take the
    // filing as const and only read the record.
    PolygonMeshFiling filing{*const_cast<WzDbPolygonMeshImpl*>(pSelf)};
    filing.bR12Write = r12Write;
    return filing;
}

// The mesh's filing for its entry points (WzDbFiledClass.h): its reads open
// it for writing first, its DXF read passes over the other groups of its
// subclass, and its rows visit the record through PolygonMeshFiling, which
// tells the R12 write.
struct PolygonMeshFiledClass
{
    using Impl = WzDbPolygonMeshImpl;
    using Rows = PolygonMeshFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbPolygonMesh";
    static constexpr bool kDwgReadOpens = true;
    static constexpr bool kDxfReadOpens = true;
    static constexpr bool kDxfPassesOver = true;
    static PolygonMeshFiling filed(const WzDbPolygonMeshImpl* p) { return polygonMeshFiling(p); }
    static PolygonMeshFiling filedR12(const WzDbPolygonMeshImpl* p) { return polygonMeshFiling(p, true); }
};
} // namespace

WZ_FILED_ENTITY(WzDbPolygonMesh, WzDbEntity, PolygonMeshFiledClass)

// --- vertex

WzDbPolygonMeshVertex::WzDbPolygonMeshVertex(WzDbPolygonMeshVertexImpl* pImpl) noexcept : WzDbVertex(pImpl) {}
// A vertex goes with its mesh, never on its own; undoing the mesh's append
// takes its vertices' appends back one by one.
WzResult WzDbPolygonMeshVertex::subErase(bool erasing)
{
    // Outside an undo any erase or unerase is refused, since a missing vertex would shift all
    // later ones to other places in the grid.
    if (!isUndoing()) return eObjectCantBeErased;
    return WzDbVertex::subErase(erasing);
}
WzSmartPtr<WzDbPolygonMeshVertex> WzDbPolygonMeshVertex::createObject()
{
    return wzCreateObjectWithImpl<WzDbPolygonMeshVertex, WzDbPolygonMeshVertexImpl>();
}
WzRxObjectPtr WzDbPolygonMeshVertex::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzGePoint3d WzDbPolygonMeshVertex::position() const
{
    return readable<WzDbPolygonMeshVertexImpl>(this)->m_position;
}
void WzDbPolygonMeshVertex::setPosition(const WzGePoint3d& position)
{
    writable<WzDbPolygonMeshVertexImpl>(this)->m_position = position;
}
int WzDbPolygonMeshVertex::vertexType() const { return readable<WzDbPolygonMeshVertexImpl>(this)->vertexType(); }

WzResult WzDbPolygonMeshVertex::readDwgFields(WzDbDwgFiler* pFiler) { return readMeshVertexDwg(this, pFiler); }
void WzDbPolygonMeshVertex::writeDwgFields(WzDbDwgFiler* pFiler) const { writeMeshVertexDwg(this, pFiler); }
WzResult WzDbPolygonMeshVertex::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    return writable<WzDbPolygonMeshVertexImpl>(this)->readVertexDxfR12(this, pFiler);
}
void WzDbPolygonMeshVertex::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const { writeMeshVertexDxfR12(this, pFiler); }
