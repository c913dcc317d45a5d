/*
 * Pairs old and new entities by position, and the index where pairing stops splits both lists into
 * what is appended and what is erased.
 */
#include "database/symboltables/WzDbBlockRefill.h"

#include "database/entities/WzDbEntity.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

void wzRefillBlockInOrder(WzDbBlockTableRecord* pBlock, std::vector<WzSmartPtr<WzDbEntity>>& entities)
{
    // Collected up front, as the loops below change the very block being iterated.
    std::vector<WzDbObjectId> existing;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) existing.push_back(it->objectId());
    std::size_t i = 0;
    for (; i < entities.size() && i < existing.size(); ++i)
    {
        WzDbObjectPtr pOld;
        // With 5 old and 5 new entities and the third old one refused, two pairs are made, three
        // new ones are appended and the last three old ones are tried for erasing.
        if (existing[i].openObject(pOld, WzDb::kForWrite, false) != eOk || !pOld) break;
        pOld->transferIdentityTo(entities[i].get(), false, false);
    }
    for (std::size_t k = i; k < entities.size(); ++k) pBlock->appendEntity(entities[k].get());
    for (std::size_t k = i; k < existing.size(); ++k)
    {
        WzDbObjectPtr pOld;
        if (existing[k].openObject(pOld, WzDb::kForWrite, false) == eOk && pOld) pOld->erase(true);
    }
}
