#include "database/symboltables/WzDbViewTableRecord.h"

#include "database/scene/WzDbCamera.h"

#include <cmath>
#include <utility>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDbFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbRecordReadChecks.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbViewTableRecord, WzDbAbstractViewTableRecord, AcDbViewTableRecord)

namespace
{
WzDbViewTableRecordImpl* namedViewImplOf(const WzDbObject* pRecord)
{
    return static_cast<WzDbViewTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
}

// Paper-space views are written with lens length 50 (with a warning).
double filedLensLength(const WzDbViewTableRecordImpl* pImpl)
{
    if (pImpl->isModelSpaceView() || pImpl->m_lensLength == 50.0) return pImpl->m_lensLength;
    if (pImpl->m_pDatabase)
        if (WzDbHostAppServices* pServices = pImpl->m_pDatabase->appServices())
            pServices->warning(
                nullptr, formatMessageArgs(ePaperSpaceViewLensLength, pImpl->m_name.chars(), pImpl->m_lensLength));
    return 50.0;
}
} // namespace

// --- implementation record -----------------------------------------------------------------

void WzDbViewTableRecordImpl::readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler)
{
    WzDbAbstractViewTableRecordImpl::readDwgKindFields(pRecord, pFiler);
    m_flags = std::uint8_t(pFiler->readBool() ? (m_flags | kPaperSpace) : (m_flags & ~kPaperSpace));
    const int version = pFiler->fileVersion();
    if (before(version, WzDwgVersion::R2000)) return;
    m_ucsAssociated = pFiler->readBool();
    if (m_ucsAssociated)
    {
        m_ucsOrigin = pFiler->readPoint3d();
        m_ucsXAxis = pFiler->readVector3d();
        m_ucsYAxis = pFiler->readVector3d();
        m_elevation = finiteFieldValue(pFiler->readDouble(), 0.0, pRecord, pFiler, u"Elevation");
        m_orthographicUcsType = pFiler->readInt16();
        m_namedUcsId = pFiler->readHardPointerId();
        m_baseUcsId = pFiler->readHardPointerId();
    }
    if (before(version, WzDwgVersion::R2007)) return;
    m_bCameraPlottable = pFiler->readBool();
    m_liveSectionId = pFiler->readSoftPointerId();
}

void WzDbViewTableRecordImpl::writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const
{
    WzDbAbstractViewTableRecordImpl::writeDwgKindFields(pRecord, pFiler);
    pFiler->writeBool((m_flags & kPaperSpace) != 0);
    const int version = pFiler->fileVersion();
    if (before(version, WzDwgVersion::R2000)) return;
    pFiler->writeBool(m_ucsAssociated);
    if (m_ucsAssociated)
    {
        pFiler->writePoint3d(m_ucsOrigin);
        pFiler->writeVector3d(m_ucsXAxis);
        pFiler->writeVector3d(m_ucsYAxis);
        pFiler->writeDouble(m_elevation);
        pFiler->writeInt16(std::int16_t(m_orthographicUcsType));
        pFiler->writeHardPointerId(m_namedUcsId);
        pFiler->writeHardPointerId(m_baseUcsId);
    }
    if (before(version, WzDwgVersion::R2007)) return;
    pFiler->writeBool(m_bCameraPlottable);
    pFiler->writeSoftPointerId(m_liveSectionId);
}

void WzDbViewTableRecordImpl::readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int code)
{
    switch (code)
    {
    case 10: m_center = finiteFieldValue(pFiler->readPoint2d(), WzGePoint2d(), pRecord, pFiler, u"View center"); break;
    case 11:
        m_viewDirection =
            finiteFieldValue(pFiler->readVector3d(), WzGeVector3d::kZAxis, pRecord, pFiler, u"View direction");
        break;
    case 12: m_target = finiteFieldValue(pFiler->readPoint3d(), WzGePoint3d(), pRecord, pFiler, u"Target"); break;
    case 40: m_height = finiteFieldValue(pFiler->readDouble(), 1.0, pRecord, pFiler, u"View height"); break;
    case 41: m_width = finiteFieldValue(pFiler->readDouble(), 1.0, pRecord, pFiler, u"View width"); break;
    case 42: m_lensLength = finiteFieldValue(pFiler->readDouble(), 50.0, pRecord, pFiler, u"Lens length"); break;
    case 43: m_frontClip = finiteFieldValue(pFiler->readDouble(), 0.0, pRecord, pFiler, u"Front clip"); break;
    case 44: m_backClip = finiteFieldValue(pFiler->readDouble(), 0.0, pRecord, pFiler, u"Back clip"); break;
    case 50: m_twist = finiteFieldValue(pFiler->readAngle(), 0.0, pRecord, pFiler, u"Twist angle"); break;
    case 71: m_viewMode = std::uint8_t((pFiler->readInt16() ^ 0x10) & 0xFF); break;
    case 72: m_ucsAssociated = pFiler->readInt16() != 0; break;
    case 73: m_bCameraPlottable = pFiler->readInt16() != 0; break;
    case 79: m_orthographicUcsType = pFiler->readInt16(); break;
    case 110:
    case 111:
    case 112: readUcsGroup(pRecord, pFiler, code); break;
    case 146: m_elevation = finiteFieldValue(pFiler->readDouble(), 0.0, pRecord, pFiler, u"Elevation"); break;
    case 281:
    {
        const std::uint8_t mode = pFiler->readUInt8();
        m_renderMode = mode > 6 ? 0 : mode;
        break;
    }
    case 332: m_backgroundId = pFiler->readObjectId(); break;
    case 334: m_liveSectionId = pFiler->readObjectId(); break;
    case 345: m_namedUcsId = pFiler->readObjectId(); break;
    case 346: m_baseUcsId = pFiler->readObjectId(); break;
    case 348: m_visualStyleId = pFiler->readObjectId(); break;
    case 361: m_sunId = pFiler->readObjectId(); break;
    default: break;
    }
}

void WzDbViewTableRecordImpl::writeDxfKindFields(const WzDbObject*, WzDbDxfFiler* pFiler) const
{
    const int version = pFiler->fileVersion();
    pFiler->writeDouble(40, m_height);
    pFiler->writePoint2d(10, m_center);
    pFiler->writeDouble(41, m_width);
    pFiler->writeVector3d(11, m_viewDirection);
    if (since(version, WzDwgVersion::AC1005))
    {
        pFiler->writePoint3d(12, m_target);
        pFiler->writeDouble(42, filedLensLength(this));
        pFiler->writeDouble(43, m_frontClip);
        pFiler->writeDouble(44, m_backClip);
        pFiler->writeAngle(50, m_twist);
        if (since(version, WzDwgVersion::R2010)) pFiler->writeObjectIdIfNotNull(361, m_sunId);
        pFiler->writeInt16(71, std::int16_t(m_viewMode ^ 0x10));
    }
    if (before(version, WzDwgVersion::R2000)) return;
    pFiler->writeUInt8(281, m_renderMode);
    pFiler->writeInt16(72, m_ucsAssociated ? 1 : 0);
    if (since(version, WzDwgVersion::R2007))
    {
        pFiler->writeInt16(73, m_bCameraPlottable ? 1 : 0);
        pFiler->writeObjectIdIfNotNull(332, m_backgroundId);
        pFiler->writeObjectIdIfNotNull(334, m_liveSectionId);
        pFiler->writeObjectIdIfNotNull(348, m_visualStyleId);
    }
    if (!m_ucsAssociated) return;
    const bool all = pFiler->kind() == WzDbFiler::BagFiler || pFiler->includesDefaultValues();
    if (all || m_ucsOrigin.x != 0.0 || m_ucsOrigin.y != 0.0 || m_ucsOrigin.z != 0.0) pFiler->writePoint3d(110, m_ucsOrigin, 16);
    if (all || !m_ucsXAxis.isZeroLength()) pFiler->writeVector3d(111, m_ucsXAxis, 16);
    if (all || !m_ucsYAxis.isZeroLength()) pFiler->writeVector3d(112, m_ucsYAxis, 16);
    pFiler->writeInt16(79, std::int16_t(m_orthographicUcsType));
    pFiler->writeDouble(146, m_elevation);
    pFiler->writeObjectIdIfNotNull(345, m_namedUcsId);
    pFiler->writeObjectIdIfNotNull(346, m_baseUcsId);
}

void WzDbViewTableRecordImpl::writeDxfKindFieldsR12(const WzDbObject*, WzDbDxfFiler* pFiler) const
{
    pFiler->writeDouble(40, m_height);
    pFiler->writePoint2d(10, m_center);
    pFiler->writeDouble(41, m_width);
    pFiler->writeVector3d(11, m_viewDirection);
    pFiler->writePoint3d(12, m_target);
    pFiler->writeDouble(42, filedLensLength(this));
    pFiler->writeDouble(43, m_frontClip);
    pFiler->writeDouble(44, m_backClip);
    pFiler->writeAngle(50, m_twist);
    pFiler->writeInt16(71, std::int16_t(m_viewMode ^ 0x10));
}

void WzDbViewTableRecordImpl::audit(WzDbObject* pRecord, WzAuditInfo* pAudit)
{
    WzDbAbstractViewTableRecordImpl::audit(pRecord, pAudit);
    if (!pAudit || isModelSpaceView() || m_lensLength == 50.0) return;
    pAudit->errorsFound(1);
    pAudit->reportError(pRecord, formatMessageArgs(eLensLength, m_lensLength), formatMessageArgs(eNotReal, 50.0),
                        formatMessageArgs(eSetToReal, 50.0));
    if (!pAudit->fixErrors()) return;
    m_lensLength = 50.0;
    pAudit->errorsFixed(1);
}

void WzDbViewTableRecordImpl::restoreAfterLoad(WzDbObject* pRecord, int format, int version)
{
    WzDbAbstractViewTableRecordImpl::restoreAfterLoad(pRecord, format, version);
    RoundTripXrecord roundTrip(pRecord);
    if (roundTrip.isOpen())
    {
        static const char16_t* const kEntries[] = {u"UCS",        u"CAMERAPLOTTABLE", u"LIVESECTIONID", u"BACKGROUND",
                                                   u"VISUALSTYLE", u"VIEW",           u"SUNID"};
        WzResBufPtr head = roundTrip.chain();
        WzResBuf* pBefore = nullptr;
        WzResBufPtr p = head;
        while (p)
        {
            const char16_t* entry = nullptr;
            if (p->typeCode() == 102)
            {
                const WzString text = p->stringValue();
                for (const char16_t* name : kEntries)
                    if (!text.isEmpty() && text.chars()[0] == name[0] && text.compareNoCase(WzString(name)) == 0)
                        entry = name;
            }
            if (!entry)
            {
                pBefore = p.get();
                p = p->next();
                continue;
            }
            // The entry's items: all of "UCS", one for the others.
            WzResBufPtr pItem = p->next();
            const WzString name(entry);
            if (name == WzString(u"UCS"))
            {
                const int expected[] = {72, 10, 10, 10, 146};
                bool valid = true;
                WzResBufPtr q = pItem;
                for (int code : expected)
                {
                    if (!q || q->typeCode() != code)
                    {
                        valid = false;
                        break;
                    }
                    q = q->next();
                }
                if (valid && q && q->typeCode() == 340) q = q->next();
                if (valid && !(q && q->typeCode() == 79)) valid = false;
                if (!valid)
                {
                    // A malformed block is cut out from its name on and reported;
                    // the load goes on.
                    reportRoundTripCut(pRecord, name);
                    if (pBefore)
                        pBefore->setNextBuffer(nullptr);
                    else
                        head = WzResBufPtr();
                    break;
                }
                WzResBufPtr r = pItem;
                m_ucsAssociated = r->int16Value() != 0;
                r = r->next();
                m_ucsOrigin = r->point3dValue<WzGePoint3d>();
                r = r->next();
                m_ucsXAxis = r->point3dValue<WzGeVector3d>();
                r = r->next();
                m_ucsYAxis = r->point3dValue<WzGeVector3d>();
                r = r->next();
                m_elevation = r->doubleValue();
                r = r->next();
                if (r->typeCode() == 340)
                {
                    m_baseUcsId = r->objectId(m_pDatabase);
                    r = r->next();
                }
                m_orthographicUcsType = r->int16Value();
                pItem = r;
            }
            else if (pItem)
            {
                const int code = pItem->typeCode();
                if (name == WzString(u"CAMERAPLOTTABLE") && code == 70)
                    m_bCameraPlottable = pItem->int16Value() != 0;
                else if (name == WzString(u"LIVESECTIONID") && code == 330)
                    m_liveSectionId = pItem->objectId(m_pDatabase);
                else if (name == WzString(u"BACKGROUND") && code == 330)
                    m_backgroundId = pItem->objectId(m_pDatabase);
                else if (name == WzString(u"VISUALSTYLE") && code == 340)
                    m_visualStyleId = pItem->objectId(m_pDatabase);
                else if (name == WzString(u"VIEW") && code == 281)
                    m_renderMode = std::uint8_t(pItem->int16Value());
                else if (name == WzString(u"SUNID") && code == 360)
                {
                    m_sunId = pItem->objectId(m_pDatabase);
                    if (const WzDbObjectPtr pSun = m_sunId.open(WzDb::kForWrite)) pSun->setOwnerId(m_id);
                }
            }
            // Cut out the name and its items.
            WzResBufPtr after = pItem ? pItem->next() : WzResBufPtr();
            if (pBefore)
                pBefore->setNextBuffer(after.get());
            else
                head = after;
            p = after;
        }
        roundTrip.finish(head);
    }
    assignVisualStyle(pRecord, version);
}

// --- record ----------------------------------------------------------------------------------

WzDbViewTableRecord::WzDbViewTableRecord(WzDbViewTableRecordImpl* pImpl) noexcept
    : WzDbAbstractViewTableRecord(pImpl)
{
}

bool WzDbViewTableRecord::isPaperspaceView() const
{
    requireReadOpen();
    return !namedViewImplOf(this)->isModelSpaceView();
}

void WzDbViewTableRecord::setIsPaperspaceView(bool on)
{
    requireWriteOpen();
    std::uint8_t& flags = namedViewImplOf(this)->m_flags;
    flags = std::uint8_t(on ? (flags | WzDbViewTableRecordImpl::kPaperSpace) : (flags & ~WzDbViewTableRecordImpl::kPaperSpace));
}

bool WzDbViewTableRecord::isUcsAssociatedToView() const
{
    requireReadOpen();
    return namedViewImplOf(this)->m_ucsAssociated;
}

void WzDbViewTableRecord::disassociateUcsFromView()
{
    requireWriteOpen();
    namedViewImplOf(this)->m_ucsAssociated = false;
}

bool WzDbViewTableRecord::isCameraPlottable() const
{
    requireReadOpen();
    return namedViewImplOf(this)->m_bCameraPlottable;
}

void WzDbViewTableRecord::setIsCameraPlottable(bool on)
{
    requireWriteOpen();
    namedViewImplOf(this)->m_bCameraPlottable = on;
}

WzDbObjectId WzDbViewTableRecord::liveSection() const
{
    requireReadOpen();
    return namedViewImplOf(this)->m_liveSectionId;
}

void WzDbViewTableRecord::setLiveSection(const WzDbObjectId& id)
{
    requireWriteOpen();
    namedViewImplOf(this)->m_liveSectionId = id;
}

WzDbObjectId WzDbViewTableRecord::cameraId() const
{
    requireReadOpen();
    return namedViewImplOf(this)->m_cameraId;
}

void WzDbViewTableRecord::setCameraId(const WzDbObjectId& id)
{
    requireWriteOpen();
    namedViewImplOf(this)->m_cameraId = id;
}

void WzDbViewTableRecord::subClose()
{
    WzDbAbstractViewTableRecord::subClose();
    WzDbViewTableRecordImpl* pImpl = static_cast<WzDbViewTableRecordImpl*>(WzDbObjectImpl::getImpl(this));
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    if (!pDb || !isWriteEnabled() || !(isNewlyCreated() || isModified())) return;
    if (pDb->isReadingFile() || pDb->suppressesDependentUpdates()) return;
    // A live view gets, keeps or loses its camera with its perspective mode.
    if (!isErased() && !isUndoing())
    {
        // Closing never throws: a view whose camera cannot be made or removed
        // (no layer table, a full model space) keeps what it has, reported.
        try
        {
            syncViewCamera(this);
        }
        catch (const WzError& e)
        {
            if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(nullptr, e.code());
        }
    }
    if (!isErased() || isUndoing() || pImpl->m_cameraId.isNull() || pImpl->m_cameraId.isErased()) return;
    // The camera entity only shows this view.
    WzDbObjectPtr pCamera;
    if (pImpl->m_cameraId.openObject(pCamera, WzDb::kForWrite) == eOk && pCamera) pCamera->erase(true);
}

void WzDbViewTableRecord::subSwapIdWith(const WzDbObjectId& otherId, bool swapXData, bool swapExtensionDictionary)
{
    WzDbAbstractViewTableRecord::subSwapIdWith(otherId, swapXData, swapExtensionDictionary);
    const WzDbObjectPtr pOtherObject = otherId.open(WzDb::kForRead, true);
    const WzSmartPtr<WzDbViewTableRecord> pOther = tryCast<WzDbViewTableRecord>(pOtherObject.get());
    if (!pOther) return;
    requireWriteOpen(true, true);
    std::swap(static_cast<WzDbViewTableRecordImpl*>(WzDbObjectImpl::getImpl(this))->m_cameraId,
              static_cast<WzDbViewTableRecordImpl*>(WzDbObjectImpl::getImpl(pOther.get()))->m_cameraId);
}
