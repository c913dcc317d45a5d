// Break data and break point references: accessors, DWG and DXF filing
// through their field tables, the transform of static breaks, the audit and
// the lookup in an annotation's extension dictionary.

#include "database/leaders/WzDbBreakData.h"

#include <cstdint>

#include "database/audit/WzAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/leaders/WzDbBreakDataImpl.h"
#include "database/leaders/WzDbDimAssoc.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

// Stores, files and looks up the line breaks of an annotation. Small structs supply what the field
// tables leave to code: a reference's path and the break data's counted list of references, each
// of which reads and writes itself. In DWG a bad count throws and a failing reference returns its
// code at once, while in DXF the failure is parked in m_dxfReadResult until endDxf hands it out.
// Accessors reach the records through readable and writable, and breakDataOf finds the break data
// from the annotation.
WZ_DB_DEFINE_MEMBERS(WzDbBreakPointRef, WzDbObject, AcDbBreakPointRef)
WZ_DB_DEFINE_CREATOR(AcDbBreakPointRef, &WzDbBreakPointRef::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbBreakData, WzDbObject, AcDbBreakData)
WZ_DB_DEFINE_CREATOR(AcDbBreakData, &WzDbBreakData::pseudoConstructor)

WzDbBreakPointRef::WzDbBreakPointRef(WzDbBreakPointRefImpl* pImpl) noexcept : WzDbObject(pImpl) {}
WzSmartPtr<WzDbBreakPointRef> WzDbBreakPointRef::createObject()
{
    return wzCreateObjectWithImpl<WzDbBreakPointRef, WzDbBreakPointRefImpl>();
}
WzRxObjectPtr WzDbBreakPointRef::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzDbBreakData::WzDbBreakData(WzDbBreakDataImpl* pImpl) noexcept : WzDbObject(pImpl) {}
WzSmartPtr<WzDbBreakData> WzDbBreakData::createObject()
{
    return wzCreateObjectWithImpl<WzDbBreakData, WzDbBreakDataImpl>();
}
WzRxObjectPtr WzDbBreakData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
const WzString& breakRefMarker()
{
    static const WzString name(u"AcDbBreakPointRef");
    return name;
}

// The fewest bits a reference takes in a record: its own 16-bit, 32-bit and
// path counts and six doubles at two bits each, before any object data.
constexpr std::uint64_t kBreakRefMinBits = 20;

struct BreakRefPath
{
    // The path is read into a local and then replaces the old one whole, so a read that throws
    // leaves the stored path alone.
    static void readDwg(WzDbDwgFiler* pFiler, WzDbBreakPointRefImpl& r)
    {
        WzDbRefPath path;
        readRefPathDwg(pFiler, path);
        r.m_refPath = path;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbBreakPointRefImpl& r)
    {
        writeRefPathDwg(pFiler, r.m_refPath);
    }
    // Answers whether the code belongs to the path. Ids and handles are appended in file order,
    // two 331 groups giving two ids, so the path must be empty before the first group arrives;
    // readOwnDxfFieldsAfterMarker supplies the callback that empties it.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbBreakPointRefImpl& r)
    {
        switch (code)
        {
        case 331: r.m_refPath.ids.append(pFiler->readObjectId()); return true;
        case 73: r.m_refPath.subentType = pFiler->readInt16(); return true;
        case 92: r.m_refPath.gsMarker = pFiler->readInt32(); return true;
        case 301: r.m_refPath.xrefHandles.append(dimAssocHandleOfText(pFiler->readStringValue())); return true;
        default: return false;
        }
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbBreakPointRefImpl& r)
    {
        // The codes are passed in the order ids, subentity type, graphics marker, xref handles,
        // and must stay the same as the cases in readDxf.
        writeRefPathDxf(pFiler, r.m_refPath, 331, 73, 92, 301);
    }
};

#define WZ_ROWS BreakRefFieldRows
#define WZ_ROWS_TABLE "database/leaders/WzDbBreakPointRef.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct BreakDataRefs
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, WzDbBreakDataImpl& r)
    {
        const std::int32_t count = pFiler->readInt32();
        // The count is checked against the data left before anything is created, so a damaged
        // count cannot start a huge loop: 100 references need at least 2000 bits, and with 1999
        // left the read throws. The product is taken in 64 bits because a large count times 20
        // would overflow 32.
        if (count < 0 || std::uint64_t(count) * kBreakRefMinBits > pFiler->bitsLeft())
            throw WzError_DwgObjectImproperlyRead();
        // Cleared only after the count has passed, so a refused count leaves the previous list in
        // place.
        r.m_breakPointRefs.setLogicalLength(0);
        for (std::int32_t i = 0; i < count; ++i)
        {
            const WzDbBreakPointRefPtr pRef = WzDbBreakPointRef::createObject();
            const WzResult result = pRef->readDwgFields(pFiler);
            // The references read before the failing one stay in the list.
            if (result != eOk) return result;
            r.m_breakPointRefs.append(pRef);
        }
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbBreakDataImpl& r)
    {
        pFiler->writeInt32(std::int32_t(r.m_breakPointRefs.length()));
        for (const WzDbBreakPointRefPtr& pRef : r.m_breakPointRefs) pRef->writeDwgFields(pFiler);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbBreakDataImpl& r)
    {
        if (code != 90) return false;
        // The references follow their count, each from its marker: the list
        // grows while they come, so a count larger than the data reads what
        // is there.
        const std::int32_t count = pFiler->readInt32();
        r.m_breakPointRefs.setLogicalLength(0);
        // An error stops the loop as well as the count. With a count of 5 and three marked
        // references, three are kept, the fourth turn breaks out, and the result stays eOk.
        for (std::int32_t i = 0; i < count && r.m_dxfReadResult == eOk; ++i)
        {
            if (!pFiler->atSubclassData(breakRefMarker())) break;
            const WzDbBreakPointRefPtr pRef = WzDbBreakPointRef::createObject();
            // The marker has just been matched, so the variant that does not test for it is
            // called; readOwnDxfFields would look for a second one.
            r.m_dxfReadResult = pRef->readOwnDxfFieldsAfterMarker(pFiler);
            if (r.m_dxfReadResult == eOk) r.m_breakPointRefs.append(pRef);
        }
        // The group was taken even if a reference failed; the error waits in m_dxfReadResult,
        // since this answer can only say whether the code was known.
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbBreakDataImpl& r)
    {
        pFiler->writeInt32(90, std::int32_t(r.m_breakPointRefs.length()));
        // Only each reference's own part is written, from its marker on; writeDxfFields would put
        // the WzDbObject part into the middle of the break data as well.
        for (const WzDbBreakPointRefPtr& pRef : r.m_breakPointRefs) pRef->writeOwnDxfFields(pFiler);
    }
    static WzResult endDxf(WzDbDxfFiler*, WzDbBreakDataImpl& r)
    {
        // The result is taken out and the field reset, so the error is reported once and does not
        // stay in the record.
        const WzResult result = r.m_dxfReadResult;
        r.m_dxfReadResult = eOk;
        return result;
    }
};

#define WZ_ROWS BreakDataFieldRows
#define WZ_ROWS_TABLE "database/leaders/WzDbBreakData.fields.def"
#include "database/filing/WzDbFieldRows.inc"


// The filing of the two for their entry points (WzDbFiledClass.h): a break
// data's DXF read starts without references and without an error of an
// earlier read; a reference's DXF part is also read and written inside the
// break data's.
struct BreakRefFiledClass
{
    using Impl = WzDbBreakPointRefImpl;
    using Rows = BreakRefFieldRows;
};
struct BreakDataFiledClass
{
    using Impl = WzDbBreakDataImpl;
    using Rows = BreakDataFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbBreakData";
    static void startDxf(WzDbBreakDataImpl& r)
    {
        r.m_dxfReadResult = eOk;
        // readDxf empties the list only when it meets code 90, so without this a record lacking
        // that group would keep the references of an earlier read.
        r.m_breakPointRefs.setLogicalLength(0);
    }
};
} // namespace

// --- break point reference ------------------------------------------------------------------

std::int32_t WzDbBreakPointRef::breakType() const { return wzcurves::readable<WzDbBreakPointRefImpl>(this)->m_breakType; }
// The value is stored unchecked. transformStaticBreaks moves a reference only if its type is
// kStatic, so changing the type also decides whether the points follow the annotation.
void WzDbBreakPointRef::setBreakType(std::int16_t type)
{
    wzcurves::writable<WzDbBreakPointRefImpl>(this)->m_breakType = type;
}
std::int32_t WzDbBreakPointRef::pieceIndex() const
{
    return wzcurves::readable<WzDbBreakPointRefImpl>(this)->m_pieceIndex;
}
void WzDbBreakPointRef::setPieceIndex(std::int32_t index)
{
    wzcurves::writable<WzDbBreakPointRefImpl>(this)->m_pieceIndex = index;
}
WzGePoint3d WzDbBreakPointRef::point1() const { return wzcurves::readable<WzDbBreakPointRefImpl>(this)->m_point1; }
void WzDbBreakPointRef::setPoint1(const WzGePoint3d& point)
{
    // Tested before write access is taken, so a refused point changes nothing.
    if (!wzcurves::isFinite(point)) throw WzError(eInvalidInput);
    wzcurves::writable<WzDbBreakPointRefImpl>(this)->m_point1 = point;
}
WzGePoint3d WzDbBreakPointRef::point2() const { return wzcurves::readable<WzDbBreakPointRefImpl>(this)->m_point2; }
void WzDbBreakPointRef::setPoint2(const WzGePoint3d& point)
{
    if (!wzcurves::isFinite(point)) throw WzError(eInvalidInput);
    wzcurves::writable<WzDbBreakPointRefImpl>(this)->m_point2 = point;
}
WzDbRefPath WzDbBreakPointRef::refPath() const { return wzcurves::readable<WzDbBreakPointRefImpl>(this)->m_refPath; }
void WzDbBreakPointRef::setRefPath(const WzDbRefPath& path)
{
    wzcurves::writable<WzDbBreakPointRefImpl>(this)->m_refPath = path;
}

WZ_FILED_OBJECT_DWG(WzDbBreakPointRef, WzDbObject, BreakRefFiledClass)
WzResult WzDbBreakPointRef::readDxfFields(WzDbDxfFiler* pFiler)
{
    // The base class part comes first in the file, and its failure ends the read before the
    // reference's own fields are touched.
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    return readOwnDxfFields(pFiler);
}
void WzDbBreakPointRef::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbObject::writeDxfFields(pFiler);
    writeOwnDxfFields(pFiler);
}
WzResult WzDbBreakPointRef::readOwnDxfFields(WzDbDxfFiler* pFiler)
{
    // A missing marker is no error here: the fields keep their values and the read answers eOk.
    // Inside a break data the same test is made by BreakDataRefs::readDxf, where it ends the list.
    if (!pFiler->atSubclassData(breakRefMarker())) return eOk;
    return readOwnDxfFieldsAfterMarker(pFiler);
}
// The caller must already have matched the marker. Both the stand-alone read and the break data's
// list come through here, so a change affects both.
WzResult WzDbBreakPointRef::readOwnDxfFieldsAfterMarker(WzDbDxfFiler* pFiler)
{
    WzDbBreakPointRefImpl* pImpl = wzcurves::writable<WzDbBreakPointRefImpl>(this);
    // The last callback empties the path, because BreakRefPath::readDxf appends to it; otherwise
    // reading into a used reference would add the new ids behind the old ones.
    const WzResult result = wzfields::readDxfTable(
        pFiler, *pImpl, BreakRefFieldRows{}, [](int) {}, [&] { pImpl->m_refPath = WzDbRefPath(); });
    // Non-finite points damage the record as in the annotation objects.
    return result == eObjectImproperlyRead ? eInvalidInput : result;
}
void WzDbBreakPointRef::writeOwnDxfFields(WzDbDxfFiler* pFiler) const
{
    // The marker must lead, since both ways of reading recognise a reference by it.
    pFiler->writeSubclassMarker(breakRefMarker());
    wzfields::writeDxfTable(pFiler, *wzcurves::readable<WzDbBreakPointRefImpl>(this), BreakRefFieldRows{});
}

// --- break data ------------------------------------------------------------------------------

WzDbObjectId WzDbBreakData::dimensionId() const { return wzcurves::readable<WzDbBreakDataImpl>(this)->m_dimensionId; }
// A null id is accepted, but the break data then ignores erase and modify notices, because listens
// requires an annotation.
void WzDbBreakData::setDimensionId(const WzDbObjectId& id)
{
    wzcurves::writable<WzDbBreakDataImpl>(this)->m_dimensionId = id;
}
WzArray<WzDbBreakPointRefPtr> WzDbBreakData::breakPointRefs() const
{
    return wzcurves::readable<WzDbBreakDataImpl>(this)->m_breakPointRefs;
}
void WzDbBreakData::setBreakPointRefs(const WzArray<WzDbBreakPointRefPtr>& refs)
{
    // Every pointer is tested before the list is stored, since filing and transformStaticBreaks
    // dereference the entries without a test of their own.
    for (const WzDbBreakPointRefPtr& pRef : refs)
        if (!pRef) throw WzError(eNullObjectPointer);
    wzcurves::writable<WzDbBreakDataImpl>(this)->m_breakPointRefs = refs;
}
std::int32_t WzDbBreakData::cycleGuard() const { return wzcurves::readable<WzDbBreakDataImpl>(this)->m_cycleGuard; }

// Moves both ends of each static break and skips the other types. Under a translation by (10,0,0)
// a break from (1,2,0) to (3,2,0) becomes (11,2,0) to (13,2,0). The references are changed in
// place, so anyone holding them from breakPointRefs sees the new points.
void WzDbBreakData::transformStaticBreaks(const WzGeMatrix3d& xform)
{
    for (const WzDbBreakPointRefPtr& pRef : wzcurves::writable<WzDbBreakDataImpl>(this)->m_breakPointRefs)
    {
        if (pRef->breakType() != WzDbBreakPointRef::kStatic) continue;
        WzGePoint3d p1 = pRef->point1(), p2 = pRef->point2();
        // The setter applies its finite test to the result, so a transform that yields a
        // non-finite point throws eInvalidInput out of the loop.
        pRef->setPoint1(p1.transformBy(xform));
        pRef->setPoint2(p2.transformBy(xform));
    }
}

void WzDbBreakData::audit(WzAuditInfo* pAuditInfo)
{
    WzDbObject::audit(pAuditInfo);
    // Without audit info only the base class audit runs and the dimension is not looked at.
    if (!pAuditInfo) return;
    auditWatchedDimension(this, static_cast<WzDbBreakDataImpl*>(WzDbObjectImpl::getImpl(this))->m_dimensionId,
                          pAuditInfo);
}

WZ_FILED_OBJECT(WzDbBreakData, WzDbObject, BreakDataFiledClass)

WzDbBreakDataPtr breakDataOf(const WzDbObject* pAnnotation)
{
    if (!pAnnotation) return WzDbBreakDataPtr();
    const WzDbObjectId dictId = pAnnotation->extensionDictionary();
    WzDbObjectPtr pObject;
    // The id is tested first, so an annotation without an extension dictionary is answered without
    // trying to open anything. A dictionary that does not open counts as no break data rather than
    // as an error.
    if (dictId.isNull() || dictId.openObject(pObject, WzDb::kForRead, false) != eOk) return WzDbBreakDataPtr();
    const auto* pDict = dynamic_cast<const WzDbDictionary*>(pObject.get());
    WzDbObjectId id;
    if (!pDict || !pDict->getAt(WzString(u"ACAD_BREAKDATA"), id)) return WzDbBreakDataPtr();
    WzDbObjectPtr pEntry;
    if (id.openObject(pEntry, WzDb::kForRead, false) != eOk) return WzDbBreakDataPtr();
    // An entry of another class becomes null in the cast, so callers such as breakCycleFrom need a
    // single null test for every way the lookup can fail.
    return WzDbBreakDataPtr(dynamic_cast<WzDbBreakData*>(pEntry.get()));
}
