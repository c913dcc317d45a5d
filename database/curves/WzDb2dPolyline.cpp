// The 2D polyline header: data, vertex insertion, DWG and DXF filing of every
// version, the load-time conversions, audit and transform.

#include "database/curves/WzDb2dPolyline.h"

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDb2dPolylineCache.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

WZ_DB_DEFINE_MEMBERS(WzDb2dPolyline, WzDbCurve, AcDb2dPolyline)
WZ_DB_DEFINE_CREATOR(AcDb2dPolyline, &WzDb2dPolyline::pseudoConstructor)

WzDb2dPolyline::WzDb2dPolyline(WzDb2dPolylineImpl* pImpl) noexcept : WzDbCurve(pImpl) {}
WzSmartPtr<WzDb2dPolyline> WzDb2dPolyline::createObject()
{
    return wzCreateObjectWithImpl<WzDb2dPolyline, WzDb2dPolylineImpl>();
}
WzRxObjectPtr WzDb2dPolyline::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
WzDb2dPolylineImpl* p2Read(const WzDb2dPolyline* p) { return readable<WzDb2dPolylineImpl>(p); }
WzDb2dPolylineImpl* p2Write(const WzDb2dPolyline* p) { return writable<WzDb2dPolylineImpl>(p); }
// Takes the record without going through readable or writable, for the load, repair and close
// steps.
WzDb2dPolylineImpl* p2Impl(const WzDb2dPolyline* p)
{
    return static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(p));
}
WzDb2dVertexImpl* vertex2Impl(const WzDbObject* p)
{
    return static_cast<WzDb2dVertexImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace

// --- implementation record -------------------------------------------------------------

WzDb2dPolylineImpl::WzDb2dPolylineImpl() = default;
WzDb2dPolylineImpl::~WzDb2dPolylineImpl()
{
    // The record holds one reference to its cache and gives it back here; without a cache there is
    // nothing to release.
    if (m_pCache) m_pCache->releaseReference();
}

bool WzDb2dPolylineImpl::isValidSubentityClass(const WzRxClass* pClass) const
{
    // While the vertex class has no descriptor, no class is accepted.
    return pClass && WzDb2dVertex::desc() && pClass->isDerivedFrom(WzDb2dVertex::desc());
}

void WzDb2dPolylineImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzPolylineBaseImpl::audit(pObject, pAuditInfo);
    // Runs after the base audit, with the same audit info, so whether vertices are added follows
    // its fix setting.
    static_cast<WzDb2dPolyline*>(pObject)->fixTooFewVertices(pAuditInfo);
}

// The order matters: the list is brought up to two vertices before the lightweight conversion
// reads it, and the cache comes last because a converted polyline needs none.
void WzDb2dPolylineImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzPolylineBaseImpl::restoreAfterLoad(pObject, format, version);
    auto* pPolyline = static_cast<WzDb2dPolyline*>(pObject);
    // The steps below may add vertices or replace the object, which takes write access.
    if (!pPolyline->isWriteEnabled()) pPolyline->upgradeOpen();
    pPolyline->fixTooFewVertices(nullptr);
    if (format != 0 && before(version, WzDwgVersion::R2010))
    {
        const WzDbObjectIteratorPtr pIterator = newIterator(true, true);
        for (; !pIterator->done(); pIterator->step(true, true))
        {
            const WzDbObjectPtr pVertex = pIterator->entity(WzDb::kForWrite, false);
            if (!pVertex) continue;
            checkedCast<WzDb2dVertex>(pVertex.get())->readRoundTripIdentifier();
        }
    }
    WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    // Only older files are converted, and only for a polyline that has an id. Without host
    // services the setting counts as 2, so the conversion is tried then as well.
    if (before(version, WzDwgVersion::R2000) && !m_id.isNull() && (!pServices || pServices->getPLINETYPE() == 2) &&
        replaceByLightweightPolyline(pPolyline))
        return;
    // Also reached when the conversion was refused, since the polyline then stays as it is.
    if (pServices && pServices->getPLINECACHE() && !m_id.isNull()) buildCache(pPolyline);
}

// Puts a lightweight polyline in the place of this one and erases the vertices and sequence end
// left behind. It returns false with nothing erased when the conversion does not succeed.
bool WzDb2dPolylineImpl::replaceByLightweightPolyline(WzDb2dPolyline* pPolyline)
{
    const WzDbPolylinePtr pLw = WzDbPolyline::createObject();
    if (!pLw) return false;
    WzDbObjectIdArray owned;
    // The ids are gathered while the header still stands in its place; after the conversion they
    // are the only hold on the old vertices.
    for (WzDbObjectIteratorPtr pIterator = newIterator(true, false); !pIterator->done(); pIterator->step(true, false))
        owned.append(pIterator->objectId());
    owned.append(sequenceEndId());
    if (pLw->convertFrom2dPolyline(pPolyline, true) != eOk) return false;
    for (std::uint32_t i = 0; i < owned.length(); ++i)
    {
        WzDbObjectPtr pOwned;
        // The sequence end may be missing, in which case its null id is skipped here.
        if (owned[i].isNull() || owned[i].openObject(pOwned, WzDb::kForWrite, false) != eOk || !pOwned) continue;
        // Their owner left: the SEQEND, which never goes on its own while
        // owned, goes with the vertices.
        pOwned->setOwnerId(WzDbObjectId());
        pOwned->erase(true);
    }
    return true;
}

// --- data ------------------------------------------------------------------------------

int WzDb2dPolyline::polyType() const { return p2Read(this)->polyType(); }

// Curve fit and spline fit exclude each other, so setting one clears the other. Kind 3, for
// example, sets curve type 6 and the spline bit and drops the curve-fit bit. Kinds 0 and 1 leave
// the curve type alone, and a kind outside 0 to 3 changes nothing.
void WzDb2dPolyline::setPolyType(int kind)
{
    if (kind < 0 || kind > 3) return;
    WzDb2dPolylineImpl* p = p2Write(this);
    using B = WzPolylineBaseImpl;
    switch (kind)
    {
    case 0: p->m_polyFlags = std::uint16_t(p->m_polyFlags & ~(B::kCurveFit | B::kSplineFit)); break;
    case 1: p->m_polyFlags = std::uint16_t((p->m_polyFlags & ~B::kSplineFit) | B::kCurveFit); break;
    default:
        p->m_curveType = kind == 2 ? 5 : 6;
        p->m_polyFlags = std::uint16_t((p->m_polyFlags & ~B::kCurveFit) | B::kSplineFit);
        break;
    }
}

bool WzDb2dPolyline::isClosed() const { return (p2Read(this)->m_polyFlags & WzPolylineBaseImpl::kClosed) != 0; }
// Closing is a flag only; no vertex repeating the first one is added.
void WzDb2dPolyline::makeClosed() { p2Write(this)->m_polyFlags |= WzPolylineBaseImpl::kClosed; }
void WzDb2dPolyline::makeOpen()
{
    WzDb2dPolylineImpl* p = p2Write(this);
    p->m_polyFlags = std::uint16_t(p->m_polyFlags & ~WzPolylineBaseImpl::kClosed);
}
bool WzDb2dPolyline::isLinetypeGenerationOn() const
{
    return (p2Read(this)->m_polyFlags & WzPolylineBaseImpl::kPlinegen) != 0;
}
void WzDb2dPolyline::setLinetypeGenerationOn() { p2Write(this)->m_polyFlags |= WzPolylineBaseImpl::kPlinegen; }
void WzDb2dPolyline::setLinetypeGenerationOff()
{
    WzDb2dPolylineImpl* p = p2Write(this);
    p->m_polyFlags = std::uint16_t(p->m_polyFlags & ~WzPolylineBaseImpl::kPlinegen);
}
double WzDb2dPolyline::defaultStartWidth() const { return p2Read(this)->m_defaultStartWidth; }
// Vertices already in the list keep their widths: a default is copied into a vertex when it
// enters, not looked up later.
void WzDb2dPolyline::setDefaultStartWidth(double width) { p2Write(this)->m_defaultStartWidth = width; }
double WzDb2dPolyline::defaultEndWidth() const { return p2Read(this)->m_defaultEndWidth; }
void WzDb2dPolyline::setDefaultEndWidth(double width) { p2Write(this)->m_defaultEndWidth = width; }
double WzDb2dPolyline::thickness() const { return p2Read(this)->m_thickness; }
void WzDb2dPolyline::setThickness(double thickness) { p2Write(this)->m_thickness = thickness; }
double WzDb2dPolyline::elevation() const { return p2Read(this)->m_elevation; }
// Moves the whole polyline along its normal, since vertexPosition takes the height from here and
// not from the vertices.
void WzDb2dPolyline::setElevation(double elevation) { p2Write(this)->m_elevation = elevation; }
WzGeVector3d WzDb2dPolyline::normal() const { return p2Read(this)->m_normal; }
void WzDb2dPolyline::setNormal(const WzGeVector3d& normal) { p2Write(this)->setNormal(normal); }
std::uint16_t WzDb2dPolyline::flags() const { return p2Read(this)->m_polyFlags; }
std::int16_t WzDb2dPolyline::curveType() const { return p2Read(this)->m_curveType; }
WzDbObjectId WzDb2dPolyline::sequenceEndId() const { return p2Read(this)->sequenceEndId(); }

WzGePoint3d WzDb2dPolyline::vertexPosition(const WzDb2dVertex* pVertex) const
{
    const WzDb2dPolylineImpl* p = p2Read(this);
    const WzGePoint3d at = pVertex->position();
    // The vertex's own z is ignored. With normal (0, 0, 1) and elevation 2, a vertex stored as (3,
    // 4, 9) lies at (3, 4, 2).
    return ecsToWorld(p->m_normal, WzGePoint3d(at.x, at.y, p->m_elevation));
}

WzDbObjectIteratorPtr WzDb2dPolyline::vertexIterator() const { return p2Read(this)->newIterator(true, true); }

namespace
{
// The checks and fills of a vertex about to enter the list.
void prepareVertex(const WzDb2dPolyline* pPolyline, const WzDb2dPolylineImpl* p, WzDb2dVertex* pVertex)
{
    if (!pVertex) throw WzError(eInvalidInput);
    WzDb2dVertexImpl* v = vertex2Impl(pVertex);
    // Must come before the widths are filled in, which changes the vertex.
    if (!pVertex->isWriteEnabled()) pVertex->upgradeOpen();
    // A negative width means the vertex has none of its own: with a default of 0.5, -1 becomes 0.5
    // while 0 stays 0.
    if (v->m_startWidth < 0.0) v->m_startWidth = p->m_defaultStartWidth;
    if (v->m_endWidth < 0.0) v->m_endWidth = p->m_defaultEndWidth;
    pVertex->copyPropertiesFrom(pPolyline, true);
}
} // namespace

WzDbObjectId WzDb2dPolyline::appendVertex(WzDb2dVertex* pVertex)
{
    WzDb2dPolylineImpl* p = p2Write(this);
    prepareVertex(this, p, pVertex);
    return p->appendSubentity(pVertex);
}

WzDbObjectId WzDb2dPolyline::insertVertexAt(const WzDb2dVertex* pAfter, WzDb2dVertex* pVertex)
{
    WzDb2dPolylineImpl* p = p2Write(this);
    prepareVertex(this, p, pVertex);
    return p->insertSubentityAfter(pAfter, pVertex);
}

WzDbObjectId WzDb2dPolyline::insertVerticesAt(const WzDb2dVertex* pAfter, const WzArray<WzDb2dVertex*>& vertices)
{
    WzDb2dPolylineImpl* p = p2Write(this);
    WzArray<WzDbEntity*> entities;
    for (std::uint32_t i = 0; i < vertices.length(); ++i)
    {
        // The whole list is prepared before anything is inserted, so a null entry throws with the
        // vertex list unchanged.
        prepareVertex(this, p, vertices[i]);
        entities.append(vertices[i]);
    }
    return p->insertSubentitiesAfter(pAfter, entities);
}

// Brings the list up to two vertices. A single vertex at (3, 4) gets a second one at the same
// place, which gives a polyline of no length; an empty list gets two vertices at their initial
// position. It runs from audit with an audit info and after loading with null, which decides how
// the repair is reported.
void WzDb2dPolyline::fixTooFewVertices(WzAuditInfo* pAuditInfo)
{
    WzDb2dPolylineImpl* p = p2Impl(this);
    int count = 0;
    WzGePoint3d first;
    {
        const WzDbObjectIteratorPtr pIterator = p->newIterator(true, true);
        // Stops at two, so a long polyline is not read through just to be counted.
        for (; !pIterator->done() && count < 2; pIterator->step(true, true))
        {
            if (count == 0)
                if (const WzDbObjectPtr pVertex = pIterator->entity(WzDb::kForRead, false))
                    first = checkedCast<WzDb2dVertex>(pVertex.get())->position();
            // Counted even if the vertex could not be opened; first then keeps its initial value.
            ++count;
        }
    }
    if (count >= 2) return;
    const WzString only = formatMessageArgs(eHasOnlyVertices, count);
    const WzString added = formatMessageArgs(eVerticesAdded, 2 - count);
    if (pAuditInfo)
    {
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(this, only, formatMessageArgs(eNotAtLeast, 2), added);
        // An audit that only checks has reported the error by now and must leave the drawing
        // unchanged.
        if (!pAuditInfo->fixErrors()) return;
    }
    else if (WzDbHostAppServices* pServices = p->m_pDatabase ? p->m_pDatabase->appServices() : nullptr)
    {
        WzString text = describeObject(this);
        text += WzString(u": ");
        text += only;
        text += WzString(u". ");
        text += added;
        pServices->warning(text);
    }
    // Asked for only once a change is certain, so a polyline with enough vertices needs no write
    // access.
    requireWriteOpen(true, true);
    for (int i = count; i < 2; ++i)
    {
        const WzSmartPtr<WzDb2dVertex> pVertex = WzDb2dVertex::createObject();
        if (count == 1) vertex2Impl(pVertex.get())->m_position = first;
        p->appendSubentity(pVertex.get());
    }
    if (pAuditInfo) pAuditInfo->errorsFixed(1);
}

// --- plane, transform, close -------------------------------------------------------------

WzResult WzDb2dPolyline::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDb2dPolylineImpl* p = p2Read(this);
    planarity = 1;
    // The plane passes through the point at the elevation on the normal: for normal (0, 0, 1) and
    // elevation 5 it is z = 5.
    plane.set(ecsToWorld(p->m_normal, WzGePoint3d(0.0, 0.0, p->m_elevation)), p->m_normal);
    return eOk;
}

void WzDb2dPolyline::getEcs(WzGeMatrix3d& ecs) const { ecs = WzGeMatrix3d::planeToWorld(p2Read(this)->m_normal); }

WzResult WzDb2dPolyline::subTransformBy(const WzGeMatrix3d& xform)
{
    // Each width is a single number and can follow only one scale factor, so other matrices are
    // refused before anything has changed.
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    WzDb2dPolylineImpl* p = p2Write(this);
    const double s = xform.scale();
    // Has to be taken before transformNormal replaces the normal, because the stored coordinates
    // still refer to the old plane.
    const WzGeMatrix3d before = WzGeMatrix3d::planeToWorld(p->m_normal);
    p->transformNormal(xform);
    // Read from right to left: old plane coordinates to world, the transform itself, then world to
    // the new plane. Elevation and vertices are stored in plane coordinates and need this matrix
    // instead of xform.
    const WzGeMatrix3d toNew = WzGeMatrix3d::worldToPlane(p->m_normal) * xform * before;
    p->m_defaultStartWidth *= s;
    p->m_defaultEndWidth *= s;
    // With normal (0, 0, 1), elevation 3 and a scaling by 2 about the origin, the new elevation is
    // 6.
    p->m_elevation = WzGePoint3d(0.0, 0.0, p->m_elevation).transformBy(toNew).z;
    const bool mirror = xform.det() < 0.0;
    const WzDbObjectIteratorPtr pIterator = p->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForWrite, false);
        if (!pObject) continue;
        const WzSmartPtr<WzDb2dVertex> pVertex = checkedCast<WzDb2dVertex>(pObject.get());
        vertex2Impl(pVertex.get())->transformData(toNew, s, mirror);
        // Extended data is given the world transform, unlike the vertex's own data above.
        transformXData(pVertex.get(), xform);
        // The vertex was opened for write just for this step and goes back to read.
        pVertex->downgradeOpen();
    }
    transformXData(this, xform);
    return eOk;
}

void WzDb2dPolyline::subClose()
{
    WzDbCurve::subClose();
    p2Impl(this)->finishClose(this);
}

void WzDb2dPolyline::audit(WzAuditInfo* pAuditInfo) { WzDbCurve::audit(pAuditInfo); }

// --- filing ----------------------------------------------------------------------------

namespace
{
// What the header's rows file: the record, whether the R12 form is written
// (a bag filer's every-group form is not), and what an R12 read keeps aside
// for the elevation.
struct Polyline2dFiling
{
    // One struct serves reading and writing, so the reference is not const even though writers
    // only read through it.
    WzDb2dPolylineImpl& self;
    bool bR12Write = false;
    // 38 of an R12 record; the elevation only when nothing else gave one.
    double legacyElevation = 0.0;
    // Set when a group other than 38 gives the elevation; endDxf reads it to decide whether the
    // kept 38 counts.
    bool bElevationSet = false;
    // 38 is a row of this table.
    static constexpr bool kTakesR12Elevation = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
    // Whether a group is written whatever its value.
    bool always(bool bag) const noexcept { return bag && !bR12Write; }
    // Whether the groups after 41 are written: R12 files before AC1005 have
    // none.
    bool fullForm(int version) const noexcept { return !bR12Write || since(version, WzDwgVersion::AC1005); }
};

// Hook run after the elevation is read. Only DXF has a competing value to weigh, so the DWG form
// does nothing.
struct PolylineElevationSet
{
    static void after(WzDbDwgFiler*, Polyline2dFiling&) {}
    static void after(WzDbDxfFiler*, Polyline2dFiling& r) { r.bElevationSet = true; }
};

// 66, the elevation as (0, 0, elevation) and the thickness; R12 files have
// the point from AC1005 on and the thickness from AC1007 on.
struct PolylineHeadStep
{
    static void writeDxf(WzDbDxfFiler* pFiler, const Polyline2dFiling& r)
    {
        pFiler->writeInt16(66, 1);
        const WzGePoint3d origin(0.0, 0.0, r.self.m_elevation);
        if (!r.bR12Write)
        {
            // The full form writes the point even at elevation 0, whereas the thickness goes
            // through its own helper.
            pFiler->writePoint3d(10, origin);
            writeDxfThickness(pFiler, r.self.m_thickness);
            return;
        }
        const int version = pFiler->fileVersion();
        if (since(version, WzDwgVersion::AC1005)) pFiler->writePoint3d(10, origin);
        if (since(version, WzDwgVersion::AC1007)) pFiler->writeDoubleIfNotDefault(39, r.self.m_thickness, 0.0);
    }
};

// 71 to 74 (mesh counts and surface densities) mean nothing for a 2D
// polyline: read over, written as 0. The full reader reads 66 over too.
struct PolylineUnusedGroupsStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, Polyline2dFiling&)
    {
        // False leaves the group to the other rows. For a group taken here the value has to be
        // read although it is dropped, or the filer would not move past it.
        if (code != 66 && (code < 71 || code > 74)) return false;
        pFiler->readInt16();
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, Polyline2dFiling&)
    {
        if (code < 71 || code > 74) return false;
        pFiler->readInt16();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const Polyline2dFiling& r)
    {
        // The early R12 form ends before these groups, so nothing is written for it.
        if (!r.fullForm(pFiler->fileVersion())) return;
        // A bag filer gets the zeros written out; for other filers the value equals its default
        // and is left out.
        const bool always = r.always(pFiler->kind() == WzDbFiler::BagFiler);
        for (int code = 71; code <= 74; ++code)
            if (always)
                pFiler->writeInt16(code, 0);
            else
                pFiler->writeInt16IfNotDefault(code, 0, 0);
    }
};

// 210: written with 16 digits unless to a bag filer or an R12 file.
struct PolylineNormalDxfStep
{
    static void writeDxf(WzDbDxfFiler* pFiler, const Polyline2dFiling& r)
    {
        const WzGeVector3d& normal = r.self.m_normal;
        if (r.bR12Write)
        {
            if (r.fullForm(pFiler->fileVersion()))
                pFiler->writeVector3dIfNotDefault(210, normal, WzGeVector3d(0.0, 0.0, 1.0));
        }
        else if (pFiler->kind() == WzDbFiler::BagFiler)
            pFiler->writeVector3d(210, normal);
        else
            pFiler->writeVector3dIfNotDefault(210, normal, WzGeVector3d(0.0, 0.0, 1.0), 16);
    }
};

// The owned vertices end the DWG record. A DXF point 10 gives only its z, as
// the elevation (an R12 file's x and y are read over; a bag filer's z counts
// when it is not 0); after an R12 read the kept 38 applies.
struct PolylineVerticesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, Polyline2dFiling& r) { r.self.readOwnedDwg(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const Polyline2dFiling& r) { r.self.writeOwnedDwg(pFiler); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, Polyline2dFiling& r)
    {
        if (code != 10) return false;
        r.self.m_elevation = pFiler->readPoint3d().z;
        return true;
    }
    static bool readR12(WzDbDxfFiler* pFiler, int code, Polyline2dFiling& r)
    {
        // Outside a bag filer x and y come as separate groups, 10 and 20, with one double each. A
        // bag filer gives the whole point under 10.
        if (code == 20 || (code == 10 && pFiler->kind() != WzDbFiler::BagFiler))
            pFiler->readDouble();
        else if (code == 10)
        {
            const double z = pFiler->readPoint3d().z;
            // A z of 0 sets neither the elevation nor the flag, so a kept 38 can still apply.
            if (std::fabs(z) > 1e-10)
            {
                r.self.m_elevation = z;
                r.bElevationSet = true;
            }
        }
        else
            return false;
        return true;
    }
    static WzResult endDxf(WzDbDxfFiler*, Polyline2dFiling& r)
    {
        if (!std::isfinite(r.self.m_elevation)) return eObjectImproperlyRead;
        // Group 38 comes second: kept as 2.5 with no other elevation it becomes 2.5, but if a
        // point gave 4, the 4 stays.
        if (std::fabs(r.legacyElevation) > 1e-10 && !r.bElevationSet) r.self.m_elevation = r.legacyElevation;
        return eOk;
    }
};

// The rows of WzDb2dPolyline.fields.def as visits.
#define WZ_ROWS Polyline2dFieldRows
// The include below works from both macros, so they have to be defined before it.
#define WZ_ROWS_TABLE "database/curves/WzDb2dPolyline.fields.def"
#include "database/filing/WzDbFieldRows.inc"

Polyline2dFiling polylineFiling(const WzDb2dPolylineImpl* pSelf, bool r12Write = false)
{
    // The const is cast away so that one struct serves both directions; the write steps take it as
    // const and do not change the record.
    Polyline2dFiling filing{*const_cast<WzDb2dPolylineImpl*>(pSelf)};
    filing.bR12Write = r12Write;
    return filing;
}

// The header's filing for its entry points (WzDbFiledClass.h): its rows
// visit the record through Polyline2dFiling, which tells the R12 write.
struct Polyline2dFiledClass
{
    using Impl = WzDb2dPolylineImpl;
    using Rows = Polyline2dFieldRows;
    static constexpr const char16_t* kMarker = u"AcDb2dPolyline";
    static Polyline2dFiling filed(const WzDb2dPolylineImpl* p) { return polylineFiling(p); }
    static Polyline2dFiling filedR12(const WzDb2dPolylineImpl* p) { return polylineFiling(p, true); }
};
} // namespace

WZ_FILED_ENTITY(WzDb2dPolyline, WzDbEntity, Polyline2dFiledClass)

// --- DXF -------------------------------------------------------------------------------

WzResult WzDb2dPolyline::readDxf(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbCurve::readDxf(pFiler);
    // After a failed header the vertices are not read.
    if (result != eOk) return result;
    WzDb2dPolylineImpl* p = p2Impl(this);
    // In DXF the vertices follow the header as entities of their own, so they can be read only
    // once the header is complete.
    p->readVertexSequence(this, pFiler);
    // Vertices without widths of their own take the defaults.
    const WzDbObjectIteratorPtr pIterator = p->newIterator(true, false);
    for (; !pIterator->done(); pIterator->step(true, false))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForWrite, true);
        if (!pObject) continue;
        WzDb2dVertexImpl* v = vertex2Impl(checkedCast<WzDb2dVertex>(pObject.get()).get());
        // The same rule as in prepareVertex, applied here because the defaults are certain only
        // after the header is read.
        if (v->m_startWidth < 0.0) v->m_startWidth = p->m_defaultStartWidth;
        if (v->m_endWidth < 0.0) v->m_endWidth = p->m_defaultEndWidth;
    }
    return eOk;
}

void WzDb2dPolyline::writeDxf(WzDbDxfFiler* pFiler) const
{
    // The header goes first and the vertex sequence after it, in the order readDxf expects.
    WzDbCurve::writeDxf(pFiler);
    p2Read(this)->writeSequenceDxf(pFiler);
}
