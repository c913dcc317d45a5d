// The audit of the drawing header: the default objects, the header variables
// one by one, and the few relations between the header and the named objects
// (plot style name, the layouts and their blocks, the variable dictionary).
// Fixes are direct stores: no setter, no undo record, no notification.

#include <cmath>
#include <vector>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/dimensions/WzDimVarAudit.h"
#include "database/header/WzHeaderVarChecker.h"
#include "database/header/WzHeaderVarChecks.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/errors/WzError.h"

namespace
{
// The defaults of every header variable for one measurement system: what the
// fixes store.
struct HeaderFixValues
{
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) WzHv::TYPE d_##NAME;
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV

    explicit HeaderFixValues(bool metric)
    {
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) d_##NAME = BUILTIN;
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
        if (!metric) return;
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE)
#define WZ_HVM(NAME, TYPE, BUILTIN, METRIC, ACCESS, OPCODE, RULE) d_##NAME = METRIC;
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#undef WZ_HVM
    }
};

class HeaderAuditRun
{
public:
    HeaderAuditRun(WzDbDatabase* pDb, WzAuditInfo* pAuditInfo)
        : m_pDb(pDb), m_pImpl(pDb->impl()), m_pAuditInfo(pAuditInfo), m_fix(pAuditInfo->fixErrors())
    {
    }

    void run();

private:
    WzString message(std::uint32_t code) const { return auditMessage(m_pDb, code); }
    WzString variableText(const char16_t* pName) const
    {
        return WzString().format(message(eSystemVariable).chars(), pName);
    }
    WzString dictionaryText(const char16_t* pKey) const
    {
        return WzString().format(message(eDictionary).chars(), pKey);
    }
    void tailReport(const WzString& where, const WzString& what, const WzString& wrong, const WzString& done)
    {
        ++m_tailErrors;
        m_pAuditInfo->reportError(where, what, wrong, done);
    }

    void checkVariables(const HeaderFixValues& fixValues);
    void checkPlotStyleName();
    void checkOrthoReferences();
    void checkDimlfac();
    void checkLayouts();
    void checkVariableDictionary();

    WzDbDatabase* m_pDb;
    WzDbDatabaseImpl* m_pImpl;
    WzAuditInfo* m_pAuditInfo;
    bool m_fix;
    std::int32_t m_tailErrors = 0;
};

void HeaderAuditRun::checkVariables(const HeaderFixValues& fixValues)
{
    // A check whose validation throws anything else than its own refusal is
    // reported and fixed like a refusal: one bad variable never ends the
    // audit of the others.
#define WZ_U16(TEXT) u"" TEXT
#define WZ_HVA(NAME, CHECK, ...)                                                                             \
    {                                                                                                        \
        HeaderVarChecker<decltype(m_pImpl->m_##NAME)> c(m_pDb, WZ_U16(#NAME), &m_pImpl->m_##NAME,            \
                                                        fixValues.d_##NAME, m_pAuditInfo);                   \
        try                                                                                                  \
        {                                                                                                    \
            WzHvAudit::check##CHECK(c __VA_OPT__(, ) __VA_ARGS__);                                           \
        }                                                                                                    \
        catch (const WzError& e)                                                                             \
        {                                                                                                    \
            c.reportAndFix(e.description(), message(eInvalid));                                       \
        }                                                                                                    \
    }
#include "database/header/WzHeaderAuditVars.def"
#undef WZ_HVA
#undef WZ_U16
}

void HeaderAuditRun::checkPlotStyleName()
{
    if (m_pImpl->m_CEPSNTYPE != 3) return;
    const WzDbObjectId dictionaryId = m_pDb->plotStyleNameDictionaryId(true);
    bool bad = true;
    // A dictionary of another class holds no plot style names (the named
    // objects' audit removes it).
    const WzSmartPtr<WzDbDictionary> pNames =
        dictionaryId.isNull() ? WzSmartPtr<WzDbDictionary>() : tryCast<WzDbDictionary>(dictionaryId.open(WzDb::kForRead).get());
    if (pNames)
    {
        const WzDbObjectId id = m_pImpl->m_CEPSNID;
        bad = id.isNull() || !id.open(WzDb::kForRead) || !pNames->hasObject(id);
    }
    if (!bad) return;
    tailReport(message(eDatabaseHeader), variableText(u"PlotStyleNameId"), message(eInvalid),
               WzString(u"ByLayer"));
    if (!m_fix) return;
    m_pImpl->m_CEPSNTYPE = 0;
    m_pImpl->m_CEPSNID = WzDbObjectId();
}

void HeaderAuditRun::checkOrthoReferences()
{
    struct Reference
    {
        const char16_t* name;
        WzDbObjectId WzDbDatabaseImpl::*member;
    };
    static constexpr Reference kReferences[] = {
        {u"CurUcsOrthoRefId", &WzDbDatabaseImpl::m_ucsOrthoRefId},
        {u"CurPUcsOrthoRefId", &WzDbDatabaseImpl::m_pucsOrthoRefId},
    };
    for (const Reference& r : kReferences)
    {
        HeaderVarChecker<WzDbObjectId> c(m_pDb, r.name, &(m_pImpl->*r.member), WzDbObjectId(), m_pAuditInfo);
        WzHvAudit::checkUcsId(c);
    }
}

void HeaderAuditRun::checkDimlfac()
{
    // Within 1e-7 of zero, or not a number: no length could be measured.
    const double v = m_pImpl->m_DIMLFAC;
    if ((v > 1e-7 || v < -1e-7) && std::isfinite(v)) return;
    tailReport(message(eDatabaseHeader), variableText(u"Dimlfac"), message(eNotPositive),
               WzString().format(message(eSetToReal).chars(), 1.0));
    if (m_fix) m_pImpl->m_DIMLFAC = 1.0;
}

void HeaderAuditRun::checkLayouts()
{
    const WzDbObjectPtr pRootObject = m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbDictionary> pRoot = checkedCast<WzDbDictionary>(pRootObject.get());
    // An entry of another class is reported and removed by the named
    // objects' audit; it holds no layouts to check here.
    const WzSmartPtr<WzDbDictionary> pLayouts =
        tryCast<WzDbDictionary>(pRoot->openAt(WzString(u"ACAD_LAYOUT"), WzDb::kForWrite).get());
    if (!pLayouts) return;
    // The entries are taken first: fixing removes some while the others are
    // still to be checked.
    std::vector<WzDbObjectId> entries;
    for (WzDbDictionaryIteratorPtr it = pLayouts->newIterator(1); !it->done(); it->next())
        entries.push_back(it->objectId());
    const WzString where = dictionaryText(u"ACAD_LAYOUT");
    for (const WzDbObjectId& layoutId : entries)
    {
        const WzString layoutText = WzDbObjectId::handleText(layoutId);
        const WzSmartPtr<WzDbLayout> pLayout = tryCast<WzDbLayout>(layoutId.open(WzDb::kForWrite).get());
        if (!pLayout)
        {
            tailReport(where, WzString().format(message(eLayoutId).chars(), layoutText.chars()),
                       message(eInvalid), message(eRemoved));
            if (m_fix) pLayouts->removeById(layoutId);
            continue;
        }
        const WzDbObjectId blockId = pLayout->blockTableRecordId();
        const WzSmartPtr<WzDbBlockTableRecord> pBlock =
            tryCast<WzDbBlockTableRecord>(blockId.open(WzDb::kForRead).get());
        if (!pBlock)
        {
            tailReport(where,
                       WzString().format(message(eLayoutWithInvalidBlockTableRecord).chars(), layoutText.chars()),
                       message(eInvalid), message(eRemoved));
            if (m_fix) pLayouts->removeById(layoutId);
            continue;
        }
        const WzDbObjectId pointedBack = pBlock->getLayoutId();
        if (pointedBack == layoutId) continue;
        // Another layout of this dictionary that the block names keeps it;
        // otherwise the block is given back to this layout.
        bool otherFound = false;
        if (!pointedBack.isNull() && pLayouts->hasObject(pointedBack))
            otherFound = tryCast<WzDbLayout>(pointedBack.open(WzDb::kForRead).get()) != nullptr;
        tailReport(where,
                   WzString().format(message(eLayoutBlockTableRecordDoesntPointBack).chars(), layoutText.chars(),
                                     WzDbObjectId::handleText(blockId).chars()),
                   message(eInvalid), message(otherFound ? eRemoved : eRepaired));
        if (!m_fix) continue;
        if (otherFound)
        {
            pLayouts->removeById(layoutId);
            continue;
        }
        const WzResult upgraded = pBlock->upgradeOpen();
        if (upgraded != eOk) throw WzError(upgraded);
        pBlock->setLayoutId(layoutId);
    }
}

void HeaderAuditRun::checkVariableDictionary()
{
    const WzDbObjectPtr pRootObject = m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbDictionary> pRoot = checkedCast<WzDbDictionary>(pRootObject.get());
    const WzString key(u"AcDbVariableDictionary");
    const WzDbObjectPtr pEntry = pRoot->openAt(key, WzDb::kForRead);
    if (!pEntry || tryCast<WzDbDictionary>(pEntry.get())) return;
    tailReport(dictionaryText(key.chars()),
               WzString().format(message(eInvalidClassTypeOf).chars(), describeObject(pEntry.get()).chars()),
               message(eInvalid), message(eRemoved));
    if (!m_fix) return;
    const WzResult upgraded = pRoot->upgradeOpen();
    if (upgraded != eOk) throw WzError(upgraded);
    pRoot->removeByKey(key);
}

void HeaderAuditRun::run()
{
    // A bare database that was never given its default objects has no
    // header to hold against them.
    if (m_pImpl->m_blockTableId.isNull()) return;
    WzDbDatabaseImpl::checkDefaultTables(m_pDb, m_pAuditInfo, true);
    WzDbDatabaseImpl::checkDefaultDictionaries(m_pDb, m_pAuditInfo, true);
    // The measurement system of the fix values is the one the header had
    // before MEASUREMENT itself is checked.
    const HeaderFixValues fixValues(m_pImpl->m_MEASUREMENT != 0);
    checkVariables(fixValues);
    checkPlotStyleName();
    checkOrthoReferences();
    auditDimensionVariables(*m_pImpl, m_pAuditInfo, m_pDb, nullptr);
    checkDimlfac();
    checkLayouts();
    checkVariableDictionary();
    if (m_tailErrors == 0) return;
    m_pAuditInfo->errorsFound(m_tailErrors);
    if (m_fix) m_pAuditInfo->errorsFixed(m_tailErrors);
}
} // namespace

void auditDatabaseHeader(WzDbDatabase* pDatabase, WzAuditInfo* pAuditInfo)
{
    if (!pDatabase || !pAuditInfo) throw WzError(eNullObjectPointer);
    HeaderAuditRun(pDatabase, pAuditInfo).run();
}
