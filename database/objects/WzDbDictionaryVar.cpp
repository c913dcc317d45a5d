#include "database/objects/WzDbDictionaryVar.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbDictionaryVar, WzDbObject, AcDbDictionaryVar)
WZ_DB_DEFINE_CREATOR(AcDbDictionaryVar, &WzDbDictionaryVar::pseudoConstructor)

namespace
{
WzDbDictionaryVarImpl* varImpl(const WzDbDictionaryVar* p)
{
    return static_cast<WzDbDictionaryVarImpl*>(WzDbObject::requireReadOpen(p));
}
const char16_t* const kVariableDictionary = u"AcDbVariableDictionary";
} // namespace

WzDbDictionaryVar::WzDbDictionaryVar(WzDbDictionaryVarImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzRxObjectPtr WzDbDictionaryVar::pseudoConstructor()
{
    return WzRxObjectPtr(wzCreateObjectWithImpl<WzDbDictionaryVar, WzDbDictionaryVarImpl>());
}

WzSmartPtr<WzDbDictionaryVar> WzDbDictionaryVar::createInstance()
{
    WzRxClass* pClass = desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbDictionaryVar>(pClass->createObject().get());
}

WzString WzDbDictionaryVar::value() const
{
    return varImpl(this)->m_value;
}

std::int16_t WzDbDictionaryVar::schema() const
{
    return varImpl(this)->m_schema;
}

void WzDbDictionaryVar::setValue(const WzString& value)
{
    requireWriteOpen(true, true);
    static_cast<WzDbDictionaryVarImpl*>(m_pImpl)->m_value = value;
}

WzDbDictionaryVarPtr openDictionaryVariable(WzDbDatabase* pDb, const WzString& name, int mode)
{
    if (!pDb) return nullptr;
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
    WzDbObjectId varDictId = pNamed->getAt(WzString(kVariableDictionary));
    WzDbDictionaryPtr pVars;
    if (!varDictId.isNull())
    {
        pVars = checkedCast<WzDbDictionary>(varDictId.openOrThrow(WzDb::kForRead).get());
        if (WzDbObjectPtr pEntry = pVars->openAt(name, mode)) return checkedCast<WzDbDictionaryVar>(pEntry.get());
    }
    if (mode != WzDb::kForWrite) return nullptr;
    if (!pVars)
    {
        const WzResult upgraded = pNamed->upgradeOpen();
        if (upgraded != eOk) throw WzError(upgraded);
        pVars = WzDbDictionary::createObject();
        pNamed->setAt(WzString(kVariableDictionary), pVars.get());
    }
    else
    {
        const WzResult upgraded = pVars->upgradeOpen();
        if (upgraded != eOk) throw WzError(upgraded);
    }
    const WzDbDictionaryVarPtr pVar = WzDbDictionaryVar::createInstance();
    pVars->setAt(name, pVar.get());
    return pVar;
}
