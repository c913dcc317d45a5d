#include "database/dimensions/WzDimVarAudit.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "database/audit/WzAuditInfo.h"
#include "database/dimensions/WzDimensionInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/header/WzHeaderVarChecker.h"
#include "database/header/WzHeaderVarChecks.h"
#include "database/header/WzSysVarErrors.h"
#include "runtime/values/WzResBuf.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"

namespace
{
// Only the three colour variables with an index are audited: an index above
// 256 goes through the colour audit, which counts and fixes; the line here
// only names the variable.
template <class T>
void auditDimColor(HeaderVarChecker<T>&, const WzDbObject*)
{
}

void auditDimColor(HeaderVarChecker<WzCmColor>& c, const WzDbObject* pObject)
{
    WzCmColor value = c.value();
    if (!value.isByACI() || value.colorIndex() <= 256) return;
    WzCmEntityColor entityColor;
    entityColor.setPackedColor(value.color());
    WzDbHostAppServices* pServices = c.database() ? c.database()->appServices() : nullptr;
    if (auditColorIndex(entityColor, c.auditInfo(), pServices, pObject)) return;
    if (c.auditInfo()) c.auditInfo()->reportError(c.nameText(), c.valueText(), WzString(), WzString());
    if (c.fixing())
    {
        value.setColor(entityColor.color());
        c.setFixValue(value);
        c.storeFixValue();
    }
}

// Ids of the dimension variables: null always passes; a record must be one
// of its table's, of its class (text styles no shape file either).
void auditDimTableId(HeaderVarChecker<WzDbObjectId>& c, SysVarIdCheck::Table table)
{
    if (c.value().isNull()) return;
    if (!c.database())
    {
        c.reportAndFix(c.message(eNoDatabase), table == SysVarIdCheck::kTextStyleTable ? WzString(u"Standard")
                                                                                       : c.message(eInvalid));
        return;
    }
    switch (table)
    {
    case SysVarIdCheck::kTextStyleTable: WzHvAudit::checkTextStyleId(c, true); return;
    case SysVarIdCheck::kBlockTable: WzHvAudit::checkBlockId(c); return;
    default: WzHvAudit::checkLinetypeId(c, true); return;
    }
}
} // namespace

void auditDimensionVariables(WzDimensionInfo& info, WzAuditInfo* pAuditInfo, WzDbDatabase* pDb,
                             const WzDbObject* pObject)
{
    const bool metric = pDb && pDb->impl()->m_MEASUREMENT != 0;
#define HVR_None
#define HVR_Flag WzHvAudit::checkBoolean(c);
#define HVR_Range(lo, hi) WzHvAudit::checkRangeInt16(c, lo, hi);
#define HVR_URange(lo, hi) WzHvAudit::checkRangeUInt16(c, lo, hi);
#define HVR_U8Range(lo, hi) WzHvAudit::checkRangeUInt8(c, lo, hi);
#define HVR_RealRange(lo, hi) WzHvAudit::checkRangeDouble(c, lo, hi);
#define HVR_RealRangeTol(lo, hi, tol) WzHvAudit::checkRangeDoubleTolerant(c, lo, hi);
#define HVR_Positive WzHvAudit::checkPositive(c);
#define HVR_NotNegative WzHvAudit::checkNotLess(c, 0.0);
#define HVR_Lineweight WzHvAudit::checkLineweight(c, false);
#define HVR_NullOrInTable(T) auditDimTableId(c, SysVarIdCheck::k##T##Table);
    // Reports name a variable with a capital first letter ("Dimscale").
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                                     \
    {                                                                                                    \
        std::u16string name(u"" #lower);                                                                 \
        name[0] = char16_t(name[0] - u'a' + u'A');                                                       \
        HeaderVarChecker<WzHv::TYPE> c(pDb, name.c_str(), &info.m_##NAME,                                 \
                                       WzHv::TYPE(metric ? METRIC : IMPERIAL), pAuditInfo, pObject);      \
        RULE                                                                                             \
        if (DXF == 176 || DXF == 177 || DXF == 178) auditDimColor(c, pObject);                           \
    }
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
#include "database/dimensions/WzDimVarRulesEnd.h"
}

namespace
{
// The rule of the variable of an override's group code on the value read
// into a record; refusals throw WzError_InvalidSysvarValue.
void checkOverrideValue(int code, const WzDimensionInfo& work, const WzDbDatabase* pDb)
{
#define HVR_None
#define HVR_Flag WzHvCheck::flag(pName, value);
#define HVR_Range(lo, hi) WzHvCheck::range(pName, value, lo, hi);
#define HVR_URange(lo, hi) WzHvCheck::urange(pName, value, lo, hi);
#define HVR_U8Range(lo, hi) WzHvCheck::u8range(pName, value, lo, hi);
#define HVR_RealRange(lo, hi) WzHvCheck::realRange(pName, value, lo, hi);
#define HVR_RealRangeTol(lo, hi, tol) WzHvCheck::realRangeTol(pName, value, lo, hi, tol);
#define HVR_Positive WzHvCheck::positive(pName, value);
#define HVR_NotNegative WzHvCheck::notNegative(pName, value);
#define HVR_Lineweight SysVarLineWeightCheck(pName, pDb, value).check(false);
#define HVR_NullOrInTable(T) \
    if (!value.isNull()) SysVarIdCheck(pName, pDb, value).inSymbolTable(SysVarIdCheck::k##T##Table, true);
    switch (code)
    {
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    case DXF:                                                         \
    {                                                                 \
        [[maybe_unused]] const char16_t* pName = u"" #lower;          \
        [[maybe_unused]] const auto& value = work.m_##NAME;           \
        RULE                                                          \
        return;                                                       \
    }
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    default: return;
    }
#include "database/dimensions/WzDimVarRulesEnd.h"
}
} // namespace

WzResBufPtr findOverrideGroup(const WzResBuf* pAcadData)
{
    for (WzResBufPtr p = pAcadData ? pAcadData->next() : WzResBufPtr(); p; p = p->next())
    {
        if (p->typeCode() != 1000 || p->stringValue() != WzString(u"DSTYLE")) continue;
        const WzResBufPtr pOpen = p->next();
        if (!pOpen || pOpen->typeCode() != 1002 || pOpen->stringValue() != WzString(u"{"))
            throw WzError(eInvalidDimStyleResBuf);
        return pOpen;
    }
    return WzResBufPtr();
}

void auditDimVarOverrides(WzAuditInfo* pAuditInfo, const WzDbObjectId& objectId)
{
    if (!pAuditInfo) return;
    WzDbObjectPtr pObject;
    if (objectId.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) return;
    auditDimVarOverrides(pAuditInfo, pObject.get());
}

void auditDimVarOverrides(WzAuditInfo* pAuditInfo, WzDbObject* pObject)
{
    if (!pAuditInfo || !pObject) return;
    const WzResBufPtr pData = pObject->xData(WzString(u"ACAD"));
    if (!pData) return;
    WzDbDatabase* pDb = pObject->database();
    const bool metric = pDb && pDb->impl()->m_MEASUREMENT != 0;
    const bool fix = pAuditInfo->fixErrors();
    WzDimensionInfo defaults;
    defaults.setDefaults(metric ? 1 : 0);
    int found = 0;
    auto removeAll = [&] {
        ++found;
        pAuditInfo->reportError(pObject, WzString(messageText(eDimensionOverrides)), WzString(messageText(eInvalid)),
                                WzString(messageText(eRemoved)));
        pData->setNextBuffer(nullptr);
    };
    WzResBufPtr pCursor;
    try
    {
        pCursor = findOverrideGroup(pData.get());
    }
    catch (const WzError&)
    {
        removeAll();
    }
    // Each pair consumes two items of a finite chain.
    for (WzResBufPtr p = pCursor ? pCursor->next() : WzResBufPtr(); p && p->typeCode() == 1070;)
    {
        const int code = p->int16Value();
        const WzResBufPtr pValue = p->next();
        try
        {
            if (!pValue) throw WzError(eInvalidInput);
            WzDimensionInfo work(defaults);
            work.setDimVar(code, pValue.get(), pDb);
            checkOverrideValue(code, work, pDb);
        }
        catch (const WzError_InvalidSysvarValue& e)
        {
            ++found;
            pAuditInfo->reportError(pObject, formatMessageArgs(eDimensionOverridesDataWithGroupCode, code),
                                    e.description(), WzString(messageText(eSetToDefault)));
            if (fix)
                if (const WzResBufPtr pDefault = defaults.dimVarAsXdata(code))
                    pValue->copyContentsFrom(pDefault.get());
        }
        catch (const WzError&)
        {
            removeAll();
            break;
        }
        p = pValue ? pValue->next() : WzResBufPtr();
    }
    if (!found) return;
    pAuditInfo->errorsFound(found);
    if (!fix) return;
    if (!pObject->isWriteEnabled() && pObject->upgradeOpen() != eOk) return;
    pObject->setXData(pData.get());
    pAuditInfo->errorsFixed(found);
}
