// The dimension association: its references filed in DWG and DXF and its
// audit. Partner chains are read in a loop with a depth cap, never by
// recursion on file data.

#include "database/leaders/WzDbDimAssoc.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFiler.h"
#include "database/leaders/WzDbDimAssocImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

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
const WzString& osnapClassName()
{
    static const WzString name(u"AcDbOsnapPointRef");
    return name;
}

WzDbDimAssocImpl* assocRead(const WzDbDimAssoc* p)
{
    return static_cast<WzDbDimAssocImpl*>(WzDbObject::requireReadOpen(p));
}
WzDbDimAssocImpl* assocWrite(const WzDbDimAssoc* p)
{
    WzDbObject::requireWriteOpen(p, true, true);
    return static_cast<WzDbDimAssocImpl*>(WzDbObjectImpl::getImpl(p));
}

std::shared_ptr<WzDbOsnapPointRef> readDimAssocPointRef(WzDbDwgFiler* pFiler)
{
    const auto first = std::make_shared<WzDbOsnapPointRef>();
    WzDbOsnapPointRef* pRef = first.get();
    for (int depth = 1;; ++depth)
    {
        pFiler->readString();
        pRef->osnapMode = pFiler->readUInt8();
        readRefPathDwg(pFiler, pRef->mainPath);
        pRef->geomParam = pFiler->readDouble();
        pRef->point = pFiler->readPoint3d();
        wzcurves::requireFinite(std::isfinite(pRef->geomParam) && wzcurves::isFinite(pRef->point));
        if (pRef->hasIntersectPath()) readRefPathDwg(pFiler, pRef->intersectPath);
        if (!pFiler->readBool()) break;
        if (depth >= WzDbOsnapPointRef::kMaxPartnerDepth) throw WzError_DwgObjectImproperlyRead();
        pRef->partner = std::make_shared<WzDbOsnapPointRef>();
        pRef = pRef->partner.get();
    }
    return first;
}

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

void WzDbDimAssoc::setPointRef(int index, std::shared_ptr<WzDbOsnapPointRef> pointRef)
{
    if (index < 0 || index > 3) throw WzError(eInvalidIndex);
    assocWrite(this)->m_pointRefs[index] = std::move(pointRef);
}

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
    pObject->requireWriteOpen();
    pObject->erase(true);
    pAuditInfo->errorsFixed(1);
    return false;
}

void WzDbDimAssoc::audit(WzAuditInfo* pAuditInfo)
{
    WzDbObject::audit(pAuditInfo);
    if (!pAuditInfo) return;
    auditWatchedDimension(this, static_cast<WzDbDimAssocImpl*>(WzDbObjectImpl::getImpl(this))->m_dimensionId,
                          pAuditInfo);
}

WzResult WzDbDimAssoc::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbDimAssocImpl* p = static_cast<WzDbDimAssocImpl*>(WzDbObjectImpl::getImpl(this));
    const std::int32_t flags = pFiler->readInt32();
    p->m_transSpaceFlag = pFiler->readBool();
    p->m_rotatedDimType = pFiler->readUInt8();
    p->m_dimensionId = pFiler->readSoftPointerId();
    std::shared_ptr<WzDbOsnapPointRef> refs[4];
    for (int i = 0; i < 4; ++i)
        if (flags & (1 << i)) refs[i] = readDimAssocPointRef(pFiler);
    for (int i = 0; i < 4; ++i) p->m_pointRefs[i] = refs[i];
    return eOk;
}

void WzDbDimAssoc::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbObject::writeDwgFields(pFiler);
    const WzDbDimAssocImpl* p = assocRead(this);
    pFiler->writeInt32(associationFlags());
    pFiler->writeBool(p->m_transSpaceFlag);
    pFiler->writeUInt8(p->m_rotatedDimType);
    pFiler->writeSoftPointerId(p->m_dimensionId);
    for (const auto& pRef : p->m_pointRefs)
        if (pRef) writeDimAssocPointRef(pFiler, *pRef);
}

WzResult WzDbDimAssoc::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbDimAssoc"))) return eOk;
    WzDbDimAssocImpl* p = static_cast<WzDbDimAssocImpl*>(WzDbObjectImpl::getImpl(this));
    std::shared_ptr<WzDbOsnapPointRef> refs[4];
    std::int32_t flags = 0;
    int lastSlot = -1, depth = 0;
    WzDbOsnapPointRef* pRef = nullptr;
    WzDbObjectId dimensionId;
    bool transSpace = false;
    std::uint8_t rotatedType = 1;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 330: dimensionId = pFiler->readObjectId(); continue;
        case 90: flags = pFiler->readInt32(); continue;
        case 70: transSpace = pFiler->readInt16() != 0; continue;
        case 71: rotatedType = std::uint8_t(pFiler->readInt16()); continue;
        case 1:
        {
            if (pFiler->readStringValue() != osnapClassName()) return eInvalidInput;
            if (pRef && pRef->partner && pRef->partner->osnapMode == -1)
            {
                pRef = pRef->partner.get();
                pRef->osnapMode = WzDbOsnapPointRef::kEnd;
                continue;
            }
            int slot = lastSlot + 1;
            while (slot < 4 && !(flags & (1 << slot))) ++slot;
            if (slot >= 4) return eInvalidInput;
            lastSlot = slot;
            refs[slot] = std::make_shared<WzDbOsnapPointRef>();
            pRef = refs[slot].get();
            depth = 1;
            continue;
        }
        default: break;
        }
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
                if (depth >= WzDbOsnapPointRef::kMaxPartnerDepth) return eInvalidInput;
                // The partner's own group 1 block fills it.
                pRef->partner = std::make_shared<WzDbOsnapPointRef>();
                pRef->partner->osnapMode = -1;
                ++depth;
            }
            break;
        default: pFiler->readResBuf(); break;
        }
        if (!std::isfinite(pRef->geomParam) || !wzcurves::isFinite(pRef->point)) return eInvalidInput;
    }
    for (const auto& first : refs)
        for (WzDbOsnapPointRef* q = first.get(); q; q = q->partner.get())
            if (q->osnapMode == -1) return eInvalidInput;
    p->m_dimensionId = dimensionId;
    p->m_transSpaceFlag = transSpace;
    p->m_rotatedDimType = rotatedType;
    for (int i = 0; i < 4; ++i) p->m_pointRefs[i] = refs[i];
    return eOk;
}

void WzDbDimAssoc::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbObject::writeDxfFields(pFiler);
    const WzDbDimAssocImpl* p = assocRead(this);
    pFiler->writeSubclassMarker(WzString(u"AcDbDimAssoc"));
    pFiler->writeObjectId(330, p->m_dimensionId);
    pFiler->writeInt32(90, associationFlags());
    pFiler->writeInt16(70, p->m_transSpaceFlag ? 1 : 0);
    pFiler->writeInt16(71, p->m_rotatedDimType);
    for (const auto& first : p->m_pointRefs)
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
