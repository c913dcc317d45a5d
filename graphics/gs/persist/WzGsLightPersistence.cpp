// The light node's state in the graphics filer's stream: its light part
// (transform, data record, per-view records) before the entity node's
// record, so that a load reads the whole light part first and the node
// stays as it was when anything of the stream is damaged. The owner and the
// path the light was met along are not filed: the container that meets the
// light again attaches it anew.

#include <bit>
#include <cmath>
#include <map>
#include <memory>

#include "gi/gsinterface/WzGsFiler.h"
#include "graphics/gs/persist/WzGsLightData.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace
{
// More per-view records than a model numbers views: damage.
constexpr std::int32_t kLpMaxViewRecords = 4096;

[[noreturn]] void lpInvalid()
{
    throw WzError(eInvalidInput);
}

// NaN and infinities are stopped here, before they can reach a light's geometry or intensities.
double lpFinite(WzGsFiler& f)
{
    const double v = f.readDouble();
    if (!std::isfinite(v)) lpInvalid();
    return v;
}

// Byte values are filed as 32-bit integers, so the range is tested before narrowing: 255 passes,
// while 256 or -1 is refused instead of being cut to 0 or 255.
std::uint8_t lpByte(WzGsFiler& f)
{
    const std::int32_t v = f.readInt32();
    if (v < 0 || v > 0xFF) lpInvalid();
    return std::uint8_t(v);
}

void lpWritePoint(WzGsFiler& f, const WzGePoint3d& p)
{
    // The comma operator runs left to right, which fixes the order x, y, z on the stream.
    f.writeDouble(p.x), f.writeDouble(p.y), f.writeDouble(p.z);
}
WzGePoint3d lpReadPoint(WzGsFiler& f)
{
    WzGePoint3d p;
    // Separate assignments keep the reads in order; as arguments of one constructor call their
    // order would not be guaranteed.
    p.x = lpFinite(f), p.y = lpFinite(f), p.z = lpFinite(f);
    return p;
}
void lpWriteVector(WzGsFiler& f, const WzGeVector3d& v)
{
    f.writeDouble(v.x), f.writeDouble(v.y), f.writeDouble(v.z);
}
WzGeVector3d lpReadVector(WzGsFiler& f)
{
    WzGeVector3d v;
    v.x = lpFinite(f), v.y = lpFinite(f), v.z = lpFinite(f);
    return v;
}
void lpWriteLamp(WzGsFiler& f, const WzGiLampColor& c)
{
    f.writeDouble(c.m_red), f.writeDouble(c.m_green), f.writeDouble(c.m_blue);
}
WzGiLampColor lpReadLamp(WzGsFiler& f)
{
    WzGiLampColor c;
    c.m_red = lpFinite(f), c.m_green = lpFinite(f), c.m_blue = lpFinite(f);
    return c;
}

// The field order here is the format, and lpReadCommon must change together with it. The kind of
// the light is not part of it; that goes ahead as the type code in lpWriteRecord.
void lpWriteCommon(WzGsFiler& f, const WzGiLightTraitsData& d)
{
    f.writeBool(d.m_isOn);
    f.writeDouble(d.m_intensity);
    // The packed colour passes through a signed integer unchanged in its bits, and the reader
    // casts it back.
    f.writeInt32(std::int32_t(d.m_lightColor.color()));
    const WzGiShadowParameters& s = d.m_shadowParameters;
    f.writeBool(s.m_shadowsOn);
    // The mask keeps the value in the 0 to 255 range that lpByte accepts on loading.
    f.writeInt32(s.m_shadowType & 0xFF);
    f.writeInt32(s.m_mapSize);
    f.writeInt32(s.m_softness);
    f.writeBool(s.m_thirdFlag);
    f.writeInt32(s.m_thirtyTwoBitValue & 0xFF);
    // These are raw 64-bit patterns carried in the filer's double slot, not numbers to be
    // converted.
    for (const std::uint64_t e : s.m_extra) f.writeDouble(std::bit_cast<double>(e));
}

// Fills a record that already holds the defaults of its kind, so a field left unset here keeps its
// default.
void lpReadCommon(WzGsFiler& f, WzGiLightTraitsData& d)
{
    d.m_isOn = f.readBool();
    d.m_intensity = lpFinite(f);
    const auto color = std::uint32_t(f.readInt32());
    d.m_lightColor.setPackedColor(color);
    // A packed value that does not come back the same from the colour object is not one it can
    // hold, so it is refused.
    if (d.m_lightColor.color() != color) lpInvalid();
    WzGiShadowParameters& s = d.m_shadowParameters;
    s.m_shadowsOn = f.readBool();
    s.m_shadowType = lpByte(f);
    // The size is read in full before it is judged, so an unusable one costs nothing but its
    // value. For example 2048 is taken, while 1000 (not a power of two) and 8192 (too large) leave
    // the default.
    const std::int32_t size = f.readInt32();
    if (size >= 64 && size <= 4096 && std::has_single_bit(std::uint32_t(size))) s.m_mapSize = std::uint16_t(size);
    s.m_softness = lpByte(f);
    s.m_thirdFlag = f.readBool();
    s.m_thirtyTwoBitValue = lpByte(f);
    // Read without the finite check on purpose of the format: a bit pattern may well look like a
    // NaN when seen as a double.
    for (std::uint64_t& e : s.m_extra) e = std::bit_cast<std::uint64_t>(f.readDouble());
}

// Files the type and the flag but not the two limits; callers write those themselves straight
// afterwards, and the reading side does the same.
void lpWriteAttenuation(WzGsFiler& f, const WzGiLightAttenuation& a)
{
    f.writeInt32(a.m_type & 0xFF);
    f.writeBool(a.m_useLimits);
}
void lpReadAttenuation(WzGsFiler& f, WzGiLightAttenuation& a)
{
    a.m_type = lpByte(f);
    a.m_useLimits = f.readBool();
}

// Shared by point and web lights, since a web record is also a point record. A field added here
// changes the stream of both kinds.
void lpWritePointFields(WzGsFiler& f, const WzGiPointLightTraitsData& d)
{
    lpWritePoint(f, d.m_position);
    lpWriteAttenuation(f, d.m_attenuation);
    f.writeDouble(d.m_attenuation.m_startLimit), f.writeDouble(d.m_attenuation.m_endLimit);
    f.writeDouble(d.m_physicalIntensity);
    lpWriteLamp(f, d.m_lampColor);
    f.writeBool(d.m_hasTarget);
    lpWritePoint(f, d.m_targetLocation);
    f.writeBool(d.m_pointLightFlag);
}
// Must read in the exact order of lpWritePointFields, as the values carry no names or tags.
void lpReadPointFields(WzGsFiler& f, WzGiPointLightTraitsData& d)
{
    d.m_position = lpReadPoint(f);
    lpReadAttenuation(f, d.m_attenuation);
    d.m_attenuation.m_startLimit = lpFinite(f), d.m_attenuation.m_endLimit = lpFinite(f);
    d.m_physicalIntensity = lpFinite(f);
    d.m_lampColor = lpReadLamp(f);
    d.m_hasTarget = f.readBool();
    d.m_targetLocation = lpReadPoint(f);
    d.m_pointLightFlag = f.readBool();
}

// The type code goes first because the reader needs it to choose the kind before any other field
// can be read.
void lpWriteRecord(WzGsFiler& f, const WzGsLightRecord& r)
{
    f.writeInt32(wzGsLightTypeCode(r));
    saveLightData(f, r);
}

WzGsLightRecord lpReadRecord(WzGsFiler& f)
{
    const std::int32_t code = f.readInt32();
    return loadLightData(f, code);
}
}  // namespace

std::int32_t wzGsLightTypeCode(const WzGsLightRecord& record) noexcept
{
    // Indexed by the record's active alternative, so the order must follow the alternatives of
    // WzGsLightRecord. The fourth, index 3, gives code 10 and not 4.
    static constexpr std::int32_t kCodes[] = {1, 2, 3, 10};
    return kCodes[record.index()];
}

void saveLightData(WzGsFiler& f, const WzGsLightRecord& record)
{
    lpWriteCommon(f, wzGsLightCommon(record));
    if (const auto* d = std::get_if<WzGiDistantLightTraitsData>(&record))
    {
        lpWriteVector(f, d->m_lightDirection);
        f.writeBool(d->m_isSunlight);
        f.writeDouble(d->m_physicalIntensity);
        lpWriteLamp(f, d->m_lampColor);
    }
    else if (const auto* w = std::get_if<WzGiWebLightTraitsData>(&record))
    {
        // The point fields come first and the web's own fields follow, which lets both kinds share
        // one routine.
        lpWritePointFields(f, *w);
        f.writeString(w->m_webFileName);
        lpWriteVector(f, w->m_webRotation);
        f.writeDouble(w->m_webValue);
        f.writeInt32(w->m_webCode1 & 0xFF);
        f.writeInt32(w->m_webCode2 & 0xFF);
        f.writeBool(w->m_webFlag);
    }
    else if (const auto* p = std::get_if<WzGiPointLightTraitsData>(&record))
    {
        lpWritePointFields(f, *p);
    }
    else if (const auto* s = std::get_if<WzGiSpotLightTraitsData>(&record))
    {
        // A spot light files its position and target together ahead of the attenuation, unlike the
        // point layout, so lpWritePointFields cannot serve it.
        lpWritePoint(f, s->m_position);
        lpWritePoint(f, s->m_targetLocation);
        lpWriteAttenuation(f, s->m_attenuation);
        f.writeDouble(s->m_attenuation.m_startLimit), f.writeDouble(s->m_attenuation.m_endLimit);
        f.writeDouble(s->m_physicalIntensity);
        f.writeDouble(s->m_hotspot), f.writeDouble(s->m_falloff);
        lpWriteLamp(f, s->m_lampColor);
    }
}

// The caller has already taken the type code off the stream. The record is built in a local and
// returned whole, so damage met halfway throws without handing out a partly filled record.
WzGsLightRecord loadLightData(WzGsFiler& f, std::int32_t typeCode)
{
    WzGsLightRecord record;
    switch (typeCode)
    {
    // Assigning a fresh object selects the alternative and its defaults; the get_if chain below
    // then follows that choice.
    case 1: record = WzGiDistantLightTraitsData(); break;
    case 2: record = WzGiPointLightTraitsData(); break;
    case 3: record = WzGiSpotLightTraitsData(); break;
    case 10: record = WzGiWebLightTraitsData(); break;
    default: lpInvalid();
    }
    WzGiLightTraitsData& common = wzGsLightCommon(record);
    lpReadCommon(f, common);
    // The kind is set from the type code, since the common part on the stream does not hold it.
    common.m_drawableType = typeCode;
    if (auto* d = std::get_if<WzGiDistantLightTraitsData>(&record))
    {
        d->m_lightDirection = lpReadVector(f);
        d->m_isSunlight = f.readBool();
        d->m_physicalIntensity = lpFinite(f);
        d->m_lampColor = lpReadLamp(f);
    }
    else if (auto* w = std::get_if<WzGiWebLightTraitsData>(&record))
    {
        lpReadPointFields(f, *w);
        w->m_webFileName = f.readString();
        w->m_webRotation = lpReadVector(f);
        w->m_webValue = lpFinite(f);
        w->m_webCode1 = lpByte(f);
        w->m_webCode2 = lpByte(f);
        w->m_webFlag = f.readBool();
    }
    else if (auto* p = std::get_if<WzGiPointLightTraitsData>(&record))
    {
        lpReadPointFields(f, *p);
    }
    else if (auto* s = std::get_if<WzGiSpotLightTraitsData>(&record))
    {
        s->m_position = lpReadPoint(f);
        s->m_targetLocation = lpReadPoint(f);
        lpReadAttenuation(f, s->m_attenuation);
        s->m_attenuation.m_startLimit = lpFinite(f), s->m_attenuation.m_endLimit = lpFinite(f);
        s->m_physicalIntensity = lpFinite(f);
        s->m_hotspot = lpFinite(f), s->m_falloff = lpFinite(f);
        s->m_lampColor = lpReadLamp(f);
    }
    return record;
}

// The order is transform, own record, view flag, per-view records, entity part, and loadState
// reads the same sequence. Both optional parts are announced, the own record by a bool and the
// view records by a count.
bool WzGsLightNode::saveState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext) const
{
    WzGsFiler& f = filerOf(pFiler);
    // Tested before the first write, so a refusal leaves the stream as it was. loadState throws on
    // a larger count, so such a state could not be read back.
    if (m_viewTraits.size() > std::size_t(kLpMaxViewRecords)) return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) f.writeDouble(m_transform(unsigned(r), unsigned(c)));
    f.writeBool(m_pTraits != nullptr);
    if (m_pTraits) lpWriteRecord(f, *m_pTraits);
    f.writeBool(m_viewDependent);
    f.writeInt32(std::int32_t(m_viewTraits.size()));
    // Each entry is the viewport number followed by a full record with its own type code.
    for (const auto& [viewport, pRecord] : m_viewTraits)
    {
        f.writeInt32(std::int32_t(viewport));
        lpWriteRecord(f, *pRecord);
    }
    return WzGsEntityNode::saveState(pFiler, pContext);
}

// Everything is read into locals first, so an exception from any read leaves the members
// untouched. The members change in one run of assignments at the end.
bool WzGsLightNode::loadState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext)
{
    WzGsFiler& f = filerOf(pFiler);
    WzGeMatrix3d transform;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) transform(unsigned(r), unsigned(c)) = lpFinite(f);
    std::unique_ptr<WzGsLightRecord> pTraits;
    if (f.readBool()) pTraits = std::make_unique<WzGsLightRecord>(lpReadRecord(f));
    const bool viewDependent = f.readBool();
    const std::int32_t count = f.readInt32();
    // The count is bounded before the loop, so a damaged one cannot drive it on; 4096 itself is
    // still accepted.
    if (count < 0 || count > kLpMaxViewRecords) lpInvalid();
    std::map<std::uint32_t, std::unique_ptr<WzGsLightRecord>> viewTraits;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const auto viewport = std::uint32_t(f.readInt32());
        auto pRecord = std::make_unique<WzGsLightRecord>(lpReadRecord(f));
        // emplace reports false for a viewport already in the map, so a repeated number is refused
        // instead of one record silently winning.
        if (!viewTraits.emplace(viewport, std::move(pRecord)).second) lpInvalid();
    }
    // A light without its own record has no per-view copies of it.
    if (!pTraits && !viewTraits.empty()) lpInvalid();
    // The entity part reads and takes its state whole, or throws and
    // changes nothing; only then does the light part change.
    if (!WzGsEntityNode::loadState(pFiler, pContext)) return false;
    m_transform = transform;
    m_pTraits = std::move(pTraits);
    m_viewDependent = viewDependent;
    m_viewTraits = std::move(viewTraits);
    // The per-view records were just loaded along with the record they belong to, so they count as
    // current.
    m_viewTraitsStale = false;
    // The old owner and path belong to the state before the load, so both are cleared until the
    // light is attached again.
    m_pOwner = nullptr;
    m_path.clear();
    return true;
}
