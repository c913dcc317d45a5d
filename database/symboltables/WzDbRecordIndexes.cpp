#include "database/symboltables/WzDbRecordIndexes.h"

#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/errors/WzError.h"

namespace
{
WzSmartPtr<WzDbSymbolTable> openTable(const WzDbObjectId& tableId)
{
    WzDbObjectPtr pObject = tableId.openOrThrow(WzDb::kForRead);
    WzDbSymbolTable* pTable = dynamic_cast<WzDbSymbolTable*>(pObject.get());
    if (!pTable) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbSymbolTable::desc());
    return WzSmartPtr<WzDbSymbolTable>(pTable);
}

WzDbObjectId recordByIndex(const WzDbObjectId& tableId, std::int16_t index, const WzDbObjectId& defaultId)
{
    WzSmartPtr<WzDbSymbolTable> pTable = openTable(tableId);
    try
    {
        return pTable->idAt(index);
    }
    catch (const WzError_InvalidIndex&)
    {
        return defaultId;
    }
}
} // namespace

WzDbObjectId linetypeIdByIndex(std::int16_t index, WzDbDatabase* pDb, const WzDbObjectId& defaultId)
{
    if (!pDb) throw WzError(eNoDatabase);
    return recordByIndex(pDb->linetypeTableId(), index, defaultId);
}

WzDbObjectId layerIdByIndex(std::int16_t index, WzDbDatabase* pDb, const WzDbObjectId& defaultId)
{
    if (!pDb) throw WzError(eNoDatabase);
    return recordByIndex(pDb->layerTableId(), index, defaultId);
}

std::int16_t linetypeIndexOf(const WzDbObjectId& id, WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNoDatabase);
    return openTable(pDb->linetypeTableId())->indexOfId(id);
}

std::int16_t layerIndexOf(const WzDbObjectId& id, WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNoDatabase);
    return openTable(pDb->layerTableId())->indexOfId(id);
}

std::int16_t symbolTableIndexOf(const WzDbObjectId& tableId, const WzDbObjectId& id)
{
    const std::int16_t index = openTable(tableId)->indexOfId(id);
    if (index < 0) throw WzError_InvalidKey();
    return index;
}

WzDbObjectId plotStyleNameIdByIndex(std::int32_t index, WzDbDatabase* pDb)
{
    if (!pDb) return WzDbObjectId();
    const WzDbObjectId dictId = pDb->plotStyleNameDictionaryId(false);
    if (dictId.isNull()) return WzDbObjectId();
    WzDbObjectPtr pObject = dictId.open(WzDb::kForRead);
    const WzDbDictionary* pDict = dynamic_cast<const WzDbDictionary*>(pObject.get());
    if (!pDict) return WzDbObjectId();
    if (index >= 0 && std::uint32_t(index) < pDict->numEntries())
    {
        std::int32_t i = 0;
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next(), ++i)
            if (i == index) return it->objectId();
    }
    if (const auto* pDefault = dynamic_cast<const WzDbDictionaryWithDefault*>(pDict)) return pDefault->defaultId();
    return WzDbObjectId();
}
