// Lookups by name and the re-sort of the name index on a table of 10,000
// layers: a lookup reads O(log n) names, a sort each name once.

#include <benchmark/benchmark.h>

#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"

namespace
{
// Two benchmarks share one drawing, which LayerSetup builds on the first call of layerSetup(), so
// neither times the filling. layerLookup opens the layer table through the drawing's id for it and
// asks for names spread over the whole range. layerResort opens the same table, reaches its
// implementation object and sorts the index again on each pass.
constexpr int kLayers = 10000;

WzString layerName(int i)
{
    WzString name;
    name.format(u"Layer-%05d", i);
    return name;
}

struct LayerSetup
{
    LayerSetup()
    {
        // Each registration is guarded by a check, so classes that something else in the program
        // has already registered are not registered twice.
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        for (WzDbClass::Id id : {WzDbClass::AcDbSymbolTable, WzDbClass::AcDbSymbolTableRecord,
                                 WzDbClass::AcDbLayerTable, WzDbClass::AcDbLayerTableRecord})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
        m_pDb = WzDbDatabase::createObject();
        m_pDb->impl()->m_layerTableId = m_pDb->addObject(WzDbLayerTable::createObject().get());
        const WzSmartPtr<WzDbSymbolTable> pTable =
            checkedCast<WzDbSymbolTable>(m_pDb->layerTableId().openOrThrow(WzDb::kForWrite).get());
        // Added in a scattered order, as files hold them.
        for (int i = 0; i < kLayers; ++i)
        {
            const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
            // 7919 shares no factor with 10,000, so the products modulo kLayers reach each number
            // from 0 to 9999 once and no name repeats: i = 1 gives Layer-07919, i = 2 gives
            // Layer-05838.
            pLayer->setName(layerName(int((std::int64_t(i) * 7919) % kLayers)));
            pTable->add(pLayer.get());
        }
    }
    WzDbDatabasePtr m_pDb;
};

LayerSetup& layerSetup()
{
    static LayerSetup s;
    return s;
}

void layerLookup(benchmark::State& state)
{
    const WzSmartPtr<WzDbSymbolTable> pTable =
        checkedCast<WzDbSymbolTable>(layerSetup().m_pDb->layerTableId().openOrThrow(WzDb::kForRead).get());
    std::vector<WzString> names;
    // Steps of 97 give 104 names, Layer-00000 to Layer-09991, made before the loop so that
    // formatting them is not timed.
    for (int i = 0; i < kLayers; i += 97) names.push_back(layerName(i));
    std::size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pTable->getAt(names[next]));
        next = (next + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void layerResort(benchmark::State& state)
{
    const WzSmartPtr<WzDbSymbolTable> pTable =
        checkedCast<WzDbSymbolTable>(layerSetup().m_pDb->layerTableId().openOrThrow(WzDb::kForRead).get());
    auto* pImpl = static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
    for (auto _ : state)
    {
        // Cleared on every pass to mark the index as unsorted again before the call.
        pImpl->m_bSorted = false;
        pImpl->sortIndex();
    }
    state.SetItemsProcessed(state.iterations() * kLayers);
}
} // namespace

BENCHMARK(layerLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(layerResort)->Unit(benchmark::kMillisecond);
