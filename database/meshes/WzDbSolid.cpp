// The 2D solid's and the trace's corners, their DWG and DXF fields, their
// transform and their drawing as filled or hollow shells (flat, or a prism
// along the normal).

#include "database/meshes/WzDbSolid.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/meshes/WzDbTrace.h"

#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiPathNode.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

// Draws, files and transforms four-cornered entities, with one set of free functions serving both
// the solid and the trace; the class methods only forward to them. The corners are held in world
// coordinates. Most file forms keep them in the plane of the normal, so a read converts them once,
// after the normal is known, and a write converts copies. subWorldDraw only answers extents
// requests and otherwise leaves the work to subViewportDraw, because filling depends on the view
// direction. The shells come from constant face tables, chosen by thickness, by coinciding corners
// and by whether the outline crosses itself.
WZ_DB_DEFINE_MEMBERS(WzDbSolid, WzDbEntity, AcDbSolid)
WZ_DB_DEFINE_CREATOR(AcDbSolid, (&wzCreateObjectWithImpl<WzDbSolid, WzDbSolidImpl>))
WZ_DB_DEFINE_MEMBERS(WzDbTrace, WzDbEntity, AcDbTrace)
WZ_DB_DEFINE_CREATOR(AcDbTrace, (&wzCreateObjectWithImpl<WzDbTrace, WzDbTraceImpl>))

void WzDbTraceImpl::ocsToWcs()
{
    // Converts in place and keeps no sign of having run, so each read must call it exactly once,
    // with the normal already in the record. A second call under a tilted normal would turn the
    // corners again.
    for (WzGePoint3d& corner : m_corners) corner = ecsToWorld(m_normal, corner);
}

// The inverse of ocsToWcs for one corner. It returns a converted copy, so writing a file leaves
// the record as it was.
WzGePoint3d WzDbTraceImpl::ocsPointAt(unsigned index) const
{
    if (index > 3) throw WzError_InvalidIndex();
    return worldToEcs(m_normal, m_corners[index]);
}

namespace
{
// The solid's record is handled as a WzDbTraceImpl here too, which lets both classes share the
// helpers below. The cast checks neither the class nor the open mode.
WzDbTraceImpl* traceRecord(const WzDbObject* p) { return static_cast<WzDbTraceImpl*>(WzDbObjectImpl::getImpl(p)); }

constexpr double kFlatThickness = 1e-10;
constexpr std::int32_t kFillAlways = 1;
// Both limits count as flat, and negative thicknesses are treated like positive ones. A NaN fails
// both comparisons and so is not flat.
bool isFlat(double thickness) noexcept { return thickness >= -kFlatThickness && thickness <= kFlatThickness; }

// --- filing shared by solids and traces

// What the rows file: the record; the DWG form of the corners (the elevation
// and each corner's x and y in the normal's plane); whether an R12 record is
// read or written; and the R12 elevation, which lifts every corner.
struct TraceFiling
{
    WzDbTraceImpl& self;
    bool bR12 = false;
    // One height for all four corners, next to their x and y: the DWG form has no room for a
    // corner that leaves the plane.
    double elevation = 0.0;
    double planeXy[4][2] = {};
    double r12Elevation = 0.0;
    // 38 is a row of this table: it lifts every corner, also those whose z came.
    static constexpr bool kTakesR12Elevation = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }

    // The full writer's 39 is always in a bag; the R12 writer's 39 comes first
    // (a step) and only when it is not 0.
    bool thicknessWritten(double thickness, bool bag, bool dflt) const noexcept
    {
        // Always false for R12, or the group would be written twice, here and by
        // TraceR12ThicknessStep.
        return !bR12 && (thickness != 0.0 || dflt || bag);
    }
    bool normalWritten(const WzGeVector3d& normal, bool bag, bool dflt, int version) const noexcept
    {
        // Before AC1005 no normal is filed at all, which is why TraceCornersStep writes the stored
        // x and y for those versions instead of converting them into a plane the reader would not
        // know.
        if (bR12) return since(version, WzDwgVersion::AC1005) && isNonDefaultNormal(normal);
        return isNonDefaultNormal(normal) || dflt || bag;
    }
};

TraceFiling traceFiling(const WzDbTraceImpl* pSelf, bool r12 = false)
{
    // The same filing type serves reads and writes, hence the const_cast; the write steps receive
    // it as const.
    TraceFiling filing{*const_cast<WzDbTraceImpl*>(pSelf)};
    filing.bR12 = r12;
    return filing;
}

// The DWG form of the corners a write files.
TraceFiling traceWriting(const WzDbTraceImpl* pSelf, bool r12 = false)
{
    TraceFiling filing = traceFiling(pSelf, r12);
    for (unsigned i = 0; i < 4; ++i)
    {
        const WzGePoint3d ocs = pSelf->ocsPointAt(i);
        // Only corner 0 gives the elevation. If the corners lie at heights 0, 0, 0 and 5 in the
        // normal's plane, the file form holds 0 for all of them and the 5 is lost.
        if (i == 0) filing.elevation = ocs.z;
        filing.planeXy[i][0] = ocs.x;
        filing.planeXy[i][1] = ocs.y;
    }
    return filing;
}

// A full DXF corner 11 to 13 lies in the plane of corner 10 as read so far;
// an R12 corner keeps its own z.
template <int K> struct TraceCornerHeight
{
    // Nothing to do for DWG, where the corners are built later from planeXy and the one elevation.
    // The type of the filer picks the overload.
    static void after(WzDbDwgFiler*, TraceFiling&) {}
    static void after(WzDbDxfFiler*, TraceFiling& r)
    {
        if (!r.bR12) r.self.m_corners[K].z = r.self.m_corners[0].z;
    }
};

// R12 records give the thickness before the corners.
struct TraceR12ThicknessStep
{
    static void writeDxf(WzDbDxfFiler* pFiler, const TraceFiling& r)
    {
        if (r.bR12 && r.self.m_thickness != 0.0) pFiler->writeDouble(39, r.self.m_thickness);
    }
};

// The corners: built from the DWG form and taken to world coordinates after a
// DWG read; after a DXF or R12 read lifted by the R12 elevation (when it is
// not 0) and taken to world coordinates; written to DXF in the normal's
// plane, or as the stored x and y after 38 in R12 files before AC1005.
struct TraceCornersStep
{
    // Overwrites all four corners with plane coordinates and converts them at once, so the normal
    // must have been read by an earlier row.
    static void readDwg(WzDbDwgFiler*, TraceFiling& r)
    {
        for (int i = 0; i < 4; ++i)
            r.self.m_corners[i] = WzGePoint3d(r.planeXy[i][0], r.planeXy[i][1], r.elevation);
        r.self.ocsToWcs();
    }
    // Waits for the end of the groups because the normal may come after the corners. The elevation
    // replaces each z and is not added to it: with 38 at 2.5, corners read at 0 and at 7 both end
    // at 2.5.
    static WzResult endDxf(WzDbDxfFiler*, TraceFiling& r)
    {
        if (std::fabs(r.r12Elevation) > 1e-10)
            for (WzGePoint3d& corner : r.self.m_corners) corner.z = r.r12Elevation;
        r.self.ocsToWcs();
        return eOk;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TraceFiling& r)
    {
        const WzGePoint3d* corners = r.self.m_corners;
        if (r.bR12 && before(pFiler->fileVersion(), WzDwgVersion::AC1005))
        {
            // Corner 0 gives the height for all. When it is 0 the group is left out, and a read
            // then keeps the corner heights it has.
            if (corners[0].z != 0.0) pFiler->writeDouble(38, corners[0].z);
            for (int i = 0; i < 4; ++i) pFiler->writePoint2d(10 + i, WzGePoint2d(corners[i].x, corners[i].y));
            return;
        }
        // Corner i goes to group 10 + i, converted on the fly from world coordinates into the
        // normal's plane.
        for (int i = 0; i < 4; ++i) pFiler->writePoint3d(10 + i, r.self.ocsPointAt(unsigned(i)));
    }
    static void keep(wzfields::Snapshot& s, TraceFiling& r)
    {
        for (WzGePoint3d& corner : r.self.m_corners) s.member(corner);
    }
};

// Undo and page records also carry the corners as held, in world
// coordinates: the file form's one elevation and its way through the
// normal's plane give back neither a corner off that plane nor the last bits
// of one under a tilted normal. The thickness follows: the file form takes
// one within 1e-10 of 0 for none.
bool filesHeldCorners(int kind)
{
    return carriesHeldState(kind);
}
struct TraceHeldCornersStep
{
    static void readDwg(WzDbDwgFiler* pFiler, TraceFiling& r)
    {
        // Everything is read into locals and checked before the record is touched, so a read that
        // stops halfway does not leave a mix of old and new corners. The values are already in
        // world coordinates and must not pass through ocsToWcs.
        WzGePoint3d corners[4];
        for (WzGePoint3d& corner : corners)
        {
            corner = pFiler->readPoint3d();
            requireFinite(isFinite(corner));
        }
        const double thickness = pFiler->readDouble();
        requireFinite(std::isfinite(thickness));
        for (int i = 0; i < 4; ++i) r.self.m_corners[i] = corners[i];
        r.self.m_thickness = thickness;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TraceFiling& r)
    {
        // The order, four corners and then the thickness, has to match readDwg above: nothing in
        // the data marks the fields.
        for (const WzGePoint3d& corner : r.self.m_corners) pFiler->writePoint3d(corner);
        pFiler->writeDouble(r.self.m_thickness);
    }
};

// The rows of WzDbSolid.fields.def as visits.
#define WZ_ROWS TraceFieldRows
#define WZ_ROWS_TABLE "database/meshes/WzDbSolid.fields.def"
#include "database/filing/WzDbFieldRows.inc"

WzResult readTraceDwg(WzDbEntity* pEntity, WzDbDwgFiler* pFiler)
{
    // The qualified name calls the base version directly. A plain virtual call would arrive at the
    // solid's or trace's own readDwgFields, which calls this function again, without end. The
    // other filing functions here name the base for the same reason.
    const WzResult result = pEntity->WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    TraceFiling filing = traceFiling(traceRecord(pEntity));
    return wzfields::readDwgTable(pFiler, filing, TraceFieldRows{});
}

void writeTraceDwg(const WzDbEntity* pEntity, WzDbDwgFiler* pFiler)
{
    pEntity->WzDbEntity::writeDwgFields(pFiler);
    // Uses traceWriting because the DWG rows need the elevation and planeXy worked out beforehand.
    // The DXF writers do with traceFiling, as their corner step converts the points itself.
    wzfields::writeDwgTable(pFiler, traceWriting(readable<WzDbTraceImpl>(pEntity)), TraceFieldRows{});
}

WzResult readTraceDxf(WzDbEntity* pEntity, WzDbDxfFiler* pFiler)
{
    const WzResult result = pEntity->WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    // Solids look for the trace's subclass name too, matching what writeTraceDxf writes. Without
    // that section the read ends well and the corners keep their values.
    if (!pFiler->atSubclassData(WzString(u"AcDbTrace"))) return eOk;
    WzDbTraceImpl* p = traceRecord(pEntity);
    TraceFiling filing = traceFiling(p);
    return wzfields::readDxfTable(pFiler, filing, TraceFieldRows{},
                                  [&](int code) { p->readDxfGroup(pEntity, pFiler, code, nullptr); });
}

void writeTraceDxf(const WzDbEntity* pEntity, WzDbDxfFiler* pFiler)
{
    pEntity->WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbTrace"));
    wzfields::writeDxfTable(pFiler, traceFiling(readable<WzDbTraceImpl>(pEntity)), TraceFieldRows{});
}

// R12 groups: coordinates one group at a time (a bag filer gives whole
// points), the normal by its components, 38 lifting every corner.
WzResult readTraceDxfR12(WzDbEntity* pEntity, WzDbDxfFiler* pFiler)
{
    // No base read comes first here, so the object is opened for writing explicitly. The entity's
    // common groups reach the record through the callback, which gets the codes the trace's rows
    // do not take.
    pEntity->requireWriteOpen(true, true);
    WzDbTraceImpl* p = traceRecord(pEntity);
    TraceFiling filing = traceFiling(p, true);
    return wzfields::readR12Table(pFiler, filing, TraceFieldRows{},
                                  [&](int code) { p->readDxfGroup(pEntity, pFiler, code, nullptr); });
}

void writeTraceDxfR12(const WzDbEntity* pEntity, WzDbDxfFiler* pFiler)
{
    pEntity->WzDbEntity::writeDxfFieldsR12(pFiler);
    wzfields::writeDxfTable(pFiler, traceFiling(readable<WzDbTraceImpl>(pEntity), true), TraceFieldRows{});
}

WzResult transformTrace(WzDbEntity* pEntity, const WzGeMatrix3d& xform)
{
    pEntity->requireWriteOpen(true, true);
    WzDbTraceImpl* p = traceRecord(pEntity);
    p->transformNormal(xform);
    // World coordinates let the matrix act on each corner directly, with no way through the
    // normal's plane, so a corner off that plane keeps its relation to the others.
    for (WzGePoint3d& corner : p->m_corners) corner.transformBy(xform);
    transformXData(pEntity, xform);
    return eOk;
}

WzResult tracePlane(const WzDbEntity* pEntity, WzGePlane& plane, int& planarity)
{
    const WzDbTraceImpl* p = readable<WzDbTraceImpl>(pEntity);
    // The plane passes through corner 0. The other corners are not checked against it, and the
    // result is reported as planar in every case.
    plane.set(p->m_corners[0], p->m_normal);
    planarity = 1;
    return eOk;
}

WzGePoint3d cornerAt(const WzDbEntity* pEntity, std::uint16_t index)
{
    const WzDbTraceImpl* p = readable<WzDbTraceImpl>(pEntity);
    // Corners are numbered 0 to 3 in stored order, which is not the order around the outline;
    // drawTraceShells swaps the last two.
    if (index > 3) throw WzError_InvalidIndex();
    return p->m_corners[index];
}

void setCornerAt(WzDbEntity* pEntity, std::uint16_t index, const WzGePoint3d& point)
{
    pEntity->requireWriteOpen();
    if (index > 3) throw WzError_InvalidIndex();
    // Takes the point as given in world coordinates. It is not moved into the plane of the normal,
    // so a corner can lie off it.
    traceRecord(pEntity)->m_corners[index] = point;
}

// Edge k of the outline is marker k (1 to 4).
WzResult traceEdgePath(const WzDbEntity* pEntity, int kind, std::int64_t marker, WzDbSubentityPathArray& paths)
{
    pEntity->requireReadOpen();
    // Faces and vertices have no markers here, and neither have the prism edges whose marker is
    // -1. A refused request leaves the paths as they were.
    if (kind != WzDbSubentityId::kEdge || marker < 1 || marker > 4) return eInvalidInput;
    paths.append(WzDbSubentityPath(pEntity->objectId(), WzDbSubentityId(kind, marker)));
    return eOk;
}

WzResult traceEdgeMarker(const WzDbEntity* pEntity, const WzDbSubentityPath& path, WzArray<std::int64_t>& markers)
{
    pEntity->requireReadOpen();
    // The counterpart of traceEdgePath: marker and edge index are the same number, so no
    // conversion is needed.
    const std::int64_t index = path.subentId().index();
    if (path.subentId().type() != WzDbSubentityId::kEdge || index < 1 || index > 4) return eInvalidInput;
    markers.append(index);
    return eOk;
}

// --- drawing shared by solids and traces

bool drawTraceExtents(const WzDbTraceImpl* p, WzGiWorldDraw* pWd)
{
    // Any other kind of regeneration gets false, which leaves the drawing to subViewportDraw.
    if (pWd->regenType() != kWzGiForExtents) return false;
    WzGeExtents3d box;
    const WzGeVector3d lift = p->m_normal * p->m_thickness;
    for (const WzGePoint3d& corner : p->m_corners)
    {
        box.addPoint(corner);
        // The top of a prism has to count as well: corner (1, 2, 0) with normal (0, 0, 1) and
        // thickness 5 also adds (1, 2, 5).
        if (!isFlat(p->m_thickness)) box.addPoint(corner + lift);
    }
    pWd->geometry().setExtents(box);
    return true;
}

// Whether segments a0-a1 and b0-b1 meet; t: where on a0-a1 (0 at a0).
bool segmentsMeet(const WzGePoint2d& a0, const WzGePoint2d& a1, const WzGePoint2d& b0, const WzGePoint2d& b1,
                  double& t) noexcept
{
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    const double dax = a1.x - a0.x, day = a1.y - a0.y, dbx = b1.x - b0.x, dby = b1.y - b0.y;
    // The cross product of the two directions, which is both lengths times the sine of the angle
    // between them. Comparing it with tol * lengths therefore tests the angle alone, whatever the
    // size of the outline.
    const double denom = dax * dby - day * dbx;
    const double lengths = std::hypot(dax, day) * std::hypot(dbx, dby);
    // Parallel segments and segments without length give false and leave t unset. Written with
    // negations, the test also turns NaN away.
    if (!(std::fabs(denom) > tol * lengths) || !(lengths > 0.0)) return false;
    // For (0,0)-(2,2) and (2,0)-(0,2), denom is 2 * 2 - 2 * (-2) = 8 and t = 2 * 2 / 8 = 0.5, the
    // middle of the first segment; u is 0.5 as well.
    t = ((b0.x - a0.x) * dby - (b0.y - a0.y) * dbx) / denom;
    const double u = ((b0.x - a0.x) * day - (b0.y - a0.y) * dax) / denom;
    // Turns the tolerance from a distance into a share of each segment, so touching ends count as
    // meeting. The t handed back can thus lie slightly outside 0 to 1.
    const double ta = tol / std::hypot(dax, day), tb = tol / std::hypot(dbx, dby);
    return t >= -ta && t <= 1.0 + ta && u >= -tb && u <= 1.0 + tb;
}

enum class Crossing
{
    // Also the answer when no pair of segments meets, so the outline is then drawn as one plain
    // quad.
    None,
    // V0-V3 is the closing edge of the outline, in spite of the name; the edge V1-V2 crosses it.
    OnFirstDiagonal, // on V0-V3
    OnFirstEdge,     // on V0-V1
};

// The outline V0 V1 V2 V3 seen in its own plane: convex (diagonals cross), or
// a bow-tie crossing on V0-V3 or on V0-V1, with the crossing point.
Crossing findCrossing(const WzGePoint3d v[4], WzGePoint3d& crossing)
{
    // Newell's normal: the plane that fits the four vertices best.
    WzGeVector3d n(0.0, 0.0, 0.0);
    // Sums over all four edges, the closing one included. For a unit square in the xy plane the
    // sum is (0, 0, 2), twice its area.
    for (int i = 0; i < 4; ++i)
    {
        const WzGePoint3d& a = v[i];
        const WzGePoint3d& b = v[(i + 1) % 4];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    const double length = n.length();
    // Too short or non-finite a sum gives no direction to divide by its length; the z axis stands
    // in.
    n = (std::isfinite(length) && length > 1e-12) ? n / length : WzGeVector3d(0.0, 0.0, 1.0);
    // Two axes at right angles in that plane flatten the vertices to 2D. The origin does not
    // matter, since segmentsMeet works with differences only.
    const WzGeVector3d x = n.perpVector();
    const WzGeVector3d y = n.crossProduct(x).normal();
    WzGePoint2d q[4];
    for (int i = 0; i < 4; ++i)
    {
        const WzGeVector3d r(v[i].x, v[i].y, v[i].z);
        q[i] = WzGePoint2d(x.dotProduct(r), y.dotProduct(r));
    }
    double t = 0.0;
    // The diagonals come first: when they cross, the outline cannot cross itself and the edge
    // tests are not needed.
    if (segmentsMeet(q[0], q[2], q[1], q[3], t)) return Crossing::None;
    // With V0 (0,0), V1 (2,0), V2 (0,2) and V3 (2,2) the diagonals are parallel, but V0-V3 and
    // V1-V2 meet at t = 0.5, so the crossing is (1,1).
    if (segmentsMeet(q[0], q[3], q[1], q[2], t))
    {
        // Worked out on the 3D edge, not on its 2D image, so the point lies on V0-V3 even when the
        // four corners are not quite in one plane.
        crossing = v[0] + (v[3] - v[0]) * t;
        return Crossing::OnFirstDiagonal;
    }
    if (segmentsMeet(q[0], q[1], q[3], q[2], t))
    {
        crossing = v[0] + (v[1] - v[0]) * t;
        return Crossing::OnFirstEdge;
    }
    return Crossing::None;
}

// One shell of the outline: its face list, its edge markers (and visibility).
struct ShellTable
{
    const std::int32_t* faces;
    // Counts entries of the face list, not faces: the flat quad has 5 entries, its corner count 4
    // and four vertex indexes, for one face.
    std::uint32_t faceCount;
    std::uint32_t bottomCount; // leading face-list entries that make the bottom
    // One marker for each edge, in the order in which the face list runs through them. Values 1 to
    // 4 can be picked; -1 falls outside the range traceEdgePath accepts.
    const std::int64_t* markers;
    const std::uint8_t* visibility;
};

constexpr std::int32_t kFlatTriangleFaces[] = {3, 1, 0, 2};
constexpr std::int64_t kFlatTriangleMarkers[] = {1, 2, 3};
constexpr std::uint8_t kFlatTriangleVisibility[] = {1, 1, 0};
constexpr std::int32_t kFlatQuadFaces[] = {4, 0, 1, 2, 3};
constexpr std::int64_t kFlatQuadMarkers[] = {1, 2, 3, 4};
// A crossed quad becomes two triangles that share vertex 4, the crossing: 0, 1, 4 and 4, 2, 3. The
// two halves of a cut edge carry the same marker, so 1-4 and 4-2 both have 2 and act as one edge.
constexpr std::int32_t kFlatDiagonalFaces[] = {3, 0, 1, 4, 3, 4, 2, 3};
constexpr std::int64_t kFlatDiagonalMarkers[] = {1, 2, 3, 2, 4, 3};
constexpr std::int32_t kFlatEdgeFaces[] = {3, 0, 4, 3, 3, 4, 1, 2};
constexpr std::int64_t kFlatEdgeMarkers[] = {1, 2, 3, 1, 4, 2};

// In the prism tables the lifted copy of vertex i is i + 4, and 8 and 9 are the crossing at the
// bottom and at the top. The bottom faces lead each list, so that they can be drawn alone.
constexpr std::int32_t kPrismTriangleFaces[] = {3, 0, 1, 2, 4, 0, 1, 5, 4, 4, 0, 2, 6, 4, 3, 4, 5, 6};
constexpr std::int64_t kPrismTriangleMarkers[] = {1, 2, 3, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr std::uint8_t kPrismTriangleVisibility[] = {1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0};
constexpr std::int32_t kPrismQuadFaces[] = {4, 0, 1, 2, 3, 4, 0, 1, 5, 4, 4, 4, 5, 6, 7,
                                            4, 2, 3, 7, 6, 4, 0, 3, 7, 4, 4, 1, 2, 6, 5};
constexpr std::int64_t kPrismQuadMarkers[] = {1,  2,  3,  4,  -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr std::uint8_t kPrismQuadVisibility[] = {1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1,
                                                 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::int32_t kPrismDiagonalFaces[] = {3, 0, 1, 8, 3, 8, 2, 3, 4, 0, 8, 9, 4, 4, 0, 1,
                                                5, 4, 4, 1, 8, 9, 5, 4, 8, 2, 6, 9, 4, 2, 3, 7,
                                                6, 4, 3, 8, 9, 7, 3, 4, 5, 9, 3, 6, 7, 9};
constexpr std::int64_t kPrismDiagonalMarkers[] = {1,  2,  3,  -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                  -1, -1, -1, -1, -1, -1, 2,  -1, -1, -1, 4,  -1,
                                                  -1, -1, 3,  -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr std::uint8_t kPrismDiagonalVisibility[] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0,
                                                     1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 0, 0};
constexpr std::int32_t kPrismEdgeFaces[] = {3, 0, 8, 3, 3, 8, 1, 2, 4, 0, 8, 9, 4, 4, 8, 3,
                                            7, 9, 4, 3, 0, 4, 7, 3, 4, 9, 7, 3, 9, 5, 6, 4,
                                            8, 1, 5, 9, 4, 1, 2, 6, 5, 4, 2, 8, 9, 6};
constexpr std::int64_t kPrismEdgeMarkers[] = {2,  3,  1,  2,  4,  3,  -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, 3,  -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr std::uint8_t kPrismEdgeVisibility[] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0,
                                                 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

// Takes the arrays by reference so that the length of the face list comes from its type and cannot
// differ from the data. The table keeps pointers only, which is why the arrays are constants at
// namespace scope.
template <std::size_t F, std::size_t M>
constexpr ShellTable table(const std::int32_t (&faces)[F], std::uint32_t bottom, const std::int64_t (&markers)[M],
                           const std::uint8_t* visibility = nullptr)
{
    return ShellTable{faces, std::uint32_t(F), bottom, markers, visibility};
}

void drawShell(WzGiViewportDraw* pVd, const WzGePoint3d* pVertices, std::uint32_t count, const ShellTable& t,
               std::uint32_t faceCount)
{
    // The face count is a separate argument so that a prism's bottom can be drawn alone. The
    // markers and visibility still fit then, because the bottom's edges come first in them too.
    WzGiEdgeData edges;
    edges.setSelectionMarkers(t.markers);
    if (t.visibility) edges.setVisibility(t.visibility);
    pVd->geometry().shell(count, pVertices, faceCount, t.faces, &edges, nullptr, nullptr);
}

// The block the entity is drawn from, when it is a dimension's block ("*D...").
bool inDimensionBlock(const WzDbEntity* pEntity, WzGiViewportDraw* pVd)
{
    const WzGiPathNode* pPath = pVd->currentGiPath();
    // A path without a parent means that the entity is drawn directly and not as part of a block.
    if (pPath && !pPath->parent()) return false;
    // Declared out here because pObject may point into it: the opened owner has to stay alive
    // until the name is read.
    WzDbObjectPtr pOwner;
    const WzRxObject* pObject = pPath ? pPath->parent()->transientDrawable() : nullptr;
    // Without a drawable from the path the owner is opened instead; if that fails too, pObject
    // stays null and the answer is false.
    if (!pObject && pEntity->ownerId().openObject(pOwner, WzDb::kForRead, false) == eOk) pObject = pOwner.get();
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject);
    if (!pBlock) return false;
    const WzString name = pBlock->getName();
    return name.left(2) == u"*D";
}

void drawTraceShells(const WzDbEntity* pEntity, const WzDbTraceImpl* p, WzGiViewportDraw* pVd)
{
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    const WzGePoint3d* c = p->m_corners;
    // The outline runs corner 0, 1, 3, 2; a last corner back on the first closes a triangle.
    WzGePoint3d v[10] = {c[0], c[1], c[3], c[2]};
    const bool triangle = c[3].isEqualTo(c[0], tol);
    // The outline then runs over corners 0, 1 and 2; the copy left in v[3] is not used.
    if (triangle) v[2] = c[2];
    const std::uint32_t count = triangle ? 3 : 4;

    WzDbDatabase* pDb = pEntity->database();
    // An entity outside any database takes the settings of the one being drawn.
    if (!pDb && pVd->context()) pDb = pVd->context()->database();
    WzGiSubEntityTraits& traits = pVd->subEntityTraits();
    if (pDb) traits.setLineType(pDb->continuousLinetypeId());

    bool filled = false;
    const std::uint32_t savedFlags = traits.drawFlags();
    // Without any database FILLMODE counts as on.
    if (!pDb || pDb->impl()->m_FILLMODE)
    {
        const bool dimension = inDimensionBlock(pEntity, pVd);
        const WzGeTolerance parallel(1e-8, 1e-8);
        // Outside dimension blocks the shape is filled only when seen along its normal, and drawn
        // hollow from any other direction. The answer can differ between viewports, so it is
        // worked out for each drawing.
        filled = dimension || p->m_normal.isParallelTo(pVd->viewport().viewDirection(), parallel);
        traits.setFillType(filled ? kFillAlways : WzGiSubEntityTraits::kFillNever);
        if (filled) traits.setDrawFlags(savedFlags | 0x10u | (dimension ? 0x100000u : 0u));
    }
    else
        traits.setFillType(WzGiSubEntityTraits::kFillNever);

    // Puts the draw flags back on every way out, the early returns and exceptions included, so
    // they do not carry over to what is drawn next. It acts only when they were changed.
    struct RestoreFlags
    {
        WzGiSubEntityTraits& traits;
        bool filled;
        std::uint32_t flags;
        ~RestoreFlags()
        {
            if (filled) traits.setDrawFlags(flags);
        }
    } restore{traits, filled, savedFlags};

    if (isFlat(p->m_thickness))
    {
        if (triangle)
            return drawShell(pVd, v, 3, table(kFlatTriangleFaces, 0, kFlatTriangleMarkers, kFlatTriangleVisibility), 4);
        const ShellTable quad = table(kFlatQuadFaces, 0, kFlatQuadMarkers);
        // When two neighbours on the outline coincide, the shape has at most three distinct
        // corners, so the search for a crossing is skipped and the plain quad is drawn.
        if (c[0].isEqualTo(c[2], tol) || c[1].isEqualTo(c[3], tol) || c[0].isEqualTo(c[1], tol) ||
            c[2].isEqualTo(c[3], tol))
            return drawShell(pVd, v, 4, quad, quad.faceCount);
        // The crossing goes straight into v[4], the index the two crossed tables use for it; that
        // is why those calls pass 5 vertices.
        switch (findCrossing(v, v[4]))
        {
        case Crossing::None: return drawShell(pVd, v, 4, quad, quad.faceCount);
        case Crossing::OnFirstDiagonal:
            return drawShell(pVd, v, 5, table(kFlatDiagonalFaces, 0, kFlatDiagonalMarkers), 8);
        case Crossing::OnFirstEdge: return drawShell(pVd, v, 5, table(kFlatEdgeFaces, 0, kFlatEdgeMarkers), 8);
        }
        return;
    }

    // A prism: the outline at the bottom, its copy lifted by the thickness on top.
    const WzGeVector3d lift = p->m_normal * p->m_thickness;
    WzGePoint3d w[10];
    ShellTable shell = table(kPrismTriangleFaces, 4, kPrismTriangleMarkers, kPrismTriangleVisibility);
    // The tables reach up to index 7. For a triangle places 3 and 7 stay unset, and its face list
    // does not name them.
    std::uint32_t vertices = 8;
    Crossing crossing = Crossing::None;
    WzGePoint3d point;
    if (!triangle)
    {
        crossing = findCrossing(v, point);
        shell = table(kPrismQuadFaces, 5, kPrismQuadMarkers, kPrismQuadVisibility);
        if (crossing == Crossing::OnFirstDiagonal)
            shell = table(kPrismDiagonalFaces, 8, kPrismDiagonalMarkers, kPrismDiagonalVisibility);
        else if (crossing == Crossing::OnFirstEdge)
            shell = table(kPrismEdgeFaces, 8, kPrismEdgeMarkers, kPrismEdgeVisibility);
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        w[i] = v[i];
        // The offset is 4 for triangles too, not count, so that all the prism tables can share one
        // numbering.
        w[i + 4] = v[i] + lift;
    }
    // The crossing pair is appended behind the eight regular places, which keep their indexes
    // whether or not the outline crosses itself.
    if (crossing != Crossing::None)
    {
        w[8] = point;
        w[9] = point + lift;
        vertices = 10;
    }
    // A filled prism is drawn in two passes: first its bottom alone with fill, then the whole body
    // as outlines. The fill type must change in between, or the second pass would fill the sides
    // and the top as well.
    if (filled)
    {
        drawShell(pVd, w, vertices, shell, shell.bottomCount);
        traits.setFillType(WzGiSubEntityTraits::kFillNever);
    }
    drawShell(pVd, w, vertices, shell, shell.faceCount);
}
} // namespace

WzDbSolid::WzDbSolid(WzDbSolidImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzSmartPtr<WzDbSolid> WzDbSolid::createObject() { return wzCreateObjectWithImpl<WzDbSolid, WzDbSolidImpl>(); }

WzGePoint3d WzDbSolid::getPointAt(std::uint16_t index) const { return cornerAt(this, index); }
void WzDbSolid::setPointAt(std::uint16_t index, const WzGePoint3d& point) { setCornerAt(this, index, point); }
WzGeVector3d WzDbSolid::normal() const { return readable<WzDbTraceImpl>(this)->m_normal; }
void WzDbSolid::setNormal(const WzGeVector3d& normal)
{
    requireWriteOpen();
    // The normal decides in which direction the thickness lifts and in which plane the corners are
    // filed.
    traceRecord(this)->setNormal(normal);
}

WzResult WzDbSolid::readDwgFields(WzDbDwgFiler* pFiler) { return readTraceDwg(this, pFiler); }
void WzDbSolid::writeDwgFields(WzDbDwgFiler* pFiler) const { writeTraceDwg(this, pFiler); }
WzResult WzDbSolid::readDxfFields(WzDbDxfFiler* pFiler) { return readTraceDxf(this, pFiler); }
void WzDbSolid::writeDxfFields(WzDbDxfFiler* pFiler) const { writeTraceDxf(this, pFiler); }
WzResult WzDbSolid::readDxfFieldsR12(WzDbDxfFiler* pFiler) { return readTraceDxfR12(this, pFiler); }
void WzDbSolid::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const { writeTraceDxfR12(this, pFiler); }
WzResult WzDbSolid::getPlane(WzGePlane& plane, int& planarity) const { return tracePlane(this, plane, planarity); }
// Follows from the normal alone; the corners and their elevation play no part.
void WzDbSolid::getEcs(WzGeMatrix3d& ecs) const { ecs = WzGeMatrix3d::planeToWorld(normal()); }
WzResult WzDbSolid::subTransformBy(const WzGeMatrix3d& xform) { return transformTrace(this, xform); }
bool WzDbSolid::subWorldDraw(WzGiWorldDraw* pWd) { return drawTraceExtents(readable<WzDbTraceImpl>(this), pWd); }
// The shells are drawn for each viewport because both the fill decision and the block test need
// the viewport's drawing context.
void WzDbSolid::subViewportDraw(WzGiViewportDraw* pVd) { drawTraceShells(this, readable<WzDbTraceImpl>(this), pVd); }

// --- trace

WzDbTrace::WzDbTrace(WzDbTraceImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbTrace> WzDbTrace::createObject() { return wzCreateObjectWithImpl<WzDbTrace, WzDbTraceImpl>(); }
WzGePoint3d WzDbTrace::getPointAt(std::uint16_t index) const { return cornerAt(this, index); }
void WzDbTrace::setPointAt(std::uint16_t index, const WzGePoint3d& point) { setCornerAt(this, index, point); }
WzGeVector3d WzDbTrace::normal() const { return readable<WzDbTraceImpl>(this)->m_normal; }
WzResult WzDbTrace::readDwgFields(WzDbDwgFiler* pFiler) { return readTraceDwg(this, pFiler); }
void WzDbTrace::writeDwgFields(WzDbDwgFiler* pFiler) const { writeTraceDwg(this, pFiler); }
WzResult WzDbTrace::readDxfFields(WzDbDxfFiler* pFiler) { return readTraceDxf(this, pFiler); }
void WzDbTrace::writeDxfFields(WzDbDxfFiler* pFiler) const { writeTraceDxf(this, pFiler); }
WzResult WzDbTrace::readDxfFieldsR12(WzDbDxfFiler* pFiler) { return readTraceDxfR12(this, pFiler); }
void WzDbTrace::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const { writeTraceDxfR12(this, pFiler); }
WzResult WzDbTrace::getPlane(WzGePlane& plane, int& planarity) const { return tracePlane(this, plane, planarity); }
void WzDbTrace::getEcs(WzGeMatrix3d& ecs) const { ecs = WzGeMatrix3d::planeToWorld(normal()); }
WzResult WzDbTrace::subTransformBy(const WzGeMatrix3d& xform) { return transformTrace(this, xform); }
bool WzDbTrace::subWorldDraw(WzGiWorldDraw* pWd) { return drawTraceExtents(readable<WzDbTraceImpl>(this), pWd); }
void WzDbTrace::subViewportDraw(WzGiViewportDraw* pVd) { drawTraceShells(this, readable<WzDbTraceImpl>(this), pVd); }

WzResult WzDbSolid::getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d&, const WzGeMatrix3d&,
                                       WzDbSubentityPathArray& paths, const WzDbObjectIdArray*) const
{
    // The pick point, the view transform and the entity path are not used: the marker alone names
    // the edge.
    return traceEdgePath(this, kind, gsMarker, paths);
}
WzResult WzDbSolid::getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const
{
    return traceEdgeMarker(this, path, markers);
}

WzResult WzDbTrace::getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d&, const WzGeMatrix3d&,
                                       WzDbSubentityPathArray& paths, const WzDbObjectIdArray*) const
{
    return traceEdgePath(this, kind, gsMarker, paths);
}
WzResult WzDbTrace::getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const
{
    return traceEdgeMarker(this, path, markers);
}

// --- R12 DWG ------------------------------------------------------------------------------------

namespace
{
// The last step of the trace's table: the corners, read in the normal's
// plane, taken to world coordinates.
struct TraceCornersToWorld
{
    // The rows before it leave the corners in plane coordinates, so this step has to stay last,
    // after the normal, and run once.
    static void readR12Dwg(WzDbR12DwgRecord&, WzDbTraceImpl& record) { record.ocsToWcs(); }
};

// The rows of WzDbTrace.r12dwg.def as one visit.
#define WZ_ROWS TraceR12DwgRows
#define WZ_ROWS_TABLE "database/meshes/WzDbTrace.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"

// The trace's and the solid's R12 DWG record is these rows, read into
// their record.
struct TraceR12DwgFiledClass
{
    using Impl = WzDbTraceImpl;
    using R12DwgRows = TraceR12DwgRows;
};
} // namespace

// Both classes use the same rows and the same record type, so a change to the table changes the
// R12 reading of solids and traces alike.
WZ_FILED_R12DWG(WzDbTrace, TraceR12DwgFiledClass::Impl, TraceR12DwgFiledClass::R12DwgRows)
WZ_FILED_R12DWG(WzDbSolid, TraceR12DwgFiledClass::Impl, TraceR12DwgFiledClass::R12DwgRows)
