// One block shared by several regeneration workers: each measures its
// extents (whole and stopping early, as the inserts' sub-pixel test does) and
// sets the traits of its entities while the others do the same. Every thread
// gets the block's own extents (another thread's measure is no recursion),
// and drawing leaves nothing written into the shared entities.

#include "fileio/DwgLoadFixture.h"

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiDummyDraw.h"
#include "database/WorkerThreadCount.h"

namespace shared_block_threads_test
{
constexpr int kThreads = 4;
constexpr int kRounds = 30;

// Keeps the layer an entity sets.
class LayerTraits : public WzGiDummySubEntityTraits
{
public:
    void setLayer(WzDbObjectId id) override { m_layer = id; }
    WzDbObjectId layer() const override { return m_layer; }

private:
    WzDbObjectId m_layer;
};

// Runs body(thread index) on kThreads threads started together.
template <class Body>
void onThreads(Body&& body)
{
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            body(t);
        });
    for (std::thread& th : threads) th.join();
}

class SharedBlockThreadSafetyTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
        ASSERT_TRUE(m_pDb);
        WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"SHARED"));
        pBlock->setOrigin(WzGePoint3d(1, 2, 0));
        m_blockId =
            checkedCast<WzDbSymbolTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())->add(pBlock.get());
        // Lines in a skew box from (-3, -7) to (11, 5): the extents less the origin.
        const WzGePoint3d ends[][2] = {{{-3, 1, 0}, {4, -7, 0}}, {{2, 5, 0}, {11, 0, 0}}, {{0, 0, 0}, {1, 1, 0}}};
        for (const auto& e : ends)
        {
            WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
            pLine->setStartPoint(e[0]);
            pLine->setEndPoint(e[1]);
            m_lineIds.push_back(pBlock->appendEntity(pLine.get()));
        }
    }
    void TearDown() override
    {
        m_pDb.release();
        DwgLoadFixture::TearDown();
    }

    WzDbDatabasePtr m_pDb;
    WzDbObjectId m_blockId;
    std::vector<WzDbObjectId> m_lineIds;
};

TEST_F(SharedBlockThreadSafetyTest, EveryWorkerMeasuresTheSharedBlock)
{
    const WorkerThreadCount workers(kThreads - 1);
    m_pDb->setMultiThreadedMode(WzDbDatabase::kMTRendering);
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
        for (int i = 0; i < kRounds; ++i)
        {
            const WzDbBlockTableRecordPtr pBlock = checkedCast<WzDbBlockTableRecord>(m_blockId.openOrThrow().get());
            WzGeExtents3d box;
            std::uint64_t weight = 0;
            WzResult result = eOk;
            if ((i + t) % 2 == 0)
            {
                result = pBlock->blockExtents(box, 0, weight);
            }
            else
            {
                // Never satisfied: the early-stopping walk measures it all.
                bool stopped = false;
                result = pBlock->blockExtentsUntil(
                    box, 0, weight, [](const WzGeExtents3d&, void*) { return false; }, nullptr, stopped);
                if (stopped) ++wrong;
            }
            if (result != eOk || weight != 3 || !box.minPoint().isEqualTo(WzGePoint3d(-4, -9, 0)) ||
                !box.maxPoint().isEqualTo(WzGePoint3d(10, 3, 0)))
                ++wrong;
        }
    });
    m_pDb->setMultiThreadedMode(WzDbDatabase::kSingleThreaded);
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(SharedBlockThreadSafetyTest, WorkersSetTheTraitsOfSharedEntities)
{
    struct Case
    {
        const char* what;
        int mode;  // the database's multithreaded mode while the workers draw
    };
    // Objects are opened from several threads only in multi-threaded regeneration.
    const Case cases[] = {{"regeneration", WzDbDatabase::kMTRendering}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> before;
        for (const WzDbObjectId& id : m_lineIds)
            before.push_back(static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(id.openOrThrow().get()))->m_entityFlags);
        {
            const WorkerThreadCount workers(kThreads - 1);
            m_pDb->setMultiThreadedMode(c.mode);
            std::atomic<int> wrong{0};
            onThreads([&](int) {
                WzStaticRxObject<LayerTraits> traits;
                for (int i = 0; i < kRounds; ++i)
                    for (const WzDbObjectId& id : m_lineIds)
                    {
                        const WzDbEntityPtr pLine = checkedCast<WzDbEntity>(id.openOrThrow().get());
                        pLine->setAttributes(&traits);
                        if (traits.layer() != pLine->layerId()) ++wrong;
                    }
            });
            m_pDb->setMultiThreadedMode(WzDbDatabase::kSingleThreaded);
            EXPECT_EQ(wrong.load(), 0);
        }
        // The entities the workers share are left as they were.
        for (std::size_t i = 0; i < m_lineIds.size(); ++i)
            EXPECT_EQ(
                static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(m_lineIds[i].openOrThrow().get()))->m_entityFlags,
                before[i]);
    }
    // One thread again: the answer is kept as before.
    const WzDbEntityPtr pLine = checkedCast<WzDbEntity>(m_lineIds[0].openOrThrow().get());
    WzStaticRxObject<WzGiDummySubEntityTraits> traits;
    pLine->setAttributes(&traits);
    EXPECT_NE(static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pLine.get()))->m_entityFlags &
                  WzDbEntityImpl::kLinestyleAnswerCached,
              0);
}
}  // namespace shared_block_threads_test
