// The legacy render lights a layout set-up collects: 10,000 light
// references (point, distant and spot lights in turn), each with a whole
// record listing two handles, read into lights and handed back as the
// set-up's iterator. Items are references.

#include <benchmark/benchmark.h>

#include "bench/BenchEngine.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/objects/WzAveModule.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "render/layout/WzDbLayoutViews.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Fills model space with block references that carry a light record as extended data, then times
// legacyLightsIterator turning them into lights. aveBenchRecord builds that record as a chain of
// result buffers, in which the order of the values matters as much as their group codes. The
// set-up must register the module and the application name and add the three blocks before it
// makes the references. After the loop the number of lights is compared with the number of
// references, so a record that is not accepted fails the run instead of making it look fast.
WzResBufPtr aveBenchRecord(std::uint64_t handle)
{
    WzResBufPtr head = WzResBuf::newTextBuffer(1001, u"AVE_RENDER");
    WzResBuf* tail = head.get();
    // Appends behind the tail and moves the tail on, so each value costs one step; head keeps the
    // chain alive, while tail is only a plain pointer into it.
    const auto add = [&](const WzResBufPtr& p) { tail = tail->setNextBuffer(p.get()).get(); };
    add(WzResBuf::newBuffer(1002));
    add(WzResBuf::newInt16Buffer(1070, 1));
    add(WzResBuf::newTextBuffer(1000, u"Light"));
    add(WzResBuf::newPointBuffer(1011, 1.0, 2.0, 3.0));
    add(WzResBuf::newDoubleBuffer(1041, 2.5));
    add(WzResBuf::newPointBuffer(1010, 1.0, 0.5, 0.25));
    add(WzResBuf::newBuffer(1002));
    for (const std::int16_t v : {1, 256}) add(WzResBuf::newInt16Buffer(1070, v));
    for (const double v : {30.0, 5.0, 3.0}) add(WzResBuf::newDoubleBuffer(1040, v));
    add(WzResBuf::newBuffer(1002));
    add(WzResBuf::newBuffer(1002));
    for (const std::int16_t v : {3, 21, 12, 30}) add(WzResBuf::newInt16Buffer(1070, v));
    for (const double v : {47.5, 8.5}) add(WzResBuf::newDoubleBuffer(1040, v));
    add(WzResBuf::newBuffer(1002));
    add(WzResBuf::newBuffer(1002));
    // Both entries carry the same handle, which the caller takes from an object that exists in the
    // database.
    for (int i = 0; i < 2; ++i)
    {
        WzResBufPtr p = WzResBuf::newBuffer(1005);
        p->setHandleValue(handle);
        add(p);
    }
    return head;
}

void BM_AveLightsOfLayoutSetUp(benchmark::State& state)
{
    WzBenchEngine& engine = wzBenchEngine();
    // Makes sure the module is loaded before any database or light is made.
    getOrCreateModule(WzString(WzAveModule::kModuleName), &wzAveModuleEntry);
    const WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(engine.services.createDatabase(true).get()));
    pDb->createDefaultObjects(0);
    // The name must match the 1001 entry that opens the record.
    pDb->registerAppName(WzString(u"AVE_RENDER"));
    WzDbObjectId blocks[3];
    {
        // The inner block closes the table before the references are made.
        const WzDbObjectPtr pTable = pDb->blockTableId().open(WzDb::kForWrite);
        const char16_t* const names[3] = {u"overhead", u"direct", u"sh_spot"};
        for (int k = 0; k < 3; ++k)
        {
            const auto pBlock = WzDbBlockTableRecord::createObject();
            pBlock->setName(WzString(names[k]));
            blocks[k] = checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
        }
    }
    const std::int64_t count = state.range(0);
    {
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForWrite);
        // One record serves all the references, so the lights differ only in block and position.
        const WzResBufPtr pRecord = aveBenchRecord(pDb->modelSpaceBlockId().handleRef().value());
        for (std::int64_t i = 0; i < count; ++i)
        {
            const auto pReference = WzDbBlockReference::createObject();
            // The kinds take turns: references 0, 1 and 2 get overhead, direct and sh_spot, and
            // reference 4 gets direct again.
            pReference->setBlockTableRecord(blocks[i % 3]);
            pReference->setPosition(WzGePoint3d(double(i), 0.5 * double(i), 0.0));
            // The reference joins the database first and gets its extended data after that.
            checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(pReference.get());
            pReference->setXData(pRecord.get());
        }
    }
    std::size_t lights = 0;
    for (auto _ : state)
    {
        const WzRxArrayIteratorPtr it = legacyLightsIterator(pDb.get());
        // A null iterator counts as no lights, which the check after the loop then reports.
        lights = it ? it->length() : 0;
        benchmark::DoNotOptimize(lights);
    }
    if (lights != static_cast<std::size_t>(count)) state.SkipWithError("not every light was read");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AveLightsOfLayoutSetUp)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
