#include "database/objects/WzDbViewStyleDefaults.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/errors/WzError.h"

namespace wzviewstyle
{
WzDbObjectId postToDictionary(WzDbObject* pStyle, const WzDbObjectId& dictId, const WzString& name)
{
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictId.openOrThrow(WzDb::kForWrite).get());
    if (!pDict) throw WzError(eInvalidInput);
    const WzDbObjectId id = pDict->setAt(name, pStyle);
    if (id.isNull()) throw WzError(eInvalidInput);
    return id;
}

WzDbObjectId phantom2LinetypeId(const WzDbDatabase* pDb)
{
    const WzDbObjectPtr pObject = pDb->linetypeTableId().open(WzDb::kForRead);
    const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pObject.get());
    if (!pTable) return WzDbObjectId();
    for (WzDbSymbolTableIteratorPtr pIter = pTable->newIterator(true, true); !pIter->done(); pIter->step(true, true))
    {
        const WzSmartPtr<WzDbSymbolTableRecord> pRecord = pIter->getRecord(WzDb::kForRead, false);
        if (pRecord && !pRecord->isErased() && pRecord->getName() == WzString(u"PHANTOM2"))
            return pRecord->objectId();
    }
    return WzDbObjectId();
}
} // namespace wzviewstyle
