#include "database/symboltables/WzDbSymbolTable.h"

#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"

WZ_DB_DEFINE_MEMBERS(WzDbSymbolTable, WzDbObject, AcDbSymbolTable)
WZ_DB_DEFINE_MEMBERS(WzDbLayerTable, WzDbSymbolTable, AcDbLayerTable)
WZ_DB_DEFINE_CREATOR(AcDbLayerTable, &WzDbLayerTable::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbLinetypeTable, WzDbSymbolTable, AcDbLinetypeTable)
WZ_DB_DEFINE_CREATOR(AcDbLinetypeTable, &WzDbLinetypeTable::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbLayerTableRecord, WzDbSymbolTableRecord, AcDbLayerTableRecord)
WZ_DB_DEFINE_CREATOR(AcDbLayerTableRecord, &WzDbLayerTableRecord::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbLinetypeTableRecord, WzDbSymbolTableRecord, AcDbLinetypeTableRecord)
WZ_DB_DEFINE_CREATOR(AcDbLinetypeTableRecord, &WzDbLinetypeTableRecord::pseudoConstructor)

WzDbSymbolTable::WzDbSymbolTable(WzDbSymbolTableImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzString WzDbSymbolTable::recordDxfName() const
{
    return WzString(static_cast<WzDbSymbolTableImpl*>(requireReadOpen())->recordDxfName());
}

bool WzDbSymbolTable::has(const WzDbObjectId& id) const
{
    const auto* pImpl = static_cast<WzDbSymbolTableImpl*>(requireReadOpen());
    if (id.isNull()) return false;
    if (pImpl->m_recordIds.contains(id)) return true;
    if (const auto* pBlocks = dynamic_cast<const WzDbBlockTableImpl*>(pImpl))
        return id == pBlocks->m_id1 || id == pBlocks->m_id2;
    if (const auto* pLinetypes = dynamic_cast<const WzDbLinetypeTableImpl*>(pImpl))
        return id == pLinetypes->m_byLayerId || id == pLinetypes->m_byBlockId;
    return false;
}

void WzDbSymbolTable::markIndexUnsorted(WzDbSymbolTable* pTable)
{
    if (!pTable) return;
    static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable))->m_bSorted = false;
    pTable->releaseReference();
}

// --- layer table -------------------------------------------------------------

WzDbLayerTable::WzDbLayerTable(WzDbLayerTableImpl* pImpl) noexcept : WzDbSymbolTable(pImpl) {}

WzSmartPtr<WzDbLayerTable> WzDbLayerTable::createObject()
{
    return wzCreateObjectWithImpl<WzDbLayerTable, WzDbLayerTableImpl>();
}

WzRxObjectPtr WzDbLayerTable::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

// --- linetype table ------------------------------------------------------------

WzDbLinetypeTable::WzDbLinetypeTable(WzDbLinetypeTableImpl* pImpl) noexcept : WzDbSymbolTable(pImpl) {}

WzSmartPtr<WzDbLinetypeTable> WzDbLinetypeTable::createObject()
{
    return wzCreateObjectWithImpl<WzDbLinetypeTable, WzDbLinetypeTableImpl>();
}

WzRxObjectPtr WzDbLinetypeTable::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzDbObjectId WzDbLinetypeTable::byLayerId() const
{
    return static_cast<WzDbLinetypeTableImpl*>(requireReadOpen())->m_byLayerId;
}

WzDbObjectId WzDbLinetypeTable::byBlockId() const
{
    return static_cast<WzDbLinetypeTableImpl*>(requireReadOpen())->m_byBlockId;
}

// --- records -------------------------------------------------------------------

WzDbLayerTableRecord::WzDbLayerTableRecord(WzDbLayerTableRecordImpl* pImpl) noexcept : WzDbSymbolTableRecord(pImpl) {}

WzSmartPtr<WzDbLayerTableRecord> WzDbLayerTableRecord::createObject()
{
    return wzCreateObjectWithImpl<WzDbLayerTableRecord, WzDbLayerTableRecordImpl>();
}

WzRxObjectPtr WzDbLayerTableRecord::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzDbLinetypeTableRecord::WzDbLinetypeTableRecord(WzDbLinetypeTableRecordImpl* pImpl) noexcept
    : WzDbSymbolTableRecord(pImpl)
{
}

WzSmartPtr<WzDbLinetypeTableRecord> WzDbLinetypeTableRecord::createObject()
{
    return wzCreateObjectWithImpl<WzDbLinetypeTableRecord, WzDbLinetypeTableRecordImpl>();
}

WzRxObjectPtr WzDbLinetypeTableRecord::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}
