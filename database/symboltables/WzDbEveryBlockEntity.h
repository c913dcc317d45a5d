#pragma once
// The walk of the steps that run over a whole drawing after a read: every
// entity of every block, each open for read.

#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"

// Calls fn(entity, its id) for each entity that opens; a table, block or
// entity that does not open is passed over.
template <class Fn>
void forEveryBlockEntity(WzDbDatabase* pDb, Fn&& fn)
{
    if (!pDb || pDb->blockTableId().isNull()) return;
    WzDbObjectPtr pTableObject;
    if (pDb->blockTableId().openObject(pTableObject, WzDb::kForRead, false) != eOk || !pTableObject) return;
    const auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
    if (!pTable) return;
    for (WzDbSymbolTableIteratorPtr pBlocks = pTable->newIterator(); !pBlocks->done(); pBlocks->step())
    {
        WzDbObjectPtr pBlockObject;
        if (pBlocks->getRecordId().openObject(pBlockObject, WzDb::kForRead, false) != eOk) continue;
        const auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pBlockObject.get());
        if (!pBlock) continue;
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pObject;
            if (it->objectId().openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) continue;
            fn(pObject, it->objectId());
        }
    }
}
