// The callbacks of the variables registered by name here, and their
// registration: ANNOTATIVEDWG, the application variables of the host services
// (generated from the host table), USERS1 to USERS5, BINDTYPE and WIPEOUTFRAME
// (the transparencies and CANNOSCALE have theirs beside their helpers).

#include <cstdint>
#include <type_traits>

#include "database/annotation/WzDbAnnotationScaleState.h"
#include "database/fileio/WzDbFiler.h"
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
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/WzDbHostAppServices.h"
#include "runtime/WzResBuf.h"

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
        pFiler->writeAddress(reinterpret_cast<std::uintptr_t>(WzDbDatabase::desc()));
        pFiler->writeInt16(opcode);
        writeOld(pFiler);
    }
}

#define HVA_Any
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
        const WzString notifyName = upperSysVarName(pName);                           \
        fireSysVarWillChange(pDb, notifyName);                                        \
        pServices->set##NAME(static_cast<TYPE>(value));                               \
        fireSysVarChanged(pDb, notifyName);                                           \
    }
#include "runtime/WzHostAppSysVars.def"
#undef WZ_HOST_SYSVAR
#undef HVA_Any
#undef HVA_Range
#undef HVA_RealRange
#undef HVA_LineWeight

constexpr WzSysVarFormCallback hostFormOf(std::int32_t kind)
{
    return kind == 280 ? &convertInt8SysVar : kind == 290 ? &convertBoolSysVar : nullptr;
}

WzSmartPtr<WzResBuf> getAnnotativeDwgVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    return sysVarBuffer(280, pDb->getANNOTATIVEDWG());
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
    WzDbObject::requireWriteOpen(pDb, false, true);
    WzString& member = pDb->impl()->m_USERS[N - 1];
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
    WzDbObject::requireWriteOpen(pDb, false, true);
    std::int16_t& member = pDb->impl()->m_BINDTYPE;
    recordSysVarUndo(pDb, kWzUndoBindType, [&](WzDbDwgFiler* pFiler) { pFiler->writeInt16(member); });
    fireSysVarWillChange(pDb, name);
    member = pValue->int16Value();
    fireSysVarChanged(pDb, name);
}
// A variable whose value is an object id: read and stored as the id (330);
// its converter gives and takes the name.
template <WzDbObjectId (WzDbDatabase::*Get)() const>
WzSmartPtr<WzResBuf> getIdVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    WzSmartPtr<WzResBuf> p = WzResBuf::newBuffer(330);
    p->setObjectId((pDb->*Get)());
    return p;
}

template <void (WzDbDatabase::*Set)(const WzDbObjectId&)>
void setIdVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    (pDb->*Set)(pValue->objectId(pDb));
}
} // namespace

void registerHeaderSysVars()
{
#define WZ_SYSVAR(NAME, GETTER, SETTER, FORM) registerSysVar(WzString(u"" #NAME), GETTER, SETTER, FORM);
#define WZ_SYSVAR_HOST(NAME, KIND) \
    registerSysVar(WzString(u"" #NAME), &getHostVar_##NAME, &setHostVar_##NAME, hostFormOf(KIND));
#include "database/sysvars/WzSysVars.def"
#undef WZ_SYSVAR
#undef WZ_SYSVAR_HOST
}
