// The object open and close path and the handle lookups that every read, audit
// and drawing goes through: every entity of a model space of 100,000 lines
// opened for read and closed; the database's id for each of its handles, in
// the order a read asks (each object's own handle, then the few owners and
// layers its references name again and again); and the lookup of a handle
// past the largest, which a read asks before it adds each handle.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchEngine.h"
#include "database/curves/WzDbLine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzDbHandle.h"

namespace
{
// A database whose model space holds `count` lines; their ids in order.
WzDbDatabasePtr databaseOfLines(int count, std::vector<WzDbObjectId>& ids)
{
    WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(wzBenchEngine().services.createDatabase(true).get()));
    pDb->createDefaultObjects(0);
    auto pModel = checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
    for (int i = 0; i < count; ++i)
    {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(0.25 * i, 0.5 * i, 0.0));
        pLine->setEndPoint(WzGePoint3d(i + 1.0, -0.25 * i, 2.0));
        ids.push_back(pModel->appendEntity(pLine.get()));
    }
    return pDb;
}

void openAndCloseForRead(benchmark::State& state)
{
    std::vector<WzDbObjectId> ids;
    WzDbDatabasePtr pDb = databaseOfLines(int(state.range(0)), ids);
    for (auto _ : state)
        for (const WzDbObjectId& id : ids)
        {
            WzDbObjectPtr pObject;
            benchmark::DoNotOptimize(id.openObject(pObject, WzDb::kForRead, false));
        }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(ids.size()));
}

void handleLookupsOfARead(benchmark::State& state)
{
    std::vector<WzDbObjectId> ids;
    WzDbDatabasePtr pDb = databaseOfLines(int(state.range(0)), ids);
    std::vector<WzDbHandle> handles;
    for (const WzDbObjectId& id : ids) handles.push_back(id.ownHandle());
    const WzDbHandle owner = pDb->modelSpaceBlockId().ownHandle();
    const WzDbHandle layer = pDb->layerZeroId().ownHandle();
    for (auto _ : state)
        for (const WzDbHandle& handle : handles)
        {
            benchmark::DoNotOptimize(pDb->objectIdForHandle(handle, false));
            benchmark::DoNotOptimize(pDb->objectIdForHandle(owner, false));
            benchmark::DoNotOptimize(pDb->objectIdForHandle(layer, false));
        }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(handles.size()) * 3);
}

void handleLookupsPastTheLargest(benchmark::State& state)
{
    std::vector<WzDbObjectId> ids;
    WzDbDatabasePtr pDb = databaseOfLines(int(state.range(0)), ids);
    const std::uint64_t first = pDb->nextHandle().value() + 1;
    for (auto _ : state)
        for (std::uint64_t h = first; h < first + ids.size(); ++h)
            benchmark::DoNotOptimize(pDb->objectIdForHandle(WzDbHandle(h), false));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(ids.size()));
}
} // namespace

BENCHMARK(openAndCloseForRead)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(handleLookupsOfARead)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(handleLookupsPastTheLargest)->Arg(100000)->Unit(benchmark::kMillisecond);
