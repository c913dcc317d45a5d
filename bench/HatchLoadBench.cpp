// Loading hatches: the DWG and DXF reads of one hatch whose loop has 10,000
// line edges, and of 10,000 small hatches (one loop of four lines, one
// pattern line). Reported per hatch (items_per_second gives hatches per
// second; edges per second for the large loop). Then the loop intersection
// check on 10,000 segments (segments per second).

#include <benchmark/benchmark.h>

#include <cmath>

#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/hatch/WzDbHatchLoopChecks.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Measures hatch loading by building one source hatch, serialising it to memory outside the timed
// loop, and then reading it back repeatedly into a single reused target. Both read paths take
// their database from one lazily built setup, which must exist before any hatch is created because
// it registers the classes. The DWG path stores as many copies as it will read, while the DXF path
// stores one and rewinds. The intersection benchmark stands apart: it makes its own segments and
// needs neither the database nor a filer.
class HatchBenchStream : public WzDwgStream
{
public:
    HatchBenchStream(int version, WzDbDatabase* pDb) : m_version(version), m_pDb(pDb) {}
    Kind kind() const override { return CopyFiler; }
    int fileVersion(int* pMaint) const override
    {
        // The maintenance version is an optional output, so a null pointer is accepted.
        if (pMaint) *pMaint = 0;
        return m_version;
    }
    WzDbDatabase* database() const override { return m_pDb; }

private:
    int m_version;
    WzDbDatabase* m_pDb;
};

struct HatchBenchSetup
{
    HatchBenchSetup()
    {
        // Each class is registered only if it has no descriptor yet, so the setup also works when
        // something else in the process registered it first. The database comes last because it
        // relies on these registrations.
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbHatch})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
        m_pDb = WzDbDatabase::createObject();
    }
    WzDbDatabasePtr m_pDb;
};

HatchBenchSetup& hatchSetup()
{
    // Built on the first call and then shared by every DWG and DXF run, so registration happens
    // once. Callers fetch it before their timed loop, which keeps its cost out of the results.
    static HatchBenchSetup s;
    return s;
}

// A hatch with one loop of `edges` line edges round a polygon, one pattern
// line and one seed point.
WzSmartPtr<WzDbHatch> benchHatch(int edges)
{
    WzSmartPtr<WzDbHatch> p = WzDbHatch::createObject();
    // The fields are filled directly on the implementation object.
    auto* r = static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p.get()));
    r->m_patternName = WzString(u"ANSI31");
    r->m_patternType = WzDbHatchImpl::kPreDefined;
    WzDbHatchLoop loop;
    loop.m_loopType = 1;
    loop.m_hasGeometry = true;
    for (int i = 0; i < edges; ++i)
    {
        // Edge i spans the angles 2*pi*i/edges to 2*pi*(i+1)/edges on a circle of radius 10. With
        // 4 edges, edge 0 runs from (10, 0) to (0, 10), and each edge starts at the angle where
        // the previous one ended, so the loop closes up to rounding.
        const double a0 = 6.283185307179586 * i / edges, a1 = 6.283185307179586 * (i + 1) / edges;
        WzDbHatchEdge e;
        e.m_start = WzGePoint2d(10.0 * std::cos(a0), 10.0 * std::sin(a0));
        e.m_end = WzGePoint2d(10.0 * std::cos(a1), 10.0 * std::sin(a1));
        loop.m_edges.push_back(e);
    }
    r->m_loops.push_back(loop);
    WzHatchPatternLine line;
    line.angle = 0.785398163397448;
    // Perpendicular to the 45 degree line direction, with length 0.0883883 * sqrt(2) = 0.125, the
    // spacing between lines.
    line.offset = WzGeVector2d(-0.0883883476483184, 0.0883883476483184);
    r->m_patternLines.push_back(line);
    r->m_seedPoints.append(WzGePoint2d(0.0, 0.0));
    return p;
}

void hatchDwgRead(benchmark::State& state, int edges, int hatches)
{
    WzDbDatabase* pDb = hatchSetup().m_pDb.get();
    const WzSmartPtr<WzDbHatch> pSource = benchHatch(edges);
    WzUInt8Array bytes;
    {
        HatchBenchStream w(33, pDb);
        w.openWrite(bytes);
        // The copies lie back to back in one buffer, so the reader must make exactly as many
        // calls, in sequence.
        for (int i = 0; i < hatches; ++i) pSource->writeDwgFields(&w);
        w.closeWrite();
    }
    const WzSmartPtr<WzDbHatch> pTarget = WzDbHatch::createObject();
    for (auto _ : state)
    {
        // A fresh stream per iteration starts again at the first byte. It reports the same version
        // and database as the writer, since the two must agree on the layout. Opening it is part
        // of the measured time.
        HatchBenchStream r(33, pDb);
        r.openRead(bytes);
        for (int i = 0; i < hatches; ++i) benchmark::DoNotOptimize(pTarget->readDwgFields(&r));
    }
    // One hatch of 10,000 edges counts 10,000 items per iteration; 10,000 small hatches also count
    // 10,000, one each. The 64-bit cast keeps the product from being computed in int.
    state.SetItemsProcessed(state.iterations() * std::int64_t(hatches) * (hatches == 1 ? edges : 1));
}

void hatchDxfRead(benchmark::State& state, int edges, int hatches)
{
    WzDbDatabase* pDb = hatchSetup().m_pDb.get();
    const WzSmartPtr<WzDbHatch> pSource = benchHatch(edges);
    WzDxfGroupFiler f;
    f.setDatabase(pDb);
    pSource->writeDxfFields(&f);
    const WzSmartPtr<WzDbHatch> pTarget = WzDbHatch::createObject();
    for (auto _ : state)
    {
        for (int i = 0; i < hatches; ++i)
        {
            // The filer holds the groups of a single hatch, so each read has to go back to the
            // first group.
            f.rewind();
            benchmark::DoNotOptimize(pTarget->readDxfFields(&f));
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(hatches) * (hatches == 1 ? edges : 1));
}

// 100 nested rings of 100 segments each: nothing crosses, so every segment
// is checked.
void BM_HatchLoopIntersections10000Segments(benchmark::State& state)
{
    // The loops carry only their type here; the geometry goes in through the segments, and loopOf
    // names the owning loop of the segment at the same index.
    std::vector<WzDbHatchLoop> loops(100);
    WzArray<WzGeLineSeg2d> segments;
    WzArray<std::int32_t> loopOf;
    for (int j = 0; j < 100; ++j)
    {
        loops[std::size_t(j)].m_loopType = j == 0 ? 1 : 0;
        // Radii run from 10 to 109 in steps of 1. A chord dips inside its circle by r * (1 -
        // cos(pi/100)), at most about 0.054 for r = 109, so neighbouring rings cannot touch.
        const double r = 10.0 + j;
        for (int i = 0; i < 100; ++i)
        {
            const double a0 = 6.283185307179586 * i / 100, a1 = 6.283185307179586 * (i + 1) / 100;
            segments.append(WzGeLineSeg2d(WzGePoint2d(r * std::cos(a0), r * std::sin(a0)),
                                          WzGePoint2d(r * std::cos(a1), r * std::sin(a1))));
            loopOf.append(j);
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(checkLoopIntersections(loops, segments, loopOf).valid);
    state.SetItemsProcessed(state.iterations() * std::int64_t(segments.length()));
}

void BM_HatchDwgReadLargeLoop(benchmark::State& state) { hatchDwgRead(state, 10000, 1); }
void BM_HatchDwgReadSmallHatches(benchmark::State& state) { hatchDwgRead(state, 4, 10000); }
void BM_HatchDxfReadLargeLoop(benchmark::State& state) { hatchDxfRead(state, 10000, 1); }
void BM_HatchDxfReadSmallHatches(benchmark::State& state) { hatchDxfRead(state, 4, 10000); }
} // namespace

BENCHMARK(BM_HatchDwgReadLargeLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchDwgReadSmallHatches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchDxfReadLargeLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchDxfReadSmallHatches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchLoopIntersections10000Segments)->Unit(benchmark::kMillisecond);
