/*
 * Keeps the data of one 2D polyline vertex and carries it through DWG, DXF and R12 files. The
 * accessors reach the implementation record through v2Read and v2Write, while all filing runs over
 * one field table whose rows work on a Vertex2dFiling built for the call. A DXF write needs the
 * owning polyline, which gives the elevation and default widths; a read works on the vertex's
 * record alone. The identifier can also travel in an xrecord of the extension dictionary, which
 * restoreAfterLoad takes in and erases.
 */
#include "database/curves/WzDb2dPolyline.h"
#include <cmath>
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/curves/WzDbVertex.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

using namespace wzcurves;

WZ_DB_DEFINE_MEMBERS(WzDb2dVertex, WzDbVertex, AcDb2dVertex)
WZ_DB_DEFINE_CREATOR(AcDb2dVertex, &WzDb2dVertex::pseudoConstructor)

WzDb2dVertex::WzDb2dVertex(WzDb2dVertexImpl* pImpl) noexcept : WzDbVertex(pImpl) {}
WzSmartPtr<WzDb2dVertex> WzDb2dVertex::createObject()
{
    return wzCreateObjectWithImpl<WzDb2dVertex, WzDb2dVertexImpl>();
}
WzRxObjectPtr WzDb2dVertex::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
// The writer and the reader of the round trip must share this pair: with another key the xrecord
// is not found, with another tag its value is ignored.
const char16_t* const kVertexRoundTripKey = u"ACAD_XREC_ROUNDTRIP";
const char16_t* const kVertexIdentifierTag = u"VERTEXIDENTIFIER";

// Both helpers turn a const vertex into a mutable record, so the compiler does not stop a change
// made through v2Read. Setters have to use v2Write.
WzDb2dVertexImpl* v2Read(const WzDb2dVertex* p) { return readable<WzDb2dVertexImpl>(p); }
WzDb2dVertexImpl* v2Write(const WzDb2dVertex* p) { return writable<WzDb2dVertexImpl>(p); }

// The owning 2D polyline opened for read: 132 without owner,
// WzError_NotThatKindOfClass for another owner.
WzDb2dPolylinePtr vertexOwner(const WzDbObject* pVertex)
{
    const WzDbObjectId owner = pVertex->ownerId();
    // A null owner id is never opened; it becomes a null pointer and ends in the same error as an
    // owner that does not open.
    const WzDbObjectPtr pObject = owner.isNull() ? WzDbObjectPtr() : owner.open(WzDb::kForRead, true);
    if (!pObject) throw WzError(eOwnerNotInDatabase);
    return checkedCast<WzDb2dPolyline>(pObject.get());
}
} // namespace

WzGePoint3d WzDb2dVertex::position() const { return v2Read(this)->m_position; }
void WzDb2dVertex::setPosition(const WzGePoint3d& position) { v2Write(this)->m_position = position; }
double WzDb2dVertex::startWidth() const { return v2Read(this)->m_startWidth; }
void WzDb2dVertex::setStartWidth(double width) { v2Write(this)->m_startWidth = width; }
double WzDb2dVertex::endWidth() const { return v2Read(this)->m_endWidth; }
void WzDb2dVertex::setEndWidth(double width) { v2Write(this)->m_endWidth = width; }
double WzDb2dVertex::bulge() const { return v2Read(this)->m_bulge; }
void WzDb2dVertex::setBulge(double bulge) { v2Write(this)->m_bulge = bulge; }
double WzDb2dVertex::tangent() const { return v2Read(this)->m_tangent; }
// Stores the angle, in radians, but leaves kTangentUsed alone. Without useTangent the angle stays
// as it is when the vertex is transformed.
void WzDb2dVertex::setTangent(double tangent) { v2Write(this)->m_tangent = tangent; }
bool WzDb2dVertex::isTangentUsed() const { return (v2Read(this)->m_flags & WzDb2dVertexImpl::kTangentUsed) != 0; }
void WzDb2dVertex::useTangent() { v2Write(this)->m_flags |= WzDb2dVertexImpl::kTangentUsed; }
void WzDb2dVertex::clearTangentUsed()
{
    WzDb2dVertexImpl* p = v2Write(this);
    p->m_flags = std::uint8_t(p->m_flags & ~WzDb2dVertexImpl::kTangentUsed);
}
std::int32_t WzDb2dVertex::vertexIdentifier() const { return v2Read(this)->m_vertexIdentifier; }
void WzDb2dVertex::setVertexIdentifier(std::int32_t id) { v2Write(this)->m_vertexIdentifier = id; }
int WzDb2dVertex::vertexType() const { return v2Read(this)->vertexType(); }
std::uint8_t WzDb2dVertex::flags() const { return v2Read(this)->m_flags; }
// Replaces the whole byte, the vertex type bits and the tangent bit included; setVertexType and
// useTangent change just their own bits.
void WzDb2dVertex::setFlags(std::uint8_t flags) { v2Write(this)->m_flags = flags; }

// The type is held as at most one of three bits, so all three are cleared before one is set. Going
// from kind 1 to kind 2 drops kSplineFrame and adds kSplineFit, kind 0 leaves none of them, and
// the tangent bit survives in each case.
void WzDb2dVertex::setVertexType(int kind)
{
    // Tested ahead of v2Write, so a bad kind throws before the vertex is touched.
    if (kind < 0 || kind > 3) throw WzError(eInvalidInput);
    WzDb2dVertexImpl* p = v2Write(this);
    std::uint8_t flags = std::uint8_t(p->m_flags & ~(WzDb2dVertexImpl::kCurveFitExtra | WzDb2dVertexImpl::kSplineFit |
                                                     WzDb2dVertexImpl::kSplineFrame));
    if (kind == 1) flags |= WzDb2dVertexImpl::kSplineFrame;
    if (kind == 2) flags |= WzDb2dVertexImpl::kSplineFit;
    if (kind == 3) flags |= WzDb2dVertexImpl::kCurveFitExtra;
    p->m_flags = flags;
}

void WzDb2dVertexImpl::transformData(const WzGeMatrix3d& xform, double scale, bool mirror)
{
    m_position.transformBy(xform);
    // Widths are lengths and grow with the scale. The bulge is a ratio that a uniform scale leaves
    // alone; its sign gives the turning direction of the arc, which a mirror reverses.
    m_startWidth *= scale;
    m_endWidth *= scale;
    if (mirror) m_bulge = -m_bulge;
    if (m_flags & kTangentUsed)
    {
        // The angle is turned as a direction vector and read back from x and y. A rotation by 90
        // degrees takes tangent 0 to the direction (0, 1) and so to pi/2. The vector's length does
        // not matter to atan2, so no scale has to be removed; the result lies between -pi and pi.
        WzGeVector3d direction(std::cos(m_tangent), std::sin(m_tangent), 0.0);
        direction.transformBy(xform);
        m_tangent = std::atan2(direction.y, direction.x);
    }
}

WzResult WzDb2dVertex::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDb2dVertexImpl* p = v2Write(this);
    // A non-uniform scale would turn an arc segment into an ellipse, which no bulge can describe.
    // The matrix is refused before any vertex value changes.
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    // A negative determinant marks a mirroring matrix.
    p->transformData(xform, xform.scale(), xform.det() < 0.0);
    transformXData(this, xform);
    return eOk;
}

void WzDb2dVertex::copyContentsFrom(const WzRxObject* pSource)
{
    copyEntityContents(pSource, this);
    WzDb2dVertexImpl* p = v2Write(this);
    // The cast is unchecked: the source must be a WzDb2dVertex. Fields are copied one by one, so a
    // field added to the record has to be added here too.
    const WzDb2dVertexImpl* s = v2Read(static_cast<const WzDb2dVertex*>(pSource));
    p->m_position = s->m_position;
    p->m_startWidth = s->m_startWidth;
    p->m_endWidth = s->m_endWidth;
    p->m_bulge = s->m_bulge;
    p->m_tangent = s->m_tangent;
    p->m_vertexIdentifier = s->m_vertexIdentifier;
    p->m_flags = s->m_flags;
}

// --- filing ----------------------------------------------------------------------------

namespace
{
// What the vertex's rows file: the record, and for a DXF write the owner's
// elevation and default widths and whether the R12 form is written (a bag
// filer's every-group form is not).
struct Vertex2dFiling
{
    // A reference, so reads land directly in the vertex's record, and the filing must not outlive
    // it.
    WzDb2dVertexImpl& self;
    double elevation = 0.0;
    double startDefault = 0.0;
    double endDefault = 0.0;
    bool bR12Write = false;
    // 38 is no group of a vertex: the entity's groups get it.
    static constexpr bool kTakesR12Elevation = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
    // Whether a group is written whatever its value.
    bool always(bool bag) const noexcept { return bag && !bR12Write; }
};

// The position with the owner's elevation as z; a 2D point in R12 files
// before AC1005.
struct VertexPositionStep
{
    // The z held in the vertex is not written. A vertex at (3, 4, 9) under a polyline of elevation
    // 2 gives 3, 4, 2, or just 3, 4 in the early R12 form.
    static void writeDxf(WzDbDxfFiler* pFiler, const Vertex2dFiling& r)
    {
        const WzGePoint3d& p = r.self.m_position;
        if (r.bR12Write && before(pFiler->fileVersion(), WzDwgVersion::AC1005))
            pFiler->writePoint2d(10, WzGePoint2d(p.x, p.y));
        else
            pFiler->writePoint3d(10, WzGePoint3d(p.x, p.y, r.elevation));
    }
};

// A file's negative start width stands for both widths.
struct VertexWidthsStep
{
    static void readDwg(WzDbDwgFiler* pFiler, Vertex2dFiling& r)
    {
        // A first value of -2.5 gives 2.5 for both widths and no second double follows in the
        // file; a first value of 2.5 is the start width alone and the end width is read next.
        double start = pFiler->readDouble();
        double end = start;
        if (start < 0.0)
            start = end = -start;
        else
            end = pFiler->readDouble();
        // Both widths are tested before either one is stored.
        requireFinite(std::isfinite(start) && std::isfinite(end));
        r.self.m_startWidth = start;
        r.self.m_endWidth = end;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const Vertex2dFiling& r)
    {
        const double start = r.self.m_startWidth;
        // Equal widths shrink to one negative double in a file; other filers get both values. Zero
        // is left out because -0.0 is not below 0.0: the reader would take it for the long form
        // and read a second double that was never written.
        if (pFiler->kind() == WzDbFiler::FileFiler && start != 0.0 && start == r.self.m_endWidth)
            pFiler->writeDouble(-std::fabs(start));
        else
        {
            // The sign is dropped because a negative first value would make the reader skip the
            // end width.
            pFiler->writeDouble(std::fabs(start));
            pFiler->writeDouble(r.self.m_endWidth);
        }
    }
};

// 91: read by the full DXF reader only, written from R2010 on when not 0.
struct VertexIdentifierDxfStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, Vertex2dFiling& r)
    {
        // Returning false leaves the group unread for another taker.
        if (code != 91) return false;
        r.self.m_vertexIdentifier = pFiler->readInt32();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const Vertex2dFiling& r)
    {
        if (!r.bR12Write && since(pFiler->fileVersion(), WzDwgVersion::R2010) && r.self.m_vertexIdentifier != 0)
            pFiler->writeInt32(91, r.self.m_vertexIdentifier);
    }
};

// The rows of WzDb2dVertex.fields.def as visits.
#define WZ_ROWS Vertex2dFieldRows
#define WZ_ROWS_TABLE "database/curves/WzDb2dVertex.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// A read's record: the widths start at -1 (none given) unless a bag filer
// reads, which keeps them.
Vertex2dFiling readFiling(WzDb2dVertexImpl* pSelf) { return Vertex2dFiling{*pSelf}; }

// A write's record, with the owner's values.
Vertex2dFiling writeFiling(const WzDbObject* pVertex, const WzDb2dVertexImpl* pSelf, bool r12)
{
    // Fails here when the vertex has no owning 2D polyline, before any of the table's rows is
    // written.
    const WzDb2dPolylinePtr pOwner = vertexOwner(pVertex);
    // The filing struct serves reads and writes alike and holds a mutable reference, hence the
    // cast. A write step must not change the record through it.
    Vertex2dFiling filing{*const_cast<WzDb2dVertexImpl*>(pSelf)};
    filing.elevation = pOwner->elevation();
    filing.startDefault = pOwner->defaultStartWidth();
    filing.endDefault = pOwner->defaultEndWidth();
    filing.bR12Write = r12;
    return filing;
}

// Hands back a callable instead of acting at once, so the table reader decides when it runs. Filer
// and record are captured as pointers and must live until then.
auto widthsUnset(WzDbDxfFiler* pFiler, WzDb2dVertexImpl* p)
{
    return [=] {
        if (pFiler->kind() != WzDbFiler::BagFiler) p->m_startWidth = p->m_endWidth = -1.0;
    };
}

// The vertex's DWG and R12 filing for its entry points (WzDbFiledClass.h);
// its DXF part follows the vertex base's (readVertexDxfFields). An R12 write
// gives the owner's values.
struct Vertex2dFiledClass
{
    using Impl = WzDb2dVertexImpl;
    using Rows = Vertex2dFieldRows;
    static Vertex2dFiling filed(WzDb2dVertexImpl* p) { return readFiling(p); }
    static Vertex2dFiling filedR12(const WzDb2dVertexImpl* p, const WzDbObject* pVertex)
    {
        return writeFiling(pVertex, p, true);
    }
    // The second pair of parentheses runs the callable right away.
    static void startR12(WzDb2dVertexImpl& r, WzDbDxfFiler* pFiler) { widthsUnset(pFiler, &r)(); }
    // The paper-space flag (67) of a vertex is its owner's: passed over.
    static void otherGroup(WzDbObject* pVertex, WzDb2dVertexImpl& r, WzDbDxfFiler* pFiler, int code)
    {
        if (code == 67)
            pFiler->readInt16();
        else
            r.readDxfGroup(pVertex, pFiler, code, nullptr);
    }
};
} // namespace

// The DWG part names WzDbEntity as its base, not WzDbVertex.
WZ_FILED_DWG(WzDb2dVertex, WzDbEntity, Vertex2dFiledClass)
WZ_FILED_R12(WzDb2dVertex, Vertex2dFiledClass)

WzResult WzDb2dVertexImpl::readVertexDxfFields(WzDbObject*, WzDbDxfFiler* pFiler)
{
    Vertex2dFiling filing = readFiling(this);
    // The empty handler ignores groups that no row takes.
    return wzfields::readDxfTable(pFiler, filing, Vertex2dFieldRows{}, [](int) {}, widthsUnset(pFiler, this));
}

void WzDb2dVertexImpl::writeVertexDxfFields(const WzDbObject* pVertex, WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, writeFiling(pVertex, this, false), Vertex2dFieldRows{});
}

// --- round trip of the identifier --------------------------------------------------------

void WzDb2dVertex::writeRoundTripIdentifier()
{
    WzDb2dVertexImpl* p = v2Write(this);
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(this, WzString(kVertexRoundTripKey), true, 1);
    if (!pXrec) return;
    // The chain is a 102 tag followed by a 90 value: identifier 7 becomes 102 VERTEXIDENTIFIER, 90
    // 7. The reader depends on this order.
    const WzResBufPtr pTag = WzResBuf::newStringBuffer(102, WzString(kVertexIdentifierTag));
    const WzResBufPtr pValue = WzResBuf::newInt32Buffer(90, p->m_vertexIdentifier);
    pTag->setNextBuffer(pValue.get());
    pXrec->setDataChain(pTag.get());
}

void WzDb2dVertex::readRoundTripIdentifier()
{
    // The record is taken directly, so a vertex without an extension dictionary returns without
    // being opened for writing.
    WzDb2dVertexImpl* p = static_cast<WzDb2dVertexImpl*>(WzDbObjectImpl::getImpl(this));
    if (p->m_extDictId.isNull()) return;
    // Opened for writing because the dictionary may be erased at the end.
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(p->m_extDictId.open(WzDb::kForWrite).get());
    if (!pDict) return;
    const WzDbXrecordPtr pXrec =
        tryCast<WzDbXrecord>(pDict->getAt(WzString(kVertexRoundTripKey)).open(WzDb::kForWrite).get());
    if (!pXrec) return;
    WzResult status = eOk;
    const WzResBufPtr head = pXrec->dataChain(&status);
    if (status == eOk && head && head->typeCode() == 102 && head->stringValue() == WzString(kVertexIdentifierTag))
    {
        const WzResBufPtr pValue = head->next();
        if (pValue && pValue->typeCode() == 90)
        {
            // Write access is demanded just when there is a value to store.
            requireWriteOpen(true, true);
            p->m_vertexIdentifier = pValue->int32Value();
        }
    }
    // The xrecord is a mere carrier and goes even when its chain did not match. The dictionary
    // follows when no other entry is left in it, so the count is taken after the erase.
    pXrec->erase(true);
    if (pDict->numEntries() == 0) pDict->erase(true);
}

void WzDb2dVertexImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    // The base restores its part first; the identifier is then looked for whatever the format and
    // version.
    WzDbVertexImpl::restoreAfterLoad(pObject, format, version);
    static_cast<WzDb2dVertex*>(pObject)->readRoundTripIdentifier();
}
