// Primitives per second through the orthogonal clipper, for a rectangle and
// for a concave 12-gon, on polylines of 2 and 50 points, circles, polygons
// and 100-face shells placed inside, outside or across the boundary, with
// the heap allocations per primitive (the program's counting operator new).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchEngine.h"
#include "gi/WzGiModule.h"
#include "gi/WzGiShellData.h"
#include "gi/clip/WzGiOrthoClipper.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

// Sends one primitive again and again through an orthogonal clipper and reports the rate, the heap
// allocations and the sink calls per primitive. Three arguments choose the boundary, the primitive
// and its place. The entry point, clipper and counting sink are connected first, then deviations
// and boundary are set, then one untimed draw is made before the allocation counter is read, so
// the allocation figure leaves out the first draw.
std::uint64_t wzBenchHeapAllocations() noexcept;

namespace
{
// Counts the calls that come out of the clipper and ignores their geometry. Output through a
// callback that is not overridden here goes uncounted.
class PrismBenchSink : public WzGiEmptyGeometry
{
public:
    std::uint64_t calls = 0;
    void polylineProc(std::uint32_t, const WzGePoint3d*, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        ++calls;
    }
    void polygonProc(std::uint32_t, const WzGePoint3d*, const WzGeVector3d*, const WzGeVector3d*) override { ++calls; }
    void circleProc(const WzGePoint3d&, double, const WzGeVector3d&, const WzGeVector3d*) override { ++calls; }
    void shellProc(std::uint32_t, const WzGePoint3d*, std::int32_t, const std::int32_t*, const WzGiEdgeData*,
                   const WzGiFaceData*, const WzGiVertexData*) override
    {
        ++calls;
    }
};

bool prismBenchRuntime()
{
    // Under the bench program's engine (a second start only counts a reference).
    wzBenchEngine();
    // Runs once per process. The outcome is kept, so a failed start makes every later run skip as
    // well.
    static const bool s_started = wzGiModuleEntry() != nullptr;
    return s_started;
}

// The boundary: 0 a rectangle [0, 100]^2, 1 a concave 12-gon (a star) in it.
WzArray<WzGePoint2d> prismBenchBoundary(int kind)
{
    WzArray<WzGePoint2d> b;
    if (kind == 0)
    {
        // The rectangle is given by two opposite corners, not by its four vertices.
        b.append(WzGePoint2d(0, 0));
        b.append(WzGePoint2d(100, 100));
        return b;
    }
    for (int i = 0; i < 12; ++i)
    {
        // Vertices stand 30 degrees apart at radius 50 (even) and 30 (odd): i = 0 gives (100, 50),
        // i = 1 about (76, 65). A chord between two neighbouring tips passes at 50 * cos 30 = 43.3
        // from the centre, so each odd vertex at 30 is a notch.
        const double a = i * M_PI / 6, r = i % 2 ? 30 : 50;
        b.append(WzGePoint2d(50 + r * std::cos(a), 50 + r * std::sin(a)));
    }
    return b;
}

// Places: 0 inside, 1 outside, 2 across the boundary.
WzGePoint3d prismBenchCentre(int place)
{
    // The primitives reach 5 units to each side in x. Around x = 99 they span about 94 to 104,
    // which crosses both the rectangle's edge and the star's tip at x = 100; x = 300 is clear of
    // both.
    return place == 0 ? WzGePoint3d(50, 50, 0) : place == 1 ? WzGePoint3d(300, 50, 0) : WzGePoint3d(99, 50, 0);
}

void BM_PrismClipper(benchmark::State& state)
{
    if (!prismBenchRuntime())
    {
        state.SkipWithError("runtime");
        return;
    }
    const int boundary = int(state.range(0)), primitive = int(state.range(1)), place = int(state.range(2));
    WzRxObjectPtr pObject = WzGiOrthoClipper::desc()->createObject();
    WzGiOrthoClipperPtr pClipper(dynamic_cast<WzGiOrthoClipper*>(pObject.get()));
    WzGiConveyorEntryPoint entry;
    PrismBenchSink sink;
    pClipper->input().addSource(entry);
    pClipper->output().setDestination(sink);
    WzArray<double> devs;
    for (int i = 0; i < 5; ++i) devs.append(0.05);
    pClipper->setDeviationValues(devs);
    pClipper->setBoundary(prismBenchBoundary(boundary), false, 0, false, 0);
    const WzGePoint3d c = prismBenchCentre(place);
    // The primitives, around the centre and about 10 units across.
    std::vector<WzGePoint3d> poly2 = {c + WzGeVector3d(-5, -3, 0), c + WzGeVector3d(5, 3, 0)};
    std::vector<WzGePoint3d> poly50;
    for (int i = 0; i < 50; ++i) poly50.push_back(c + WzGeVector3d(-5 + 0.2 * i, 3 * std::sin(i * 0.4), 0));
    std::vector<WzGePoint3d> square = {c + WzGeVector3d(-5, -5, 0), c + WzGeVector3d(5, -5, 0),
                                       c + WzGeVector3d(5, 5, 0), c + WzGeVector3d(-5, 5, 0)};
    std::vector<WzGePoint3d> grid;
    std::vector<std::int32_t> faces;
    // 11 x 11 points, row by row, for 10 x 10 faces.
    for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 10; ++i) grid.push_back(c + WzGeVector3d(-5 + i, -5 + j, 0));
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i)
        {
            // A row holds 11 points, so v + 11 lies directly above v. The first cell gives {4, 0,
            // 1, 12, 11}: the vertex count, then the corners in order around the face.
            const int v = j * 11 + i;
            faces.insert(faces.end(), {4, v, v + 1, v + 12, v + 11});
        }
    WzGiConveyorGeometry& in = entry.geometry();
    auto draw = [&] {
        switch (primitive)
        {
        case 0: in.polylineProc(2, poly2.data(), nullptr, nullptr, -1); break;
        case 1: in.polylineProc(50, poly50.data(), nullptr, nullptr, -1); break;
        case 2: in.circleProc(c, 5, WzGeVector3d::kZAxis, nullptr); break;
        case 3: in.polygonProc(4, square.data(), nullptr, nullptr); break;
        default:
            // The face list size counts list entries: 100 faces of 5 numbers make 500.
            in.shellProc(std::uint32_t(grid.size()), grid.data(), std::int32_t(faces.size()), faces.data(), nullptr,
                         nullptr, nullptr);
        }
    };
    draw();  // warm the scratch buffers
    const std::uint64_t before = wzBenchHeapAllocations();
    std::uint64_t n = 0;
    for (auto _ : state)
    {
        draw();
        ++n;
    }
    // The guard avoids a division by zero when no pass has run.
    state.counters["allocs/prim"] = double(wzBenchHeapAllocations() - before) / double(n ? n : 1);
    state.counters["prims/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
    // The sink also counted the warm-up draw, hence n + 1 draws.
    state.counters["calls/prim"] = double(sink.calls) / double(n + 1);
    // The order must match the cases in draw, and the registered arguments must stay within both
    // name arrays, because they index them unchecked.
    const char* names[] = {"pl2", "pl50", "circle", "polygon", "shell100"};
    const char* places[] = {"inside", "outside", "crossing"};
    state.SetLabel(std::string(boundary ? "12-gon " : "rect ") + names[primitive] + " " + places[place]);
}
}  // namespace

// The product gives 2 * 5 * 3 = 30 runs.
BENCHMARK(BM_PrismClipper)->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}, {0, 1, 2}});
