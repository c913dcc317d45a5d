// The view nodes: the perspective preprocessor on 50-point polylines and on
// arcs (reduced to polylines), and the hidden-line remover over a field of
// 20,000 triangles and 20,000 segments (candidates tested per segment).

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/hlr/WzGiHLRemoverImpl.h"
#include "gi/perspective/WzGiPerspectivePreprocessorImpl.h"

namespace
{
class ViewNodesCountingSink : public WzGiEmptyGeometry
{
public:
    std::uint64_t points = 0;
    void polylineProc(std::uint32_t n, const WzGePoint3d*, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        points += n;
    }
};

struct PreprocessorRig
{
    PreprocessorRig()
    {
        node = WzRxObjectImpl<WzGiPerspectivePreprocessorImpl>::createObject();
        node->input().addSource(entry);
        node->output().setDestination(sink);
        WzArray<double> dev;
        for (int i = 0; i < 5; ++i)
            dev.append(0.01);
        node->setDeviationValues(dev);
    }
    ~PreprocessorRig() { node->input().removeSource(entry); }
    WzGiConveyorEntryPoint entry;
    ViewNodesCountingSink sink;
    WzSmartPtr<WzGiPerspectivePreprocessorImpl> node;
};

void BM_PerspectivePolyline50(benchmark::State& state)
{
    PreprocessorRig rig;
    std::vector<WzGePoint3d> pts;
    for (int i = 0; i < 50; ++i)
        pts.emplace_back(i, (i * 7) % 11, (i * 3) % 5);
    const WzGeVector3d normal(0, 0, 1);
    for (auto _ : state)
        rig.entry.geometry().polylineProc(50, pts.data(), &normal, nullptr, -1);
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(rig.sink.points);
}
BENCHMARK(BM_PerspectivePolyline50);

void BM_PerspectiveArc(benchmark::State& state)
{
    PreprocessorRig rig;
    const WzGeVector3d n = WzGeVector3d(0.3, -0.5, 0.8).normal();
    for (auto _ : state)
        rig.entry.geometry().circArcProc(WzGePoint3d(5, 5, 1), 10, n, n.perpVector(), 2.5, 0, nullptr);
    state.SetItemsProcessed(state.iterations());
    state.counters["points"] = benchmark::Counter(double(rig.sink.points) / double(state.iterations()));
}
BENCHMARK(BM_PerspectiveArc);

void BM_HiddenLineRemover20k(benchmark::State& state)
{
    std::mt19937 rng(20000);
    std::uniform_real_distribution<double> xy(0.0, 1000.0), z(-50.0, 50.0), off(-4.0, 4.0);
    std::vector<WzGePoint3d> tri, seg;
    for (int i = 0; i < 20000; ++i)
    {
        const WzGePoint3d c(xy(rng), xy(rng), z(rng));
        tri.push_back(c);
        tri.push_back(c + WzGeVector3d(off(rng), off(rng), off(rng)));
        tri.push_back(c + WzGeVector3d(off(rng), off(rng), off(rng)));
        const WzGePoint3d a(xy(rng), xy(rng), z(rng));
        seg.push_back(a);
        seg.push_back(a + WzGeVector3d(off(rng) * 3, off(rng) * 3, off(rng)));
    }
    const std::int32_t list[4] = {3, 0, 1, 2};
    double candidates = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto node = WzRxObjectImpl<WzGiHLRemoverImpl>::createObject();
        WzGiConveyorEntryPoint entry;
        node->input().addSource(entry);
        node->enable(true);
        for (int i = 0; i < 20000; ++i)
        {
            // The bare simplifier draws a shell's faces only when filled:
            // the triangles go in as the simplifier would hand them over.
            node->setVertexData(3, &tri[std::size_t(i) * 3]);
            node->triangleOut(list + 1, nullptr);
            entry.geometry().polylineProc(2, &seg[std::size_t(i) * 2], nullptr, nullptr, -1);
        }
        state.ResumeTiming();
        node->process();
        candidates = double(node->candidatesTested()) / 20000.0;
        state.PauseTiming();
        node->input().removeSource(entry);
        node = nullptr;
        state.ResumeTiming();
    }
    state.counters["candidates/segment"] = candidates;
}
BENCHMARK(BM_HiddenLineRemover20k)->Unit(benchmark::kMillisecond);
}  // namespace
