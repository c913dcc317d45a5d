// Visual styles in DWG and DXF files of every version, and what the load
// brings back from older files: the "AcDbSavedByObjectVersion" marker and the
// "RTVS" entries of the round-trip xrecord. Three layouts exist: up to
// version 27, version 29, and 31 on.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/headerfiling/WzDbVisualStyleUse.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbSavedByVersion.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/scene/WzDbResBufChainBuilder.h"
#include "database/scene/WzDbVisualStyleImpl.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Brightness goes to older DWG files as a whole number: truncated toward
// zero, clamped to the 32-bit range, NaN as 0.
std::int32_t vsfTruncated(double value)
{
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// One property value in the DWG layouts from version 29: by its kind.
void vsfReadDwgProperty(WzDbDwgFiler* pFiler, WzGiVisualStyleImpl& data, std::int32_t property)
{
    const std::int32_t kind = WzGiVisualStyle::propertyType(property);
    WzStaticRxObject<WzGiVariant> v;
    WzCmColor color;
    switch (kind)
    {
    case WzGiVariant::kBoolean: v.setBool(pFiler->readBool()); break;
    case WzGiVariant::kInt: v.setInt(pFiler->readInt32()); break;
    case WzGiVariant::kDouble: v.setDouble(pFiler->readDouble()); break;
    case WzGiVariant::kColor: color.readDwg(pFiler); break;
    default: v.setString(pFiler->readString()); break;
    }
    const std::int32_t operation = pFiler->readInt16();
    if (kind == WzGiVariant::kColor)
        data.setPropertyValue(property, color, operation);
    else
        data.setPropertyValue(property, &v, operation);
}

void vsfWriteDwgProperty(WzDbDwgFiler* pFiler, const WzGiVisualStyleImpl& data, std::int32_t property)
{
    std::int32_t operation = 0;
    WzStaticRxObject<WzGiVariant> value;
    data.propertyValueInto(property, value, &operation);
    switch (value.type())
    {
    case WzGiVariant::kBoolean: pFiler->writeBool(value.asBool()); break;
    case WzGiVariant::kInt: pFiler->writeInt32(value.asInt()); break;
    case WzGiVariant::kDouble: pFiler->writeDouble(value.asDouble()); break;
    case WzGiVariant::kColor: data.colorProperty(property)->writeDwg(pFiler); break;
    default: pFiler->writeString(value.asString()); break;
    }
    pFiler->writeInt16(std::int16_t(operation));
}
} // namespace

// --- DXF ---------------------------------------------------------------------------------

namespace
{
// The group of each property in the layouts up to version 29 (colours by
// their group offset: 62 + offset, 420 + offset, 430 + offset).
struct VsfGroup
{
    int code;
    std::int32_t property;
};

constexpr VsfGroup kVsfGroups[] = {
    {71, 0},  {72, 1},  {73, 2},  {90, 3},  {40, 4},  {41, 5},  {63, 6},  {74, 7},  {91, 8},  {64, 9},
    {65, 10}, {75, 11}, {175, 12}, {42, 13}, {92, 14}, {66, 15}, {43, 16}, {76, 17}, {77, 18}, {78, 19},
    {67, 20}, {79, 21}, {170, 22}, {171, 23}, {290, 24}, {93, 25}, {44, 26}, {173, 27}};

// The property a group of the older layouts carries (colours by any of their
// three codes), -1 for none.
std::int32_t vsfPropertyOfGroup(int code)
{
    for (int offset = 1; offset <= 5; ++offset)
        if (code == 62 + offset || code == 420 + offset || code == 430 + offset)
        {
            const std::int32_t byOffset[] = {0, 6, 9, 10, 15, 20};
            return byOffset[offset];
        }
    for (const VsfGroup& g : kVsfGroups)
        if (g.code == code) return g.property;
    return -1;
}

int vsfColorOffset(std::int32_t property)
{
    switch (property)
    {
    case 6: return 1;
    case 9: return 2;
    case 10: return 3;
    case 15: return 4;
    case 20: return 5;
    default: return 0;
    }
}

// Reads the value of the group just read for a property; false when the
// value does not fit the property (then nothing changes).
bool vsfReadValue(WzDbDxfFiler* pFiler, WzGiVisualStyleImpl& data, std::int32_t property, int colorOffset,
                  std::int32_t operation)
{
    const std::int32_t kind = WzGiVisualStyle::propertyType(property);
    WzStaticRxObject<WzGiVariant> v;
    switch (kind)
    {
    case WzGiVariant::kColor:
    {
        pFiler->pushBackGroup();
        WzCmColor color;
        color.readDxf(pFiler, colorOffset);
        return data.setPropertyValue(property, color, operation);
    }
    case WzGiVariant::kBoolean: v.setBool(pFiler->readBool()); break;
    case WzGiVariant::kDouble: v.setDouble(pFiler->readDouble()); break;
    case WzGiVariant::kInt: v.setInt(pFiler->readInt32()); break;
    default: v.setString(pFiler->readStringValue()); break;
    }
    return data.setPropertyValue(property, &v, operation);
}

// A 176 group right after a value is that value's operation.
void vsfReadOperation(WzDbDxfFiler* pFiler, WzGiVisualStyleImpl& data, std::int32_t property)
{
    if (pFiler->isAtEndOfData()) return;
    if (pFiler->nextGroupCode() == 176)
    {
        const std::int32_t operation = pFiler->readInt16();
        if (property >= 0) data.setPropertyOperation(property, operation);
        return;
    }
    pFiler->pushBackGroup();
}

// The property list of version 31 on: 70 count, then per property its value
// (by kind: 290, 90, 40, a colour from 62, or 1) and a 176 operation.
void vsfReadPropertyList(WzDbDxfFiler* pFiler, WzDbVisualStyleImpl* pImpl)
{
    WzGiVisualStyleImpl& data = pImpl->m_data;
    std::int64_t count = -1;
    std::int64_t index = 0;
    while (!pFiler->isAtEndOfData() && (count < 0 || index < count))
    {
        const int code = pFiler->nextGroupCode();
        std::int32_t kind = 0;
        switch (code)
        {
        case 70: count = pFiler->readInt32(); continue;
        case 291: pImpl->m_internalUseOnly = pFiler->readBool(); continue;
        case 290: kind = WzGiVariant::kBoolean; break;
        case 90: kind = WzGiVariant::kInt; break;
        case 40: kind = WzGiVariant::kDouble; break;
        case 62:
        case 420: kind = WzGiVariant::kColor; break;
        case 1: kind = WzGiVariant::kString; break;
        default: continue;
        }
        // Each value takes its slot, even one of the wrong kind (dropped).
        std::int32_t property = index < WzGiVisualStyle::kPropertyCount ? std::int32_t(index) : -1;
        ++index;
        if (property >= 0 && WzGiVisualStyle::propertyType(property) == kind)
            vsfReadValue(pFiler, data, property, 0, 1);
        else
        {
            // Dropped with its operation.
            property = -1;
            if (kind == WzGiVariant::kColor)
            {
                pFiler->pushBackGroup();
                WzCmColor dropped;
                dropped.readDxf(pFiler, 0);
            }
        }
        vsfReadOperation(pFiler, data, property);
    }
}
// What the visual style's rows file: the record's members, and the halo gap
// and brightness as filed (a byte and a whole number in older records).
struct VisualStyleFiling
{
    explicit VisualStyleFiling(WzDbVisualStyleImpl& record)
        : self(record), haloGap(std::uint8_t(record.m_data.m_edge.m_haloGap)),
          brightness(vsfTruncated(record.m_data.m_display.m_brightness))
    {
    }
    WzDbVisualStyleImpl& self;
    std::uint8_t haloGap;
    std::int32_t brightness;
    // Nothing refuses the visual style's numbers: they are taken as they come.
    static constexpr bool kChecksItsNumbers = true;
    // The layout number 2010-on records file (the value read is not kept).
    static constexpr std::int16_t kLayoutNumber = 2;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

// The properties: the DWG list of 2010-on records (up to property 27 before
// 2013); in DXF their groups up to 2010 (each with its operation from 2010),
// the list from 2013 (after 177 3).
struct VisualStylePropertiesStep
{
    static std::int32_t lastDwgProperty(int version)
    {
        return since(version, WzDwgVersion::AC1027) ? WzGiVisualStyle::kPropertyCount - 1 : 27;
    }
    static void readDwg(WzDbDwgFiler* pFiler, VisualStyleFiling& r)
    {
        const std::int32_t last = lastDwgProperty(pFiler->fileVersion());
        for (std::int32_t i = 0; i <= last; ++i) vsfReadDwgProperty(pFiler, r.self.m_data, i);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const VisualStyleFiling& r)
    {
        const std::int32_t last = lastDwgProperty(pFiler->fileVersion());
        for (std::int32_t i = 0; i <= last; ++i) vsfWriteDwgProperty(pFiler, r.self.m_data, i);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, VisualStyleFiling& r)
    {
        WzGiVisualStyleImpl& d = r.self.m_data;
        if (code == 177)
        {
            if (pFiler->readInt16() == 3) vsfReadPropertyList(pFiler, &r.self);
            return true;
        }
        const std::int32_t property = vsfPropertyOfGroup(code);
        if (property < 0) return false;  // 62 (the fixed colour) and unknown groups
        const int offset = vsfColorOffset(property);
        vsfReadValue(pFiler, d, property, offset, d.propertyOperation(property));
        if (since(pFiler->fileVersion(), WzDwgVersion::R2010)) vsfReadOperation(pFiler, d, property);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const VisualStyleFiling& r)
    {
        const WzDbVisualStyleImpl* pImpl = &r.self;
        const WzGiVisualStyleImpl& d = pImpl->m_data;
        const int version = pFiler->fileVersion();
        auto writeValue = [&](std::int32_t property, int code) {
            std::int32_t operation = 0;
            WzStaticRxObject<WzGiVariant> value;
            d.propertyValueInto(property, value, &operation);
            const WzGiVariant* pValue = &value;
            switch (pValue->type())
            {
            case WzGiVariant::kBoolean: pFiler->writeBool(code, pValue->asBool()); break;
            case WzGiVariant::kDouble: pFiler->writeDouble(code, pValue->asDouble()); break;
            case WzGiVariant::kString: pFiler->writeString(code, pValue->asString()); break;
            case WzGiVariant::kColor:
                d.colorProperty(property)->writeDxf(pFiler, code - 62);
                break;
            default:
                if (code >= 90 && code <= 93)
                    pFiler->writeInt32(code, pValue->asInt());
                else
                    pFiler->writeInt16(code, std::int16_t(pValue->asInt()));
                break;
            }
            if (since(version, WzDwgVersion::R2010)) pFiler->writeInt16(176, std::int16_t(operation));
        };
        if (since(version, WzDwgVersion::AC1027))
        {
            pFiler->writeInt16(177, 3);
            pFiler->writeBool(291, pImpl->m_internalUseOnly);
            pFiler->writeInt16(70, WzGiVisualStyle::kPropertyCount);
            for (std::int32_t i = 0; i < WzGiVisualStyle::kPropertyCount; ++i)
            {
                const std::int32_t kind = WzGiVisualStyle::propertyType(i);
                const int code = kind == WzGiVariant::kBoolean ? 290
                                 : kind == WzGiVariant::kInt   ? 90
                                 : kind == WzGiVariant::kDouble ? 40
                                 : kind == WzGiVariant::kColor  ? 62
                                                                : 1;
                writeValue(i, code);
            }
            return;
        }
        if (since(version, WzDwgVersion::R2010))
        {
            pFiler->writeInt16(177, 2);
            pFiler->writeBool(291, pImpl->m_internalUseOnly);
        }
        for (const VsfGroup& g : kVsfGroups)
        {
            // A fixed colour index 5 stands before the mono colour.
            if (g.property == 6) pFiler->writeInt16(62, 5);
            writeValue(g.property, g.code);
            if (g.property == 24 && before(version, WzDwgVersion::R2010))
                pFiler->writeInt16(174, std::int16_t(d.m_edge.m_edgeStyleApply));
        }
    }
};
struct VisualStyleHaloGapStep
{
    static void after(WzDbFiler*, VisualStyleFiling& r) { r.self.m_data.m_edge.m_haloGap = r.haloGap; }
};
struct VisualStyleBrightnessStep
{
    static void after(WzDbFiler*, VisualStyleFiling& r) { r.self.m_data.m_display.m_brightness = r.brightness; }
};

// The rows of WzDbVisualStyle.fields.def as visits.
#define WZ_ROWS VisualStyleFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbVisualStyle.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// --- DWG ---------------------------------------------------------------------------------

namespace
{
// The visual style's DWG filing (WzDbFiledClass.h): the rows visit its
// filing record.
struct VisualStyleFiledClass
{
    using Impl = WzDbVisualStyleImpl;
    using Rows = VisualStyleFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbVisualStyle";
    // Groups no row or step takes are passed over.
    static constexpr bool kDxfReadsToEnd = true;
    static constexpr bool kLeavesFailedRead = true;
    static VisualStyleFiling filed(const WzDbVisualStyleImpl* p)
    {
        return VisualStyleFiling{*const_cast<WzDbVisualStyleImpl*>(p)};
    }
};
} // namespace

WZ_FILED_OBJECT(WzDbVisualStyle, WzDbObject, VisualStyleFiledClass)

// --- DXF ---------------------------------------------------------------------------------

// --- what the load brings back ------------------------------------------------------------

namespace
{
// The number that follows a key's prefix: its digits (no sign) and the text
// after them. A number too large for 32 bits reads as the largest value.
bool vsfKeyNumber(std::u16string_view key, std::size_t prefixLength, std::int64_t& number, std::u16string_view& rest)
{
    std::size_t i = prefixLength;
    number = 0;
    for (; i < key.size() && key[i] >= u'0' && key[i] <= u'9'; ++i)
        number = std::min<std::int64_t>(number * 10 + (key[i] - u'0'), std::numeric_limits<std::int32_t>::max());
    if (i == prefixLength) return false;
    rest = key.substr(i);
    return true;
}

bool vsfStartsWith(std::u16string_view key, std::u16string_view prefix, std::size_t& prefixLength)
{
    prefixLength = prefix.size();
    return key.starts_with(prefix);
}

// Applies one round-trip entry (a 102 key and the item after it, read where
// the iterator stands; null when there is none); false stops the walk there.
bool vsfApplyEntry(WzGiVisualStyleImpl& data, std::u16string_view key, const WzDbXrecordIteratorImpl* pValue)
{
    std::size_t prefix = 0;
    std::int64_t number = 0;
    std::u16string_view rest;
    const int code = pValue ? pValue->groupCode() : 0;
    const bool oldOp = vsfStartsWith(key, u"RTVSPropertyOp", prefix);
    if (oldOp || vsfStartsWith(key, u"RTVSPost2010PropOp", prefix))
    {
        if (!vsfKeyNumber(key, prefix, number, rest) || !rest.empty() || !pValue || code != 70) return false;
        if (number >= WzGiVisualStyle::kPropertyCount) return oldOp;
        data.setPropertyOperation(std::int32_t(number), pValue->readInt16());
        return true;
    }
    if (!vsfStartsWith(key, u"RTVSPost2010Prop", prefix) || !vsfKeyNumber(key, prefix, number, rest) ||
        number >= WzGiVisualStyle::kPropertyCount || !pValue)
        return false;
    const std::int32_t property = std::int32_t(number);
    switch (code)
    {
    case 1: data.setPropertyValue(property, pValue->readString(), 1); break;
    case 140: data.setPropertyValue(property, pValue->readDouble(), 1); break;
    case 280: data.setPropertyValue(property, std::int8_t(pValue->readUInt8()) != 0, 1); break;
    case 90:
    {
        const std::int32_t value = pValue->readInt32();
        if (WzGiVisualStyle::propertyType(property) == WzGiVariant::kInt)
            data.setPropertyValue(property, value, 1);
        else if (rest == u"ColorIndex")
        {
            WzCmEntityColor color;
            // An index outside 0..257 stands for by layer.
            color.setColorIndex(value >= 0 && value <= 257 ? std::uint16_t(value) : std::uint16_t(256));
            data.setPropertyValue(property, color, 1);
        }
        else if (rest == u"ColorRGB" && (std::uint32_t(value) >> 24) == 0)
            data.setPropertyValue(property, WzCmEntityColor(0xC2000000u | std::uint32_t(value)), 1);
        break;
    }
    default: break;
    }
    return true;
}
} // namespace

void WzDbVisualStyleImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    dropSavedByObjectVersion(pObject);
    if (m_data.type() == 4)
    {
        m_data.setPropertyValue(28, true, m_data.propertyOperation(28));
        m_data.setPropertyValue(30, false, m_data.propertyOperation(30));
    }
    RoundTripXrecord roundTrip(pObject);
    if (!roundTrip.isOpen()) return;
    // The entries are read in place: every visual style of a drawing brings
    // dozens, and a chain of them cost more than the rest of the style's load.
    // Data with a malformed item applies no entry and goes as a whole.
    // The iterator holds the xrecord: it is let go before the xrecord is.
    if (const WzDbXrecordIteratorPtr pItems = roundTrip.items())
    {
        WzDbXrecordIteratorImpl* it = pItems->impl();
        WzArray<char16_t> key;
        while (it && !it->done())
        {
            if (it->groupCode() != 102) return;  // the xrecord stays for the next save
            it->readStringUnits(key);
            it->advance();
            const bool hasValue = !it->done();
            if (!vsfApplyEntry(m_data, std::u16string_view(key.asArrayPtr(), key.length()), hasValue ? it : nullptr))
                return;
            if (hasValue) it->advance();
        }
    }
    roundTrip.finish(WzResBufPtr());
}

// --- what a save for an older version keeps apart -------------------------------------------

namespace
{
WzResBufPtr vsfKey(const char16_t* prefix, std::int32_t property, const char16_t* suffix = u"")
{
    WzString key;
    key.format(u"%ls%d%ls", prefix, int(property), suffix);
    return WzResBuf::newStringBuffer(102, key);
}

// The "RTVS" entries of the round-trip xrecord: the operations of every
// property (versions up to 27), then the value and operation of each
// property the version's layout does not hold.
WzResBufPtr vsfRoundTripChain(const WzGiVisualStyleImpl& data, int version)
{
    ResBufChainBuilder chain;
    auto add = [&chain](const WzResBufPtr& p) { chain.add(p); };
    if (before(version, WzDwgVersion::R2010))
        for (std::int32_t i = 0; i < WzGiVisualStyle::kPropertyCount; ++i)
        {
            add(vsfKey(u"RTVSPropertyOp", i));
            add(WzResBuf::newInt16Buffer(70, std::int16_t(data.propertyOperation(i))));
        }
    for (std::int32_t i = 28; i < WzGiVisualStyle::kPropertyCount; ++i)
    {
        const WzGiVariantPtr pValue = data.propertyValue(i);
        switch (WzGiVisualStyle::propertyType(i))
        {
        case WzGiVariant::kColor:
        {
            const WzCmEntityColor& color = pValue->asColor();
            add(vsfKey(u"RTVSPost2010Prop", i, u"ColorIndex"));
            add(WzResBuf::newInt32Buffer(90, std::int32_t(color.colorIndex())));
            add(vsfKey(u"RTVSPost2010Prop", i, u"ColorRGB"));
            const std::uint32_t rgb = color.colorMethod() == WzCmEntityColor::kByColor ? (color.color() & 0x00FFFFFFu)
                                                                                      : 0xFF000000u;
            add(WzResBuf::newInt32Buffer(90, std::int32_t(rgb)));
            break;
        }
        case WzGiVariant::kBoolean:
        {
            add(vsfKey(u"RTVSPost2010Prop", i));
            WzResBufPtr pItem = WzResBuf::newBuffer(280);
            pItem->setInt8Value(pValue->asBool() ? 1 : 0);
            add(pItem);
            break;
        }
        case WzGiVariant::kInt:
            add(vsfKey(u"RTVSPost2010Prop", i));
            add(WzResBuf::newInt32Buffer(90, pValue->asInt()));
            break;
        case WzGiVariant::kDouble:
            add(vsfKey(u"RTVSPost2010Prop", i));
            add(WzResBuf::newDoubleBuffer(140, pValue->asDouble()));
            break;
        default:
            add(vsfKey(u"RTVSPost2010Prop", i));
            add(WzResBuf::newStringBuffer(1, pValue->asString()));
            break;
        }
        add(vsfKey(u"RTVSPost2010PropOp", i));
        add(WzResBuf::newInt16Buffer(70, std::int16_t(data.propertyOperation(i))));
    }
    return chain.head();
}

void vsfEraseOrThrow(WzDbObject* pObject)
{
    const WzResult erased = pObject->erase(true);
    if (erased != eOk) throw WzError(erased);
}
} // namespace

WzDbProxyObjectPtr WzDbVisualStyleImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    WzDbDatabase* pDb = pObject->database();
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    if (m_data.type() == 10 && isPerViewportVisualStyleName(pObject) && !isVisualStyleInUse(pDb, pObject->objectId()))
    {
        vsfEraseOrThrow(pObject);
        return nullptr;
    }
    if (before(version, WzDwgVersion::R2007)) appendSavedByObjectVersion(pObject);
    const WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    const bool roundTrip = !pServices || pServices->getSAVEROUNDTRIP();
    if (before(version, WzDwgVersion::R2000))
    {
        if (!roundTrip)
        {
            vsfEraseOrThrow(pObject);
            return nullptr;
        }
        return format != 0 ? makeProxyObject(pObject, version, 0) : nullptr;
    }
    if (before(version, WzDwgVersion::R2013) && roundTrip)
    {
        const WzResBufPtr pChain = vsfRoundTripChain(m_data, version);
        if (const WzDbXrecordPtr pRoundTrip = getOrCreateXrecord(pObject, WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1))
            pRoundTrip->setDataChain(pChain.get());
    }
    return nullptr;
}
