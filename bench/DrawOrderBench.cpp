// The draw order of a block of 100,000 entities, built and walked once per
// iteration: entities listed in handle order, listed in reverse, and in
// handle order with 1% of them drawn under another entity's handle. Items are
// entities: time per item is the cost per entity of the build and the walk.

#include <benchmark/benchmark.h>

#include <vector>

#include "database/entities/WzDbEntity.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"

namespace
{
constexpr int kDrawOrderEntities = 100000;

struct DrawOrderSetup
{
    DrawOrderSetup()
    {
        // Another benchmark of the run may have registered the classes.
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbSymbolTable, WzDbClass::AcDbSymbolTableRecord,
                                 WzDbClass::AcDbBlockTable, WzDbClass::AcDbBlockTableRecord,
                                 WzDbClass::AcDbSortentsTable, WzDbClass::AcDbDictionary})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
        m_pDb = WzDbDatabase::createObject();
        m_pDb->impl()->m_blockTableId = m_pDb->addObject(WzDbBlockTable::createObject().get());
        m_blocks[0] = makeBlock(u"Ordered", false, false);
        m_blocks[1] = makeBlock(u"Reversed", true, false);
        m_blocks[2] = makeBlock(u"Explicit", false, true);
    }
    WzDbObjectId makeBlock(const char16_t* name, bool reversed, bool explicitEntries)
    {
        WzDbBlockTableRecordPtr p = WzDbBlockTableRecord::createObject();
        p->setName(WzString(name));
        const WzSmartPtr<WzDbBlockTable> pTable =
            checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        const WzDbObjectId blockId = pTable->add(p.get());
        p = nullptr;
        const WzDbBlockTableRecordPtr pBlock = open(blockId);
        auto* pImpl = static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock.get()));
        std::vector<WzDbObjectId> ids;
        for (int i = 0; i < kDrawOrderEntities; ++i)
        {
            WzDbEntityPtr pEntity(new WzDbEntity(), kWzAttach);
            if (reversed)
            {
                // Each new (higher) handle goes to the front of the list.
                const WzDbObjectId id = m_pDb->addObject(pEntity.get(), blockId);
                pImpl->insertAtIndex(0, id);
                ids.push_back(id);
            }
            else
                ids.push_back(pBlock->appendEntity(pEntity.get()));
        }
        WzDbSortentsTablePtr pSort = pBlock->sortentsTable(true);
        if (explicitEntries)
            for (int i = 0; i < kDrawOrderEntities; i += 100)
                pSort->setSortHandle(ids[std::size_t(i)], ids[std::size_t((i * 7919) % kDrawOrderEntities)].handleRef().value());
        return blockId;
    }
    static WzDbBlockTableRecordPtr open(const WzDbObjectId& id)
    {
        return checkedCast<WzDbBlockTableRecord>(id.openOrThrow(WzDb::kForWrite).get());
    }
    WzDbDatabasePtr m_pDb;
    WzDbObjectId m_blocks[3];
};

DrawOrderSetup& drawOrderSetup()
{
    static DrawOrderSetup s;
    return s;
}

// Arg 0: handle order, 1: reversed list, 2: 1% explicit entries.
void drawOrderBuildAndWalk(benchmark::State& state)
{
    const WzDbBlockTableRecordPtr pBlock = DrawOrderSetup::open(drawOrderSetup().m_blocks[state.range(0)]);
    const WzDbSortentsTablePtr pTable = pBlock->sortentsTable(false);
    auto* pTableImpl = static_cast<WzDbSortentsTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
    for (auto _ : state)
    {
        pTableImpl->discardDrawOrder();
        std::size_t n = 0;
        const WzDbObjectIteratorPtr pIt = pBlock->newSortedEntityIterator(true, true, true);
        for (; !pIt->done(); pIt->step(true, true)) ++n;
        if (n != std::size_t(kDrawOrderEntities)) state.SkipWithError("entities lost");
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kDrawOrderEntities);
}
} // namespace

BENCHMARK(drawOrderBuildAndWalk)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
