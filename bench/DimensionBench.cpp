// Dimensions: 10,000 records of each of the nine kinds read from memory
// (DWG 2018 and DXF groups, items_per_second gives records per second), and
// 10,000 dimensions drawn beside 10,000 block references of the same blocks
// (each block of three lines, drawn into a geometry that draws nested
// drawables in place; the ratio of the two times is the dimension's cost
// over the reference's).

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchEngine.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "gi/WzGiDummyDraw.h"

namespace
{
// Measures reading and drawing over one shared drawing. The record benchmarks write a source
// entity once into memory, then read it back repeatedly into a second entity of the same kind. The
// drawing benchmarks place either dimensions or block references on one block of three lines and
// pass them to NestingDraw, whose geometry sends each nested drawable back to the same draw
// object. The count below is both the number of reads and the number of entities drawn per
// iteration, so the item rates share one scale.
constexpr int kDimensionRecords = 10000;

// Memory stream that presents itself as a file filer of version 33, maintenance 0. Writer and
// reader use this one class, so both sides choose the same record layout.
class DimBenchStream : public WzDwgStream
{
public:
    explicit DimBenchStream(WzDbDatabase* pDb) : m_pDb(pDb) {}
    Kind kind() const override { return FileFiler; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return 33;
    }
    WzDbDatabase* database() const override { return m_pDb; }

private:
    // Not owned; the database must outlive the stream.
    WzDbDatabase* m_pDb;
};

// Maps the benchmark argument to a dimension class. The numbers 0 to 8 must match the ranges
// registered at the end, and the default branch takes 8. The returned smart pointer takes its own
// reference before the temporary from createObject releases its one.
WzDbEntityPtr newKind(int kind)
{
    switch (kind)
    {
    case 0: return WzDbRotatedDimension::createObject().get();
    case 1: return WzDbAlignedDimension::createObject().get();
    case 2: return WzDb2LineAngularDimension::createObject().get();
    case 3: return WzDbDiametricDimension::createObject().get();
    case 4: return WzDbRadialDimension::createObject().get();
    case 5: return WzDb3PointAngularDimension::createObject().get();
    case 6: return WzDbOrdinateDimension::createObject().get();
    case 7: return WzDbArcDimension::createObject().get();
    default: return WzDbRadialDimensionLarge::createObject().get();
    }
}

struct DimBenchDrawing
{
    DimBenchDrawing()
    {
        wzBenchEngine();
        m_pDb = WzDbDatabasePtr(static_cast<WzDbDatabase*>(wzCreateDatabase(&wzBenchEngine().services, true, 0).get()));
        m_pDb->createDefaultObjects(0);
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"*D"));
        {
            WzDbObjectPtr pTable = m_pDb->blockTableId().openOrThrow(WzDb::kForWrite);
            m_blockId = checkedCast<WzDbBlockTable>(pTable.get())->add(pBlock.get());
        }
        // Lines at x = 0, 1 and 2 with lengths 5, 6 and 7.
        for (int i = 0; i < 3; ++i)
        {
            const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
            pLine->setStartPoint(WzGePoint3d(i, 0.0, 0.0));
            pLine->setEndPoint(WzGePoint3d(i, 5.0 + i, 0.0));
            pBlock->appendEntity(pLine.get());
        }
    }
    WzDbDatabasePtr m_pDb;
    WzDbObjectId m_blockId;
};

// Built on the first call and shared by the benchmarks below. Entities they add to its model space
// stay there for the rest of the run, since nothing here removes them.
DimBenchDrawing& dimBenchDrawing()
{
    static DimBenchDrawing s;
    return s;
}

void dimensionDwgRecords(benchmark::State& state)
{
    WzDbDatabase* pDb = dimBenchDrawing().m_pDb.get();
    const WzDbEntityPtr pSource = newKind(int(state.range(0)));
    pDb->addObject(pSource.get(), pDb->modelSpaceBlockId());
    WzUInt8Array bytes;
    {
        DimBenchStream w(pDb);
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
    }
    // The target must be of the source's kind, because the fields are read back in the order that
    // kind wrote them. Reusing one target keeps entity creation out of the measured time.
    const WzDbEntityPtr pTarget = newKind(int(state.range(0)));
    pDb->addObject(pTarget.get(), pDb->modelSpaceBlockId());
    for (auto _ : state)
    {
        for (int i = 0; i < kDimensionRecords; ++i)
        {
            // Each record gets a new stream positioned at the start, so stream setup is part of
            // the cost per record.
            DimBenchStream r(pDb);
            r.openRead(bytes);
            pTarget->readDwgFields(&r);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDimensionRecords);
}

void dimensionDxfRecords(benchmark::State& state)
{
    WzDbDatabase* pDb = dimBenchDrawing().m_pDb.get();
    const WzDbEntityPtr pSource = newKind(int(state.range(0)));
    pDb->addObject(pSource.get(), pDb->modelSpaceBlockId());
    WzDxfGroupFiler groups;
    groups.setDatabase(pDb);
    pSource->writeDxfFields(&groups);
    const WzDbEntityPtr pTarget = newKind(int(state.range(0)));
    pDb->addObject(pTarget.get(), pDb->modelSpaceBlockId());
    for (auto _ : state)
    {
        for (int i = 0; i < kDimensionRecords; ++i)
        {
            // The filer is shared by the reads, so it has to return to its first group each time;
            // otherwise the second read would begin where the first one stopped.
            groups.rewind();
            pTarget->readDxfFields(&groups);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDimensionRecords);
}

// Draws nested drawables (the block and its lines) where they are handed over.
class NestingGeometry : public WzGiDummyWorldGeometry
{
public:
    void draw(WzGiDrawable* pDrawable) override
    {
        // Recursion ends at drawables that hand over no further drawables. Without a draw object
        // the call does nothing.
        if (m_pDraw) pDrawable->worldDraw(m_pDraw);
    }
    WzGiWorldDraw* m_pDraw = nullptr;
};

// Ties the geometry back to this draw object, so that a block drawn through it reaches its lines.
// The geometry keeps a plain pointer to this object, so a copy would still point at the original.
class NestingDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    NestingDraw() { m_geometry.m_pDraw = this; }
    WzGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
    WzGiGeometry* rawGeometry() const override { return &m_geometry; }
    WzGiWorldGeometry& geometry() const override { return m_geometry; }

private:
    // Mutable because the const accessors hand out non-const references to these members.
    mutable WzStaticRxObject<WzGiDummySubEntityTraits> m_traits;
    mutable WzStaticRxObject<NestingGeometry> m_geometry;
};

// 10,000 entities placing the block at different points.
std::vector<WzDbEntityPtr> placedEntities(bool dimensions)
{
    DimBenchDrawing& d = dimBenchDrawing();
    std::vector<WzDbEntityPtr> out;
    for (int i = 0; i < kDimensionRecords; ++i)
    {
        // Fills rows of 100, one unit apart: i = 1234 lands at (34, 12).
        const WzGePoint3d at(i % 100, i / 100, 0.0);
        if (dimensions)
        {
            const WzSmartPtr<WzDbRotatedDimension> p = WzDbRotatedDimension::createObject();
            d.m_pDb->addObject(p.get(), d.m_pDb->modelSpaceBlockId());
            // Assigns the shared block directly, so the dimension draws the same three lines as a
            // reference does and no block is rebuilt here.
            p->setDimBlockId(d.m_blockId);
            p->setBlockPosition(at);
            out.push_back(p.get());
        }
        else
        {
            const WzDbBlockReferencePtr p = WzDbBlockReference::createObject();
            d.m_pDb->addObject(p.get(), d.m_pDb->modelSpaceBlockId());
            p->setBlockTableRecord(d.m_blockId);
            p->setPosition(at);
            out.push_back(p.get());
        }
    }
    return out;
}

void drawPlaced(benchmark::State& state, bool dimensions)
{
    // Placement happens before the timed loop, and the vector keeps the entities referenced while
    // they are drawn.
    const std::vector<WzDbEntityPtr> entities = placedEntities(dimensions);
    WzStaticRxObject<NestingDraw> draw;
    for (auto _ : state)
    {
        for (const WzDbEntityPtr& p : entities) p->worldDraw(&draw);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDimensionRecords);
}

void dimensionsDrawn(benchmark::State& state) { drawPlaced(state, true); }
void blockReferencesDrawn(benchmark::State& state) { drawPlaced(state, false); }
} // namespace

// Both ranges include their ends, giving nine runs, one for each case of newKind.
BENCHMARK(dimensionDwgRecords)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);
BENCHMARK(dimensionDxfRecords)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);
BENCHMARK(dimensionsDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(blockReferencesDrawn)->Unit(benchmark::kMillisecond);
