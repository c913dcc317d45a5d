// Variables by name as DIESEL texts and fields read them: reads over 100
// names of every kind, with and without the display form, and sets by name
// (ns per item; "allocs/item" the heap allocations per read or set).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchEngine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

// Heap allocations of this program so far (counted by its operator new).
std::uint64_t wzBenchHeapAllocations() noexcept;

namespace
{
struct SysVarBenchDrawing
{
    SysVarBenchDrawing()
    {
        wzBenchEngine();
        WzRxObjectPtr p = wzCreateDatabase(&wzBenchEngine().services, true, 0);
        pDb = WzDbDatabasePtr(static_cast<WzDbDatabase*>(p.get()));
        pDb->createDefaultObjects(0);
        // Every fourth registered name, in the dictionary's order: 100 names
        // of all kinds and places.
        WzRxDictionary* pNames = sysVarDictionary();
        for (std::uint32_t i = 0; i < pNames->numEntries() && names.size() < 100; i += 4)
            names.push_back(pNames->keyAt(i));
    }
    WzDbDatabasePtr pDb;
    std::vector<WzString> names;
};

SysVarBenchDrawing& benchDrawing()
{
    static SysVarBenchDrawing s_drawing;
    return s_drawing;
}

void runReads(benchmark::State& state, bool displayForm)
{
    SysVarBenchDrawing& d = benchDrawing();
    std::uint64_t allocations = 0;
    std::int64_t items = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = wzBenchHeapAllocations();
        for (const WzString& name : d.names)
        {
            WzSmartPtr<WzResBuf> p = getSysVarByName(d.pDb.get(), name);
            if (displayForm && p)
            {
                if (const WzSmartPtr<WzSysVarInfo> pInfo = findSysVarInfo(name); pInfo && pInfo->formCallback)
                    pInfo->formCallback(d.pDb.get(), p.get(), 0);
                WzString text;
                benchmark::DoNotOptimize(formatSysVarValue(text, d.pDb.get(), p.get()));
            }
            benchmark::DoNotOptimize(p.get());
        }
        allocations += wzBenchHeapAllocations() - before;
        items += std::int64_t(d.names.size());
    }
    state.SetItemsProcessed(items);
    state.counters["allocs/item"] = items ? double(allocations) / double(items) : 0.0;
}

void BM_SysVarGetByName(benchmark::State& state)
{
    runReads(state, false);
}
BENCHMARK(BM_SysVarGetByName);

void BM_SysVarGetByNameDisplayForm(benchmark::State& state)
{
    runReads(state, true);
}
BENCHMARK(BM_SysVarGetByNameDisplayForm);

// Sets that change the value each time: a header variable through its typed
// setter, an application variable and one of the change protocol.
void BM_SysVarSetByName(benchmark::State& state)
{
    SysVarBenchDrawing& d = benchDrawing();
    const WzString names[3] = {WzString(u"LTSCALE"), WzString(u"OSMODE"), WzString(u"DIMUNIT")};
    WzSmartPtr<WzResBuf> values[3][2] = {
        {WzResBuf::newDoubleBuffer(5001, 2.0), WzResBuf::newDoubleBuffer(5001, 3.0)},
        {WzResBuf::newInt16Buffer(5003, 7), WzResBuf::newInt16Buffer(5003, 9)},
        {WzResBuf::newInt16Buffer(5003, 3), WzResBuf::newInt16Buffer(5003, 4)}};
    std::uint64_t allocations = 0;
    std::int64_t items = 0;
    int flip = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = wzBenchHeapAllocations();
        for (int k = 0; k < 3; ++k) setSysVarByName(d.pDb.get(), names[k], values[k][flip].get());
        allocations += wzBenchHeapAllocations() - before;
        flip ^= 1;
        items += 3;
    }
    state.SetItemsProcessed(items);
    state.counters["allocs/item"] = items ? double(allocations) / double(items) : 0.0;
}
BENCHMARK(BM_SysVarSetByName);
} // namespace
