// The plot generator at 300 DPI: wide 50-point polylines with round joins,
// wide circles, and a 1000 x 1000-pixel polygon hatched with fill code 66
// (strokes per second).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/plotgen/WzGiPlotGeneratorImpl.h"

namespace
{
// Times a plot generator that is fed by a conveyor entry point and draws into a sink that only
// counts. Deviations, resolution and plot style are set first, then the source and the sink are
// connected, and each pass of the loop sends one primitive.
class PlotCountingSink : public WzGiEmptyGeometry
{
public:
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        ++m_polylines;
        m_points += n;
        benchmark::DoNotOptimize(p);
    }
    void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*) override
    {
        ++m_polygons;
        m_points += n;
        benchmark::DoNotOptimize(p);
    }
    std::uint64_t m_polylines = 0;
    std::uint64_t m_polygons = 0;
    std::uint64_t m_points = 0;
};

// Argument: 0 polylines, 1 circles, 2 the hatched polygon.
void BM_PlotGenerator(benchmark::State& state)
{
    const int kind = int(state.range(0));
    WzStaticRxObject<WzGiPlotGeneratorImpl> generator;
    WzArray<double> deviations;
    for (int i = 0; i < 5; ++i) deviations.append(0.5);
    generator.setDeviationValues(deviations);
    // Lineweights become pixels at this resolution: 0.5 / 25.4 * 300 = 5.9.
    generator.setDpi(300.0);
    WzGiPlotGenerator::PlotStyle style;
    style.lineweight = 0.5;  // 5.9 pixels at 300 DPI
    style.endStyle = 2;
    style.joinStyle = 2;
    style.fillCode = kind == 2 ? 66 : 64;
    generator.setPlotStyle(style);
    PlotCountingSink sink;
    WzGiConveyorEntryPoint entry;
    generator.input().addSource(entry);
    generator.output().setDestination(sink);

    std::vector<WzGePoint3d> polyline(50);
    // A zigzag from x = 0 to x = 980 with y switching between 0 and 15, so each of the 48 inner
    // vertices is a corner that needs a join.
    for (std::size_t i = 0; i < polyline.size(); ++i)
        polyline[i] = WzGePoint3d(double(i) * 20.0, (i % 2) ? 15.0 : 0.0, 0.0);
    const WzGePoint3d square[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}};
    const WzGeVector3d normal(0.0, 0.0, 1.0);
    std::uint64_t primitives = 0;
    for (auto _ : state)
    {
        if (kind == 0) entry.geometry().polylineProc(std::uint32_t(polyline.size()), polyline.data());
        else if (kind == 1) entry.geometry().circleProc(WzGePoint3d(500, 500, 0), 100.0, normal);
        else entry.geometry().polygonProc(4, square);
        ++primitives;
    }
    state.SetItemsProcessed(std::int64_t(primitives));
    // The sink lives for one run and counts over all its passes, so this is strokes per second,
    // not strokes per polygon.
    if (kind == 2) state.counters["strokes"] = benchmark::Counter(double(sink.m_polylines), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(sink.m_points);
    // The entry point is declared after the generator and so is destroyed before it; unhooking it
    // here keeps the generator from holding a source that is gone.
    generator.input().removeSource(entry);
}
BENCHMARK(BM_PlotGenerator)->Arg(0)->Arg(1)->Arg(2);
}  // namespace
