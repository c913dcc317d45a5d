// Dimension variables by DXF group code, as result buffers: the extended-data
// form of each variable and the conversion of a buffer back into it.

#include "database/dimensions/WzDimensionInfo.h"

#include "database/filing/helpers/WzDbArrowheadBlocks.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
enum Kind
{
    kName = 1,
    kString = 2,
    kBool = 3,
    kInt8 = 4,
    kInt16 = 5,
    kInt32 = 6,
    kDouble = 7,
    kAngle = 8,
    kLayerName = 11,
    kHandleText = 12,
};

int kindOf(const WzResBuf* p) { return dxfValueTypeOfGroupCode(p->typeCode()); }

// --- to extended data ---------------------------------------------------------------
WzResBufPtr xd_Bool(std::uint8_t v) { return WzResBuf::newInt16Buffer(1070, v ? 1 : 0); }
WzResBufPtr xd_Int8(std::uint8_t v) { return WzResBuf::newInt16Buffer(1070, std::int16_t(v)); }
WzResBufPtr xd_Int16(std::int16_t v) { return WzResBuf::newInt16Buffer(1070, v); }
WzResBufPtr xd_Enum(std::int32_t v) { return WzResBuf::newInt16Buffer(1070, static_cast<std::int16_t>(v)); }
WzResBufPtr xd_Color(const WzCmColor& v) { return WzResBuf::newInt16Buffer(1070, std::int16_t(v.colorIndex())); }
WzResBufPtr xd_Double(double v) { return WzResBuf::newDoubleBuffer(1040, v); }
WzResBufPtr xd_String(const WzString& v) { return WzResBuf::newStringBuffer(1000, v); }
WzResBufPtr xd_Id(const WzDbObjectId& v)
{
    return WzResBuf::newStringBuffer(1005, handleToHexText(v.isNull() ? 0 : v.handleRef().value()));
}

// --- from a buffer --------------------------------------------------------------------
std::int64_t integerOf(const WzResBuf* p, bool allow32)
{
    switch (kindOf(p))
    {
    case kInt8: return p->int8Value();
    case kInt16: return p->int16Value();
    case kInt32:
        if (allow32) return p->int32Value();
        break;
    default: break;
    }
    throw WzError_InvalidResBuf();
}

void rd_Double(const WzResBuf* p, WzDbDatabase*, double& v)
{
    const int k = kindOf(p);
    if (k != kDouble && k != kAngle) throw WzError_InvalidResBuf();
    v = p->doubleValue();
}
void rd_Bool(const WzResBuf* p, WzDbDatabase*, std::uint8_t& v)
{
    const int k = kindOf(p);
    if (k == kBool) v = p->boolValue() ? 1 : 0;
    else if (k == kInt16) v = p->int16Value() != 0 ? 1 : 0;
    else throw WzError_InvalidResBuf();
}
void rd_Int16(const WzResBuf* p, WzDbDatabase*, std::int16_t& v) { v = std::int16_t(integerOf(p, true)); }
void rd_Int8(const WzResBuf* p, WzDbDatabase*, std::uint8_t& v) { v = std::uint8_t(integerOf(p, false)); }
// Lineweights: as a 16-bit value, sign-extended.
void rd_Enum(const WzResBuf* p, WzDbDatabase*, std::int32_t& v) { v = std::int16_t(integerOf(p, true)); }
void rd_String(const WzResBuf* p, WzDbDatabase*, WzString& v)
{
    const int k = kindOf(p);
    if (k != kName && k != kString && k != kLayerName && k != kHandleText) throw WzError_InvalidResBuf();
    v = p->stringValue();
}
void rd_Id(const WzResBuf* p, WzDbDatabase* pDb, WzDbObjectId& v)
{
    const std::int32_t code = p->typeCode();
    if (code == WzResBuf::kDxfEntityName || code == WzResBuf::kDxfHardEntityName || code == WzResBuf::kRtEntityName)
    {
        v = WzDbObjectId(p->entityName());
        return;
    }
    if (!pDb) throw WzError(eNoDatabase);
    const std::uint64_t handle = kindOf(p) == kHandleText ? hexTextToHandle(p->stringValue()) : p->handleValue();
    v = handle == 0 ? WzDbObjectId() : pDb->getObjectId(false, WzDbHandle(handle));
}
void rd_Color(const WzResBuf* p, WzDbDatabase*, WzCmColor& v)
{
    if (p->typeCode() == WzResBuf::kRtColor)
    {
        v = p->colorValue();
        return;
    }
    // Not the result-buffer error: handlers that skip bad buffers let it pass.
    if (kindOf(p) != kInt16) throw WzError(eInvalidResBuf);
    std::int16_t index = p->int16Value();
    if (index < 0 || index > 257) index = 0;
    WzCmColor c;
    c.setColorIndex(std::uint16_t(index));
    v = c;
}

// The take-value pattern over one of the conversions above (TConv is the
// variable type the conversion fills).
template <class TConv, class TOut>
bool takeValue(WzResBufPtr& pBuffer, WzDbDatabase* pDb, TOut& out,
               void (*convert)(const WzResBuf*, WzDbDatabase*, TConv&))
{
    if (!pBuffer) return false;
    TConv value{};
    try
    {
        convert(pBuffer.get(), pDb, value);
    }
    catch (const WzError_InvalidResBuf&)
    {
        pBuffer = WzResBufPtr();
        return false;
    }
    out = static_cast<TOut>(value);
    pBuffer = WzResBufPtr();
    return true;
}
} // namespace

// One member per variable type of the table: the same conversions as setDimVar.
#define WZ_DV_TAKE(Member, OutType, TYPE) \
    bool Member(WzResBufPtr& pBuffer, WzDbDatabase* pDb, OutType& value) \
    {                                                                    \
        return takeValue<WzHv::TYPE>(pBuffer, pDb, value, &rd_##TYPE);  \
    }
WZ_DV_TAKE(takeBoolValue, bool, Bool)
WZ_DV_TAKE(takeDoubleValue, double, Double)
WZ_DV_TAKE(takeInt8Value, std::uint8_t, Int8)
WZ_DV_TAKE(takeStringValue, WzString, String)
WZ_DV_TAKE(takeColorValue, WzCmColor, Color)
WZ_DV_TAKE(takeObjectIdValue, WzDbObjectId, Id)
WZ_DV_TAKE(takeLineweightValue, std::int32_t, Enum)
#undef WZ_DV_TAKE

WzResBufPtr WzDimensionInfo::dimVarAsXdata(int groupCode) const
{
    switch (groupCode)
    {
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    case DXF: return xd_##TYPE(m_##NAME);
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    default: return WzResBufPtr();
    }
}

void WzDimensionInfo::setDimVar(int groupCode, const WzResBuf* pBuffer, WzDbDatabase* pDb)
{
    if (!pBuffer) throw WzError_InvalidResBuf();
    switch (groupCode)
    {
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    case DXF:                                                         \
    {                                                                 \
        WzHv::TYPE value = m_##NAME;                                  \
        rd_##TYPE(pBuffer, pDb, value);                               \
        m_##NAME = value;                                             \
        return;                                                       \
    }
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    case 5:
    case 6:
    case 7:
    {
        if (!pDb) throw WzError(eNoDatabase);
        WzString name;
        rd_String(pBuffer, pDb, name);
        // "." and "" mean the default arrow; other names are arrowhead
        // blocks, made when a standard one is missing. Before the block
        // table exists (or for a name without block) the value stays.
        WzDbObjectId& target = groupCode == 5 ? m_DIMBLK : groupCode == 6 ? m_DIMBLK1 : m_DIMBLK2;
        if (name.isEmpty() || name == u".")
            target = WzDbObjectId();
        else if (!pDb->blockTableId().isNull())
            if (const WzDbObjectId id = getOrCreateArrowheadBlock(name, pDb); !id.isNull()) target = id;
        return;
    }
    default: return;
    }
}
