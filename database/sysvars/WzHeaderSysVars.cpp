// The callbacks of the header, dimension, application and database variables
// registered by name, and their registration from the tables: the header
// variables of WzHeaderSysVarTable.def through the database's typed accessors,
// the dimension variables of WzDimVars.def, the application variables of the
// host table, USERS1 to USERS5 and BINDTYPE (the transparencies and
// CANNOSCALE have theirs beside their helpers).

#include <cmath>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "database/annotation/WzDbAnnotationScaleState.h"
#include "database/filing/WzDbFiler.h"
#include "database/header/WzHeaderVarChecks.h"
#include "database/header/WzSysVarConverters.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objects/WzDbWipeoutVariables.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzRxEvent.h"
#include "database/sysvars/WzDbUndoEntries.h"
#include "database/sysvars/WzSysVarHelpers.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/sysvars/WzSysVarValidator.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// A new buffer of a variable's kind holding a member's value.
template <class T>
WzSmartPtr<WzResBuf> sysVarBuffer(std::int32_t kind, const T& value)
{
    WzSmartPtr<WzResBuf> p = WzResBuf::newBuffer(kind);
    if constexpr (std::is_same_v<T, WzString>)
        p->setStringValue(value);
    else if constexpr (std::is_same_v<T, double>)
        p->setDoubleValue(value);
    else if (kind == 290)
        p->setBoolValue(value != 0);
    else if (kind == 280)
        p->setInt8Value(static_cast<std::int8_t>(value));
    else if (kind == 5010)
        p->setInt32Value(static_cast<std::int32_t>(value));
    else  // 5003: flags as 0 or 1, 32-bit enumerations by their low 16 bits
        p->setInt16Value(static_cast<std::int16_t>(value));
    return p;
}

// The reads of the host table.
std::int32_t readSysVarFlag(const WzResBuf* p) { return p->boolByte(); }
std::int32_t readSysVarInt8(const WzResBuf* p) { return p->int8Value(); }
std::int32_t readSysVarInt16(const WzResBuf* p) { return p->int16Value(); }
std::int32_t readSysVarInt32(const WzResBuf* p) { return p->int32Value(); }
double readSysVarReal(const WzResBuf* p) { return p->doubleValue(); }
WzString readSysVarString(const WzResBuf* p) { return p->stringValue(); }

void checkSysVarRange(const char16_t* pName, std::int32_t value, std::int32_t lower, std::int32_t upper)
{
    if (value < lower || value > upper) throw WzError_InvalidSysvarValue(WzString(pName), lower, upper);
}

// Application variables belong to the host services the database was made
// with; a database without services has none to show or to change.
WzDbHostAppServices* sysVarServices(WzDbDatabase* pDb)
{
    WzDbHostAppServices* pServices = pDb->appServices();
    if (!pServices) throw WzError(eNotApplicable);
    return pServices;
}

void fireSysVarWillChange(WzDbDatabase* pDb, const WzString& name)
{
    if (const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl()) pEvents->fireSystemVariableWillChange(pDb, name);
}

void fireSysVarChanged(WzDbDatabase* pDb, const WzString& name)
{
    if (const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl()) pEvents->fireSystemVariableChanged(pDb, name);
}

WzString upperSysVarName(const char16_t* pName)
{
    WzString name(pName);
    name.makeUpper();
    return name;
}

// The undo record of a database-held variable: class, opcode, old value.
template <class Write>
void recordSysVarUndo(WzDbDatabase* pDb, std::int16_t opcode, Write writeOld)
{
    if (WzDbUndoFiler* pFiler = pDb->impl()->recordingUndoFiler())
    {
        wzWriteUndoHead(pFiler, WzDbDatabase::desc(), opcode);
        writeOld(pFiler);
    }
}

#define HVA_Any
#define HVA_Finite \
    if (!std::isfinite(value)) throw WzError_InvalidSysvarValue(WzString(pName));
#define HVA_Range(lower, upper) checkSysVarRange(pName, value, lower, upper);
#define HVA_RealRange(lower, upper) WzSysVarValidator(pName, pDb, value).validateRange(lower, upper);
#define HVA_LineWeight WzSysVarValidator(pName, pDb, value).validateLineWeight(true);

#define WZ_HOST_SYSVAR(NAME, TYPE, DEFAULT, KIND, READ, CHECK, ACCESS)                \
    WzSmartPtr<WzResBuf> getHostVar_##NAME(WzDbDatabase* pDb)                         \
    {                                                                                 \
        WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;          \
        if (!pServices) return nullptr;                                               \
        return sysVarBuffer(KIND, pServices->get##NAME());                            \
    }                                                                                 \
    void setHostVar_##NAME(WzDbDatabase* pDb, const WzResBuf* pValue)                 \
    {                                                                                 \
        if (!pDb) return;                                                             \
        const char16_t* pName = u"" #NAME;                                            \
        const auto value = readSysVar##READ(pValue);                                  \
        CHECK                                                                         \
        WzDbHostAppServices* pServices = sysVarServices(pDb);                         \
        if (pServices->get##NAME() == static_cast<TYPE>(value)) return;               \
        const WzString notifyName = upperSysVarName(pName);                           \
        fireSysVarWillChange(pDb, notifyName);                                        \
        pServices->set##NAME(static_cast<TYPE>(value));                               \
        fireSysVarChanged(pDb, notifyName);                                           \
    }
#include "runtime/host/WzHostAppSysVars.def"
#undef WZ_HOST_SYSVAR
#undef HVA_Any
#undef HVA_Finite
#undef HVA_Range
#undef HVA_RealRange
#undef HVA_LineWeight

constexpr WzSysVarFormCallback hostFormOf(std::int32_t kind)
{
    return kind == 280 ? &convertInt8SysVar : kind == 290 ? &convertBoolSysVar : nullptr;
}

void setAnnotativeDwgVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    pDb->setANNOTATIVEDWG(static_cast<std::uint8_t>(pValue->int8Value()));
}

template <int N>
WzSmartPtr<WzResBuf> getUsersVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    return sysVarBuffer(5005, pDb->impl()->m_USERS[N - 1]);
}

// The new text is read first, so that a buffer of the wrong kind leaves no
// undo record and no will-change notification without its changed one.
template <int N>
void setUsersVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    static constexpr char16_t kNotifyName[] = {u'*', u'U', u'S', u'E', u'R', u'S', char16_t(u'0' + N), 0};
    const WzString name(kNotifyName);
    const WzString text = pValue->stringValue();
    WzString& member = pDb->impl()->m_USERS[N - 1];
    if (member == text) return;
    WzDbObject::requireWriteOpen(pDb, false, true);
    recordSysVarUndo(pDb, static_cast<std::int16_t>(kWzUndoUsers1 + N - 1),
                     [&](WzDbDwgFiler* pFiler) { pFiler->writeString(member); });
    fireSysVarWillChange(pDb, name);
    member = text;
    fireSysVarChanged(pDb, name);
}

WzSmartPtr<WzResBuf> getBindTypeVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    return sysVarBuffer(5003, pDb->impl()->m_BINDTYPE);
}

void setBindTypeVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    const WzString name(u"BINDTYPE");
    checkSysVarRange(u"BINDTYPE", pValue->int16Value(), 0, 1);
    std::int16_t& member = pDb->impl()->m_BINDTYPE;
    if (member == pValue->int16Value()) return;
    WzDbObject::requireWriteOpen(pDb, false, true);
    recordSysVarUndo(pDb, kWzUndoBindType, [&](WzDbDwgFiler* pFiler) { pFiler->writeInt16(member); });
    fireSysVarWillChange(pDb, name);
    member = pValue->int16Value();
    fireSysVarChanged(pDb, name);
}
// --- header and dimension variables through the typed accessors -------------

template <class F>
struct SvSetterArg;
template <class R, class A>
struct SvSetterArg<R (WzDbDatabase::*)(A)>
{
    using Type = std::remove_cvref_t<A>;
    using Result = R;
};

// The value of a typed getter in a buffer of the variable's result code: the
// byte of a flag as 0 or 1 (5003) or as a bool (290), of an 8-bit value as
// 280; enumerations by their low 16 bits (5003); dates and durations as days.
template <class T>
void svStoreValue(WzResBuf* p, std::int32_t kind, const T& value)
{
    if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, bool>)
    {
        if (kind == 280)
            p->setInt8Value(static_cast<std::int8_t>(value));
        else if (kind == 290)
            p->setBoolValue(value != 0);
        else
            p->setInt16Value(value != 0 ? 1 : 0);
    }
    else if constexpr (std::is_same_v<T, std::int16_t>)
        p->setInt16Value(value);
    else if constexpr (std::is_same_v<T, std::int32_t>)
    {
        if (kind == 5010)
            p->setInt32Value(value);
        else
            p->setInt16Value(static_cast<std::int16_t>(value));
    }
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        p->setInt64Value(static_cast<std::int64_t>(value));
    else if constexpr (std::is_same_v<T, double>)
        p->setDoubleValue(value);
    else if constexpr (std::is_same_v<T, WzString>)
        p->setStringValue(value);
    else if constexpr (std::is_same_v<T, WzDbObjectId>)
        p->setObjectId(value);
    else if constexpr (std::is_same_v<T, WzCmColor>)
        p->setColorValue(value);
    else if constexpr (std::is_same_v<T, WzDateTime>)
        p->setDoubleValue(double(value.dayNumber()) + double(value.millisecondOfDay()) / 86400000.0);
    else if constexpr (std::is_same_v<T, WzGePoint2d>)
        p->setPoint3dValue(value.x, value.y, 0.0);
    else
        static_assert(sizeof(T) == 0, "no result kind for this accessor type");
}

template <auto Get, std::int32_t Kind>
WzSmartPtr<WzResBuf> headerGetter(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    using T = std::remove_cvref_t<decltype((pDb->*Get)())>;
    const T value = (pDb->*Get)();
    WzSmartPtr<WzResBuf> p = WzResBuf::newBuffer(Kind);
    svStoreValue<T>(p.get(), Kind, value);
    return p;
}

// The buffer's value in the typed setter's own type: a flag from a bool or a
// 16-bit buffer, a byte by its low 8 bits, an enumeration from 16 bits with
// their sign, a 2D point from a point's x and y (67 "Invalid group code" for
// any other buffer), an id through the database.
template <class T, std::int32_t Kind>
T svReadValue(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if constexpr (std::is_same_v<T, bool>)
        return pValue->boolValue();
    else if constexpr (std::is_same_v<T, std::uint8_t>)
    {
        if constexpr (Kind == 280)
            return static_cast<std::uint8_t>(pValue->int8Value());
        else
            return pValue->boolValue() ? 1 : 0;
    }
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return pValue->int16Value();
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return static_cast<std::int32_t>(pValue->int16Value());
    else if constexpr (std::is_same_v<T, double>)
        return pValue->doubleValue();
    else if constexpr (std::is_same_v<T, WzString>)
        return pValue->stringValue();
    else if constexpr (std::is_same_v<T, WzDbObjectId>)
        return pValue->objectId(pDb);
    else if constexpr (std::is_same_v<T, WzCmColor>)
        return resBufColorValue(WzSmartPtr<WzResBuf>(const_cast<WzResBuf*>(pValue)));
    else if constexpr (std::is_same_v<T, WzGePoint2d>)
    {
        double x = 0.0, y = 0.0, z = 0.0;
        pValue->point3dValue(x, y, z);
        return WzGePoint2d(x, y);
    }
    else
        static_assert(sizeof(T) == 0, "no buffer reading for this accessor type");
}

template <auto Set, std::int32_t Kind>
void headerSetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    using Traits = SvSetterArg<decltype(Set)>;
    const typename Traits::Type value = svReadValue<typename Traits::Type, Kind>(pDb, pValue);
    if constexpr (std::is_void_v<typename Traits::Result>)
        (pDb->*Set)(value);
    else if (const WzResult result = (pDb->*Set)(value); result != eOk)
        throw WzError(result);
}

// CMLEADERSTYLE: its typed setter stores (and notifies) even an unchanged
// style; by name an unchanged value is no change.
template <auto Get, auto Set>
void changedIdSetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    const WzDbObjectId id = pValue->objectId(pDb);
    if (id == (pDb->*Get)()) return;
    (pDb->*Set)(id);
}

// CANNOSCALE by name: the current scale's own name changes nothing.
void setCannoscaleByName(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    const WzString name = pValue->stringValue();
    if (const WzSmartPtr<WzResBuf> pCurrent = getCannoscaleVar(pDb); pCurrent && pCurrent->stringValue() == name) return;
    cannoscaleSetter(pDb, pValue);
}

// LOFTPARAM: the low byte of the buffer with its sign.
template <auto Set>
void signedByteSetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    (pDb->*Set)(static_cast<std::int32_t>(pValue->int8Value()));
}

// DIMADEC: -1 to 8, -1 standing for the current DIMDEC.
void dimadecSetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    std::int16_t value = pValue->int16Value();
    if (static_cast<std::uint16_t>(value + 1) > 9) throw WzError_InvalidSysvarValue(WzString(u"dimadec"), -1, 8);
    if (value == -1) value = pDb->dimdec();
    pDb->setDIMADEC(value);
}

enum class SvTag
{
    Double, Bool, Int8, Int16, Enum, Enum16, Int32, UInt64, Point2d, Point3d, Vector3d, Id, String, Color,
    Transparency, Date, Scale
};

// The result code of a dimension variable: its type's, DIMJOGANG an angle.
constexpr std::int32_t dimSysVarKind(SvTag tag, std::u16string_view name)
{
    switch (tag)
    {
    case SvTag::Bool: return 290;
    case SvTag::Int8: return 280;
    case SvTag::Double: return name == u"DIMJOGANG" ? 5008 : 5001;
    case SvTag::String: return 5005;
    case SvTag::Id: return 330;
    case SvTag::Color: return 5011;
    default: return 5003;
    }
}

WzSysVarFormCallback dimSysVarForm(SvTag tag, std::u16string_view name)
{
    switch (tag)
    {
    case SvTag::Bool: return &convertBoolSysVar;
    case SvTag::Int8: return &convertInt8SysVar;
    case SvTag::Color: return &convertColorSysVar;
    case SvTag::Id:
        if (name == u"DIMTXSTY") return &textStyleConverter;
        if (name.starts_with(u"DIMBLK") || name == u"DIMLDRBLK") return &dimblkConverter;
        return &linetypeConverter;
    default: return name == u"DIMDSEP" ? &decimalSeparatorConverter : nullptr;
    }
}
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) constexpr char16_t kDimVarName_##NAME[] = u"" #NAME;
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
#define WZ_SVH(NAME, KIND, FORM) constexpr char16_t kHdrVarName_##NAME[] = u"" #NAME;
#define WZ_SVR(NAME, KIND, FORM)
#define WZ_SVX(NAME, GETTER, SETTER, FORM)
#include "database/sysvars/WzHeaderSysVarTable.def"
#undef WZ_SVH
#undef WZ_SVR
#undef WZ_SVX

// Reals and points by name: many typed setters take any value, so a value
// that is no finite number is refused here.
template <auto Set, std::int32_t Kind, const char16_t* Name>
void finiteRealSetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    using T = typename SvSetterArg<decltype(Set)>::Type;
    if constexpr (std::is_same_v<T, double>)
    {
        if (!std::isfinite(pValue->doubleValue())) throw WzError_InvalidSysvarValue(WzString(Name));
    }
    else if constexpr (std::is_same_v<T, WzGePoint2d> || std::is_same_v<T, WzGePoint3d> ||
                       std::is_same_v<T, WzGeVector3d>)
    {
        double x = 0.0, y = 0.0, z = 0.0;
        pValue->point3dValue(x, y, z);
        if (!std::isfinite(x) || !std::isfinite(y) || (!std::is_same_v<T, WzGePoint2d> && !std::isfinite(z)))
            throw WzError_InvalidSysvarValue(WzString(Name));
    }
    headerSetter<Set, Kind>(pDb, pValue);
}
} // namespace

void registerDimSysVars()
{
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                                          \
    registerSysVar(WzString(u"" #lower), &headerGetter<&WzDbDatabase::lower, dimSysVarKind(SvTag::TYPE, u"" #NAME)>, \
                   &finiteRealSetter<&WzDbDatabase::set##NAME, dimSysVarKind(SvTag::TYPE, u"" #NAME), kDimVarName_##NAME>, \
                   dimSysVarForm(SvTag::TYPE, u"" #NAME));
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    // Once all are in, DIMADEC takes the setter that checks its range.
    if (const WzSmartPtr<WzSysVarInfo> pInfo = findSysVarInfo(WzString(u"DIMADEC"))) pInfo->setter = &dimadecSetter;
}

void registerHeaderSysVars()
{
#define WZ_SVH(NAME, KIND, FORM) \
    registerSysVar(WzString(u"" #NAME), &headerGetter<&WzDbDatabase::get##NAME, KIND>, \
                   &finiteRealSetter<&WzDbDatabase::set##NAME, KIND, kHdrVarName_##NAME>, FORM);
#define WZ_SVR(NAME, KIND, FORM) \
    registerSysVar(WzString(u"" #NAME), &headerGetter<&WzDbDatabase::get##NAME, KIND>, nullptr, FORM);
#define WZ_SVX(NAME, GETTER, SETTER, FORM) registerSysVar(WzString(u"" #NAME), GETTER, SETTER, FORM);
#define WZ_HOST_SYSVAR(NAME, TYPE, DEFAULT, KIND, READ, CHECK, ACCESS) \
    registerSysVar(WzString(u"" #NAME), &getHostVar_##NAME, &setHostVar_##NAME, hostFormOf(KIND));
#include "database/sysvars/WzHeaderSysVarTable.def"
#include "runtime/host/WzHostAppSysVars.def"
#undef WZ_HOST_SYSVAR
#undef WZ_SVH
#undef WZ_SVR
#undef WZ_SVX
}
