#pragma once
// The "has attribute definitions" flag of block records against what each
// block holds: the audit sets it by the block's entities.

#include <gtest/gtest.h>

#include <ios>

#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/WzDbAttribute.h"
#include "support/WzTestSupport.h"

namespace block_attribute_flags
{
// Whether a block record holds a live attribute definition.
inline bool holdsAttributeDefinition(const WzDbBlockTableRecord* pBlock)
{
    for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
    {
        const WzDbObjectPtr pEntity = e->objectId().open(WzDb::kForRead);
        if (dynamic_cast<const WzDbAttributeDefinition*>(pEntity.get())) return true;
    }
    return false;
}

// Expects the flag of every block other than a layout's (left as the file
// says) to tell whether it holds an attribute definition; gives the number
// of blocks that hold one.
inline int expectAttributeDefinitionFlagsAsHeld(WzDbDatabase* pDb)
{
    int flagged = 0;
    const WzDbObjectPtr pObject = pDb->blockTableId().open(WzDb::kForRead);
    const auto* pTable = dynamic_cast<WzDbSymbolTable*>(pObject.get());
    EXPECT_TRUE(pTable);
    if (!pTable) return 0;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pRecord = it->getRecordId().open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pRecord.get());
        EXPECT_TRUE(pBlock);
        if (!pBlock) continue;
        if (!pBlock->getLayoutId().isNull()) continue;
        const bool holds = holdsAttributeDefinition(pBlock);
        EXPECT_EQ(pBlock->hasAttributeDefinitions(), holds)
            << std::hex << pBlock->objectId().handleRef().value() << " " << wztest::narrow(pBlock->getName());
        flagged += holds;
    }
    return flagged;
}
} // namespace block_attribute_flags
