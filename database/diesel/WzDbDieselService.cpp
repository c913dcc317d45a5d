// The DIESEL service of a drawing and the entry that expands through it.

#include "database/diesel/WzDbDieselService.h"

#include "database/registry/WzDbDatabase.h"
#include "database/summaryinfo/WzDbDatabaseSummaryInfo.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

namespace
{
// A dictionary of the system registry; null when there is none. An entry of
// another kind throws.
WzRxDictionaryPtr dieselRegistryDictionary(const char16_t* key)
{
    const WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    if (!pRegistry) return nullptr;
    const WzRxObjectPtr pEntry = pRegistry->getAt(WzString(key));
    if (!pEntry) return nullptr;
    auto* pDictionary = dynamic_cast<WzRxDictionary*>(pEntry.get());
    // An entry that exists but is no dictionary is treated differently from a missing one: it
    // throws, so a wrong registration doesn't pass for an unknown variable.
    if (!pDictionary) throw WzError_NotThatKindOfClass(pEntry->dynamicClass(), nullptr);
    return WzRxDictionaryPtr(pDictionary);
}
} // namespace

WzDbDieselServiceImpl::WzDbDieselServiceImpl(WzDbDatabase* pDb) : m_pDb(pDb)
{
    // Pairs with the release in the destructor. The header deletes copying, so one service
    // accounts for exactly one reference.
    if (m_pDb) m_pDb->addReference();
}

WzDbDieselServiceImpl::~WzDbDieselServiceImpl()
{
    if (m_pDb) m_pDb->releaseReference();
}

bool WzDbDieselServiceImpl::getVar(const WzString& name, WzString& value)
{
    const WzRxDictionaryPtr pVariables = dieselRegistryDictionary(kSysVarDictionaryKey);
    if (!pVariables) return false;
    // The lookup uses the name as given. A missing entry and an entry of another kind both end as
    // a null pInfo after the cast, so one test covers both.
    const WzRxObjectPtr pEntry = pVariables->getAt(name);
    auto* pInfo = dynamic_cast<WzSysVarInfo*>(pEntry.get());
    if (!pInfo || !pInfo->getter) return false;
    const WzSmartPtr<WzResBuf> pValue = pInfo->getter(m_pDb);
    if (!pValue) return false;
    // The formatter dictionary must be a dictionary even though the default
    // text form serves every variable it does not list.
    dieselRegistryDictionary(kSetVarDictionaryKey);
    // Runs before the value is turned into text, so whatever the callback does to the buffer shows
    // in the result.
    if (pInfo->formCallback) pInfo->formCallback(m_pDb, pValue.get(), 0);
    // A value of this type code is read with stringValue and passed on as it stands; the others go
    // through the formatter.
    if (pValue->typeCode() == 5005)
        value = pValue->stringValue();
    else
    {
        WzString text;
        value = formatSysVarValue(text, m_pDb, pValue.get());
    }
    return true;
}

void WzDbDieselServiceImpl::getUnits(int* pAngularUnits, int* pAngularPrecision, int* pLinearUnits,
                                     int* pLinearPrecision, int* pZeroSuppression, int* pUnitMode)
{
    // Without a drawing: the settings of a new one.
    int values[6] = {0, 0, 2, 4, 0, 0};
    if (m_pDb)
    {
        values[0] = m_pDb->getAUNITS();
        values[1] = m_pDb->getAUPREC();
        values[2] = m_pDb->getLUNITS();
        values[3] = m_pDb->getLUPREC();
        values[4] = int(std::uint8_t(m_pDb->dimzin()));
        values[5] = m_pDb->getUNITMODE();
    }
    // The order must match values above, since the loop pairs the two arrays by index. A caller
    // that doesn't want a setting passes null for it.
    int* outs[6] = {pAngularUnits, pAngularPrecision, pLinearUnits, pLinearPrecision, pZeroSuppression, pUnitMode};
    for (int k = 0; k < 6; ++k)
        if (outs[k]) *outs[k] = values[k];
}

bool WzDbDieselServiceImpl::getEnv(const WzString&, WzString& value)
{
    // The value is cleared as well as refused, so no earlier text is left in the caller's string.
    // GETENV turns the refusal into empty text.
    value = WzString();
    return false;
}

bool WzDbDieselServiceImpl::getProp(const WzString& name, WzString& value)
{
    if (!m_pDb) return false;
    const WzDbDatabaseSummaryInfoPtr pInfo = databaseSummaryInfo(m_pDb);
    if (!pInfo) return false;
    // The percent sign is stripped before the lookup: %PROJECT asks for the custom key PROJECT.
    // The length test comes first so that an empty name is not indexed.
    if (name.getLength() > 0 && name.chars()[0] == u'%')
        return pInfo->customValue(name.mid(1), value);
    struct Property
    {
        const char16_t* name;
        WzString (WzDbDatabaseSummaryInfo::*get)() const;
    };
    // Names are compared exactly, so they must stay in capitals: the evaluator upper-cases a name
    // before it asks.
    static const Property kProperties[] = {
        {u"TITLE", &WzDbDatabaseSummaryInfo::title},
        {u"SUBJECT", &WzDbDatabaseSummaryInfo::subject},
        {u"AUTHOR", &WzDbDatabaseSummaryInfo::author},
        {u"KEYWORDS", &WzDbDatabaseSummaryInfo::keywords},
        {u"COMMENTS", &WzDbDatabaseSummaryInfo::comments},
        {u"LASTSAVEDBY", &WzDbDatabaseSummaryInfo::lastSavedBy},
        {u"REVISIONNUMBER", &WzDbDatabaseSummaryInfo::revisionNumber},
        {u"HYPERLINKBASE", &WzDbDatabaseSummaryInfo::hyperlinkBase},
    };
    for (const Property& p : kProperties)
        if (name == WzString(p.name))
        {
            value = ((*pInfo).*(p.get))();
            return true;
        }
    return false;
}

int dieselEvaluate(const char16_t* pExpression, char16_t* pOutput, WzDbDatabase* pDb)
{
    // Lives on the stack across the whole expansion, so the drawing's reference is given back even
    // when reading a variable throws.
    WzDbDieselServiceImpl service(pDb);
    return dieselExpand(service, pExpression, pOutput);
}
