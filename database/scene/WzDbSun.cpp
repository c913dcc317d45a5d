/*
 * Holds a drawing's sun: its light and shadow settings, its date and time, its place in the sky
 * and the sky settings that go with it. Filing works on a temporary copy of the fields, which is
 * stored back after a read. The position is cached with the inputs it belongs to, so getters bring
 * it up to date on demand and setters may override it. Sky settings are not fields of the sun but
 * groups of an xrecord in its extension dictionary, read and written in one fixed order. For
 * display, all of this is passed on to light traits.
 */
#include "database/scene/WzDbSun.h"

#include <cmath>
#include <cstring>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbXrecDxfFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbSavedByVersion.h"
#include "database/scene/WzDbSkyBackground.h"
#include "gi/WzGiRenderTraits.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbSun, WzDbObject, AcDbSun)
WZ_DB_DEFINE_CREATOR(AcDbSun, &WzDbSun::pseudoConstructor)

namespace
{
// Gives the implementation without an open check and, even from a const sun, writable. The
// position getters need that to update their cache, and they make the read check separately.
WzDbSunImpl* sunImpl(const WzDbSun* p) { return static_cast<WzDbSunImpl*>(WzDbObjectImpl::getImpl(p)); }

const WzDbSunImpl* sunRead(const WzDbSun* p) { return static_cast<const WzDbSunImpl*>(p->requireReadOpen()); }

WzDbSunImpl* sunWrite(const WzDbSun* p)
{
    // The check has to come before the pointer is handed out, so that no setter can change a sun
    // that is not open for writing.
    p->requireWriteOpen();
    return sunImpl(p);
}

// Shadow maps are powers of two from 64 to 4096; another size read keeps
// the one held.
void takeShadowMapSize(LightShadowSettings& shadow, std::int16_t size)
{
    // A power of two shares no bit with the number below it: 256 & 255 is 0, so 256 is taken,
    // while 300 & 299 is 296, so 300 is dropped. The range test also keeps out zero and negative
    // sizes.
    if (size >= 64 && size <= 4096 && (size & (size - 1)) == 0) shadow.shadowMapSize = size;
}

// The sun's fields as filed: a read fills it and the sun takes it only once
// the whole record was read. The sun never refused numbers that are not
// finite, so the rows take them as they come.
struct SunFiling
{
    static constexpr bool kChecksItsNumbers = true;

    // Starts from the values the sun holds, which serves both directions: a write files them as
    // they are, and a read leaves in place whatever the record does not give.
    explicit SunFiling(const WzDbSunImpl& sun)
        : pSun(&sun), isOn(sun.m_isOn), color(sun.m_sunColor), intensity(sun.m_intensity), shadow(sun.m_shadow),
          julianDay(sun.m_julianDay), milliseconds(sun.m_milliseconds), daylightSaving(sun.m_daylightSaving),
          mapSizeRead(sun.m_shadow.shadowMapSize)
    {
    }
    const WzDbObjectImpl* filedObject() const noexcept { return pSun; }
    // The version and mapSizeRead are not copied: the first belongs to the record, and the second
    // reaches the sun only through the size check, as part of the shadow settings.
    void store(WzDbSunImpl& sun) const
    {
        sun.m_isOn = isOn;
        sun.m_sunColor = color;
        sun.m_intensity = intensity;
        sun.m_shadow = shadow;
        sun.m_julianDay = julianDay;
        sun.m_milliseconds = milliseconds;
        sun.m_daylightSaving = daylightSaving;
    }

    // Not owned; the sun has to outlive this copy.
    const WzDbSunImpl* pSun;
    // Written as 1; a read stops after a lower one.
    std::int32_t version = 1;
    bool isOn;
    WzCmColor color;
    double intensity;
    LightShadowSettings shadow;
    std::int32_t julianDay;
    std::uint32_t milliseconds;
    bool daylightSaving;
    // The map size before it is checked. It is kept apart from shadow so that an unsuitable number
    // never replaces the size held there.
    std::int16_t mapSizeRead;
};

struct SunColorStep
{
    static void readDwg(WzDbDwgFiler* pFiler, SunFiling& r) { r.color.readDwg(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const SunFiling& r) { r.color.writeDwg(pFiler); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, SunFiling& r)
    {
        // These are the colour groups 62, 420 and 430 raised by the offset 1 that readDxf and
        // writeDxf are given.
        if (code != 63 && code != 421 && code != 431) return false;
        // The colour's reader wants to see the group code itself, so the group just fetched is put
        // back first.
        pFiler->pushBackGroup();
        r.color.readDxf(pFiler, 1);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const SunFiling& r) { r.color.writeDxf(pFiler, 1); }
};

// A time of day past the day's end is the day's last millisecond, in DWG
// and DXF alike (the position's reductions need no such bound, but a sun
// should not hold a time no clock shows).
struct SunTimeOfDay
{
    template <class F> static void after(F*, SunFiling& r)
    {
        // A day has 24 * 60 * 60 * 1000 = 86400000 milliseconds, numbered from 0, so 86400000
        // itself already becomes 86399999.
        if (r.milliseconds >= 86400000u) r.milliseconds = 86399999u;
    }
};

struct SunShadowMapSize
{
    static void after(WzDbDwgFiler*, SunFiling& r) { takeShadowMapSize(r.shadow, r.mapSizeRead); }
    // Nothing is left to do for DXF, where SunShadowDxfStep checks the size as it reads group 71.
    static void after(WzDbDxfFiler*, SunFiling&) {}
};

// The shadow mode and map size: 16-bit groups read signed and written
// unsigned.
struct SunShadowDxfStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, SunFiling& r)
    {
        // One step serves both groups, in either order. A map size that is refused still counts as
        // a group taken, so it does not end the read.
        if (code == 70)
            r.shadow.shadowMode = pFiler->readInt16();
        else if (code == 71)
            takeShadowMapSize(r.shadow, pFiler->readInt16());
        else
            return false;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const SunFiling& r)
    {
        pFiler->writeUInt16(70, std::uint16_t(r.shadow.shadowMode));
        pFiler->writeUInt16(71, std::uint16_t(r.shadow.shadowMapSize));
    }
};

#define WZ_ROWS SunFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbSun.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The sun's filing (WzDbFiledClass.h): its reads fill a SunFiling, which
// the sun takes once the record was read; a DXF read takes the groups up to
// the end of the object's data (the class version is not checked).
struct SunFiledClass
{
    using Impl = WzDbSunImpl;
    using Rows = SunFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbSun";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
    // Built anew for a filing, so nothing from an earlier read can linger in it.
    static SunFiling filed(const WzDbSunImpl* p) { return SunFiling(*p); }
    static void store(const SunFiling& r, WzDbSunImpl& sun) { r.store(sun); }
};
} // namespace

WzGiShadowParameters wzShadowParametersOf(const LightShadowSettings& shadow)
{
    WzGiShadowParameters out;
    // A plain copy, member by member, into the graphics system's record; later changes to the
    // settings do not reach it.
    out.m_shadowsOn = shadow.shadowsOn;
    out.m_softness = shadow.shadowByteValue;
    out.m_thirdFlag = shadow.shadowFlag;
    out.m_shadowType = shadow.shadowMode;
    out.m_mapSize = std::uint16_t(shadow.shadowMapSize);
    out.m_sixteenBitValue = std::uint16_t(shadow.shadowShortValue);
    out.m_thirtyTwoBitValue = shadow.shapeKind;
    // The shape's three sizes travel as they are held.
    static_assert(sizeof(out.m_extra) == sizeof(shadow.shapeSizes));
    // The assertion above ties both arrays to one size in bytes, so this copy cannot run past
    // either of them if one is changed.
    std::memcpy(out.m_extra, shadow.shapeSizes, sizeof(out.m_extra));
    return out;
}

WzDbSunImpl::WzDbSunImpl()
{
    m_sunColor.setRGB(255, 255, 255);
}

void WzDbSunImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    // A release before R13 loses the sun in either format, and one before R2007 loses it when
    // format is 1. For the other format before R2007 the sun stays and gets the marker, and from
    // R2007 on it is saved as it is.
    if (before(version, WzDwgVersion::R13) || (before(version, WzDwgVersion::R2007) && format == 1))
    {
        // Erasing changes the object, so it has to be open for writing first.
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        pObject->erase(true);
        // Leaves early so that an erased sun is not given the marker as well.
        return;
    }
    if (before(version, WzDwgVersion::R2007)) appendSavedByObjectVersion(pObject);
}

void WzDbSunImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    // The counterpart of decomposeForSave: the marker added for these versions is taken out again,
    // so it does not stay in the extended data of the loaded sun.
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

// The light and shadow settings are not inputs of the position, so changing them leaves the cached
// azimuth, altitude and direction valid.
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
    // Nothing is recomputed here. The date and time are position inputs, so the next getter
    // notices the difference and works the position out again.
    p->m_julianDay = julianDay;
    p->m_milliseconds = milliseconds;
}

void WzDbSun::dateTime(std::int32_t& julianDay, std::uint32_t& milliseconds) const
{
    const WzDbSunImpl* p = sunRead(this);
    julianDay = p->m_julianDay;
    milliseconds = p->m_milliseconds;
}

// Also a position input, with the same delayed effect as a new date.
void WzDbSun::setDaylightSaving(bool on) { sunWrite(this)->m_daylightSaving = on; }
bool WzDbSun::isDaylightSaving() const { return sunRead(this)->m_daylightSaving; }

namespace
{
// Degrees in one radian, 180 / pi.
constexpr double kSunDegrees = 57.29577951308232;

// The inputs of the position as they are now; 122 outside a drawing.
WzSunPositionInputs sunInputs(const WzDbSun* pSun, const WzDbSunImpl* p)
{
    WzDbDatabase* pDb = pSun->database();
    if (!pDb) throw WzError(eNoDatabase);
    WzSunPositionInputs in;
    in.julianDay = p->m_julianDay;
    in.milliseconds = p->m_milliseconds;
    in.daylightSaving = p->m_daylightSaving;
    // Place, time zone and north come from the drawing at the time of the call. A change to one of
    // these variables is therefore noticed by comparison, without the drawing having to notify the
    // sun.
    in.longitude = pDb->getLONGITUDE();
    in.latitude = pDb->getLATITUDE();
    in.timeZone = pDb->getTIMEZONE();
    in.northDirection = pDb->getNORTHDIRECTION();
    return in;
}

// The cache step: the inputs stored when they changed; with recompute the
// position is worked out again from them.
void sunCacheStep(const WzDbSun* pSun, WzDbSunImpl* p, bool recompute)
{
    const WzSunPositionInputs in = sunInputs(pSun, p);
    // Unchanged inputs keep the position as it stands, whether it was computed or set by hand.
    if (p->m_positionValid && in == p->m_positionInputs) return;
    // Stored before the position is worked out, for two reasons. A setter that passes recompute
    // false marks its own value as belonging to these inputs, so the value lasts until one of them
    // changes. And a date that cannot be computed is reported once, not at every call, because the
    // next call finds the same inputs.
    p->m_positionInputs = in;
    p->m_positionValid = true;
    if (!recompute) return;
    if (wzComputeSunPosition(in, p->m_position)) return;
    // A date the zone moves out of the calendar: reported, and the default
    // date stands in.
    if (WzDbHostAppServices* pHost = pSun->database()->appServices())
        pHost->warning(pSun, WzString(u"The sun's date lies outside the calendar; its default date is used"));
    // Only the date, time and daylight saving are replaced; place, zone and north stay those of
    // the drawing. The cache keeps the sun's real inputs, so correcting the date triggers a fresh
    // computation.
    WzSunPositionInputs fallback = in;
    fallback.julianDay = WzDbSunImpl().m_julianDay;
    fallback.milliseconds = WzDbSunImpl().m_milliseconds;
    fallback.daylightSaving = false;
    wzComputeSunPosition(fallback, p->m_position);
}
} // namespace

double WzDbSun::azimuth() const
{
    WzDbSunImpl* p = sunImpl(this);
    // Called for its check alone: the sun must be open for reading before the cache is touched.
    sunRead(this);
    sunCacheStep(this, p, true);
    return p->m_position.azimuth;
}

double WzDbSun::altitude() const
{
    WzDbSunImpl* p = sunImpl(this);
    sunRead(this);
    sunCacheStep(this, p, true);
    return p->m_position.altitude;
}

WzGeVector3d WzDbSun::sunDirection() const
{
    WzDbSunImpl* p = sunImpl(this);
    sunRead(this);
    sunCacheStep(this, p, true);
    return p->m_position.direction;
}

WzResult WzDbSun::setAzimuth(double azimuth)
{
    // Written as a negated range so that a NaN, which fails both comparisons, is refused along
    // with values beyond pi. The refusal comes before the write check and leaves the sun
    // unchanged.
    if (!(azimuth >= -3.14159265358979323846 && azimuth <= 3.14159265358979323846)) return eInvalidInput;
    WzDbSunImpl* p = sunWrite(this);
    // Records the current inputs without computing, so the next getter does not overwrite the
    // value set below.
    sunCacheStep(this, p, false);
    p->m_position.azimuth = azimuth;
    // The direction depends on both angles and has to follow, or sunDirection() would still give
    // the old one. The north direction is the one the cache step has just stored.
    p->m_position.direction = wzSunDirectionOf(azimuth, p->m_position.altitude, p->m_positionInputs.northDirection);
    return eOk;
}

WzResult WzDbSun::setAltitude(double altitude)
{
    // Limits of a quarter turn up or down; the form of the test refuses NaN as well.
    if (!(altitude >= -1.5707963267948966 && altitude <= 1.5707963267948966)) return eInvalidInput;
    WzDbSunImpl* p = sunWrite(this);
    sunCacheStep(this, p, false);
    p->m_position.altitude = altitude;
    p->m_position.direction = wzSunDirectionOf(p->m_position.azimuth, altitude, p->m_positionInputs.northDirection);
    return eOk;
}

void WzDbSun::setSunDirection(const WzGeVector3d& direction)
{
    WzDbSunImpl* p = sunWrite(this);
    // Has to come first: it brings m_positionInputs up to date, and the north direction used below
    // is read from there.
    sunCacheStep(this, p, false);
    // The vector is kept at the length given. The angles depend only on the ratios of its
    // components.
    p->m_position.direction = direction;
    // (-x, y, z) turned back by the north direction, then by the azimuth.
    const double north = -p->m_positionInputs.northDirection;
    const double px = -direction.x, py = direction.y;
    const double x1 = px * std::cos(north) - py * std::sin(north);
    const double y1 = px * std::sin(north) + py * std::cos(north);
    // In radians, as the sine and cosine below need it. With north 0 the direction (1, 0, 1) gives
    // x1 = -1 and y1 = 0, so this is -atan2(-1, 0) = pi/2.
    const double azimuth = -std::atan2(x1, y1);
    p->m_position.azimuth = azimuth * kSunDegrees;
    // Turning by the azimuth lays the horizontal part along y, so y2 is its length. In the same
    // example y2 is 1, and atan2(1, 1) makes the altitude an eighth of a turn.
    const double y2 = -x1 * std::sin(azimuth) + y1 * std::cos(azimuth);
    p->m_position.altitude = std::atan2(direction.z, y2) * kSunDegrees;
}

namespace
{
// Shared by skyParameters and setSkyParameters, which must agree on the key.
const char16_t kSkyInfoKey[] = u"ADSK_XREC_SKYINFO";

// The next group of the sky xrecord must have the code; false at the data's
// end or on another code.
bool skyGroupIs(WzDbDxfFiler& filer, int code)
{
    // The end is tested first, so no group is asked for past the data. The call takes the code
    // from the filer, which leaves it ready for the value to be read.
    return !filer.isAtEndOfData() && filer.nextGroupCode() == code;
}

bool readSkyReal(WzDbDxfFiler& filer, int code, double& value)
{
    // On a missing group the value stays as it was.
    if (!skyGroupIs(filer, code)) return false;
    value = filer.readDouble();
    return true;
}

// A colour starts at its 62 (with the offset); true colour and names follow
// as the colour's own reader takes them.
bool readSkyColor(WzDbDxfFiler& filer, int offset, WzCmEntityColor& color)
{
    if (!skyGroupIs(filer, 62 + offset)) return false;
    // Put back because the colour's reader starts from the group code, as in SunColorStep.
    filer.pushBackGroup();
    WzCmColor read;
    read.readDxf(&filer, offset);
    color = read.entityColor();
    return true;
}

void writeSkyColor(WzDbDxfFiler& filer, int offset, const WzCmEntityColor& color)
{
    WzCmColor written;
    written.setColor(color.color());
    written.writeDxf(&filer, offset);
}

// The settings after the first 70, in their order; false when one is missing
// or another code stands in its place.
bool readSkyGroups(WzDbDxfFiler& filer, WzGiSkyParameters& d)
{
    d.m_setting70 = filer.readInt16() != 0;
    // The order of the calls is the order of the record, and the first mismatch stops the chain.
    // By then some members may already be filled, which is why the caller passes a working copy.
    if (!readSkyReal(filer, 40, d.m_setting40) || !readSkyReal(filer, 41, d.m_setting41) ||
        !readSkyReal(filer, 42, d.m_setting42) || !readSkyReal(filer, 43, d.m_setting43))
        return false;
    // The bools of groups 291 and 293 are read and dropped: they have to be stepped over to reach
    // what follows. setSkyParameters writes both as false to keep their places.
    if (!readSkyColor(filer, 0, d.m_color62) || !skyGroupIs(filer, 291)) return false;
    (void)filer.readBool();
    if (!readSkyColor(filer, 1, d.m_color63) || !skyGroupIs(filer, 293)) return false;
    (void)filer.readBool();
    if (!skyGroupIs(filer, 71)) return false;
    d.m_setting71 = filer.readInt16() != 0;
    if (!readSkyReal(filer, 44, d.m_setting44) || !readSkyReal(filer, 45, d.m_setting45) ||
        !readSkyReal(filer, 46, d.m_setting46) || !readSkyReal(filer, 47, d.m_setting47))
        return false;
    if (!skyGroupIs(filer, 72)) return false;
    // Kept as a number, unlike groups 70 and 71, which are reduced to zero or not zero.
    d.m_setting72 = filer.readInt16();
    return true;
}
} // namespace

void WzDbSun::skyParameters(WzGiSkyParameters& sky) const
{
    sunRead(this);
    // All reading goes into d, and sky is assigned from it only at the points where the result is
    // complete.
    WzGiSkyParameters d = wzDefaultSkyParameters();
    // The direction is not part of the xrecord; it comes from the sun's own position, so this
    // method needs a sun that is in a drawing.
    d.m_sunDirection = sunDirection();
    const WzDbObjectId dictionaryId = extensionDictionary();
    WzDbObjectPtr pOpened;
    // Without an extension dictionary that opens, the caller gets the defaults with this sun's
    // direction. A missing entry or one that is no xrecord gives the same result further down.
    if (dictionaryId.isNull() || dictionaryId.openObject(pOpened, WzDb::kForRead, false) != eOk)
    {
        sky = d;
        return;
    }
    const WzSmartPtr<WzDbDictionary> pDictionary = tryCast<WzDbDictionary>(pOpened.get());
    // An extension dictionary of another class is the one case on this path that is raised as an
    // error and not answered with defaults.
    if (!pDictionary) throw WzError_NotThatKindOfClass(pOpened->dynamicClass(), WzDbDictionary::desc());
    WzResult status = eOk;
    const WzDbObjectId entryId = pDictionary->getAt(WzString(kSkyInfoKey), &status);
    WzDbObjectPtr pEntry;
    if (status != eOk || entryId.isNull() || entryId.openObject(pEntry, WzDb::kForRead, false) != eOk)
    {
        sky = d;
        return;
    }
    const WzSmartPtr<WzDbXrecord> pXrecord = tryCast<WzDbXrecord>(pEntry.get());
    if (!pXrecord)
    {
        sky = d;
        return;
    }
    WzStaticRxObject<WzDbXrecDxfFiler> filer(pXrecord.get(), database());
    while (!filer.isAtEndOfData())
    {
        // Groups before the first 70 are skipped. A record without a 70 runs to its end, and d
        // goes out with the defaults.
        if (filer.nextGroupCode() != 70) continue;
        // A record gone astray (or a value its group cannot give) leaves the
        // caller's record untouched.
        try
        {
            if (!readSkyGroups(filer, d)) return;
        }
        catch (const WzError&)
        {
            return;
        }
        // One set of settings is read; anything after it in the record is ignored.
        break;
    }
    sky = d;
}

void WzDbSun::setSkyParameters(const WzGiSkyParameters& sky)
{
    requireWriteOpen();
    // Comes before any change to the dictionary: outside a drawing this call throws, and the
    // stored sky record is still whole.
    setSunDirection(sky.m_sunDirection);
    const WzString key(kSkyInfoKey);
    // The old record goes, the dictionary too when nothing else is left in it.
    const WzDbObjectId dictionaryId = extensionDictionary();
    WzDbObjectPtr pOpened;
    if (!dictionaryId.isNull() && dictionaryId.openObject(pOpened, WzDb::kForWrite, false) == eOk)
    {
        if (const WzSmartPtr<WzDbDictionary> pDictionary = tryCast<WzDbDictionary>(pOpened.get());
            pDictionary && pDictionary->has(key))
        {
            // The entry is taken out of the dictionary first and the record erased after, so the
            // dictionary does not go on naming an erased object.
            const WzDbObjectId oldId = pDictionary->removeByKey(key);
            WzDbObjectPtr pOld;
            if (!oldId.isNull() && oldId.openObject(pOld, WzDb::kForWrite, false) == eOk) pOld->erase(true);
        }
        // The dictionary is let go before the next call, which may have to remove it and should
        // not find it still held open here.
        pOpened = WzDbObjectPtr();
        dropEmptyExtensionDictionary();
    }
    const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(this, key, 1);
    // The filer should begin with an empty record, whether the call above made a new one or found
    // one.
    pRecord->setDataChain(nullptr);
    WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord.get(), database());
    // From here on the groups must follow the order readSkyGroups expects: 70, 40 to 43, the
    // colour at 62, 291, the colour at 63, 293, 71, 44 to 47, 72. A group moved or left out would
    // make the whole record unreadable there.
    filer.writeInt16(70, sky.m_setting70 ? 1 : 0);
    filer.writeDouble(40, sky.m_setting40);
    filer.writeDouble(41, sky.m_setting41);
    filer.writeDouble(42, sky.m_setting42);
    filer.writeDouble(43, sky.m_setting43);
    writeSkyColor(filer, 0, sky.m_color62);
    filer.writeBool(291, false);
    // Offset 1 moves this colour's groups up by one, so its first is 63 and it cannot be taken for
    // the colour before it.
    writeSkyColor(filer, 1, sky.m_color63);
    filer.writeBool(293, false);
    filer.writeInt16(71, sky.m_setting71 ? 1 : 0);
    filer.writeDouble(44, sky.m_setting44);
    filer.writeDouble(45, sky.m_setting45);
    filer.writeDouble(46, sky.m_setting46);
    filer.writeDouble(47, sky.m_setting47);
    filer.writeInt16(72, sky.m_setting72);
}

std::uint32_t WzDbSun::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const WzDbSunImpl* p = sunRead(this);
    const std::uint32_t flags = WzDbObject::subSetAttributes(pTraits);
    const WzSmartPtr<WzGiStandardLightTraits> pLight = tryCast<WzGiStandardLightTraits>(pTraits);
    // Traits that are not for a light get only what the base class gave them.
    if (!pLight) return flags;
    pLight->setOn(p->m_isOn);
    pLight->setLightColor(p->m_sunColor.entityColor());
    pLight->setIntensity(p->m_intensity);
    pLight->setShadowParameters(wzShadowParametersOf(p->m_shadow));
    const WzSmartPtr<WzGiDistantLightTraits> pDistant = tryCast<WzGiDistantLightTraits>(pTraits);
    // A sun has a direction but no position, so light traits of another kind than distant are an
    // error. The general light values have been set by this point.
    if (!pDistant) throw WzError_NotThatKindOfClass(pTraits->dynamicClass(), WzGiDistantLightTraits::desc());
    pDistant->setIsSunlight(true);
    // May recompute the position, and throws for a sun outside a drawing.
    pDistant->setLightDirection(sunDirection());
    return flags;
}

const WzRxClass* WzDbSun::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

WZ_FILED_OBJECT(WzDbSun, WzDbObject, SunFiledClass)

