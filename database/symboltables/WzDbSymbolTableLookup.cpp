#include "database/symboltables/WzDbSymbolTableLookup.h"

#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/WzError.h"

namespace
{
WzDbSymbolTableImpl* tableImplOf(const WzDbObjectPtr& pTable)
{
    if (!pTable || !hasProtocol<WzDbSymbolTable>(pTable.get())) return nullptr;
    return static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
}
} // namespace

WzDbObjectId findSymbolRecord(const WzDbObjectId& tableId, const WzString& name)
{
    const WzDbObjectPtr pTable = tableId.open(WzDb::kForRead);
    const WzDbSymbolTableImpl* pImpl = tableImplOf(pTable);
    if (!pImpl) return WzDbObjectId();
    const WzDbObjectIdArray& ids = pImpl->m_recordIds;
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        if (ids[i].isErased()) continue;
        if (symbolRecordNameOf(ids[i]).compareNoCase(name) == 0) return ids[i];
    }
    return WzDbObjectId();
}

WzDbObjectId addSymbolRecord(const WzDbObjectId& tableId, WzDbSymbolTableRecord* pRecord, const WzString& name)
{
    if (tableId.isNull()) throw WzError(eNoDatabase);
    const WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForWrite);
    WzDbSymbolTableImpl* pImpl = tableImplOf(pTable);
    if (!pImpl) throw WzError(eNotThatKindOfClass);
    static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord))->assignName(name);
    const WzDbObjectId id = tableId.database()->addObject(pRecord, tableId);
    pImpl->m_sortedIndex.append(pImpl->m_recordIds.length());
    pImpl->m_recordIds.append(id);
    pImpl->m_bSorted = false;
    return id;
}

WzDbObjectId registerRegApp(WzDbDatabase* pDb, const WzString& name, bool* pAdded)
{
    if (pAdded) *pAdded = false;
    if (!pDb || name.isEmpty() || pDb->regAppTableId().isNull()) throw WzError(eInvalidRegApp);
    WzDbObjectId id = findSymbolRecord(pDb->regAppTableId(), name);
    if (!id.isNull()) return id;
    const WzRxObjectPtr pNew = wzDbCreate_AcDbRegAppTableRecord();
    const WzSmartPtr<WzDbSymbolTableRecord> pRecord = checkedCast<WzDbSymbolTableRecord>(pNew.get());
    id = addSymbolRecord(pDb->regAppTableId(), pRecord.get(), name);
    if (pAdded) *pAdded = true;
    return id;
}
