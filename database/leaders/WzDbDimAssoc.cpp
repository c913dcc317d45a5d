// The dimension association: its references filed in DWG and DXF and its
// audit. Partner chains are read in a loop with a depth cap, never by
// recursion on file data.

#include "database/leaders/WzDbDimAssoc.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/leaders/WzDbDimAssocImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

// Ties a dimension to the geometry points it measures, files that tie and audits it. A read fills
// a DimAssocFiling, through readDimAssocPointRef in DWG or group by group through
// DimAssocPointRefs in DXF, and store then puts it into the record. A write goes the other way: of
// takes the record into a filing and rebuilds the flags from the references present. The flags
// have to be known before the references are read, because they tell which of the four slots are
// filled.
WZ_DB_DEFINE_MEMBERS(WzDbDimAssoc, WzDbObject, AcDbDimAssoc)
WZ_DB_DEFINE_CREATOR(AcDbDimAssoc, &WzDbDimAssoc::pseudoConstructor)

WzDbDimAssoc::WzDbDimAssoc(WzDbDimAssocImpl* pImpl) noexcept : WzDbObject(pImpl) {}
WzSmartPtr<WzDbDimAssoc> WzDbDimAssoc::createObject()
{
    return wzCreateObjectWithImpl<WzDbDimAssoc, WzDbDimAssocImpl>();
}
WzRxObjectPtr WzDbDimAssoc::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
// One string serves both writers and the DXF reader's comparison, so what is written is what a DXF
// read accepts.
const WzString& osnapClassName()
{
    static const WzString name(u"AcDbOsnapPointRef");
    return name;
}

WzDbDimAssocImpl* assocRead(const WzDbDimAssoc* p)
{
    return static_cast<WzDbDimAssocImpl*>(WzDbObject::requireReadOpen(p));
}
// Takes a const pointer but demands write access; the record is fetched only after
// requireWriteOpen has passed, so a refused open changes nothing.
WzDbDimAssocImpl* assocWrite(const WzDbDimAssoc* p)
{
    WzDbObject::requireWriteOpen(p, true, true);
    return static_cast<WzDbDimAssocImpl*>(WzDbObjectImpl::getImpl(p));
}

// Reads one point's reference and its partners in filed order. The head is returned and owns the
// rest, since each reference holds its partner.
std::shared_ptr<WzDbOsnapPointRef> readDimAssocPointRef(WzDbDwgFiler* pFiler)
{
    const auto first = std::make_shared<WzDbOsnapPointRef>();
    WzDbOsnapPointRef* pRef = first.get();
    for (int depth = 1;; ++depth)
    {
        // The class name is read to move past it and is not compared, unlike in DXF.
        pFiler->readString();
        // The mode has to be stored before hasIntersectPath is asked below, as it decides whether
        // a second path follows in the record.
        pRef->osnapMode = pFiler->readUInt8();
        readRefPathDwg(pFiler, pRef->mainPath);
        pRef->geomParam = pFiler->readDouble();
        pRef->point = pFiler->readPoint3d();
        wzcurves::requireFinite(std::isfinite(pRef->geomParam) && wzcurves::isFinite(pRef->point));
        if (pRef->hasIntersectPath()) readRefPathDwg(pFiler, pRef->intersectPath);
        if (!pFiler->readBool()) break;
        // With a cap of 4, the fourth reference may be read, but its flag announcing a fifth ends
        // the read with an error.
        if (depth >= WzDbOsnapPointRef::kMaxPartnerDepth) throw WzError_DwgObjectImproperlyRead();
        pRef->partner = std::make_shared<WzDbOsnapPointRef>();
        pRef = pRef->partner.get();
    }
    return first;
}

// Writes the fields in the order readDimAssocPointRef takes them; the closing flag tells the
// reader whether another reference follows.
void writeDimAssocPointRef(WzDbDwgFiler* pFiler, const WzDbOsnapPointRef& first)
{
    for (const WzDbOsnapPointRef* pRef = &first; pRef; pRef = pRef->partner.get())
    {
        pFiler->writeString(osnapClassName());
        pFiler->writeUInt8(std::uint8_t(pRef->osnapMode));
        writeRefPathDwg(pFiler, pRef->mainPath);
        pFiler->writeDouble(pRef->geomParam);
        pFiler->writePoint3d(pRef->point);
        if (pRef->hasIntersectPath()) writeRefPathDwg(pFiler, pRef->intersectPath);
        pFiler->writeBool(pRef->partner != nullptr);
    }
}

} // namespace

WzDbObjectId WzDbDimAssoc::dimension() const { return assocRead(this)->m_dimensionId; }
void WzDbDimAssoc::setDimension(const WzDbObjectId& dimensionId) { assocWrite(this)->m_dimensionId = dimensionId; }
// Nothing stores the flags: they follow from the slots that hold a reference. References in slots
// 0 and 2 give 1 + 4 = 5.
std::int32_t WzDbDimAssoc::associationFlags() const
{
    const WzDbDimAssocImpl* p = assocRead(this);
    std::int32_t flags = 0;
    for (int i = 0; i < 4; ++i)
        if (p->m_pointRefs[i]) flags |= 1 << i;
    return flags;
}
bool WzDbDimAssoc::transSpaceFlag() const { return assocRead(this)->m_transSpaceFlag; }
std::uint8_t WzDbDimAssoc::rotatedDimType() const { return assocRead(this)->m_rotatedDimType; }

std::shared_ptr<const WzDbOsnapPointRef> WzDbDimAssoc::pointRef(int index) const
{
    if (index < 0 || index > 3) throw WzError(eInvalidIndex);
    return assocRead(this)->m_pointRefs[index];
}

// The association shares ownership of the reference it is given. A null pointer empties the slot
// and so clears its bit in associationFlags.
void WzDbDimAssoc::setPointRef(int index, std::shared_ptr<WzDbOsnapPointRef> pointRef)
{
    if (index < 0 || index > 3) throw WzError(eInvalidIndex);
    assocWrite(this)->m_pointRefs[index] = std::move(pointRef);
}

// Reports and counts the error even when the audit only checks. The result is false after a fix
// too, since the watching object is erased by then and the caller has nothing left to audit in it.
bool auditWatchedDimension(WzDbObject* pObject, const WzDbObjectId& dimensionId, WzAuditInfo* pAuditInfo)
{
    WzDbObjectPtr pDimension;
    if (!dimensionId.isNull() && dimensionId.openObject(pDimension, WzDb::kForRead, false) == eOk) return true;
    WzDbDatabase* pDb = pObject->database();
    const WzString handle = WzDbObjectId::handleText(dimensionId);
    pAuditInfo->errorsFound(1);
    pAuditInfo->reportError(pObject, auditMessageArgs(pDb, eDimensionId, handle.chars()), auditMessage(pDb, eInvalid),
                            auditMessage(pDb, eRemoved));
    if (!pAuditInfo->fixErrors()) return false;
    // Erasing needs write access, which is asked for only once the audit is known to be fixing.
    // The fix is counted after the erase, so an erase that throws is not counted as fixed.
    pObject->requireWriteOpen();
    pObject->erase(true);
    pAuditInfo->errorsFixed(1);
    return false;
}

void WzDbDimAssoc::audit(WzAuditInfo* pAuditInfo)
{
    WzDbObject::audit(pAuditInfo);
    // The base audit runs first, even without an audit info; the dimension check needs one to
    // report to.
    if (!pAuditInfo) return;
    auditWatchedDimension(this, static_cast<WzDbDimAssocImpl*>(WzDbObjectImpl::getImpl(this))->m_dimensionId,
                          pAuditInfo);
}

namespace
{
// The association as filed: a read fills it and the association takes it
// only once the whole record was read.
struct DimAssocFiling
{
    explicit DimAssocFiling(const WzDbObjectImpl* pFiled) noexcept : pObject(pFiled) {}

    const WzDbObjectImpl* pObject;
    // Names the slots to read, bit i for slot i. It only steers the filing; store does not keep
    // it.
    std::int32_t flags = 0;
    bool transSpace = false;
    std::uint8_t rotatedType = 1;
    WzDbObjectId dimensionId;
    std::shared_ptr<WzDbOsnapPointRef> refs[4];
    // The DXF read's place: the reference the groups fill, the last slot
    // begun, the partner depth, and what ends the read early.
    WzDbOsnapPointRef* pRef = nullptr;
    // Starts at -1 so that the search for the next slot, which begins one further, can find slot
    // 0.
    int lastSlot = -1;
    // Counts the references of the chain being filled, the head included; each new slot sets it
    // back to 1.
    int depth = 0;
    WzResult refused = eOk;

    const WzDbObjectImpl* filedObject() const noexcept { return pObject; }
    // Shares the references with the record instead of copying them, which is enough for writing.
    static DimAssocFiling of(const WzDbDimAssocImpl& a)
    {
        DimAssocFiling r(&a);
        for (int i = 0; i < 4; ++i)
        {
            r.refs[i] = a.m_pointRefs[i];
            if (a.m_pointRefs[i]) r.flags |= 1 << i;
        }
        r.transSpace = a.m_transSpaceFlag;
        r.rotatedType = a.m_rotatedDimType;
        r.dimensionId = a.m_dimensionId;
        return r;
    }
    // All four slots are assigned, the null ones too, so a reference held before the read does not
    // outlive a record that no longer names it.
    void store(WzDbDimAssocImpl& a) const
    {
        a.m_dimensionId = dimensionId;
        a.m_transSpaceFlag = transSpace;
        a.m_rotatedDimType = rotatedType;
        for (int i = 0; i < 4; ++i) a.m_pointRefs[i] = refs[i];
    }
};

// The references the flags name, each with its chain of partners. In DXF a
// group 1 block begins the next reference (or the partner its predecessor
// announced); the other groups fill the reference begun.
struct DimAssocPointRefs
{
    // Flags of 5 read slots 0 and 2, one chain after the other; bits above the fourth are not
    // looked at.
    static void readDwg(WzDbDwgFiler* pFiler, DimAssocFiling& r)
    {
        for (int i = 0; i < 4; ++i)
            if (r.flags & (1 << i)) r.refs[i] = readDimAssocPointRef(pFiler);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DimAssocFiling& r)
    {
        for (const auto& pRef : r.refs)
            if (pRef) writeDimAssocPointRef(pFiler, *pRef);
    }
    // Claims every code, unknown ones included, so no group is left for a row tried after it. A
    // refusal is kept in the filing, from where dxfStopped hands it on.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DimAssocFiling& r)
    {
        r.refused = readGroup(pFiler, code, r);
        return true;
    }
    // Each reference opens with its group 1 and closes with group 75, so a partner's block
    // directly follows the 75 that announced it. The two paths use separate codes, which lets the
    // reader tell them apart without knowing the mode.
    static void writeDxf(WzDbDxfFiler* pFiler, const DimAssocFiling& r)
    {
        for (const auto& first : r.refs)
            for (const WzDbOsnapPointRef* pRef = first.get(); pRef; pRef = pRef->partner.get())
            {
                pFiler->writeString(1, osnapClassName());
                pFiler->writeInt16(72, std::int16_t(pRef->osnapMode));
                writeRefPathDxf(pFiler, pRef->mainPath, 331, 73, 91, 301);
                pFiler->writeDouble(40, pRef->geomParam);
                pFiler->writePoint3d(10, pRef->point);
                if (pRef->hasIntersectPath()) writeRefPathDxf(pFiler, pRef->intersectPath, 332, 74, 92, 302);
                pFiler->writeInt16(75, pRef->partner ? 1 : 0);
            }
    }

private:
    static WzResult readGroup(WzDbDxfFiler* pFiler, int code, DimAssocFiling& r)
    {
        // An alias of the filing's pointer, so moving it here also decides where the groups of
        // later calls go.
        WzDbOsnapPointRef*& pRef = r.pRef;
        if (code == 1)
        {
            if (pFiler->readStringValue() != osnapClassName()) return eInvalidInput;
            // A mode of -1 marks a partner that group 75 announced and no block has begun. It
            // takes this block before any new slot does; setting the mode to kEnd marks it as
            // begun, and group 72 may then replace that.
            if (pRef && pRef->partner && pRef->partner->osnapMode == -1)
            {
                pRef = pRef->partner.get();
                pRef->osnapMode = WzDbOsnapPointRef::kEnd;
                return eOk;
            }
            // Finds the next flagged slot. With flags 5 the first block goes to slot 0, the second
            // skips slot 1 and goes to slot 2, and a third runs to 4 and is refused.
            int slot = r.lastSlot + 1;
            while (slot < 4 && !(r.flags & (1 << slot))) ++slot;
            if (slot >= 4) return eInvalidInput;
            r.lastSlot = slot;
            r.refs[slot] = std::make_shared<WzDbOsnapPointRef>();
            pRef = r.refs[slot].get();
            r.depth = 1;
            return eOk;
        }
        // Groups ahead of the first group 1 have no reference to fill.
        if (!pRef) return eInvalidInput;
        switch (code)
        {
        case 72: pRef->osnapMode = pFiler->readInt16(); break;
        case 73: pRef->mainPath.subentType = pFiler->readInt16(); break;
        case 74: pRef->intersectPath.subentType = pFiler->readInt16(); break;
        case 91: pRef->mainPath.gsMarker = pFiler->readInt32(); break;
        case 92: pRef->intersectPath.gsMarker = pFiler->readInt32(); break;
        case 40: pRef->geomParam = pFiler->readDouble(); break;
        case 10: pRef->point = pFiler->readPoint3d(); break;
        case 331: pRef->mainPath.ids.append(pFiler->readObjectId()); break;
        case 332: pRef->intersectPath.ids.append(pFiler->readObjectId()); break;
        case 301: pRef->mainPath.xrefHandles.append(dimAssocHandleOfText(pFiler->readStringValue())); break;
        case 302: pRef->intersectPath.xrefHandles.append(dimAssocHandleOfText(pFiler->readStringValue())); break;
        case 75:
            if (pFiler->readInt16() != 0)
            {
                // The head has depth 1, so three partners are taken and the announcement of a
                // fourth is refused, the same limit as in DWG.
                if (r.depth >= WzDbOsnapPointRef::kMaxPartnerDepth) return eInvalidInput;
                // The partner's own group 1 block fills it.
                pRef->partner = std::make_shared<WzDbOsnapPointRef>();
                pRef->partner->osnapMode = -1;
                ++r.depth;
            }
            break;
        // The value of an unknown group is still read, to take it off the filer.
        default: pFiler->readResBuf(); break;
        }
        // Checked after each group, so a bad parameter or point is refused at the group that
        // brought it.
        if (!std::isfinite(pRef->geomParam) || !wzcurves::isFinite(pRef->point)) return eInvalidInput;
        return eOk;
    }
};

#define WZ_ROWS DimAssocFieldRows
#define WZ_ROWS_TABLE "database/leaders/WzDbDimAssoc.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The association's filing (WzDbFiledClass.h): the rows fill a filed copy
// the association takes once the whole record was read. A DXF read takes
// the groups to the end of the subclass, ends at the first reference it
// refuses, and refuses a partner whose own block never gave its snap mode.
struct DimAssocFiledClass
{
    using Impl = WzDbDimAssocImpl;
    using Rows = DimAssocFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbDimAssoc";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToSubclassEnd = true;
    static WzResult dxfStopped(const DimAssocFiling& filed) { return filed.refused; }
    // Catches the placeholders left at -1: partners announced by group 75 without a group 1 block
    // after it.
    static WzResult dxfRefused(const DimAssocFiling& filed)
    {
        for (const auto& first : filed.refs)
            for (const WzDbOsnapPointRef* q = first.get(); q; q = q->partner.get())
                if (q->osnapMode == -1) return eInvalidInput;
        return eOk;
    }
    // The two overloads are told apart by the constness of the association: a read starts from an
    // empty filing, a write from the record's present state.
    static DimAssocFiling filed(Impl* p, WzDbDimAssoc*) { return DimAssocFiling(p); }
    static DimAssocFiling filed(Impl* p, const WzDbDimAssoc*) { return DimAssocFiling::of(*p); }
    static void store(const DimAssocFiling& filed, Impl& r) { filed.store(r); }
};
} // namespace

WZ_FILED_DWG(WzDbDimAssoc, WzDbObject, DimAssocFiledClass)
WZ_FILED_DXF(WzDbDimAssoc, WzDbObject, DimAssocFiledClass)
