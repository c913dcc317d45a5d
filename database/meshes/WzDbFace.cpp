// The 3D face: its corners and edge visibility, their DWG and DXF fields, its
// plane, its markers and its drawing as a 2 x 2 mesh.

#include "database/meshes/WzDbFace.h"

#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

// Keeps a face as four world corners and a mask with one bit for each hidden edge, both in its
// WzDbFaceImpl record. The setters check the index, then that the face is open for write, and only
// then touch the record, so a refused call changes nothing. Filing goes through row tables bound
// to the class by macros, with FaceDwgCorners holding the DWG layout that reader and writer must
// share. Plane, transform, drawing and markers work from the same record.
WZ_DB_DEFINE_MEMBERS(WzDbFace, WzDbEntity, AcDbFace)
WZ_DB_DEFINE_CREATOR(AcDbFace, &WzDbFace::pseudoConstructor)

namespace
{
// Reader and writer both ask this, so that they agree on the layout. The version alone does not
// decide: a filer of another kind gets the plain form even when its version is 2000 or later.
bool compactFaceForm(const WzDbDwgFiler* pFiler)
{
    return since(pFiler->fileVersion(), WzDwgVersion::R2000) && pFiler->kind() == WzDbFiler::FileFiler;
}

// The corners and hidden edges in DWG: compact in files from 2000 on (a flag
// that no edge is hidden, one that corner 0 has z 0, then each coordinate
// with the corner before as default), four points and the edges elsewhere.
// The corners are stored once all four are finite.
struct FaceDwgCorners
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbFaceImpl& r)
    {
        // The corners gather here rather than in the record, because the check for finite numbers
        // comes after the last read and a failed check must leave the old corners standing.
        WzGePoint3d c[4];
        std::uint16_t hidden = r.m_invisibleEdges;
        if (compactFaceForm(pFiler))
        {
            const bool noFlags = pFiler->readBool();
            const bool zZero = pFiler->readBool();
            c[0].x = pFiler->readRawDouble();
            c[0].y = pFiler->readRawDouble();
            c[0].z = zZero ? 0.0 : pFiler->readRawDouble();
            for (int i = 1; i < 4; ++i)
            {
                // Each default is the corner read just before, so the corners must be read in
                // order. For a face flat at z 5, only corner 0 needs the 5 in full: it passes on
                // from corner to corner as the default.
                c[i].x = pFiler->readDoubleWithDefault(c[i - 1].x);
                c[i].y = pFiler->readDoubleWithDefault(c[i - 1].y);
                c[i].z = pFiler->readDoubleWithDefault(c[i - 1].z);
            }
            if (!noFlags) hidden = std::uint16_t(std::uint16_t(pFiler->readInt16()) & 0xFFu);
        }
        else
        {
            for (WzGePoint3d& corner : c) corner = pFiler->readPoint3d();
            hidden = std::uint16_t(std::uint16_t(pFiler->readInt16()) & 0xFFu);
        }
        bool finite = true;
        for (const WzGePoint3d& corner : c) finite = finite && isFinite(corner);
        requireFinite(finite);
        for (int i = 0; i < 4; ++i) r.m_corners[i] = c[i];
        r.m_invisibleEdges = hidden;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbFaceImpl& r)
    {
        const WzGePoint3d* c = r.m_corners;
        if (compactFaceForm(pFiler))
        {
            pFiler->writeBool(r.m_invisibleEdges == 0);
            // A z of 0 costs one flag and no number. The test below must match this one exactly,
            // as the reader counts on the flag to know whether a number follows.
            pFiler->writeBool(c[0].z == 0.0);
            pFiler->writeRawDouble(c[0].x);
            pFiler->writeRawDouble(c[0].y);
            if (c[0].z != 0.0) pFiler->writeRawDouble(c[0].z);
            for (int i = 1; i < 4; ++i)
            {
                pFiler->writeDoubleWithDefault(c[i].x, c[i - 1].x);
                pFiler->writeDoubleWithDefault(c[i].y, c[i - 1].y);
                pFiler->writeDoubleWithDefault(c[i].z, c[i - 1].z);
            }
            if (r.m_invisibleEdges != 0) pFiler->writeInt16(std::int16_t(r.m_invisibleEdges));
            return;
        }
        for (int i = 0; i < 4; ++i) pFiler->writePoint3d(c[i]);
        pFiler->writeInt16(std::int16_t(r.m_invisibleEdges));
    }
};

#define WZ_ROWS FaceFieldRows
#define WZ_ROWS_TABLE "database/meshes/WzDbFace.fields.def"
#include "database/filing/WzDbFieldRows.inc"

WzDbFaceImpl* faceRecord(const WzDbObject* p) { return static_cast<WzDbFaceImpl*>(WzDbObjectImpl::getImpl(p)); }

void checkFaceIndex(std::uint16_t index)
{
    // The index is unsigned, so this one test covers the range; it also keeps the shifts by index
    // within the four bits of the mask.
    if (index > 3) throw WzError_InvalidIndex();
}

// The face's DXF and R12 filing for its entry points (WzDbFiledClass.h).
struct FaceFiledClass
{
    using Impl = WzDbFaceImpl;
    using Rows = FaceFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbFace";
    static constexpr bool kDwgReadOpens = true;
};
} // namespace

WzDbFace::WzDbFace(WzDbFaceImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbFace> WzDbFace::createObject() { return wzCreateObjectWithImpl<WzDbFace, WzDbFaceImpl>(); }
WzRxObjectPtr WzDbFace::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzResult WzDbFace::getVertexAt(std::uint16_t index, WzGePoint3d& point) const
{
    checkFaceIndex(index);
    point = readable<WzDbFaceImpl>(this)->m_corners[index];
    return eOk;
}

WzResult WzDbFace::setVertexAt(std::uint16_t index, const WzGePoint3d& point)
{
    checkFaceIndex(index);
    requireWriteOpen();
    faceRecord(this)->m_corners[index] = point;
    return eOk;
}

WzResult WzDbFace::isEdgeVisibleAt(std::uint16_t index, bool& visible) const
{
    checkFaceIndex(index);
    // Bit k stands for the edge that starts at corner k. With a mask of 5, edges 0 and 2 are
    // hidden: index 2 tests 5 & 4, which is not 0, so visible becomes false.
    visible = !(readable<WzDbFaceImpl>(this)->m_invisibleEdges & (1u << index));
    return eOk;
}

WzResult WzDbFace::makeEdgeVisibleAt(std::uint16_t index)
{
    checkFaceIndex(index);
    requireWriteOpen();
    faceRecord(this)->m_invisibleEdges &= std::uint16_t(~(1u << index));
    return eOk;
}

WzResult WzDbFace::makeEdgeInvisibleAt(std::uint16_t index)
{
    checkFaceIndex(index);
    requireWriteOpen();
    faceRecord(this)->m_invisibleEdges |= std::uint16_t(1u << index);
    return eOk;
}

WzResult WzDbFace::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbFaceImpl* p = readable<WzDbFaceImpl>(this);
    const WzGePoint3d* c = p->m_corners;
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    const WzGePoint3d centre((c[0].x + c[1].x + c[2].x + c[3].x) * 0.25, (c[0].y + c[1].y + c[2].y + c[3].y) * 0.25,
                             (c[0].z + c[1].z + c[2].z + c[3].z) * 0.25);
    const WzGeVector3d edges[3] = {c[1] - c[0], c[2] - c[1], c[3] - c[2]};
    int first = -1, second = -1;
    // Looks for two edges with length. Four distinct corners give edges 0 and 1; corner 1 equal to
    // corner 2 gives 0 and 2; corner 0 equal to corner 1 gives 1 and 2. When only the last edge
    // has length, first stays -1 and the face counts as linear.
    for (int i = 0; i < 3 && second < 0; ++i)
    {
        if (edges[i].isZeroLength(tol)) continue;
        if (first < 0)
        {
            // u is taken only from the first two edges.
            if (i < 2) first = i;
        }
        else
            second = i;
    }
    WzGeVector3d n;
    if (first >= 0 && second >= 0) n = edges[first].crossProduct(edges[second]);
    // Edges that run parallel have a zero cross product and span no plane either. The caller's
    // plane is left as it was, though the answer is still eOk.
    if (first < 0 || second < 0 || n.isZeroLength(tol))
    {
        planarity = 2;
        return eOk;
    }
    n = n.normal();
    WzGeVector3d xAxis(1.0, 0.0, 0.0), yAxis(0.0, 1.0, 0.0);
    if (!n.isParallelTo(WzGeVector3d(0.0, 0.0, 1.0), tol))
    {
        xAxis = n.perpVector();
        yAxis = n.crossProduct(xAxis);
    }
    plane.set(centre, xAxis, yAxis);
    planarity = 1;
    // Other pairs mean that two corners coincide, and three points always lie in one plane; only
    // here can corner 3 leave it.
    if (first == 0 && second == 1)
    {
        const WzGeVector3d off = c[3] - centre;
        // Measured from the centre, which corner 3 itself pulls along: with corners 0 to 2 at z 0
        // and corner 3 at z 1, the centre is at 0.25 and the distance tested is 0.75. The plane
        // stays set when the answer is 0.
        if (std::fabs(off.dotProduct(n)) > tol.pointValue) planarity = 0;
    }
    return eOk;
}

WzResult WzDbFace::subTransformBy(const WzGeMatrix3d& xform)
{
    requireWriteOpen(true, true);
    for (WzGePoint3d& corner : faceRecord(this)->m_corners) corner.transformBy(xform);
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbFace::getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d&, const WzGeMatrix3d&,
                                            WzDbSubentityPathArray& paths, const WzDbObjectIdArray*) const
{
    requireReadOpen();
    // The marker is used unchanged as the subentity's index, counted from 1. Edges and vertices
    // share the numbers 1 to 4, so only the kind tells them apart.
    if ((kind != WzDbSubentityId::kEdge && kind != WzDbSubentityId::kVertex) || gsMarker < 1 || gsMarker > 4)
        return eInvalidInput;
    paths.append(WzDbSubentityPath(objectId(), WzDbSubentityId(kind, gsMarker)));
    return eOk;
}

WzResult WzDbFace::getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const
{
    requireReadOpen();
    const std::int32_t kind = path.subentId().type();
    const std::int64_t index = path.subentId().index();
    if ((kind != WzDbSubentityId::kEdge && kind != WzDbSubentityId::kVertex) || index < 1 || index > 4)
        return eInvalidInput;
    markers.append(index);
    return eOk;
}

bool WzDbFace::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbFaceImpl* p = readable<WzDbFaceImpl>(this);
    const WzGePoint3d* c = p->m_corners;
    if (pWd->regenType() == kWzGiForExtents)
    {
        WzGeExtents3d box;
        for (int i = 0; i < 4; ++i) box.addPoint(c[i]);
        pWd->geometry().setExtents(box);
        return true;
    }
    WzDbDatabase* pDb = database();
    if (!pDb && pWd->context()) pDb = pWd->context()->database();
    if (pDb) pWd->subEntityTraits().setLineType(pDb->continuousLinetypeId());
    // The mesh's rows are corners 0-1 and 3-2; its edges run 0-1, 3-2 (rows),
    // then 0-3, 1-2 (columns).
    const WzGePoint3d grid[4] = {c[0], c[1], c[3], c[2]};
    static constexpr std::int64_t kMarkers[4] = {1, 2, 3, 4};
    const std::uint16_t hidden = p->m_invisibleEdges;
    // Reorders the mask's bits, which go round the face, into the mesh's edge order. A mask of 4
    // hides edge 2-3 and gives 1, 0, 1, 1.
    const std::uint8_t visibility[4] = {std::uint8_t((hidden & 1) ? 0 : 1), std::uint8_t((hidden & 4) ? 0 : 1),
                                        std::uint8_t((hidden & 8) ? 0 : 1), std::uint8_t((hidden & 2) ? 0 : 1)};
    WzGiEdgeData edges;
    edges.setSelectionMarkers(kMarkers);
    // With SPLFRAME set no visibility is passed on, so hidden edges are not marked as such.
    if (!pDb || !pDb->impl()->m_SPLFRAME) edges.setVisibility(visibility);
    pWd->geometry().mesh(2, 2, grid, &edges);
    return true;
}

// --- filing

WZ_FILED_ENTITY(WzDbFace, WzDbEntity, FaceFiledClass)

// --- R12 DWG ------------------------------------------------------------------------------------

namespace
{
// The rows of WzDbFace.r12dwg.def as one visit.
#define WZ_ROWS FaceR12DwgRows
#define WZ_ROWS_TABLE "database/meshes/WzDbFace.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"

// Its R12 DWG record is these rows, read into its record.
struct FaceR12DwgFiledClass : FaceFiledClass
{
    using R12DwgRows = FaceR12DwgRows;
};
} // namespace

// The record type comes down from FaceFiledClass, so the R12 DWG rows fill the same WzDbFaceImpl
// as the other readers.
WZ_FILED_R12DWG(WzDbFace, FaceR12DwgFiledClass::Impl, FaceR12DwgFiledClass::R12DwgRows)
