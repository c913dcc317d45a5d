#include "database/scene/WzDbLight.h"

#include <algorithm>
#include <cmath>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbSavedByVersion.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/versions/WzDwgVersion.h"

WZ_DB_DEFINE_MEMBERS(WzDbLight, WzDbEntity, AcDbLight)
WZ_DB_DEFINE_CREATOR(AcDbLight, [] { return WzRxObjectPtr(WzDbLight::createObject()); })

namespace
{
constexpr double kLightOneDegree = 0.017453292519943295;
const char16_t kPhotometricKey[] = u"ADSK_XREC_PHOTOMETRICLIGHTINFO";

WzDbLightImpl* lightImpl(const WzDbLight* p) { return static_cast<WzDbLightImpl*>(WzDbObjectImpl::getImpl(p)); }
const WzDbLightImpl* lightRead(const WzDbLight* p) { return static_cast<const WzDbLightImpl*>(p->requireReadOpen()); }
WzDbLightImpl* lightWrite(const WzDbLight* p)
{
    p->requireWriteOpen();
    return lightImpl(p);
}

bool lightMapSizeValid(std::int32_t size) noexcept
{
    return size >= 64 && size <= 4096 && (size & (size - 1)) == 0;
}

// Shadow maps are powers of two from 64 to 4096: another size read keeps
// the one held. DWG files it in 16 bits, DXF in 32.
struct LightShadowMapSize
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbLightImpl& r)
    {
        const std::int16_t size = pFiler->readInt16();
        if (lightMapSizeValid(size)) r.m_shadow.shadowMapSize = size;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbLightImpl& r) { pFiler->writeInt16(r.m_shadow.shadowMapSize); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbLightImpl& r)
    {
        if (code != 91) return false;
        const std::int32_t size = pFiler->readInt32();
        if (lightMapSizeValid(size)) r.m_shadow.shadowMapSize = std::int16_t(size);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbLightImpl& r) { pFiler->writeInt32(91, r.m_shadow.shadowMapSize); }
};

// A number read from a record of memory or a file's block, refused when it
// is not finite.
double lightFinite(double value)
{
    if (!std::isfinite(value)) throw WzError_DwgObjectImproperlyRead();
    return value;
}

// The photometric block: only the records of memory hold it (flag first).
struct LightPhotometricBlock
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbLightImpl& r)
    {
        if (!pFiler->readBool()) return;
        if (pFiler->readBool())
            r.m_webFile = pFiler->readString();
        else
            r.m_webFile = WzString();
        r.m_intensityUnitKind = pFiler->readInt16();
        r.m_photometricValue = lightFinite(pFiler->readDouble());
        r.m_illuminanceDistance = lightFinite(pFiler->readDouble());
        r.m_colorKind = pFiler->readInt16();
        r.m_colorTemperature = lightFinite(pFiler->readDouble());
        r.m_colorPreset = pFiler->readInt16();
        for (double& v : r.m_webRotation) v = lightFinite(pFiler->readDouble());
        r.m_shadow.shapeKind = pFiler->readInt16();
        for (double& v : r.m_shadow.shapeSizes) v = lightFinite(pFiler->readDouble());
        r.m_shadow.shadowShortValue = pFiler->readInt16();
        r.m_shadow.shadowFlag = pFiler->readInt16() != 0;
        r.m_hasTarget = pFiler->readInt16() != 0;
        for (double* p : {&r.m_storedValue49, &r.m_storedAngle50, &r.m_storedAngle51, &r.m_directionY,
                          &r.m_directionNegX, &r.m_storedAngle55})
            *p = lightFinite(pFiler->readDouble());
        r.m_glyphDisplay = pFiler->readInt16();
        r.m_hasPhotometricData = true;
        // Held in memory only: the undo and page records carry it as well.
        for (double& v : r.m_customColor) v = lightFinite(pFiler->readDouble());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbLightImpl& r)
    {
        pFiler->writeBool(r.m_hasPhotometricData);
        if (!r.m_hasPhotometricData) return;
        pFiler->writeBool(!r.m_webFile.isEmpty());
        if (!r.m_webFile.isEmpty()) pFiler->writeString(r.m_webFile);
        pFiler->writeInt16(std::int16_t(r.m_intensityUnitKind));
        pFiler->writeDouble(r.m_photometricValue);
        pFiler->writeDouble(r.m_illuminanceDistance);
        pFiler->writeInt16(std::int16_t(r.m_colorKind));
        pFiler->writeDouble(r.m_colorTemperature);
        pFiler->writeInt16(std::int16_t(r.m_colorPreset));
        for (double v : r.m_webRotation) pFiler->writeDouble(v);
        pFiler->writeInt16(std::int16_t(r.m_shadow.shapeKind));
        for (double v : r.m_shadow.shapeSizes) pFiler->writeDouble(v);
        pFiler->writeInt16(r.m_shadow.shadowShortValue);
        pFiler->writeInt16(r.m_shadow.shadowFlag ? 1 : 0);
        pFiler->writeInt16(r.m_hasTarget ? 1 : 0);
        for (double v : {r.m_storedValue49, r.m_storedAngle50, r.m_storedAngle51, r.m_directionY, r.m_directionNegX,
                         r.m_storedAngle55})
            pFiler->writeDouble(v);
        pFiler->writeInt16(std::int16_t(r.m_glyphDisplay));
        for (double v : r.m_customColor) pFiler->writeDouble(v);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbLightImpl& r)
    {
        if (pFiler->kind() == WzDbFiler::FileFiler || !r.m_hasPhotometricData) return;
        pFiler->writeBool(295, false);
        if (!r.m_webFile.isEmpty())
            pFiler->writeString(300, r.m_webFile);
        else
            pFiler->writeBool(290, false);
        pFiler->writeInt16(70, std::int16_t(r.m_intensityUnitKind));
        pFiler->writeDouble(40, r.m_photometricValue);
        pFiler->writeDouble(41, r.m_illuminanceDistance);
        pFiler->writeInt16(71, std::int16_t(r.m_colorKind));
        pFiler->writeDouble(42, r.m_colorTemperature);
        pFiler->writeInt16(72, std::int16_t(r.m_colorPreset));
        for (int i = 0; i < 3; ++i) pFiler->writeDouble(43 + i, r.m_webRotation[i]);
        pFiler->writeInt16(73, std::int16_t(r.m_shadow.shapeKind));
        for (int i = 0; i < 3; ++i) pFiler->writeDouble(46 + i, r.m_shadow.shapeSizes[i]);
        pFiler->writeInt16(74, r.m_shadow.shadowShortValue);
        pFiler->writeInt16(75, r.m_shadow.shadowFlag ? 1 : 0);
        pFiler->writeInt16(76, r.m_hasTarget ? 1 : 0);
        pFiler->writeDouble(49, r.m_storedValue49);
        const double angles[5] = {r.m_storedAngle50, r.m_storedAngle51, r.m_directionY, r.m_directionNegX,
                                  r.m_storedAngle55};
        const int codes[5] = {50, 51, 53, 54, 55};
        for (int i = 0; i < 5; ++i) pFiler->writeAngle(codes[i], angles[i]);
        pFiler->writeInt16(77, std::int16_t(r.m_glyphDisplay));
    }
};

#define WZ_ROWS LightFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbLight.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The DXF photometric block after 295, read by position: the group after
// 295 is the web file unless it is 290, then the 23 fields in their order,
// each taking the next group's value whatever its code. It stops at the
// object's end, handing those groups back.
void readLightPhotometricDxf(WzDbDxfFiler* pFiler, WzDbLightImpl& r)
{
    r.m_hasPhotometricData = true;
    if (pFiler->isAtEndOfData()) return;
    if (pFiler->nextGroupCode() == 290)
    {
        pFiler->readBool();
        r.m_webFile = WzString();
    }
    else
        r.m_webFile = pFiler->readStringValue();
    const auto next = [&]() {
        if (pFiler->isAtEndOfData()) return false;
        pFiler->nextGroupCode();
        return true;
    };
    const auto real = [&](double& v) {
        if (!next()) return false;
        const double value = pFiler->readDouble();
        if (std::isfinite(value)) v = value;
        return true;
    };
    const auto angle = [&](double& v) {
        if (!next()) return false;
        const double value = pFiler->readAngle();
        if (std::isfinite(value)) v = value;
        return true;
    };
    const auto int16 = [&](std::int32_t& v) {
        if (!next()) return false;
        v = pFiler->readInt16();
        return true;
    };
    std::int32_t shapeKind = r.m_shadow.shapeKind, shortValue = r.m_shadow.shadowShortValue;
    std::int32_t flag = r.m_shadow.shadowFlag ? 1 : 0, target = r.m_hasTarget ? 1 : 0;
    const bool whole = int16(r.m_intensityUnitKind) && real(r.m_photometricValue) &&
                       real(r.m_illuminanceDistance) && int16(r.m_colorKind) && real(r.m_colorTemperature) &&
                       int16(r.m_colorPreset) && real(r.m_webRotation[0]) && real(r.m_webRotation[1]) &&
                       real(r.m_webRotation[2]) && int16(shapeKind) && real(r.m_shadow.shapeSizes[0]) &&
                       real(r.m_shadow.shapeSizes[1]) && real(r.m_shadow.shapeSizes[2]) && int16(shortValue) &&
                       int16(flag) && int16(target) && real(r.m_storedValue49) && angle(r.m_storedAngle50) &&
                       angle(r.m_storedAngle51) && angle(r.m_directionY) && angle(r.m_directionNegX) &&
                       angle(r.m_storedAngle55) && int16(r.m_glyphDisplay);
    (void)whole;
    r.m_shadow.shapeKind = shapeKind;
    r.m_shadow.shadowShortValue = std::int16_t(shortValue);
    r.m_shadow.shadowFlag = flag != 0;
    r.m_hasTarget = target != 0;
}
} // namespace

WzDbLightImpl::WzDbLightImpl()
{
    m_lightColor.setRGB(255, 255, 255);
}

void WzDbLightImpl::updateDirection() noexcept
{
    const WzGeVector3d d = m_targetLocation - m_position;
    m_directionY = 1.0;
    m_directionNegX = 0.0;
    const double length = std::hypot(d.x, d.y);
    if (!(length > 1e-10) || !std::isfinite(length)) return;
    m_directionY = d.y / length;
    m_directionNegX = -d.x / length;
}

void WzDbLightImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    WzDbEntityImpl::decomposeForSave(pObject, format, version);
    if (before(version, WzDwgVersion::R2000) || (before(version, WzDwgVersion::R2007) && format == 1))
    {
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        pObject->erase(true);
        return;
    }
    if (before(version, WzDwgVersion::R2007)) appendSavedByObjectVersion(pObject);
}

void WzDbLightImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    if (before(version, WzDwgVersion::R2007)) dropSavedByObjectVersion(pObject);
    if (m_extDictId.isNull()) return;
    WzDbObjectPtr pDictObject;
    if (m_extDictId.openObject(pDictObject, WzDb::kForWrite, false) != eOk) return;
    auto* pDict = dynamic_cast<WzDbDictionary*>(pDictObject.get());
    if (!pDict) return;
    WzDbObjectPtr pEntry;
    const WzDbObjectId entryId = pDict->getAt(WzString(kPhotometricKey));
    if (entryId.isNull() || entryId.openObject(pEntry, WzDb::kForWrite, false) != eOk) return;
    const auto* pRecord = dynamic_cast<const WzDbXrecord*>(pEntry.get());
    if (!pRecord) return;
    m_hasPhotometricData = true;
    std::int32_t* const ints[] = {&m_intensityUnitKind, &m_colorKind, &m_colorPreset, &m_shadow.shapeKind};
    const WzResBufPtr pChain = pRecord->dataChain();
    for (WzResBufPtr p = pChain; p; p = p->next())
    {
        try
        {
            const int code = p->typeCode();
            if (code == 300)
                m_webFile = p->stringValue();
            else if (code == 290)
                m_webFile = WzString();
            else if (code >= 70 && code <= 77)
            {
                const std::int16_t v = p->int16Value();
                switch (code)
                {
                case 70: *ints[0] = v; break;
                case 71: *ints[1] = v; break;
                case 72: *ints[2] = v; break;
                case 73: *ints[3] = v; break;
                case 74: m_shadow.shadowShortValue = v; break;
                case 75: m_shadow.shadowFlag = v != 0; break;
                case 76: m_hasTarget = v != 0; break;
                default: m_glyphDisplay = v; break;
                }
            }
            else if ((code >= 40 && code <= 55) && code != 52)
            {
                const double v = p->doubleValue();
                if (!std::isfinite(v)) continue;
                double* const reals[] = {&m_photometricValue, &m_illuminanceDistance, &m_colorTemperature,
                                         &m_webRotation[0], &m_webRotation[1], &m_webRotation[2],
                                         &m_shadow.shapeSizes[0], &m_shadow.shapeSizes[1], &m_shadow.shapeSizes[2],
                                         &m_storedValue49, &m_storedAngle50, &m_storedAngle51, nullptr,
                                         &m_directionY, &m_directionNegX, &m_storedAngle55};
                *reals[code - 40] = v;
            }
        }
        catch (const WzError&)
        {
            // An item of another kind than its code says is passed over; the
            // others still count.
        }
    }
    pDict->removeByKey(WzString(kPhotometricKey));
    if (!pEntry->isErased()) pEntry->erase(true);
    if (pDict->numEntries() == 0)
    {
        pDict->erase(true);
        m_extDictId = WzDbObjectId();
    }
}

WzDbLight::WzDbLight(WzDbLightImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzSmartPtr<WzDbLight> WzDbLight::createObject() { return wzCreateObjectWithImpl<WzDbLight, WzDbLightImpl>(); }

WzString WzDbLight::name() const { return lightRead(this)->m_name; }
void WzDbLight::setName(const WzString& name) { lightWrite(this)->m_name = name; }
std::int32_t WzDbLight::lightType() const { return lightRead(this)->m_lightType; }
void WzDbLight::setLightType(std::int32_t type) { lightWrite(this)->m_lightType = type; }
bool WzDbLight::isOn() const { return lightRead(this)->m_isOn; }
void WzDbLight::setOn(bool on) { lightWrite(this)->m_isOn = on; }
WzCmColor WzDbLight::lightColor() const { return lightRead(this)->m_lightColor; }
void WzDbLight::setLightColor(const WzCmColor& color) { lightWrite(this)->m_lightColor = color; }
double WzDbLight::intensity() const { return lightRead(this)->m_intensity; }
void WzDbLight::setIntensity(double intensity) { lightWrite(this)->m_intensity = intensity; }
LightShadowSettings WzDbLight::shadowSettings() const { return lightRead(this)->m_shadow; }
LightAttenuation WzDbLight::attenuation() const { return lightRead(this)->m_attenuation; }
void WzDbLight::setAttenuation(const LightAttenuation& attenuation) { lightWrite(this)->m_attenuation = attenuation; }
double WzDbLight::hotspotAngle() const { return lightRead(this)->m_hotspotAngle; }
double WzDbLight::falloffAngle() const { return lightRead(this)->m_falloffAngle; }
WzGePoint3d WzDbLight::position() const { return lightRead(this)->m_position; }
WzGePoint3d WzDbLight::targetLocation() const { return lightRead(this)->m_targetLocation; }
bool WzDbLight::hasPhotometricData() const { return lightRead(this)->m_hasPhotometricData; }
double WzDbLight::photometricValue() const { return lightRead(this)->m_photometricValue; }
WzString WzDbLight::webFile() const { return lightRead(this)->m_webFile; }
double WzDbLight::directionY() const { return lightRead(this)->m_directionY; }
double WzDbLight::directionNegX() const { return lightRead(this)->m_directionNegX; }

void WzDbLight::setShadowSettings(const LightShadowSettings& settings)
{
    WzDbLightImpl* p = lightWrite(this);
    p->m_shadow = settings;
    const auto nearZero = [](double v) { return std::fabs(v) <= 1e-10; };
    const bool neutral = (lightMapSizeValid(settings.shadowMapSize) || settings.shadowMapSize == 256) &&
                         settings.shadowShortValue == 16 && !settings.shadowFlag && settings.shapeKind == 4 &&
                         nearZero(settings.shapeSizes[0]) && nearZero(settings.shapeSizes[1]) &&
                         nearZero(settings.shapeSizes[2]);
    if (!neutral) p->m_hasPhotometricData = true;
}

void WzDbLight::setHotspotAndFalloff(double hotspot, double falloff)
{
    WzDbLightImpl* p = lightWrite(this);
    if (hotspot >= falloff) falloff = hotspot + kLightOneDegree;
    p->m_hotspotAngle = std::clamp(hotspot, 0.0, 2.775073510670984);
    p->m_falloffAngle = std::clamp(falloff, kLightOneDegree, 2.792526803190927);
}

void WzDbLight::setPosition(const WzGePoint3d& position)
{
    WzDbLightImpl* p = lightWrite(this);
    p->m_position = position;
    p->updateDirection();
}

void WzDbLight::setTargetLocation(const WzGePoint3d& target)
{
    WzDbLightImpl* p = lightWrite(this);
    p->m_targetLocation = target;
    p->updateDirection();
}

void WzDbLight::setLightDirection(const WzGeVector3d& direction)
{
    WzDbLightImpl* p = lightWrite(this);
    p->m_targetLocation = p->m_position + direction;
    p->updateDirection();
}

WzGiDrawable::DrawableType WzDbLight::drawableType() const
{
    return DrawableType(lightRead(this)->m_lightType);
}

WzResult WzDbLight::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDbLightImpl* p = lightWrite(this);
    p->m_targetLocation.transformBy(xform);
    p->m_position.transformBy(xform);
    p->updateDirection();
    if (p->m_lightType != 1)
    {
        double scale = 0.0;
        for (int c = 0; c < 3; ++c)
            scale = std::max(scale, std::sqrt(xform(0, c) * xform(0, c) + xform(1, c) * xform(1, c) +
                                              xform(2, c) * xform(2, c)));
        for (double* v : {&p->m_attenuation.endLimit, &p->m_attenuation.startLimit, &p->m_shadow.shapeSizes[0],
                          &p->m_shadow.shapeSizes[1], &p->m_shadow.shapeSizes[2]})
            *v *= scale;
    }
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbLight::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDwgFields(pFiler);
    if (result != eOk) return result;
    return wzfields::readDwgRows(pFiler, *lightImpl(this), LightFieldRows{});
}

void WzDbLight::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    const WzDbLightImpl* p = lightRead(this);
    WzDbEntity::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, *p, LightFieldRows{});
}

WzResult WzDbLight::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbLight"))) return eOk;
    WzDbLightImpl* p = lightImpl(this);
    bool versionRead = false, startRead = false, endRead = false;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 90 && versionRead)
        {
            // Files of 2000 give the colour as a second 90 where later
            // releases give 63.
            p->m_lightColor.setColor(std::uint32_t(pFiler->readInt32()));
            continue;
        }
        if (code == 295)
        {
            pFiler->readBool();
            readLightPhotometricDxf(pFiler, *p);
            continue;
        }
        versionRead = versionRead || code == 90;
        startRead = startRead || code == 41;
        endRead = endRead || code == 42;
        wzfields::readDxfGroupRows(pFiler, code, *p, LightFieldRows{});
    }
    if (!startRead) p->m_attenuation.startLimit = 1.0;
    if (!endRead) p->m_attenuation.endLimit = 10.0;
    return eOk;
}

void WzDbLight::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    const WzDbLightImpl* p = lightRead(this);
    WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbLight"));
    wzfields::writeDxfTable(pFiler, *p, LightFieldRows{});
}
