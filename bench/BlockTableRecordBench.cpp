// A block of 100,000 entities: appending them, walking them in stored order
// and in draw order, and reading the list back as R2000 files keep it (the
// first and last entity and each entity's links) and as 2004-and-later files
// keep it (the count and the ids). Items are entities: time per item is the
// cost per entity.

#include <benchmark/benchmark.h>

#include <vector>

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDwgStream.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"

namespace
{
// Times four operations on large entity blocks against one database, which is built on first use
// and then kept. The setup fills a block, gives it a draw order and remembers the entity ids. The
// iteration and id-list runs read that block, the links run chains the same entities under an
// empty block, and the append run makes its own blocks and entities. Each function fetches the
// setup before its timing loop, so building it is not measured. Blocks made by the runs stay in
// the database.
constexpr int kBlockEntities = 100000;

// Ids as in-memory references: the count-and-ids form that 2004-and-later
// files and the page filer share.
class BenchIdStream : public WzDwgStream
{
public:
    Kind kind() const override { return PageFiler; }
    WzDbDatabase* database() const override { return m_pDb; }
    // Not owned. It is null until the caller sets it, which both uses do before openWrite or
    // openRead.
    WzDbDatabase* m_pDb = nullptr;
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return 32;
    }
};

struct BlockSetup
{
    BlockSetup()
    {
        // Descriptors are global to the process, so a class is initialised only while its
        // descriptor is still missing. WzDbObject goes first because the classes registered after
        // it build on it.
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbSymbolTable, WzDbClass::AcDbSymbolTableRecord,
                                 WzDbClass::AcDbBlockTable, WzDbClass::AcDbBlockTableRecord,
                                 WzDbClass::AcDbSortentsTable, WzDbClass::AcDbDictionary})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
        m_pDb = WzDbDatabase::createObject();
        // newBlock finds the table through blockTableId(), so this id must be stored before the
        // first block is made.
        m_pDb->impl()->m_blockTableId = m_pDb->addObject(WzDbBlockTable::createObject().get());
        m_block = newBlock(u"Full");
        const WzDbBlockTableRecordPtr pBlock = open(m_block);
        for (int i = 0; i < kBlockEntities; ++i)
        {
            // kWzAttach takes over the reference that new created instead of adding one, so p's
            // release at the end of the pass leaves no extra count.
            WzDbEntityPtr p(new WzDbEntity(), kWzAttach);
            m_ids.push_back(pBlock->appendEntity(p.get()));
        }
        // A draw order moving every hundredth entity to the end.
        WzDbSortentsTablePtr pTable = pBlock->sortentsTable(true);
        // The indices run 0, 100, up to 99,900, so 1,000 entities get an entry. All of them share
        // one key, the last entity's handle plus one.
        for (int i = 0; i < kBlockEntities; i += 100)
            pTable->setSortHandle(m_ids[std::size_t(i)], m_ids.back().handleRef().value() + 1);
    }
    // Google Benchmark calls a function several times: each block gets a
    // name of its own.
    WzDbObjectId newBlock(const char16_t* name)
    {
        WzDbBlockTableRecordPtr p = WzDbBlockTableRecord::createObject();
        WzString unique;
        unique.format(u"%ls-%d", name, m_nextBlock++);
        p->setName(unique);
        const WzSmartPtr<WzDbBlockTable> pTable =
            checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        return pTable->add(p.get());
    }
    static WzDbBlockTableRecordPtr open(const WzDbObjectId& id)
    {
        // A failed open throws here, so callers use the result without a null test.
        return checkedCast<WzDbBlockTableRecord>(id.openOrThrow(WzDb::kForWrite).get());
    }
    WzDbDatabasePtr m_pDb;
    WzDbObjectId m_block;
    std::vector<WzDbObjectId> m_ids;
    // One counter serves every name prefix: the setup takes Full-0, and the next block, whatever
    // its prefix, ends in -1.
    int m_nextBlock = 0;
};

BlockSetup& blockSetup()
{
    // Built on the first call, whichever benchmark that is, so a filtered run works too. Later
    // calls return the same object with the blocks added so far.
    static BlockSetup s;
    return s;
}

void blockAppend(benchmark::State& state)
{
    BlockSetup& setup = blockSetup();
    for (auto _ : state)
    {
        state.PauseTiming();
        // A fresh block for each iteration keeps the starting length at zero; appending to the
        // previous one would measure an ever longer list.
        const WzDbBlockTableRecordPtr pBlock = BlockSetup::open(setup.newBlock(u"Append"));
        std::vector<WzDbEntityPtr> entities;
        // The entities are allocated while the clock is stopped, which leaves only the
        // appendEntity calls in the timed part.
        for (int i = 0; i < kBlockEntities; ++i) entities.push_back(WzDbEntityPtr(new WzDbEntity(), kWzAttach));
        state.ResumeTiming();
        for (const WzDbEntityPtr& p : entities) pBlock->appendEntity(p.get());
        state.PauseTiming();
        // Dropping the 100,000 references here keeps that work off the clock; left to the vector's
        // destructor, it would run after timing resumes.
        entities.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBlockEntities);
}

void blockIterate(benchmark::State& state)
{
    const WzDbBlockTableRecordPtr pBlock = BlockSetup::open(blockSetup().m_block);
    const bool sorted = state.range(0) != 0;
    for (auto _ : state)
    {
        std::size_t n = 0;
        // The iterator is made inside the timed loop, so whatever sorting its creation needs
        // counts towards the draw-order result.
        const WzDbObjectIteratorPtr pIt = pBlock->newSortedEntityIterator(true, true, sorted);
        // Counting the non-null ids gives each step a result that DoNotOptimize can hold on to, so
        // the walk is not removed as dead code.
        for (; !pIt->done(); pIt->step(true, true)) n += pIt->objectId().isNull() ? 0 : 1;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kBlockEntities);
}

// The R2000 form: the walk from the first entity along the links.
void blockReadLinks(benchmark::State& state)
{
    BlockSetup& setup = blockSetup();
    const std::vector<WzDbObjectId>& ids = setup.m_ids;
    const WzDbBlockTableRecordPtr pBlock = BlockSetup::open(setup.newBlock(u"Links"));
    auto* pImpl = static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock.get()));
    for (auto _ : state)
    {
        state.PauseTiming();
        // Empties the list left by the previous iteration, so each timed call starts from the
        // pending links again.
        pImpl->clearList();
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            const WzDbObjectPtr p = ids[i].openOrThrow(WzDb::kForRead);
            // Each entity gets its neighbours' ids, with null marking both ends: entity 0 gets
            // null and ids[1], entity 99,999 gets ids[99998] and null.
            static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p.get()))
                ->setEntityLinks(i ? ids[i - 1] : WzDbObjectId(), i + 1 < ids.size() ? ids[i + 1] : WzDbObjectId());
        }
        pImpl->setPendingLinks(ids.front(), ids.back());
        state.ResumeTiming();
        // The only timed call, so the walk along the links is measured as far as creating the
        // iterator performs it.
        benchmark::DoNotOptimize(pImpl->newIterator(true, true));
    }
    state.SetItemsProcessed(state.iterations() * kBlockEntities);
}

// The 2004-and-later form: the count, then the ids.
void blockReadIdList(benchmark::State& state)
{
    BlockSetup& setup = blockSetup();
    const WzDbBlockTableRecordPtr pFull = BlockSetup::open(setup.m_block);
    auto* pFullImpl = static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pFull.get()));
    WzUInt8Array bytes;
    BenchIdStream w;
    w.m_pDb = setup.m_pDb.get();
    w.openWrite(bytes);
    // The list is written once, outside the loop. The stream is closed before the bytes are read.
    pFullImpl->writeDwgIds(&w);
    w.closeWrite();
    const WzDbBlockTableRecordPtr pBlock = BlockSetup::open(setup.newBlock(u"Ids"));
    auto* pImpl = static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock.get()));
    for (auto _ : state)
    {
        // A new stream per iteration starts reading at the first byte again; its setup is part of
        // the measured time.
        BenchIdStream r;
        r.m_pDb = setup.m_pDb.get();
        r.openRead(bytes);
        pImpl->readDwgIds(&r);
    }
    state.SetItemsProcessed(state.iterations() * kBlockEntities);
}
} // namespace

BENCHMARK(blockAppend)->Unit(benchmark::kMillisecond);
// Argument 0 walks in stored order and 1 in draw order.
BENCHMARK(blockIterate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(blockReadLinks)->Unit(benchmark::kMillisecond);
BENCHMARK(blockReadIdList)->Unit(benchmark::kMillisecond);
