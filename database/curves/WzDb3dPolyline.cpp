// The 3D polyline header and its vertex: data, DWG and DXF filing of every
// version, audit and transform.

#include "database/curves/WzDb3dPolyline.h"

#include <algorithm>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/curves/WzDbVertex.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

WZ_DB_DEFINE_MEMBERS(WzDb3dPolyline, WzDbCurve, AcDb3dPolyline)
WZ_DB_DEFINE_CREATOR(AcDb3dPolyline, &WzDb3dPolyline::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDb3dPolylineVertex, WzDbVertex, AcDb3dPolylineVertex)
WZ_DB_DEFINE_CREATOR(AcDb3dPolylineVertex, &WzDb3dPolylineVertex::pseudoConstructor)

WzDb3dPolyline::WzDb3dPolyline(WzDb3dPolylineImpl* pImpl) noexcept : WzDbCurve(pImpl) {}
WzSmartPtr<WzDb3dPolyline> WzDb3dPolyline::createObject()
{
    return wzCreateObjectWithImpl<WzDb3dPolyline, WzDb3dPolylineImpl>();
}
WzRxObjectPtr WzDb3dPolyline::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzDb3dPolylineVertex::WzDb3dPolylineVertex(WzDb3dPolylineVertexImpl* pImpl) noexcept : WzDbVertex(pImpl) {}
WzSmartPtr<WzDb3dPolylineVertex> WzDb3dPolylineVertex::createObject()
{
    return wzCreateObjectWithImpl<WzDb3dPolylineVertex, WzDb3dPolylineVertexImpl>();
}
WzRxObjectPtr WzDb3dPolylineVertex::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
using Base3d = WzPolylineBaseImpl;
// DWG positions are kept within this range.
constexpr double kMaxVertexCoordinate = 1e100;

WzDb3dPolylineImpl* p3Read(const WzDb3dPolyline* p) { return readable<WzDb3dPolylineImpl>(p); }
WzDb3dPolylineImpl* p3Write(const WzDb3dPolyline* p) { return writable<WzDb3dPolylineImpl>(p); }
// Takes the record without going through readable or writable. A caller that changes data has to
// see to write access itself, as the DXF readers do with requireWriteOpen.
WzDb3dPolylineImpl* p3Impl(const WzDb3dPolyline* p)
{
    return static_cast<WzDb3dPolylineImpl*>(WzDbObjectImpl::getImpl(p));
}
WzDb3dPolylineVertexImpl* v3Read(const WzDb3dPolylineVertex* p) { return readable<WzDb3dPolylineVertexImpl>(p); }
WzDb3dPolylineVertexImpl* v3Write(const WzDb3dPolylineVertex* p) { return writable<WzDb3dPolylineVertexImpl>(p); }
// Accepts any object and casts unchecked, so the caller must already know that it is a 3D polyline
// vertex; audit runs checkedCast first.
WzDb3dPolylineVertexImpl* v3Impl(const WzDbObject* p)
{
    return static_cast<WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(p));
}
// Values inside the range pass unchanged; 5e120 becomes 1e100 and -5e120 becomes -1e100.
double clampCoordinate(double v) { return std::clamp(v, -kMaxVertexCoordinate, kMaxVertexCoordinate); }
} // namespace

// --- implementation record -------------------------------------------------------------

bool WzDb3dPolylineImpl::isValidSubentityClass(const WzRxClass* pClass) const
{
    // A null class, or a vertex class without a descriptor, counts as not valid instead of being
    // dereferenced. Classes derived from the vertex class are accepted.
    return pClass && WzDb3dPolylineVertex::desc() && pClass->isDerivedFrom(WzDb3dPolylineVertex::desc());
}

// Adds two checks to those of the base: a spline-fit flag on a polyline whose vertices are plain,
// and fewer than two vertices. Errors are reported in either mode, but data changes only when
// fixErrors is set.
void WzDb3dPolylineImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzPolylineBaseImpl::audit(pObject, pAuditInfo);
    // The base audit has already run at this point; the checks below need somewhere to report to.
    if (!pAuditInfo) return;
    auto* pPolyline = static_cast<WzDb3dPolyline*>(pObject);
    const bool fix = pAuditInfo->fixErrors();
    int count = 0;
    bool allSimple = true;
    WzGePoint3d first;
    {
        // The inner block releases the iterator before the repair below appends vertices. The walk
        // ends at two, so count means none, one, or at least two, and the fit check judges those
        // same vertices.
        const WzDbObjectIteratorPtr pIterator = newIterator(true, true);
        for (; !pIterator->done() && count < 2; pIterator->step(true, true))
        {
            const WzDbObjectPtr pVertex = pIterator->entity(WzDb::kForRead, false);
            // A vertex that does not open is passed over and does not count towards the two.
            if (!pVertex) continue;
            const WzDb3dPolylineVertexImpl* v = v3Impl(checkedCast<WzDb3dPolylineVertex>(pVertex.get()).get());
            if (count == 0) first = v->m_position;
            if (v->vertexType() != 0) allSimple = false;
            ++count;
        }
    }
    // allSimple starts as true, so without the count test an empty polyline would be reported for
    // its fit type as well.
    if ((m_polyFlags & kSplineFit) && count > 0 && allSimple)
    {
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(pObject, WzString(messageText(eFitType)), WzString(messageText(eInvalid)),
                                formatMessageArgs(eSetToString, u"k3dSimplePoly"));
        if (fix)
        {
            // The flag and the curve type are reset together, as a DWG read also sets them
            // together: a curve type other than 0 brings the spline-fit bit with it.
            m_polyFlags = std::uint16_t(m_polyFlags & ~kSplineFit);
            m_curveType = 0;
        }
    }
    if (count >= 2) return;
    pAuditInfo->errorsFound(1);
    pAuditInfo->reportError(pObject, formatMessageArgs(eHasOnlyVertices, count), formatMessageArgs(eNotAtLeast, 2),
                            formatMessageArgs(eVerticesAdded, 2 - count));
    if (!fix) return;
    // Fills up to two vertices. With one present, a single vertex is added at the same position,
    // giving a polyline of zero length; with none, two are added at the position a new vertex
    // starts with.
    for (int i = count; i < 2; ++i)
    {
        const WzSmartPtr<WzDb3dPolylineVertex> pVertex = WzDb3dPolylineVertex::createObject();
        WzDb3dPolylineVertexImpl* v = v3Impl(pVertex.get());
        // A new vertex takes layer, linetype and colour from its polyline, all before it is
        // appended.
        v->setLayerId(pPolyline->layerId());
        v->m_linetypeId = pPolyline->linetypeId();
        v->m_entityColor = m_entityColor;
        if (count == 1) v->m_position = first;
        appendSubentity(pVertex.get());
    }
    // One shortage was reported, so one fix is counted, even when two vertices were added.
    pAuditInfo->errorsFixed(1);
}

// --- data ------------------------------------------------------------------------------

int WzDb3dPolyline::polyType() const { return p3Read(this)->polyType(); }
bool WzDb3dPolyline::isClosed() const { return (p3Read(this)->m_polyFlags & Base3d::kClosed) != 0; }
void WzDb3dPolyline::makeClosed() { p3Write(this)->m_polyFlags |= Base3d::kClosed; }
void WzDb3dPolyline::makeOpen()
{
    WzDb3dPolylineImpl* p = p3Write(this);
    // The complement is computed as an int and cut back to the 16-bit flag word; the other bits
    // stay.
    p->m_polyFlags = std::uint16_t(p->m_polyFlags & ~Base3d::kClosed);
}
std::uint16_t WzDb3dPolyline::flags() const { return p3Read(this)->m_polyFlags; }
std::int16_t WzDb3dPolyline::curveType() const { return p3Read(this)->m_curveType; }
WzDbObjectId WzDb3dPolyline::sequenceEndId() const { return p3Read(this)->sequenceEndId(); }
WzDbObjectIteratorPtr WzDb3dPolyline::vertexIterator() const { return p3Read(this)->newIterator(true, true); }

// The polyline's record does the linking, so the polyline itself must be open for writing, not
// just the vertex.
WzDbObjectId WzDb3dPolyline::appendVertex(WzDb3dPolylineVertex* pVertex)
{
    return p3Write(this)->appendSubentity(pVertex);
}

WzDbObjectId WzDb3dPolyline::insertVertexAt(const WzDb3dPolylineVertex* pAfter, WzDb3dPolylineVertex* pVertex)
{
    return p3Write(this)->insertSubentityAfter(pAfter, pVertex);
}

// The polyline's points live in its vertices, so the transform is passed on to each vertex that
// opens. The header's own part is its xdata, which follows after them.
WzResult WzDb3dPolyline::subTransformBy(const WzGeMatrix3d& xform)
{
    // Write access to the polyline is asked for before the first vertex is moved.
    WzDb3dPolylineImpl* p = p3Write(this);
    const WzDbObjectIteratorPtr pIterator = p->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForWrite, false);
        if (!pObject) continue;
        checkedCast<WzDbEntity>(pObject.get())->transformBy(xform);
    }
    transformXData(this, xform);
    return eOk;
}

void WzDb3dPolyline::subClose()
{
    // The base closes its part first; finishClose then ends the work on the record, reached
    // through p3Impl and not through the open-mode helpers.
    WzDbCurve::subClose();
    p3Impl(this)->finishClose(this);
}

// Just forwards; the 3D polyline's own checks are in WzDb3dPolylineImpl::audit.
void WzDb3dPolyline::audit(WzAuditInfo* pAuditInfo) { WzDbCurve::audit(pAuditInfo); }

// --- DWG -------------------------------------------------------------------------------

namespace
{
// The file's two bytes keep only the closed bit and two curve types; records
// that stay in memory (copy, undo, page) also carry the flag word and curve
// type as held (a DXF record's 3D bit and any 75 it gave).
bool filesHeldFlags(WzDbFiler::Kind kind) noexcept
{
    return carriesHeldStateOrCopy(kind);
}

// What the polyline's rows file: the record, its two DWG bytes, and the DXF
// groups it writes as constants (the values a polyline of another kind has).
struct Polyline3dFiling
{
    // Derives the filed forms once from the record. Curve type 5 gives spline byte 1, type 6 gives
    // 2 and any other type gives 0, so the two bytes alone cannot bring back a type such as 8. The
    // 3D bit is added to the filed flags even when the record lacks it, and the record itself is
    // not changed.
    explicit Polyline3dFiling(WzDb3dPolylineImpl& record)
        : self(record), splineFlags(std::uint8_t(record.m_curveType == 5 ? 1 : (record.m_curveType == 6 ? 2 : 0))),
          closedFlags(std::uint8_t(record.m_polyFlags & Base3d::kClosed)),
          flags(std::int16_t(record.m_polyFlags | Base3d::k3dPolyline)), curveType(record.m_curveType)
    {
    }
    WzDb3dPolylineImpl& self;
    // Polyline3dFlagsRead turns this byte and the closed byte back into the record's curve type
    // and flag word after a read.
    std::uint8_t splineFlags;
    std::uint8_t closedFlags;
    std::int16_t flags;
    std::int16_t curveType;
    // From here to the normal, the values are constants with no member in the record behind them.
    // The DXF readers below drop the widths, the mesh counts and the normal.
    std::int16_t entitiesFollow = 1;
    WzGePoint3d origin;
    double startWidth = 0.0;
    double endWidth = 0.0;
    std::int16_t meshCounts[4] = {};
    WzGeVector3d bagNormal{0.0, 0.0, 1.0};
    WzGeVector3d normal{0.0, 0.0, 1.0};
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

// The curve type from the spline byte (bit 1 wins), the flag word from the
// closed byte, with the spline-fit bit for a curve type.
struct Polyline3dFlagsRead
{
    static void after(WzDbDwgFiler*, Polyline3dFiling& r)
    {
        // A spline byte of 1 or 3 gives type 5, 2 gives type 6 and 0 gives no curve.
        r.self.m_curveType = (r.splineFlags & 1) ? 5 : ((r.splineFlags & 2) ? 6 : 0);
        // Replaces the whole flag word, so the spline-fit bit has to be added after this line and
        // not before it.
        r.self.m_polyFlags = r.closedFlags;
        if (r.self.m_curveType != 0) r.self.m_polyFlags |= Base3d::kSplineFit;
    }
};

// The owned vertices and the sequence end.
struct Polyline3dOwnedStep
{
    static void readDwg(WzDbDwgFiler* pFiler, Polyline3dFiling& r) { r.self.readOwnedDwg(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const Polyline3dFiling& r) { r.self.writeOwnedDwg(pFiler); }
};

// The rows of WzDb3dPolyline.fields.def as one visit.
#define WZ_ROWS Polyline3dFieldRows
#define WZ_ROWS_TABLE "database/curves/WzDb3dPolyline.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// An R12 polyline gives the origin before 66.
constexpr const char* kPolyline3dR12Order[] = {"origin",        "entitiesFollow", "flags",
                                               "meshCounts[0]", "meshCounts[1]",  "meshCounts[2]",
                                               "meshCounts[3]", "curveType"};

// The polyline's DWG filing for its entry points (WzDbFiledClass.h): its read
// opens it for writing first and leaves what a failed read set, as the
// vertices read so far.
struct Polyline3dFiledClass
{
    using Impl = WzDb3dPolylineImpl;
    using Rows = Polyline3dFieldRows;
    static constexpr bool kDwgReadOpens = true;
    static constexpr bool kLeavesFailedRead = true;
    static Polyline3dFiling filed(WzDb3dPolylineImpl* p) { return Polyline3dFiling(*p); }
};
} // namespace

// The entity's fields come first as the base part, with WzDbEntity named in place of WzDbCurve.
WZ_FILED_DWG(WzDb3dPolyline, WzDbEntity, Polyline3dFiledClass)

// --- DXF -------------------------------------------------------------------------------

WzResult WzDb3dPolyline::readDxf(WzDbDxfFiler* pFiler)
{
    // The vertices follow the header in the file as entities of their own, so the sequence can be
    // read only once the header's groups are done. A header that fails ends the read before any
    // vertex is taken.
    const WzResult result = WzDbCurve::readDxf(pFiler);
    if (result != eOk) return result;
    p3Impl(this)->readVertexSequence(this, pFiler);
    return eOk;
}

void WzDb3dPolyline::writeDxf(WzDbDxfFiler* pFiler) const
{
    // Same order as the read: header first, then the vertices and the sequence end.
    WzDbCurve::writeDxf(pFiler);
    p3Read(this)->writeSequenceDxf(pFiler);
}

WzResult WzDb3dPolyline::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    // Data without this subclass marker is no error; flags and curve type keep the values they
    // had.
    if (!pFiler->atSubclassData(WzString(u"AcDb3dPolyline"))) return eOk;
    WzDb3dPolylineImpl* p = p3Impl(this);
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        // Common entity groups, such as linetype (6), layer (8) and colour (62), are also accepted
        // inside the polyline's own section and handed to the entity's reader.
        case 6:
        case 8:
        case 48:
        case 62:
        case 370:
        case 420:
        case 430: p->readDxfGroup(this, pFiler, code, nullptr); break;
        // Widths, and further down the mesh counts and the normal, are read and dropped, because
        // the record has no place for them. The writer gives constants in these groups.
        case 40:
        case 41: pFiler->readDouble(); break;
        // The word is kept bit for bit, bits this class does not use included. The cast only
        // changes the type: -32768 becomes 0x8000.
        case 70: p->m_polyFlags = std::uint16_t(pFiler->readInt16()); break;
        case 71:
        case 72:
        case 73:
        case 74: pFiler->readInt16(); break;
        // Kept as given, without a range check.
        case 75: p->m_curveType = pFiler->readInt16(); break;
        case 210: pFiler->readVector3d(); break;
        default: break;
        }
    }
    return eOk;
}

void WzDb3dPolyline::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFields(pFiler);
    // The marker has to stand between the entity's groups and the polyline's, since readDxfFields
    // looks for it once the entity part is read.
    pFiler->writeSubclassMarker(WzString(u"AcDb3dPolyline"));
    wzfields::writeDxfTable(pFiler, Polyline3dFiling(*p3Read(this)), Polyline3dFieldRows{});
}

// The R12 form has no subclass markers, so the entity's groups and the polyline's arrive in one
// run and are sorted out by code in a single loop.
WzResult WzDb3dPolyline::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDb3dPolylineImpl* p = p3Impl(this);
    for (;;)
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        // A 0 starts the next entity and 1001 starts the xdata. Neither belongs to this reader, so
        // the group is put back for whoever reads on.
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        switch (code)
        {
        case 10: pFiler->readDouble(); break;
        case 20:
        case 30:
        case 39:
        case 40:
        case 41: pFiler->readDouble(); break;
        case 70: p->m_polyFlags = std::uint16_t(pFiler->readInt16()); break;
        case 71:
        case 72:
        case 73:
        case 74: pFiler->readInt16(); break;
        case 75: p->m_curveType = pFiler->readInt16(); break;
        // Anything that is not a polyline group is offered to the entity's reader; layer and
        // colour arrive this way.
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    return eOk;
}

void WzDb3dPolyline::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    // The R12 order is worked out at compile time from the same table, so both DXF forms share one
    // set of rows and differ in sequence. Names in kPolyline3dR12Order must match those of the
    // rows.
    static constexpr auto kRanks = wzfields::r12Ranks(Polyline3dFieldRows::kDxfPlaces, Polyline3dFieldRows::kDxfRank,
                                                      kPolyline3dR12Order);
    wzfields::writeR12DxfTable(pFiler, Polyline3dFiling(*p3Read(this)), Polyline3dFieldRows{}, kRanks);
}

// --- vertex ----------------------------------------------------------------------------

WzGePoint3d WzDb3dPolylineVertex::position() const { return v3Read(this)->m_position; }
void WzDb3dPolylineVertex::setPosition(const WzGePoint3d& position) { v3Write(this)->m_position = position; }
int WzDb3dPolylineVertex::vertexType() const { return v3Read(this)->vertexType(); }
std::uint8_t WzDb3dPolylineVertex::flags() const { return v3Read(this)->m_vertexFlags; }

// Two bits hold three kinds, and at most one of them is set on return. Changing kind 1 to kind 2
// clears kControlVertex and sets kFitVertex; kind 0 clears both. Other bits of the byte are kept.
void WzDb3dPolylineVertex::setVertexType(int kind)
{
    // The range ends at 2 here, where a 2D vertex has a kind 3 as well. The test comes before
    // v3Write, so a bad kind changes nothing.
    if (kind < 0 || kind > 2) throw WzError(eInvalidInput);
    WzDb3dPolylineVertexImpl* p = v3Write(this);
    std::uint8_t flags = std::uint8_t(p->m_vertexFlags & ~(WzDb3dPolylineVertexImpl::kFitVertex |
                                                           WzDb3dPolylineVertexImpl::kControlVertex));
    if (kind == 1) flags |= WzDb3dPolylineVertexImpl::kControlVertex;
    if (kind == 2) flags |= WzDb3dPolylineVertexImpl::kFitVertex;
    p->m_vertexFlags = flags;
}

void WzDb3dPolylineVertex::copyContentsFrom(const WzRxObject* pSource)
{
    copyEntityContents(pSource, this);
    WzDb3dPolylineVertexImpl* p = v3Write(this);
    // Unchecked cast: the source must be a WzDb3dPolylineVertex. Its position and flag byte are
    // the whole of the vertex's own data to copy.
    const WzDb3dPolylineVertexImpl* s = v3Read(static_cast<const WzDb3dPolylineVertex*>(pSource));
    p->m_position = s->m_position;
    p->m_vertexFlags = s->m_vertexFlags;
}

namespace
{
// What the vertex's rows file: the record, whether an R12 DXF is written
// (without a bag filer's extra groups), whether a DWG read keeps the
// coordinates in range (the 3D polyline's vertex does, a mesh vertex not)
// and whether the vertex is a mesh's (its R12 form differs).
struct VertexFiling
{
    // Held by reference: what a read row stores is in the vertex at once, also when a later row
    // fails.
    WzDb3dPolylineVertexImpl& self;
    // The defaults describe a 3D polyline vertex outside R12 writing. Callers that need another
    // form change these switches after vertexFiling returns.
    bool bR12Write = false;
    bool bClamps = true;
    bool bMeshVertex = false;
    // What a bag filer gets of the other vertex kinds: a 2D vertex's widths,
    // bulge and tangent, a face record's indices, all 0.
    double bagZeros[4] = {};
    std::int16_t bagIndices[4] = {};
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

struct VertexClampStep
{
    // Corrects the position in the record itself, so it has to run after the position has been
    // read.
    static void readDwg(WzDbDwgFiler*, VertexFiling& r)
    {
        if (!r.bClamps) return;
        WzGePoint3d& p = r.self.m_position;
        p = WzGePoint3d(clampCoordinate(p.x), clampCoordinate(p.y), clampCoordinate(p.z));
    }
};

// The rows of WzDb3dPolylineVertex.fields.def as visits.
#define WZ_ROWS VertexFieldRows
#define WZ_ROWS_TABLE "database/curves/WzDb3dPolylineVertex.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// Shared by the readers and the writers, hence the cast from const. Writers must treat the record
// behind it as read-only.
VertexFiling vertexFiling(const WzDb3dPolylineVertexImpl* pSelf)
{
    return VertexFiling{*const_cast<WzDb3dPolylineVertexImpl*>(pSelf)};
}
} // namespace

WzResult readVertexFieldsDwg(WzDbVertex* pVertex, WzDbDwgFiler* pFiler, bool clamps)
{
    // The qualified name bypasses virtual dispatch. A plain call would reach the vertex's own
    // readDwgFields, which calls this function again without end. The two write functions below
    // qualify their calls for the same reason.
    const WzResult result = pVertex->WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    // The record must be a WzDb3dPolylineVertexImpl, as the cast does not check it.
    VertexFiling filing = vertexFiling(static_cast<WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(pVertex)));
    filing.bClamps = clamps;
    return wzfields::readDwgTable(pFiler, filing, VertexFieldRows{});
}

void writeVertexFieldsDwg(const WzDbVertex* pVertex, WzDbDwgFiler* pFiler)
{
    pVertex->WzDbEntity::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, vertexFiling(readable<WzDb3dPolylineVertexImpl>(pVertex)), VertexFieldRows{});
}

// A 3D polyline vertex asks for its coordinates to be clamped on a DWG read.
WzResult WzDb3dPolylineVertex::readDwgFields(WzDbDwgFiler* pFiler) { return readVertexFieldsDwg(this, pFiler, true); }

void WzDb3dPolylineVertex::writeDwgFields(WzDbDwgFiler* pFiler) const { writeVertexFieldsDwg(this, pFiler); }

WzResult WzDb3dPolylineVertexImpl::readVertexDxfFields(WzDbObject*, WzDbDxfFiler* pFiler)
{
    VertexFiling filing = vertexFiling(this);
    // Groups that no row takes are ignored here, while the R12 reader passes them on to the
    // entity.
    return wzfields::readDxfTable(pFiler, filing, VertexFieldRows{}, [](int) {});
}

void WzDb3dPolylineVertexImpl::writeVertexDxfFields(const WzDbObject*, WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, vertexFiling(this), VertexFieldRows{});
}

WzResult WzDb3dPolylineVertex::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    // v3Write demands write access before the record starts to read.
    return v3Write(this)->readVertexDxfR12(this, pFiler);
}

WzResult WzDb3dPolylineVertexImpl::readVertexDxfR12(WzDbEntity* pVertex, WzDbDxfFiler* pFiler)
{
    VertexFiling filing = vertexFiling(this);
    // The paper-space flag (67) of a vertex is its owner's: passed over.
    return wzfields::readR12Table(pFiler, filing, VertexFieldRows{}, [&](int code) {
        if (code == 67)
            pFiler->readInt16();
        else
            readDxfGroup(pVertex, pFiler, code, nullptr);
    });
}

void writeVertexFieldsR12(const WzDbVertex* pVertex, WzDbDxfFiler* pFiler, bool meshVertex)
{
    pVertex->WzDbEntity::writeDxfFieldsR12(pFiler);
    VertexFiling filing = vertexFiling(readable<WzDb3dPolylineVertexImpl>(pVertex));
    // Both switches are set on the local filing before the rows run; the vertex's record is not
    // changed by them.
    filing.bR12Write = true;
    filing.bMeshVertex = meshVertex;
    // No rank list is passed, so the rows go out without the reordering that the polyline header
    // needs.
    wzfields::writeR12DxfTable(pFiler, filing, VertexFieldRows{});
}

void WzDb3dPolylineVertex::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const { writeVertexFieldsR12(this, pFiler, false); }
