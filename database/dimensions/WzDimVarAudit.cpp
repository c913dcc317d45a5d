#include "database/dimensions/WzDimVarAudit.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "database/audit/WzAuditInfo.h"
#include "database/dimensions/WzDimensionInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/header/WzHeaderVarChecks.h"
#include "database/header/WzSysVarErrors.h"
#include "runtime/WzResBuf.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/WzCmEntityColor.h"
#include "runtime/WzError.h"

namespace
{
constexpr std::uint32_t kMsgHeader = 462;     // "Database header"
constexpr std::uint32_t kMsgSysVar = 487;     // "System Variable \"%ls\""
constexpr std::uint32_t kMsgNotInTable = 491;
constexpr std::uint32_t kMsgShapeFile = 492;
constexpr std::uint32_t kMsgNotPositive = 498;
constexpr std::uint32_t kMsgNegative = 499;
constexpr std::uint32_t kMsgNotIntRange = 503;
constexpr std::uint32_t kMsgNotRealRange = 504;
constexpr std::uint32_t kMsgInvalid = 508;
constexpr std::uint32_t kMsgSetReal = 513;
constexpr std::uint32_t kMsgSetInt = 514;
constexpr std::uint32_t kMsgSetFalse = 522;
constexpr std::uint32_t kMsgSetTrue = 523;
constexpr std::uint32_t kMsgSetNull = 524;
constexpr std::uint32_t kMsgSetDefault = 525;
constexpr std::uint32_t kMsgRemoved = 527;
constexpr std::uint32_t kMsgOverrideCode = 658;  // "Dimension overrides data with group code %d"
constexpr std::uint32_t kMsgOverrides = 659;

// One audit pass over a record: reports and counts each failing variable.
class DimVarAuditor
{
public:
    DimVarAuditor(WzAuditInfo* pAudit, WzDbDatabase* pDb, const WzDbObject* pObject)
        : m_pAudit(pAudit), m_pDb(pDb), m_pObject(pObject)
    {
        m_bMetric = pDb && pDb->impl()->m_MEASUREMENT != 0;
        m_bFix = pAudit && pAudit->fixErrors();
    }

    bool metric() const noexcept { return m_bMetric; }

    // Counts one error and prints its line; answers whether to fix.
    bool fail(const char16_t* pLower, const WzString& what, const WzString& fix)
    {
        if (!m_pAudit) return false;
        std::u16string name(pLower);
        name[0] = char16_t(name[0] - u'a' + u'A');
        m_pAudit->errorsFound(1);
        if (m_pObject)
            m_pAudit->reportError(m_pObject, WzString(name.c_str()), what, fix);
        else
            m_pAudit->reportError(WzString(messageText(kMsgHeader)), formatMessageArgs(kMsgSysVar, name.c_str()),
                                  what, fix);
        if (m_bFix) m_pAudit->errorsFixed(1);
        return m_bFix;
    }

    template <class T>
    void range(const char16_t* pName, T& value, std::int32_t lo, std::int32_t hi, T fixValue)
    {
        if (std::int32_t(value) >= lo && std::int32_t(value) <= hi) return;
        if (fail(pName, formatMessageArgs(kMsgNotIntRange, lo, hi), formatMessageArgs(kMsgSetInt, int(fixValue))))
            value = fixValue;
    }
    // Unsigned compare: a negative 16-bit value fails as a large one.
    void urange(const char16_t* pName, std::int16_t& value, std::int32_t lo, std::int32_t hi, std::int16_t fixValue)
    {
        const std::uint16_t u = std::uint16_t(value);
        if (u >= std::uint32_t(lo) && u <= std::uint32_t(hi)) return;
        if (fail(pName, formatMessageArgs(kMsgNotIntRange, lo, hi), formatMessageArgs(kMsgSetInt, int(fixValue))))
            value = fixValue;
    }
    void u8range(const char16_t* pName, std::uint8_t& value, std::int32_t lo, std::int32_t hi, std::uint8_t fixValue)
    {
        range(pName, value, lo, hi, fixValue);
    }
    void realRange(const char16_t* pName, double& value, double lo, double hi, double tol, double fixValue)
    {
        if (value >= lo - tol && value <= hi + tol) return;
        if (fail(pName, formatMessageArgs(kMsgNotRealRange, lo, hi), formatMessageArgs(kMsgSetReal, fixValue)))
            value = fixValue;
    }
    void notNegative(const char16_t* pName, double& value, double fixValue)
    {
        if (value >= 0.0) return;
        if (fail(pName, WzString(messageText(kMsgNegative)), formatMessageArgs(kMsgSetReal, fixValue))) value = fixValue;
    }
    void positive(const char16_t* pName, double& value, double fixValue)
    {
        if (value > 0.0) return;
        if (fail(pName, WzString(messageText(kMsgNotPositive)), formatMessageArgs(kMsgSetReal, fixValue)))
            value = fixValue;
    }
    void flag(const char16_t* pName, std::uint8_t& value, std::uint8_t fixValue)
    {
        if (value == 0 || value == 1) return;
        if (fail(pName, WzString(messageText(kMsgInvalid)), WzString(messageText(fixValue ? kMsgSetTrue : kMsgSetFalse))))
            value = fixValue;
    }
    void lineweight(const char16_t* pName, std::int32_t& value)
    {
        if (wzIsValidLineweight(value, false)) return;
        if (fail(pName, WzString(messageText(kMsgInvalid)), formatMessageArgs(kMsgSetInt, -2))) value = -2;
    }
    // Only the three colour variables with an index are audited.
    template <class T>
    void color(const char16_t*, T&)
    {
    }
    void color(const char16_t* pName, WzCmColor& value)
    {
        if (!value.isByACI() || value.colorIndex() <= 256) return;
        WzCmEntityColor entityColor;
        entityColor.setPackedColor(value.color());
        WzDbHostAppServices* pServices = m_pDb ? m_pDb->appServices() : nullptr;
        if (auditColorIndex(entityColor, m_pAudit, pServices, m_pObject)) return;
        // The colour audit counted and fixed; this line only names the variable.
        if (m_pAudit)
        {
            std::u16string name(pName);
            name[0] = char16_t(name[0] - u'a' + u'A');
            if (m_pObject)
                m_pAudit->reportError(m_pObject, WzString(name.c_str()), WzString(), WzString());
            else
                m_pAudit->reportError(WzString(messageText(kMsgHeader)), formatMessageArgs(kMsgSysVar, name.c_str()),
                                      WzString(), WzString());
        }
        if (m_bFix) value.setColor(entityColor.color());
    }
    void idInTable(const char16_t* pName, WzDbObjectId& value, SysVarIdCheck::Table table)
    {
        if (value.isNull()) return;
        WzDbDatabase* pDb = m_pDb ? m_pDb : value.resolvedDatabase();
        if (table == SysVarIdCheck::kTextStyleTable)
        {
            textStyle(pName, value, pDb);
            return;
        }
        if (pDb && inTable(pDb, value, table) && opensAs(value, table)) return;
        const bool block = table == SysVarIdCheck::kBlockTable;
        if (!fail(pName, WzString(messageText(kMsgInvalid)),
                  block ? WzString(messageText(kMsgSetNull)) : WzString(u"ByLayer")))
            return;
        value = block || !pDb ? WzDbObjectId() : pDb->byLayerLinetypeId();
    }

private:
    static bool inTable(WzDbDatabase* pDb, const WzDbObjectId& id, SysVarIdCheck::Table table)
    {
        try
        {
            SysVarIdCheck(u"", pDb, id).inSymbolTable(table, false);
            return true;
        }
        catch (const WzError&)
        {
            return false;
        }
    }
    static bool opensAs(const WzDbObjectId& id, SysVarIdCheck::Table table)
    {
        const WzDbObjectPtr p = id.open(WzDb::kForRead);
        if (table == SysVarIdCheck::kBlockTable) return dynamic_cast<const WzDbBlockTableRecord*>(p.get()) != nullptr;
        return dynamic_cast<const WzDbLinetypeTableRecord*>(p.get()) != nullptr;
    }
    void textStyle(const char16_t* pName, WzDbObjectId& value, WzDbDatabase* pDb)
    {
        WzString what;
        if (!pDb)
            what = WzString(messageText(eNoDatabase));
        else
        {
            WzDbObjectPtr pObject;
            const WzResult status = value.openObject(pObject, WzDb::kForRead, false);
            const auto* pStyle = dynamic_cast<const WzDbTextStyleTableRecord*>(pObject.get());
            if (status != eOk)
                what = WzString(messageText(status));
            else if (!pStyle)
                what = WzString(messageText(eNotThatKindOfClass));
            else if (!inTable(pDb, value, SysVarIdCheck::kTextStyleTable))
                what = WzString(messageText(kMsgNotInTable));
            else if (pStyle->isShapeFile())
                what = WzString(messageText(kMsgShapeFile));
        }
        if (what.isEmpty()) return;
        if (fail(pName, what, WzString(u"Standard"))) value = pDb ? pDb->standardTextStyleId() : WzDbObjectId();
    }

    WzAuditInfo* m_pAudit;
    WzDbDatabase* m_pDb;
    const WzDbObject* m_pObject;
    bool m_bMetric = false;
    bool m_bFix = false;
};
} // namespace

void auditDimensionVariables(WzDimensionInfo& info, WzAuditInfo* pAuditInfo, WzDbDatabase* pDb,
                             const WzDbObject* pObject)
{
    DimVarAuditor a(pAuditInfo, pDb, pObject);
    const bool metric = a.metric();
#define HVR_None
#define HVR_Flag a.flag(pName, value, std::uint8_t(fixValue));
#define HVR_Range(lo, hi) a.range(pName, value, lo, hi, std::remove_reference_t<decltype(value)>(fixValue));
#define HVR_URange(lo, hi) a.urange(pName, value, lo, hi, std::int16_t(fixValue));
#define HVR_U8Range(lo, hi) a.u8range(pName, value, lo, hi, std::uint8_t(fixValue));
#define HVR_RealRange(lo, hi) a.realRange(pName, value, lo, hi, 0.0, double(fixValue));
#define HVR_RealRangeTol(lo, hi, tol) a.realRange(pName, value, lo, hi, tol, double(fixValue));
#define HVR_Positive a.positive(pName, value, double(fixValue));
#define HVR_NotNegative a.notNegative(pName, value, double(fixValue));
#define HVR_Lineweight a.lineweight(pName, value);
#define HVR_NullOrInTable(T) a.idInTable(pName, value, SysVarIdCheck::k##T##Table);
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)       \
    {                                                                       \
        [[maybe_unused]] const char16_t* pName = u"" #lower;                \
        [[maybe_unused]] auto& value = info.m_##NAME;                       \
        [[maybe_unused]] const auto fixValue = metric ? METRIC : IMPERIAL;  \
        RULE                                                                \
        if (DXF == 176 || DXF == 177 || DXF == 178) a.color(pName, value);  \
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
        pAuditInfo->reportError(pObject.get(), WzString(messageText(kMsgOverrides)), WzString(messageText(kMsgInvalid)),
                                WzString(messageText(kMsgRemoved)));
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
            pAuditInfo->reportError(pObject.get(), formatMessageArgs(kMsgOverrideCode, code), e.description(),
                                    WzString(messageText(kMsgSetDefault)));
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
    if (pObject->upgradeOpen() != eOk) return;
    pObject->setXData(pData.get());
    pAuditInfo->errorsFixed(found);
}
