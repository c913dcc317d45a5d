#include "database/scene/WzDbSun.h"

#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbSavedByVersion.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbSun, WzDbObject, AcDbSun)
WZ_DB_DEFINE_CREATOR(AcDbSun, &WzDbSun::pseudoConstructor)

namespace
{
WzDbSunImpl* sunImpl(const WzDbSun* p) { return static_cast<WzDbSunImpl*>(WzDbObjectImpl::getImpl(p)); }

const WzDbSunImpl* sunRead(const WzDbSun* p) { return static_cast<const WzDbSunImpl*>(p->requireReadOpen()); }

WzDbSunImpl* sunWrite(const WzDbSun* p)
{
    p->requireWriteOpen();
    return sunImpl(p);
}

// Shadow maps are powers of two from 64 to 4096; another size read keeps
// the one held.
void takeShadowMapSize(LightShadowSettings& shadow, std::int16_t size)
{
    if (size >= 64 && size <= 4096 && (size & (size - 1)) == 0) shadow.shadowMapSize = size;
}
} // namespace

WzDbSunImpl::WzDbSunImpl()
{
    m_sunColor.setRGB(255, 255, 255);
}

void WzDbSunImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    if (before(version, WzDwgVersion::R13) || (before(version, WzDwgVersion::R2007) && format == 1))
    {
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        pObject->erase(true);
        return;
    }
    if (before(version, WzDwgVersion::R2007)) appendSavedByObjectVersion(pObject);
}

void WzDbSunImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    if (before(version, WzDwgVersion::R2007)) dropSavedByObjectVersion(pObject);
}

WzDbSun::WzDbSun(WzDbSunImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbSun> WzDbSun::createObject()
{
    return wzCreateObjectWithImpl<WzDbSun, WzDbSunImpl>();
}

WzRxObjectPtr WzDbSun::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

bool WzDbSun::isOn() const { return sunRead(this)->m_isOn; }
void WzDbSun::setOn(bool on) { sunWrite(this)->m_isOn = on; }
double WzDbSun::intensity() const { return sunRead(this)->m_intensity; }
void WzDbSun::setIntensity(double intensity) { sunWrite(this)->m_intensity = intensity; }
WzCmColor WzDbSun::sunColor() const { return sunRead(this)->m_sunColor; }
void WzDbSun::setSunColor(const WzCmColor& color) { sunWrite(this)->m_sunColor = color; }
LightShadowSettings WzDbSun::shadowSettings() const { return sunRead(this)->m_shadow; }
void WzDbSun::setShadowSettings(const LightShadowSettings& settings) { sunWrite(this)->m_shadow = settings; }

void WzDbSun::setDateTime(std::int32_t julianDay, std::uint32_t milliseconds)
{
    WzDbSunImpl* p = sunWrite(this);
    p->m_julianDay = julianDay;
    p->m_milliseconds = milliseconds;
}

void WzDbSun::dateTime(std::int32_t& julianDay, std::uint32_t& milliseconds) const
{
    const WzDbSunImpl* p = sunRead(this);
    julianDay = p->m_julianDay;
    milliseconds = p->m_milliseconds;
}

void WzDbSun::setDaylightSaving(bool on) { sunWrite(this)->m_daylightSaving = on; }
bool WzDbSun::isDaylightSaving() const { return sunRead(this)->m_daylightSaving; }

const WzRxClass* WzDbSun::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

WzResult WzDbSun::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbSunImpl* p = sunImpl(this);
    if (pFiler->readInt32() < 1) return eOk;
    p->m_isOn = pFiler->readBool();
    p->m_sunColor.readDwg(pFiler);
    p->m_intensity = pFiler->readDouble();
    p->m_shadow.shadowsOn = pFiler->readBool();
    p->m_julianDay = pFiler->readInt32();
    const std::uint32_t ms = std::uint32_t(pFiler->readInt32());
    p->m_milliseconds = ms >= 86400000u ? 86399999u : ms;
    p->m_daylightSaving = pFiler->readBool();
    p->m_shadow.shadowMode = pFiler->readInt32();
    takeShadowMapSize(p->m_shadow, pFiler->readInt16());
    p->m_shadow.shadowByteValue = pFiler->readUInt8();
    return eOk;
}

void WzDbSun::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    const WzDbSunImpl* p = sunRead(this);
    WzDbObject::writeDwgFields(pFiler);
    pFiler->writeInt32(1);
    pFiler->writeBool(p->m_isOn);
    p->m_sunColor.writeDwg(pFiler);
    pFiler->writeDouble(p->m_intensity);
    pFiler->writeBool(p->m_shadow.shadowsOn);
    pFiler->writeInt32(p->m_julianDay);
    pFiler->writeInt32(std::int32_t(p->m_milliseconds));
    pFiler->writeBool(p->m_daylightSaving);
    pFiler->writeInt32(p->m_shadow.shadowMode);
    pFiler->writeInt16(p->m_shadow.shadowMapSize);
    pFiler->writeUInt8(p->m_shadow.shadowByteValue);
}

WzResult WzDbSun::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbSun"))) return eOk;
    WzDbSunImpl* p = sunImpl(this);
    while (!pFiler->isAtEndOfData())
    {
        switch (pFiler->nextGroupCode())
        {
        case 90: pFiler->readInt32(); break;
        case 290: p->m_isOn = pFiler->readBool(); break;
        case 63:
        case 421:
        case 431:
            pFiler->pushBackGroup();
            p->m_sunColor.readDxf(pFiler, 1);
            break;
        case 40: p->m_intensity = pFiler->readDouble(); break;
        case 291: p->m_shadow.shadowsOn = pFiler->readBool(); break;
        case 91: p->m_julianDay = pFiler->readInt32(); break;
        case 92: p->m_milliseconds = std::uint32_t(pFiler->readInt32()); break;
        case 292: p->m_daylightSaving = pFiler->readBool(); break;
        case 70: p->m_shadow.shadowMode = pFiler->readInt16(); break;
        case 71: takeShadowMapSize(p->m_shadow, pFiler->readInt16()); break;
        case 280: p->m_shadow.shadowByteValue = pFiler->readUInt8(); break;
        default: break;
        }
    }
    return eOk;
}

void WzDbSun::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    const WzDbSunImpl* p = sunRead(this);
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbSun"));
    pFiler->writeInt32(90, 1);
    pFiler->writeBool(290, p->m_isOn);
    p->m_sunColor.writeDxf(pFiler, 1);
    pFiler->writeDouble(40, p->m_intensity);
    pFiler->writeBool(291, p->m_shadow.shadowsOn);
    pFiler->writeInt32(91, p->m_julianDay);
    pFiler->writeInt32(92, std::int32_t(p->m_milliseconds));
    pFiler->writeBool(292, p->m_daylightSaving);
    pFiler->writeUInt16(70, std::uint16_t(p->m_shadow.shadowMode));
    pFiler->writeUInt16(71, std::uint16_t(p->m_shadow.shadowMapSize));
    pFiler->writeUInt8(280, p->m_shadow.shadowByteValue);
}
