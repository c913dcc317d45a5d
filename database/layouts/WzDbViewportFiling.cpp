// Viewport entities through the DWG, DXF and R12 DXF filers.

#include <algorithm>

#include "database/filing/WzDbFiler.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
WzDbViewportImpl* vpFiled(const WzDbViewport* p)
{
    return static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p));
}

// Frozen layers grow by at most this many entries per step while ids are
// read, so a count from a damaged file never sizes the list.
constexpr std::int32_t kFrozenLayerStep = 65535;

bool ownedByPaperSpace(const WzDbViewport* p, WzDbDatabase* pDb)
{
    return pDb && !p->ownerId().isNull() && p->ownerId() == pDb->paperSpaceBlockId();
}

WzDbDatabase* vpFilingDatabase(const WzDbFiler* pFiler, const WzDbObject* pObject)
{
    WzDbDatabase* pDb = pFiler->database();
    return pDb ? pDb : pObject->database();
}

// The off state after a DXF read: a 68 of 0 in the paper-space block.
void applyDxfOffState(WzDbViewport* pViewport, WzDbDxfFiler* pFiler, bool statusRead)
{
    WzDbViewportImpl* p = vpFiled(pViewport);
    if (pFiler->kind() == WzDbFiler::FileFiler && statusRead && p->m_statusAsRead == 0 &&
        ownedByPaperSpace(pViewport, vpFilingDatabase(pFiler, pViewport)))
        p->setStatus(WzDbViewportImpl::kOff, true);
}
} // namespace

WzResult WzDbViewport::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbViewportImpl* p = vpFiled(this);
    const int version = pFiler->fileVersion();
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    p->m_centerPoint = pFiler->readPoint3d();
    p->m_width = pFiler->readDouble();
    p->m_viewportHeight = pFiler->readDouble();
    if (before(version, WzDwgVersion::R2000))
    {
        p->m_vxRecordId = pFiler->readHardPointerId();
        return eOk;
    }
    p->m_target = pFiler->readPoint3d();
    p->m_viewDirection = pFiler->readVector3d();
    p->m_twist = pFiler->readDouble();
    p->m_height = pFiler->readDouble();
    p->m_lensLength = pFiler->readDouble();
    p->m_frontClip = pFiler->readDouble();
    p->m_backClip = pFiler->readDouble();
    if (version == WzDwgVersion::AC701a)
        p->m_center = pFiler->readPoint2d();
    else
    {
        p->m_snapAngle = pFiler->readDouble();
        p->m_center = pFiler->readPoint2d();
        p->m_snapBase = pFiler->readPoint2d();
    }
    p->m_snapIncrements = pFiler->readVector2d();
    p->m_gridIncrements = pFiler->readVector2d();
    p->m_circleZoom = std::uint16_t(pFiler->readInt16());
    if (since(version, WzDwgVersion::R2007)) p->m_gridMajor = std::uint16_t(pFiler->readInt16());
    p->m_frozenLayers.setLogicalLength(0);
    const std::int32_t count = pFiler->readInt32();
    if (count < 0) throw WzError(eObjectImproperlyRead);
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (file && p->m_frozenLayers.length() == p->m_frozenLayers.physicalLength())
            p->m_frozenLayers.reserve(p->m_frozenLayers.length() +
                                      std::uint32_t(std::min(count - i, kFrozenLayerStep)));
        const WzDbObjectId id = before(version, WzDwgVersion::R2004) ? pFiler->readHardPointerId() : pFiler->readSoftPointerId();
        if (file && id.isNull()) continue;
        p->m_frozenLayers.append(id);
    }
    // A viewport never clips by itself; other viewports are refused after
    // loading, once the ids can be opened.
    p->m_clipEntityId = pFiler->readHardPointerId();
    if (p->m_clipEntityId == objectId()) p->m_clipEntityId = WzDbObjectId();
    if (before(version, WzDwgVersion::R2004)) p->m_vxRecordId = pFiler->readHardPointerId();
    p->m_namedUcsId = pFiler->readHardPointerId();
    p->m_baseUcsId = pFiler->readHardPointerId();
    p->m_status = std::uint32_t(pFiler->readInt32());
    p->m_plotStyleSheet = pFiler->readString();
    const std::uint8_t mode = pFiler->readUInt8();
    p->m_renderMode = mode > 6 ? 0 : mode;
    p->m_group74 = pFiler->readBool();
    p->m_ucsPerViewport = pFiler->readBool();
    p->m_ucsOrigin = pFiler->readPoint3d();
    p->m_ucsXAxis = pFiler->readVector3d();
    p->m_ucsYAxis = pFiler->readVector3d();
    p->m_elevation = pFiler->readDouble();
    p->m_orthographicUcsType = pFiler->readInt16();
    if (since(version, WzDwgVersion::R2004)) p->m_shadePlotMode = pFiler->readInt16();
    if (since(version, WzDwgVersion::R2007))
    {
        p->m_backgroundId = pFiler->readSoftPointerId();
        p->m_visualStyleId = pFiler->readHardPointerId();
        p->m_shadePlotId = pFiler->readSoftPointerId();
        p->m_defaultLightingOn = pFiler->readBool();
        p->m_defaultLightingType = pFiler->readUInt8();
        p->m_brightness = pFiler->readDouble();
        p->m_contrast = pFiler->readDouble();
        p->m_ambientLightColor.readDwg(pFiler);
        p->m_sunId = pFiler->readHardOwnershipId();
    }
    return eOk;
}

void WzDbViewport::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbEntity::writeDwgFields(pFiler);
    const WzDbViewportImpl* p = vpFiled(this);
    const int version = pFiler->fileVersion();
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    const WzDbObjectId vxId =
        ownedByPaperSpace(this, vpFilingDatabase(pFiler, this)) ? p->m_vxRecordId : WzDbObjectId();
    pFiler->writePoint3d(p->m_centerPoint);
    pFiler->writeDouble(p->m_width);
    pFiler->writeDouble(p->m_viewportHeight);
    if (before(version, WzDwgVersion::R2000))
    {
        pFiler->writeHardPointerId(vxId);
        return;
    }
    pFiler->writePoint3d(p->m_target);
    pFiler->writeVector3d(p->m_viewDirection);
    pFiler->writeDouble(p->m_twist);
    pFiler->writeDouble(p->m_height);
    pFiler->writeDouble(p->m_lensLength);
    pFiler->writeDouble(p->m_frontClip);
    pFiler->writeDouble(p->m_backClip);
    if (version == WzDwgVersion::AC701a)
        pFiler->writePoint2d(p->m_center);
    else
    {
        pFiler->writeDouble(p->m_snapAngle);
        pFiler->writePoint2d(p->m_center);
        pFiler->writePoint2d(p->m_snapBase);
    }
    pFiler->writeVector2d(p->m_snapIncrements);
    pFiler->writeVector2d(p->m_gridIncrements);
    pFiler->writeInt16(std::int16_t(p->m_circleZoom));
    if (since(version, WzDwgVersion::R2007)) pFiler->writeInt16(std::int16_t(p->m_gridMajor));
    WzDbObjectIdArray layers;
    for (const WzDbObjectId& id : p->m_frozenLayers)
        if (!file || !id.isErased()) layers.append(id);
    pFiler->writeInt32(std::int32_t(layers.length()));
    for (const WzDbObjectId& id : layers)
    {
        if (before(version, WzDwgVersion::R2004))
            pFiler->writeHardPointerId(id);
        else
            pFiler->writeSoftPointerId(id);
    }
    pFiler->writeHardPointerId(p->m_clipEntityId);
    if (before(version, WzDwgVersion::R2004)) pFiler->writeHardPointerId(vxId);
    pFiler->writeHardPointerId(p->m_namedUcsId);
    pFiler->writeHardPointerId(p->m_baseUcsId);
    pFiler->writeInt32(std::int32_t(p->m_status));
    pFiler->writeString(p->m_plotStyleSheet);
    pFiler->writeUInt8(p->m_renderMode);
    pFiler->writeBool(p->m_group74);
    pFiler->writeBool(p->m_ucsPerViewport);
    pFiler->writePoint3d(p->m_ucsOrigin);
    pFiler->writeVector3d(p->m_ucsXAxis);
    pFiler->writeVector3d(p->m_ucsYAxis);
    pFiler->writeDouble(p->m_elevation);
    pFiler->writeInt16(std::int16_t(p->m_orthographicUcsType));
    if (since(version, WzDwgVersion::R2004)) pFiler->writeInt16(p->m_shadePlotMode);
    if (since(version, WzDwgVersion::R2007))
    {
        pFiler->writeSoftPointerId(p->m_backgroundId);
        pFiler->writeHardPointerId(p->m_visualStyleId);
        pFiler->writeSoftPointerId(p->m_shadePlotId);
        pFiler->writeBool(p->m_defaultLightingOn);
        pFiler->writeUInt8(p->m_defaultLightingType);
        pFiler->writeDouble(p->m_brightness);
        pFiler->writeDouble(p->m_contrast);
        p->m_ambientLightColor.writeDwg(pFiler);
        pFiler->writeHardOwnershipId(p->m_sunId);
    }
    else if (since(version, WzDwgVersion::R13) && !p->m_sunId.isNull())
        // The sun travels with the viewport in files that cannot hold it.
        pFiler->addReference(p->m_sunId, WzDb::kHardOwnershipRef);
}

WzResult WzDbViewport::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbViewport"))) return eOk;
    WzDbViewportImpl* p = vpFiled(this);
    p->m_frozenLayers.setLogicalLength(0);
    p->m_statusAsRead = -1;
    p->m_numberAsRead = -1;
    bool statusRead = false;
    WzDbObjectIdArray frozen;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 68:
            p->m_statusAsRead = pFiler->readInt16();
            statusRead = true;
            break;
        case 69: p->m_numberAsRead = pFiler->readInt16(); break;
        case 10: p->m_centerPoint = pFiler->readPoint3d(); break;
        case 40: p->m_width = pFiler->readDouble(); break;
        case 41: p->m_viewportHeight = pFiler->readDouble(); break;
        case 12: p->m_center = pFiler->readPoint2d(); break;
        case 13: p->m_snapBase = pFiler->readPoint2d(); break;
        case 14: p->m_snapIncrements = pFiler->readVector2d(); break;
        case 15: p->m_gridIncrements = pFiler->readVector2d(); break;
        case 16: p->m_viewDirection = pFiler->readVector3d(); break;
        case 17: p->m_target = pFiler->readPoint3d(); break;
        case 42: p->m_lensLength = pFiler->readDouble(); break;
        case 43: p->m_frontClip = pFiler->readDouble(); break;
        case 44: p->m_backClip = pFiler->readDouble(); break;
        case 45: p->m_height = pFiler->readDouble(); break;
        case 50: p->m_snapAngle = pFiler->readAngle(); break;
        case 51: p->m_twist = pFiler->readAngle(); break;
        case 72: p->m_circleZoom = std::uint16_t(pFiler->readInt16()); break;
        case 331:
        case 341: frozen.append(pFiler->readObjectId()); break;
        case 90: p->m_status = std::uint32_t(pFiler->readInt32()); break;
        case 340:
        {
            const WzDbObjectId id = pFiler->readObjectId();
            p->m_clipEntityId = id == objectId() ? WzDbObjectId() : id;
            break;
        }
        case 1: p->m_plotStyleSheet = pFiler->readStringValue(); break;
        case 281:
        {
            const std::int16_t mode = pFiler->readInt16();
            p->m_renderMode = std::uint8_t(mode > 6 || mode < 0 ? 0 : mode);
            break;
        }
        case 71: p->m_ucsPerViewport = pFiler->readInt16() != 0; break;
        case 74: p->m_group74 = pFiler->readInt16() != 0; break;
        case 110: p->m_ucsOrigin = pFiler->readPoint3d(); break;
        case 111: p->m_ucsXAxis = pFiler->readVector3d(); break;
        case 112: p->m_ucsYAxis = pFiler->readVector3d(); break;
        case 345: p->m_namedUcsId = pFiler->readObjectId(); break;
        case 346: p->m_baseUcsId = pFiler->readObjectId(); break;
        case 79: p->m_orthographicUcsType = pFiler->readInt16(); break;
        case 146: p->m_elevation = pFiler->readDouble(); break;
        case 170: p->m_shadePlotMode = pFiler->readInt16(); break;
        case 61: p->m_gridMajor = std::uint16_t(pFiler->readInt16()); break;
        case 332: p->m_backgroundId = pFiler->readObjectId(); break;
        case 333: p->m_shadePlotId = pFiler->readObjectId(); break;
        case 348: p->m_visualStyleId = pFiler->readObjectId(); break;
        case 292: p->m_defaultLightingOn = pFiler->readBool(); break;
        case 282: p->m_defaultLightingType = std::uint8_t(pFiler->readInt16()); break;
        case 141: p->m_brightness = pFiler->readDouble(); break;
        case 142: p->m_contrast = pFiler->readDouble(); break;
        case 63:
        case 421:
        case 431:
            pFiler->pushBackGroup();
            p->m_ambientLightColor.readDxf(pFiler, 1);
            break;
        case 361: p->m_sunId = pFiler->readObjectId(); break;
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    p->addFrozenLayers(frozen);
    applyDxfOffState(this, pFiler, statusRead);
    return eOk;
}

void WzDbViewport::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    const int version = pFiler->fileVersion();
    if (before(version, WzDwgVersion::AC1007)) return;
    WzDbEntity::writeDxfFields(pFiler);
    const WzDbViewportImpl* p = vpFiled(this);
    pFiler->writeSubclassMarker(WzString(u"AcDbViewport"));
    const std::int16_t status = std::int16_t(viewportStatusInLayout(this));
    if (before(version, WzDwgVersion::R13)) pFiler->writeInt16(68, status);
    pFiler->writePoint3d(10, p->m_centerPoint);
    pFiler->writeDouble(40, p->m_width);
    pFiler->writeDouble(41, p->m_viewportHeight);
    // Versions 17 to 19 take it here once.
    if (since(version, WzDwgVersion::R13) && before(version, WzDwgVersion::R2000)) pFiler->writeInt16(68, status);
    if (since(version, WzDwgVersion::R2000) && (status != 0 || pFiler->wantsDefaultValues())) pFiler->writeInt16(68, status);
    pFiler->writeInt16(69, number());
    if (since(version, WzDwgVersion::R2000)) pFiler->writePoint2d(12, p->m_center);
    pFiler->writePoint2d(13, p->m_snapBase);
    pFiler->writeVector2d(14, p->m_snapIncrements);
    pFiler->writeVector2d(15, p->m_gridIncrements);
    pFiler->writeVector3d(16, p->m_viewDirection);
    pFiler->writePoint3d(17, p->m_target);
    pFiler->writeDouble(42, p->m_lensLength);
    pFiler->writeDouble(43, p->m_frontClip);
    pFiler->writeDouble(44, p->m_backClip);
    pFiler->writeDouble(45, p->m_height);
    pFiler->writeAngle(50, p->m_snapAngle);
    pFiler->writeAngle(51, p->m_twist);
    pFiler->writeInt16(72, std::int16_t(p->m_circleZoom));
    for (const WzDbObjectId& id : p->m_frozenLayers)
        if (!id.isErased()) pFiler->writeObjectId(before(version, WzDwgVersion::R2004) ? 341 : 331, id);
    pFiler->writeInt32(90, std::int32_t(p->m_status));
    pFiler->writeObjectIdIfNotNull(340, p->m_clipEntityId);
    pFiler->writeString(1, p->m_plotStyleSheet);
    pFiler->writeInt8(281, std::int8_t(p->m_renderMode));
    pFiler->writeInt16(71, p->m_ucsPerViewport ? 1 : 0);
    pFiler->writeInt16(74, p->m_group74 ? 1 : 0);
    pFiler->writePoint3d(110, p->m_ucsOrigin, 16);
    pFiler->writeVector3d(111, p->m_ucsXAxis, 16);
    pFiler->writeVector3d(112, p->m_ucsYAxis, 16);
    pFiler->writeObjectIdIfNotNull(345, p->m_namedUcsId);
    pFiler->writeObjectIdIfNotNull(346, p->m_baseUcsId);
    pFiler->writeInt16(79, std::int16_t(p->m_orthographicUcsType));
    pFiler->writeDouble(146, p->m_elevation, 16);
    if (since(version, WzDwgVersion::R2004)) pFiler->writeInt16(170, p->m_shadePlotMode);
    if (before(version, WzDwgVersion::R2007)) return;
    pFiler->writeInt16(61, std::int16_t(p->m_gridMajor));
    pFiler->writeObjectIdIfNotNull(332, p->m_backgroundId);
    pFiler->writeObjectIdIfNotNull(333, p->m_shadePlotId);
    pFiler->writeObjectIdIfNotNull(348, p->m_visualStyleId);
    pFiler->writeBool(292, p->m_defaultLightingOn);
    pFiler->writeInt8(282, std::int8_t(p->m_defaultLightingType));
    pFiler->writeDouble(141, p->m_brightness);
    pFiler->writeDouble(142, p->m_contrast);
    p->m_ambientLightColor.writeDxf(pFiler, 1);
    pFiler->writeObjectIdIfNotNull(361, p->m_sunId);
}

WzResult WzDbViewport::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbViewportImpl* p = vpFiled(this);
    if (pFiler->kind() == WzDbFiler::FileFiler) p->m_ucsPerViewport = false;
    bool statusRead = false;
    for (;;)
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 0 || code == 1001)
        {
            pFiler->pushBackGroup();
            break;
        }
        switch (code)
        {
        case 10: p->m_centerPoint.x = pFiler->readDouble(); break;
        case 20: p->m_centerPoint.y = pFiler->readDouble(); break;
        case 30: p->m_centerPoint.z = pFiler->readDouble(); break;
        case 40: p->m_width = pFiler->readDouble(); break;
        case 41: p->m_viewportHeight = pFiler->readDouble(); break;
        case 68:
            p->m_statusAsRead = pFiler->readInt16();
            statusRead = true;
            break;
        case 69: p->m_numberAsRead = pFiler->readInt16(); break;
        default: p->readDxfGroup(this, pFiler, code, nullptr); break;
        }
    }
    applyDxfOffState(this, pFiler, statusRead);
    return eOk;
}

void WzDbViewport::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    const WzDbViewportImpl* p = vpFiled(this);
    const int version = pFiler->fileVersion();
    if (before(version, WzDwgVersion::AC1005))
        pFiler->writePoint2d(10, WzGePoint2d(p->m_centerPoint.x, p->m_centerPoint.y));
    else
        pFiler->writePoint3d(10, p->m_centerPoint);
    pFiler->writeDouble(40, p->m_width);
    pFiler->writeDouble(41, p->m_viewportHeight);
    if (since(version, WzDwgVersion::AC1007)) pFiler->writeInt16(68, std::int16_t(viewportStatusInLayout(this)));
    pFiler->writeInt16(69, number());
}
