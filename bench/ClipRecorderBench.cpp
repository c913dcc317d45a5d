// The geometry recorder and the clip space on their hot paths: records and
// megabytes per second written and replayed (2- and 50-point polylines,
// circles, texts, 100-face shells with face data), and polylines, arcs and
// polygons per second through 1, 2 and 6 plane shapes. Each benchmark also
// reports heap allocations per call (operator new calls of this program) once
// its buffers and pools are warm.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/clip/HvClipSpace.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "gi/WzGiShellData.h"
#include "gi/recorder/WzGiGeometryRecorder.h"
#include "gi/recorder/WzGiGeometryPlayer.h"

// Counted by the global operator new of the conveyor benchmark.
std::uint64_t wzBenchHeapAllocations() noexcept;

namespace
{
using namespace HvClip;

// One iteration handles a whole batch, so the rewind and the counter readings are spread over
// 1,000 records. Rates and allocation counts are scaled back to single records.
constexpr int kRecordsPerBatch = 1000;

// The fixed input of the recorder benchmarks, filled once in the constructor; the polyline
// clipping borrows its 50 points.
struct RecorderData
{
    std::vector<WzGePoint3d> two, fifty, shellPts;
    std::vector<std::int32_t> faces;
    std::vector<WzGeVector3d> faceNormals;
    std::vector<std::int16_t> faceColors;
    WzGiFaceData faceData;
    RecorderData()
    {
        for (int i = 0; i < 2; ++i) two.emplace_back(i, 2.0 * i, 0.5);
        for (int i = 0; i < 50; ++i) fifty.emplace_back(std::cos(i * 0.1), std::sin(i * 0.1), i * 0.01);
        // A 11 x 11 grid of vertices: 100 quadrilateral faces.
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 11; ++c) shellPts.emplace_back(c, r, 0.0);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
            {
                // Vertices are numbered by rows of 11, so v + 11 is the one above v and v + 12 the
                // one diagonally across. Row 2, column 3 gives v = 25 and the face 4, 25, 26, 37,
                // 36, where the leading 4 is the corner count.
                const int v = r * 11 + c;
                faces.insert(faces.end(), {4, v, v + 1, v + 12, v + 11});
                faceNormals.emplace_back(0, 0, 1);
                // Colours run through 1 to 7 along the diagonals: row 2, column 5 gives 1 + 7 % 7
                // = 1, and its right-hand neighbour gives 2.
                faceColors.push_back(std::int16_t(1 + (r + c) % 7));
            }
        // The face data is given raw pointers into the two vectors, so this has to follow the last
        // push_back: growth would move the elements away from under them.
        faceData.setNormals(faceNormals.data());
        faceData.setColors(faceColors.data());
    }
};

// Made on first use. The recorder benchmarks trigger that in their warm-up batch and
// BM_ClipPolyline ahead of its loop, so the set-up is never timed.
const RecorderData& recorderData()
{
    static const RecorderData d;
    return d;
}

// Sends one primitive of the given kind to g, which is the recorder itself in both callers. A kind
// outside 0 to 3 gives the shell.
void recordOne(WzGiConveyorGeometry& g, int kind)
{
    const RecorderData& d = recorderData();
    // Static, so its address stays valid after the call returns; kind 1 passes it by pointer.
    static const WzGeVector3d n(0, 0, 1);
    switch (kind)
    {
    case 0: g.polylineProc(2, d.two.data(), nullptr, nullptr, -1); break;
    case 1: g.polylineProc(50, d.fifty.data(), &n, nullptr, -1); break;
    case 2: g.circleProc(d.two[1], 2.5, n, nullptr); break;
    case 3: g.textProc(d.two[1], WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"Clip stage 12", -1, false, nullptr, nullptr); break;
    default:
        // The face list size is its length in integers, 100 x 5 = 500 with the corner counts
        // included, not the number of faces.
        g.shellProc(std::uint32_t(d.shellPts.size()), d.shellPts.data(), std::int32_t(d.faces.size()), d.faces.data(),
                    nullptr, &d.faceData, nullptr);
        break;
    }
}

void BM_RecorderWrite(benchmark::State& state)
{
    const int kind = int(state.range(0));
    WzGiGeometryRecorder rec;
    for (int i = 0; i < kRecordsPerBatch; ++i) recordOne(rec, kind);  // pages warm
    // The position after the first batch serves as the size of every batch, which holds because
    // each one records the same calls from the start again.
    const std::uint64_t bytesPerBatch = rec.position();
    std::uint64_t allocs = 0, batches = 0;
    for (auto _ : state)
    {
        // Goes back to the beginning so that the batch overwrites the previous one; without it the
        // recording would grow with every iteration. The allocation reading comes after it, so the
        // counter covers the recording calls alone.
        rec.rewind();
        const std::uint64_t before = wzBenchHeapAllocations();
        for (int i = 0; i < kRecordsPerBatch; ++i) recordOne(rec, kind);
        allocs += wzBenchHeapAllocations() - before;
        ++batches;
        benchmark::DoNotOptimize(rec.position());
    }
    state.SetItemsProcessed(std::int64_t(batches) * kRecordsPerBatch);
    state.SetBytesProcessed(std::int64_t(batches * bytesPerBatch));
    state.counters["allocs/record"] = double(allocs) / double(batches * kRecordsPerBatch);
}

void BM_RecorderReplay(benchmark::State& state)
{
    const int kind = int(state.range(0));
    WzGiGeometryRecorder rec;
    for (int i = 0; i < kRecordsPerBatch; ++i) recordOne(rec, kind);
    // The end has to be read before the rewind, which moves the position back. It tells play()
    // where to stop and doubles as the byte count of a batch.
    const std::uint64_t end = rec.position();
    // The player reads the recorder's own stream and sends the primitives to the void geometry, so
    // the figures show the cost of replaying rather than of any drawing.
    WzGiGeometryPlayer player(rec.stream(), WzGiEmptyGeometry::kVoid());
    rec.rewind();
    player.play(end);  // copies warm
    std::uint64_t allocs = 0, batches = 0;
    for (auto _ : state)
    {
        // Each play leaves from the start of the stream, so the rewind must come before every one
        // of them, the warm-up included.
        rec.rewind();
        const std::uint64_t before = wzBenchHeapAllocations();
        player.play(end);
        allocs += wzBenchHeapAllocations() - before;
        ++batches;
    }
    state.SetItemsProcessed(std::int64_t(batches) * kRecordsPerBatch);
    state.SetBytesProcessed(std::int64_t(batches * end));
    state.counters["allocs/record"] = double(allocs) / double(batches * kRecordsPerBatch);
}

// 1, 2 or 6 planes around the unit box, tilted so that every shape cuts.
struct ClipBench
{
    ClipSpace space;
    // Kept so that the destructor can take each plane out of the space again.
    std::vector<ClipPlane*> planes;
    // Uses the first n entries of a table of six normals, so n must not exceed 6.
    explicit ClipBench(int n)
    {
        const WzGeVector3d normals[6] = {WzGeVector3d(1, 0.1, 0),  WzGeVector3d(-1, 0.05, 0), WzGeVector3d(0.1, 1, 0),
                                         WzGeVector3d(0, -1, 0.1), WzGeVector3d(0, 0.1, 1),   WzGeVector3d(0.1, 0, -1)};
        for (int i = 0; i < n; ++i)
        {
            // Unit length makes the 0.8 below a true distance. Each plane lies 0.8 from the origin
            // with its normal pointing back at it: the first has nv of about (0.995, 0.0995, 0)
            // and o of about (-0.796, -0.0796, 0). The last number of the record is -(nv . o) =
            // 0.8, which makes nv . p + d zero on the plane and 0.8 at the origin.
            const WzGeVector3d nv = normals[i] / normals[i].length();
            const WzGePoint3d o = WzGePoint3d(0, 0, 0) - nv * 0.8;
            ClipPlane* p = space.createPlane(ClipPlaneRecord{o, nv, -(nv.x * o.x + nv.y * o.y + nv.z * o.z)}, false,
                                             nullptr, nullptr);
            space.addShape(p);
            planes.push_back(p);
        }
    }
    ~ClipBench()
    {
        // The destructor body runs before the members are destroyed, so the space still exists
        // while its shapes are removed.
        for (ClipPlane* p : planes) space.removeShape(p, true);
    }
};

void BM_ClipPolyline(benchmark::State& state)
{
    ClipBench b(int(state.range(0)));
    const std::vector<WzGePoint3d>& pts = recorderData().fifty;
    // One list serves all iterations; releaseAll() empties it each time, so results do not pile up
    // from call to call.
    ClipIntervalList list;
    std::uint64_t allocs = 0, calls = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = wzBenchHeapAllocations();
        // As in the other polyline calls, the count is one less than the points: 49 for 50.
        b.space.clipPolyline(49, pts.data(), list);
        list.releaseAll();
        allocs += wzBenchHeapAllocations() - before;
        ++calls;
    }
    state.SetItemsProcessed(std::int64_t(calls));
    state.counters["allocs/call"] = double(allocs) / double(calls);
}

void BM_ClipArc(benchmark::State& state)
{
    ClipBench b(int(state.range(0)));
    // With radius 1 and a centre close to the origin, the tilted circle reaches past planes that
    // stand only 0.8 away.
    const WzGeCircArc3d circle(WzGePoint3d(0.1, 0.05, 0.02), WzGeVector3d(0.2, 0.3, 1).normal(), 1.0);
    ClipIntervalList list;
    std::uint64_t allocs = 0, calls = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = wzBenchHeapAllocations();
        b.space.clipCurve(&circle, true, list);
        list.releaseAll();
        allocs += wzBenchHeapAllocations() - before;
        ++calls;
    }
    state.SetItemsProcessed(std::int64_t(calls));
    state.counters["allocs/call"] = double(allocs) / double(calls);
}

// range(1): 0 a convex 16-gon, 1 a concave star of 16 points.
void BM_ClipPolygon(benchmark::State& state)
{
    ClipBench b(int(state.range(0)));
    const bool bStar = state.range(1) != 0;
    std::vector<WzGePoint3d> pts;
    for (int i = 0; i < 16; ++i)
    {
        // The star pulls every second point in to radius 0.5, which leaves 8 tips. The step of
        // 0.3927 is a sixteenth of a full turn, so 16 points close the outline in both forms.
        const double r = bStar && (i % 2) ? 0.5 : 1.0;
        pts.emplace_back(r * std::cos(i * 0.3927), r * std::sin(i * 0.3927), 0.1);
    }
    std::uint64_t allocs = 0, calls = 0;
    for (auto _ : state)
    {
        // Read before the chain is built, so the count includes making the chain and its 16
        // vertices as well as clipping and releasing them.
        const std::uint64_t before = wzBenchHeapAllocations();
        ClipChainList chains;
        ClipChain* c = b.space.newChain();
        for (const WzGePoint3d& p : pts) c->appendVertex(b.space.newVertex(p));
        chains.append(c);
        b.space.clipPolygons(chains);
        chains.releaseAll();
        allocs += wzBenchHeapAllocations() - before;
        ++calls;
    }
    state.SetItemsProcessed(std::int64_t(calls));
    state.counters["allocs/call"] = double(allocs) / double(calls);
}
}  // namespace

// Kinds: 0 2-point polyline, 1 50-point polyline, 2 circle, 3 text, 4 100-face shell with face data.
BENCHMARK(BM_RecorderWrite)->DenseRange(0, 4);
BENCHMARK(BM_RecorderReplay)->DenseRange(0, 4);
// The argument is the number of planes in the space.
BENCHMARK(BM_ClipPolyline)->Arg(1)->Arg(2)->Arg(6);
BENCHMARK(BM_ClipArc)->Arg(1)->Arg(2)->Arg(6);
// Each pair is the plane count, then 0 for the convex outline or 1 for the star.
BENCHMARK(BM_ClipPolygon)->Args({1, 0})->Args({2, 0})->Args({6, 0})->Args({1, 1})->Args({2, 1})->Args({6, 1});
