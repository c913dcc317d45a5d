// A group read from 100,000 DXF member groups (each member met once): the
// repeated-member check is a set kept for the read, so the time grows with
// the count alone.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchEngine.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbGroup.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/values/WzResBuf.h"

// Times a group reading its DXF fields from a filer held in memory. The database and its member
// records are made once. Each iteration then fills a new filer and creates an empty group with the
// clock stopped, so that only readDxfFields and the count query are timed.
static void BM_GroupDxfReadOfManyMembers(benchmark::State& state)
{
    WzBenchEngine& engine = wzBenchEngine();
    const WzRxObjectPtr pNew = wzCreateDatabase(&engine.services, true, 0);
    const WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(pNew.get()));
    const int count = int(state.range(0));
    std::vector<WzDbObjectId> members;
    for (int i = 0; i < count; ++i) members.push_back(pDb->addObject(WzDbXrecord::createObject().get()));
    for (auto _ : state)
    {
        state.PauseTiming();
        WzDxfGroupFiler filer;
        filer.setDatabase(pDb.get());
        // The subclass marker goes in ahead of the member ids, which follow as one 340 item each.
        filer.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbGroup")));
        for (const WzDbObjectId& id : members)
        {
            const WzResBufPtr p = WzResBuf::newBuffer(340);
            p->setObjectId(id);
            filer.append(p);
        }
        const WzSmartPtr<WzDbGroup> pGroup = WzDbGroup::createObject();
        state.ResumeTiming();
        pGroup->readDxfFields(&filer);
        benchmark::DoNotOptimize(pGroup->numEntityIds());
    }
    // Counted in members, so the rates for 25,000 and 100,000 stay close as long as the cost per
    // member is constant.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupDxfReadOfManyMembers)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
