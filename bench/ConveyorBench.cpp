// Primitives per second through a chain of forwarding conveyor nodes into a
// counting sink, and heap allocations per primitive (counted by a global
// operator new of this program).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "graphics/gi/conveyor/WzGiConveyorNode.h"

namespace
{
std::atomic<std::uint64_t> g_conveyorBenchNews{0};

// Out of line so the compiler does not pair the free with a new expression.
[[gnu::noinline]] void conveyorBenchFree(void* p) noexcept
{
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n)
{
    g_conveyorBenchNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { conveyorBenchFree(p); }
void operator delete(void* p, std::size_t) noexcept { conveyorBenchFree(p); }

namespace
{
class CountingSink : public WzGiEmptyGeometry
{
public:
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        m_points += n;
        benchmark::DoNotOptimize(p);
    }
    void circleProc(const WzGePoint3d&, double r, const WzGeVector3d&, const WzGeVector3d*) override
    {
        m_points += 1;
        benchmark::DoNotOptimize(r);
    }
    std::uint64_t m_points = 0;
};

// Forwards every polyline and circle to its destination.
class ForwardNode : public WzGiConveyorNodeImpl<ForwardNode, WzGiConveyorNode>, public WzGiEmptyGeometry
{
public:
    void addReference() override {}
    void releaseReference() override {}
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE,
                      std::int64_t m) override
    {
        destinationGeometry().polylineProc(n, p, pN, pE, m);
    }
    void circleProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d* pE) override
    {
        destinationGeometry().circleProc(c, r, n, pE);
    }
};

// Arguments: points per polyline (0: circles), nodes in the chain.
void BM_ConveyorForwarding(benchmark::State& state)
{
    const auto nPoints = std::uint32_t(state.range(0));
    const int nNodes = int(state.range(1));
    std::vector<WzGePoint3d> pts(nPoints ? nPoints : 1);
    for (std::uint32_t i = 0; i < pts.size(); ++i) pts[i] = WzGePoint3d(i * 0.5, i * 0.25, 1.0);
    CountingSink sink;
    WzGiConveyorEntryPoint entry;
    std::vector<std::unique_ptr<ForwardNode>> nodes;
    WzGiConveyorOutput* pLast = &entry;
    for (int i = 0; i < nNodes; ++i)
    {
        nodes.push_back(std::make_unique<ForwardNode>());
        nodes.back()->input().addSource(*pLast);
        pLast = &nodes.back()->output();
    }
    pLast->setDestination(sink);
    const WzGeVector3d normal(0.0, 0.0, 1.0);
    const std::uint64_t newsBefore = g_conveyorBenchNews.load();
    std::uint64_t primitives = 0;
    for (auto _ : state)
    {
        if (nPoints) entry.geometry().polylineProc(nPoints, pts.data());
        else entry.geometry().circleProc(pts[0], 2.0, normal);
        ++primitives;
    }
    state.SetItemsProcessed(std::int64_t(primitives));
    state.counters["news_per_primitive"] =
        double(g_conveyorBenchNews.load() - newsBefore) / double(primitives ? primitives : 1);
    benchmark::DoNotOptimize(sink.m_points);
    // Downstream first: a node resets its sources when it goes, so they must
    // still be there.
    while (!nodes.empty()) nodes.pop_back();
}
BENCHMARK(BM_ConveyorForwarding)->Args({2, 3})->Args({50, 3})->Args({0, 3})->Args({2, 0});
}  // namespace
