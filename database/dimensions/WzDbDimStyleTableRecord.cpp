/*
 * Gives a dimension style record its variable accessors, generated from one table, and keeps the
 * rules around them: which ids a variable accepts, when the record may be erased, what a file read
 * drops and what an audit repairs. A setter checks the value, stores it in the implementation
 * record and marks the change, which raises a stamp and sets a flag. Dependants read the stamp
 * through changeStamp, while the flag answers isDimStyleChanged until setModified(false) clears
 * it. Jog, text alignment and break size come from extended data instead, with defaults when
 * absent.
 */
#include "database/dimensions/WzDbDimStyleTableRecord.h"

#include <cmath>
#include <string>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/dimensions/WzDbDimStyleTableRecordImpl.h"
#include "database/dimensions/WzDimVarAudit.h"
#include "database/dimensions/WzDimVarRules.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/header/WzHeaderVarChecks.h"
#include "database/header/WzSysVarErrors.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbDimStyleTableRecord, WzDbSymbolTableRecord, AcDbDimStyleTableRecord)

namespace
{
// Makes no open check of its own, so a caller that needs one must do it first. The static cast
// holds because the constructors install this implementation class.
WzDbDimStyleTableRecordImpl* dimStyleImplOf(const WzDbObject* pRecord)
{
    return static_cast<WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
}

// "dimadec" -> "Dimadec": the spelling refusals of the record's setters carry.
std::u16string recordVarName(const char16_t* pLower)
{
    std::u16string name(pLower);
    // Only a lower-case ASCII first letter changes. The empty test comes first so that index 0 is
    // not read from an empty name.
    if (!name.empty() && name[0] >= u'a' && name[0] <= u'z') name[0] = char16_t(name[0] - u'a' + u'A');
    return name;
}

// The value of the (code, value) pair of an application's extended data laid
// out as 1001 name, 1070 code, value; null when absent.
WzResBufPtr extendedValue(const WzDbObject* pRecord, const char16_t* pApp, int code)
{
    WzResBufPtr p = pRecord->xData(WzString(pApp));
    if (!p) return p;
    // The first item is the application name, so the walk starts behind it and moves two items at
    // a time; a last code without a value ends it. For 1001 name, 1070 388, 1040 2.0, asking for
    // 388 returns the 1040 item.
    for (p = p->next(); p && p->next(); p = p->next()->next())
    {
        // Another type where a code belongs means the pairs are out of step, so the search gives
        // up rather than take a value for a code.
        if (p->typeCode() != 1070) return WzResBufPtr();
        if (p->int16Value() == code) return p->next();
    }
    return WzResBufPtr();
}
} // namespace

// --- implementation record ---------------------------------------------------------------

void WzDbDimStyleTableRecordImpl::setModified(bool bModified)
{
    WzDbSymbolTableRecordImpl::setModified(bModified);
    // Only the flag is forgotten. The change stamp keeps its value, so dependants can still
    // compare it after the record was saved or closed.
    if (!bModified) m_bVariablesChanged = false;
}

// --- record ------------------------------------------------------------------------------

WzDbDimStyleTableRecord::WzDbDimStyleTableRecord() : WzDbDimStyleTableRecord(new WzDbDimStyleTableRecordImpl()) {}

WzDbDimStyleTableRecord::WzDbDimStyleTableRecord(WzDbDimStyleTableRecordImpl* pImpl) noexcept
    : WzDbSymbolTableRecord(pImpl)
{
}

// Checks an id before a setter stores it. Null passes for every table but the text styles, so a
// style cannot lose its text style through a checked setter. The object's own database is used
// first; a temporary record has none, so the id's database stands in, and with neither the value
// is refused.
void checkDimVarRecordId(const WzDbObject* pObject, const char16_t* pName, const WzDbObjectId& id,
                         SysVarIdCheck::Table table)
{
    if (id.isNull() && table != SysVarIdCheck::kTextStyleTable) return;
    const WzDbDatabase* pDb = pObject ? pObject->database() : nullptr;
    if (!pDb) pDb = id.resolvedDatabase();
    if (!pDb) throw WzError_InvalidSysvarValue(WzString(pName));
    SysVarIdCheck(pName, pDb, id).inSymbolTable(table, true);
}

// Setter checks: the header variables' rules, with the record's databases for
// the ids and no database for the lineweights.
#include "database/dimensions/WzDimVarRulesBegin.h"

// Each row of the table becomes a getter and a setter. RULE runs before the write check and the
// assignment, so a refused value leaves the variable and the change stamp as they were. Undo skips
// RULE, because it puts back values the record already held. pName and pRuleObject are the names a
// RULE may use, and rows whose RULE ignores them need the maybe_unused marks.
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                  \
    WzHv::TYPE WzDbDimStyleTableRecord::lower() const                                  \
    {                                                                                  \
        return static_cast<WzDbDimStyleTableRecordImpl*>(requireReadOpen())->m_##NAME; \
    }                                                                                  \
    void WzDbDimStyleTableRecord::set##NAME(WzHv::TYPE##_In value)                     \
    {                                                                                  \
        static const std::u16string name = recordVarName(u"" #lower);                  \
        [[maybe_unused]] const char16_t* pName = name.c_str();                         \
        [[maybe_unused]] const WzDbObject* pRuleObject = this;                         \
        if (!isUndoing())                                                              \
        {                                                                              \
            RULE                                                                       \
        }                                                                              \
        requireWriteOpen();                                                            \
        WzDbDimStyleTableRecordImpl* pImpl = dimStyleImplOf(this);                     \
        pImpl->m_##NAME = value;                                                       \
        pImpl->markVariablesChanged();                                                 \
    }
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
#include "database/dimensions/WzDimVarRulesEnd.h"

WzDbObjectId WzDbDimStyleTableRecord::arrowBlockId(int which) const
{
    const auto* pImpl = static_cast<WzDbDimStyleTableRecordImpl*>(requireReadOpen());
    // An index other than 0 or 1 gets DIMBLK even with DIMSAH on. With DIMSAH on, DIMBLK1 null and
    // DIMBLK2 set, index 0 gives DIMBLK and index 1 gives DIMBLK2.
    if (pImpl->m_DIMSAH && (which == 0 || which == 1))
    {
        const WzDbObjectId& id = which == 0 ? pImpl->m_DIMBLK1 : pImpl->m_DIMBLK2;
        if (!id.isNull()) return id;
    }
    return pImpl->m_DIMBLK;
}

WzDbObjectId WzDbDimStyleTableRecord::peekDimltype() const { return dimStyleImplOf(this)->m_DIMLTYPE; }
WzDbObjectId WzDbDimStyleTableRecord::peekDimltex1() const { return dimStyleImplOf(this)->m_DIMLTEX1; }
WzDbObjectId WzDbDimStyleTableRecord::peekDimltex2() const { return dimStyleImplOf(this)->m_DIMLTEX2; }

double WzDbDimStyleTableRecord::getDimjag() const
{
    requireReadOpen();
    const WzResBufPtr p = extendedValue(this, u"ACAD_DSTYLE_DIMJAG", 388);
    // A value of another type counts as absent and gives 0.0, which jogHeightFactor then turns
    // into 1.5.
    return p && p->typeCode() == 1040 ? p->doubleValue() : 0.0;
}

double WzDbDimStyleTableRecord::jogHeightFactor() const
{
    const double jag = getDimjag();
    return std::fabs(jag) <= 1e-10 ? 1.5 : jag;
}

bool WzDbDimStyleTableRecord::getDimtaln() const
{
    requireReadOpen();
    const WzResBufPtr p = extendedValue(this, u"ACAD_DSTYLE_DIMTALN", 392);
    return p && p->typeCode() == 1070 && p->int16Value() != 0;
}

double WzDbDimStyleTableRecord::getDimbreak() const
{
    requireReadOpen();
    const WzResBufPtr p = extendedValue(this, u"ACAD_DSTYLE_DIMBREAK", 391);
    if (p && p->typeCode() == 1040) return p->doubleValue();
    const WzDbDatabase* pDb = database();
    // Without a database the imperial size is the answer.
    return pDb && pDb->impl()->m_MEASUREMENT != 0 ? 3.75 : 0.125;
}

std::int32_t WzDbDimStyleTableRecord::changeStamp() const
{
    return static_cast<WzDbDimStyleTableRecordImpl*>(requireReadOpen())->m_changeStamp;
}

bool WzDbDimStyleTableRecord::isDimStyleChanged(const WzDbObject* pObject)
{
    const auto* pRecord = dynamic_cast<const WzDbDimStyleTableRecord*>(pObject);
    // A null object or one of another class fails the cast and answers false.
    return pRecord && dimStyleImplOf(pRecord)->m_bVariablesChanged;
}

WzResult WzDbDimStyleTableRecord::subErase(bool erasing)
{
    if (erasing)
    {
        const WzDbDatabase* pDb = database();
        // The null test matters for a record outside the table: its null id would otherwise match
        // a null current style. Unerasing skips this check.
        if (pDb && !objectId().isNull() && pDb->impl()->m_DIMSTYLE == objectId()) return eObjectCantBeErased;
    }
    return WzDbSymbolTableRecord::subErase(erasing);
}

WzResult WzDbDimStyleTableRecord::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbSymbolTableRecord::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbDimStyleTableRecordImpl* pImpl = dimStyleImplOf(this);
    // Only a read from a file drops dependent styles; other filers, such as those for undo or
    // copying, must give the record back whole.
    if (pFiler->kind() != WzDbFiler::FileFiler || !pImpl->isXrefDependent()) return eOk;
    // A dependent style is made again from its external drawing when that is
    // attached; the copy in this file is not kept.
    const WzDbFilerController* pController = pFiler->controller();
    if (WzAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr)
    {
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
        pAudit->reportError(this, formatMessageArgs(eDuplicateRecordName2, pImpl->m_name.chars()),
                            WzString(messageText(eInvalid)), WzString(messageText(eRemoved)));
    }
    // The erase happens with or without an audit, and the distinct result tells the caller that
    // the record did not survive its read.
    erase(true);
    return eObjectWasErased;
}

// --- audit -----------------------------------------------------------------------------------

void WzDbDimStyleTableRecordImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbSymbolTableRecordImpl::audit(pObject, pAuditInfo);
    if (!pAuditInfo) return;
    auditDimensionVariables(*this, pAuditInfo, m_pDatabase, pObject);
    // Only exact zero is caught here; a negative factor passes this test.
    if (m_DIMLFAC != 0.0) return;
    pAuditInfo->errorsFound(1);
    pAuditInfo->reportError(pObject, WzString(u"Dimlfac"), WzString(messageText(eNotPositive)),
                            formatMessageArgs(eSetToReal, 1.0));
    if (!pAuditInfo->fixErrors()) return;
    pAuditInfo->errorsFixed(1);
    m_DIMLFAC = 1.0;
}
