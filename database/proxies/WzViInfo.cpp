#include "database/proxies/WzViInfo.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbRecordReadChecks.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WzViInfo::WzViInfo() = default;

void WzViInfo::readDwgFields(WzDbDwgFiler* pFiler, const WzDbObject* pOwner)
{
    m_center = finiteFieldValue(pFiler->readPoint2d(), WzGePoint2d(), pOwner, pFiler, u"View center");
    m_target = pFiler->readPoint3d();
    m_viewDirection = pFiler->readVector3d();
    m_twist = finiteFieldValue(pFiler->readDouble(), 0.0, pOwner, pFiler, u"Twist angle");
    m_lensLength = finiteFieldValue(pFiler->readDouble(), 50.0, pOwner, pFiler, u"Lens length");
    m_frontClip = finiteFieldValue(pFiler->readDouble(), 0.0, pOwner, pFiler, u"Front clip");
    m_backClip = finiteFieldValue(pFiler->readDouble(), 0.0, pOwner, pFiler, u"Back clip");
    const std::uint8_t bits[4] = {kPerspective, kFrontClip, kBackClip, kFrontClipAtEye};
    for (std::uint8_t bit : bits) m_viewMode = std::uint8_t(pFiler->readBool() ? (m_viewMode | bit) : (m_viewMode & ~bit));
    const int version = pFiler->fileVersion();
    // Files before 2000 have no render mode: they read as 0.
    m_renderMode = since(version, WzDwgVersion::R2000) ? pFiler->readUInt8() : std::uint8_t(0);
    if (before(version, WzDwgVersion::R2007)) return;
    m_backgroundId = pFiler->readSoftPointerId();
    m_visualStyleId = pFiler->readHardPointerId();
    m_defaultLightingOn = pFiler->readBool();
    m_defaultLightingType = pFiler->readUInt8();
    m_brightness = finiteFieldValue(pFiler->readDouble(), 0.0, pOwner, pFiler, u"Brightness");
    m_contrast = finiteFieldValue(pFiler->readDouble(), 0.0, pOwner, pFiler, u"Contrast");
    m_ambientLightColor.readDwg(pFiler);
    m_sunId = pFiler->readHardOwnershipId();
}

void WzViInfo::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    pFiler->writePoint2d(m_center);
    pFiler->writePoint3d(m_target);
    pFiler->writeVector3d(m_viewDirection);
    pFiler->writeDouble(m_twist);
    pFiler->writeDouble(m_lensLength);
    pFiler->writeDouble(m_frontClip);
    pFiler->writeDouble(m_backClip);
    for (std::uint8_t bit : {kPerspective, kFrontClip, kBackClip, kFrontClipAtEye}) pFiler->writeBool((m_viewMode & bit) != 0);
    const int version = pFiler->fileVersion();
    if (since(version, WzDwgVersion::R2000)) pFiler->writeUInt8(m_renderMode);
    if (before(version, WzDwgVersion::R2007))
    {
        if (since(version, WzDwgVersion::R13)) pFiler->addReference(m_sunId, WzDb::kHardOwnershipRef);
        return;
    }
    pFiler->writeSoftPointerId(m_backgroundId);
    pFiler->writeHardPointerId(m_visualStyleId);
    pFiler->writeBool(m_defaultLightingOn);
    pFiler->writeUInt8(m_defaultLightingType);
    pFiler->writeDouble(m_brightness);
    pFiler->writeDouble(m_contrast);
    m_ambientLightColor.writeDwg(pFiler);
    pFiler->writeHardOwnershipId(m_sunId);
}

void WzViInfo::audit(WzDbObject* pOwner, WzAuditInfo* pAudit)
{
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    std::int32_t failed = 0;
    auto report = [&](const WzString& value, const WzString& validation, const WzString& defaultText) {
        ++failed;
        pAudit->reportError(pOwner, value, validation, defaultText);
    };
    // Negated tests let NaN fail them too.
    if (!(m_height > 1e-10))
    {
        report(formatMessageArgs(eViewHeight, m_height), WzString(messageText(eNotPositive)),
               formatMessageArgs(eSetToReal, 1.0));
        if (fix) m_height = 1.0;
    }
    if (!(m_lensLength > 1e-10))
    {
        report(formatMessageArgs(eLensLength, m_lensLength), WzString(messageText(eNotPositive)),
               formatMessageArgs(eSetToReal, 50.0));
        if (fix) m_lensLength = 50.0;
    }
    const WzGeVector3d& d = m_viewDirection;
    const bool huge = !(std::fabs(d.x) <= 1e100 && std::fabs(d.y) <= 1e100 && std::fabs(d.z) <= 1e100);
    if (huge || d.length() <= 0.001)
    {
        report(WzString(messageText(eViewDirection)), WzString(messageText(eInvalid)),
               WzString(messageText(eSetToZAxis)));
        if (fix) m_viewDirection = WzGeVector3d(0.0, 0.0, 1.0);
    }
    if (m_viewMode >= 32)
    {
        const int fixed = m_viewMode & 0x1F;
        report(formatMessageArgs(eViewMode, int(m_viewMode)), WzString(messageText(eInvalid)),
               formatMessageArgs(eSetToHex, fixed));
        if (fix) m_viewMode = std::uint8_t(fixed);
    }
    if (m_renderMode > 6)
    {
        report(formatMessageArgs(eRenderMode, int(m_renderMode)), formatMessageArgs(eNotIntegerRange, 0, 6),
               formatMessageArgs(eSetToInteger, 0));
        if (fix) m_renderMode = 0;
    }
    if (!(std::fabs(m_twist) <= 1e100))
    {
        report(formatMessageArgs(eTwistAngle, m_twist), WzString(messageText(eInvalid)),
               formatMessageArgs(eSetToReal, 0.0));
        if (fix) m_twist = 0.0;
    }
    if (failed == 0) return;
    pAudit->errorsFound(failed);
    if (fix) pAudit->errorsFixed(failed);
}

WzDbObjectId visualStyleIdByName(const WzDbObject* pObject, const char16_t* name)
{
    WzDbDatabase* pDb = pObject ? pObject->database() : nullptr;
    if (!pDb) return WzDbObjectId();
    try
    {
        const WzDbObjectPtr pDictObject = pDb->visualStyleDictionaryId(false).open(WzDb::kForRead);
        const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pDictObject.get());
        WzDbObjectId id;
        return pDict && pDict->getAt(WzString(name), id) ? id : WzDbObjectId();
    }
    // A damaged named objects dictionary has no visual styles to give.
    catch (const WzError&)
    {
        return WzDbObjectId();
    }
}

void WzViInfo::assignVisualStyle(const WzDbObject* pOwner, int version)
{
    if (!m_visualStyleId.isNull() || !pOwner || !pOwner->database()) return;
    static const char16_t* const kNames[] = {u"2dWireframe", u"Wireframe",     u"Hidden",          u"Flat",
                                             u"Gouraud",     u"FlatWithEdges", u"GouraudWithEdges"};
    if (before(version, WzDwgVersion::R2007))
        m_visualStyleId = visualStyleIdByName(pOwner, kNames[m_renderMode <= 6 ? m_renderMode : 0]);
    else
    {
        m_visualStyleId = visualStyleIdByName(pOwner, kNames[0]);
        m_renderMode = 0;
    }
}
