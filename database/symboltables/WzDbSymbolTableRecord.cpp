#include "database/symboltables/WzDbSymbolTableRecord.h"

#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/registry/WzDbClassTable.h"

WZ_DB_DEFINE_MEMBERS(WzDbSymbolTableRecord, WzDbObject, AcDbSymbolTableRecord)

WzDbSymbolTableRecord::WzDbSymbolTableRecord(WzDbSymbolTableRecordImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzString WzDbSymbolTableRecord::getName() const
{
    return static_cast<WzDbSymbolTableRecordImpl*>(requireReadOpen())->nameCopy();
}

WzString symbolRecordName(const WzDbObjectId& id)
{
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead, true);
    const WzSmartPtr<WzDbSymbolTableRecord> pRecord = tryCast<WzDbSymbolTableRecord>(pObject.get());
    return pRecord ? pRecord->getName() : WzString();
}
