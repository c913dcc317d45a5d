#include "database/symboltables/WzDbSymbolTableLookup.h"

#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/errors/WzError.h"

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
    if (!tableImplOf(pTable)) return WzDbObjectId();
    // Through the table's name index (the records themselves, not the
    // special names some tables answer): loaders look names up once per
    // reference, and a scan of the records made a read quadratic.
    return static_cast<const WzDbSymbolTable*>(pTable.get())->WzDbSymbolTable::getAt(name, false);
}

WzDbObjectId addSymbolRecord(const WzDbObjectId& tableId, WzDbSymbolTableRecord* pRecord, const WzString& name)
{
    if (tableId.isNull()) throw WzError(eNoDatabase);
    const WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForWrite);
    WzDbSymbolTableImpl* pImpl = tableImplOf(pTable);
    if (!pImpl) throw WzError(eNotThatKindOfClass);
    static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord))->assignName(name);
    const WzDbObjectId id = tableId.database()->addObject(pRecord, tableId);
    if (pImpl->isSorted())
    {
        // After the records of the same name, as a stable sort would put it:
        // an index kept sorted spares the next look-up a sort of the table.
        std::uint32_t low = 0, high = pImpl->m_sortedIndex.length();
        while (low < high)
        {
            const std::uint32_t mid = low + (high - low) / 2;
            if (symbolRecordNameOf(pImpl->m_recordIds[pImpl->m_sortedIndex[mid]]).compareNoCase(name) <= 0)
                low = mid + 1;
            else
                high = mid;
        }
        pImpl->insertEntry(id, low);
        return id;
    }
    pImpl->m_sortedIndex.append(pImpl->m_recordIds.length());
    pImpl->m_recordIds.append(id);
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
