#pragma once
// The walk of the steps that run over a whole drawing after a read: every
// entity of every block, each open for read.

#include <utility>

#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/objects/WzRxOverrule.h"

// Calls fn(entity, its id) for each entity that opens; a table, block or
// entity that does not open is passed over. An entity in memory for which
// wants(entity) is false, asked before it is opened, is passed over too: a
// step that concerns few classes spares the others an open and a close that
// change nothing. While an overrule may watch opens, every entity is opened.
template <class Wants, class Fn>
void forEveryBlockEntity(WzDbDatabase* pDb, Wants&& wants, Fn&& fn)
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
        const bool mayPassOver = !WzRxOverrule::isOverruling();
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectId id = it->objectId();
            if (mayPassOver && !id.isNull())
                if (const WzDbObject* pInMemory = id.stub()->realObject(); pInMemory && !wants(pInMemory)) continue;
            WzDbObjectPtr pObject;
            if (id.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) continue;
            fn(pObject, id);
        }
    }
}

template <class Fn>
void forEveryBlockEntity(WzDbDatabase* pDb, Fn&& fn)
{
    forEveryBlockEntity(pDb, [](const WzDbObject*) { return true; }, std::forward<Fn>(fn));
}
