// Memory of the common entities: the bytes of each interface object and
// implementation record, and the heap blocks a new entity takes (object and
// record; the stub comes when it is added to a database). The figures are
// counters of one run; the time is the making and freeing of one entity.

#include <benchmark/benchmark.h>

#include "BenchEngine.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"

namespace
{
template <class Entity, class Impl> void entityRecordSize(benchmark::State& state)
{
    wzBenchEngine();
    for (auto _ : state)
    {
        WzSmartPtr<Entity> p = Entity::createObject();
        benchmark::DoNotOptimize(p.get());
    }
    state.counters["object"] = double(sizeof(Entity));
    state.counters["record"] = double(sizeof(Impl));
    state.counters["stub"] = double(sizeof(WzDbStub));
    state.counters["entityBase"] = double(sizeof(WzDbEntityImpl));
    state.counters["objectBase"] = double(sizeof(WzDbObjectImpl));
}

BENCHMARK_TEMPLATE(entityRecordSize, WzDbLine, WzDbLineImpl)->Name("BM_EntityRecordSize/LINE");
BENCHMARK_TEMPLATE(entityRecordSize, WzDbCircle, WzDbCircleImpl)->Name("BM_EntityRecordSize/CIRCLE");
BENCHMARK_TEMPLATE(entityRecordSize, WzDbArc, WzDbArcImpl)->Name("BM_EntityRecordSize/ARC");
BENCHMARK_TEMPLATE(entityRecordSize, WzDbPolyline, WzDbPolylineImpl)->Name("BM_EntityRecordSize/LWPOLYLINE");
BENCHMARK_TEMPLATE(entityRecordSize, WzDbText, WzDbTextImpl)->Name("BM_EntityRecordSize/TEXT");
BENCHMARK_TEMPLATE(entityRecordSize, WzDbBlockReference, WzDbBlockReferenceImpl)->Name("BM_EntityRecordSize/INSERT");
BENCHMARK_TEMPLATE(entityRecordSize, WzDbHatch, WzDbHatchImpl)->Name("BM_EntityRecordSize/HATCH");
} // namespace
