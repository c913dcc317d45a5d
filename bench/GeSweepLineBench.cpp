// The sweep line over random segments and over a hatch-like boundary (a polygon
// with holes); the counter "events/s" is the rate of reported stops.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <utility>

#include "geometry/sweep/WzGeSwLnEventCatcher.h"
#include "geometry/sweep/WzGeSweepLine.h"

namespace
{
// Measures the sweep line by counting the events it reports. The segment builders put every edge
// through one helper that orders its ends and works out its slope, then the shared runner sweeps
// the set once per pass with a new catcher. The catcher also sums the length of the status at each
// event, from which the runner gets the average number of active segments.
class CountingCatcher : public WzGeSwLnEventCatcher
{
public:
    void processEvent(const WzGePoint2d&, const WzGeSwLnStatus& status, const WzGeSwLnEvent&) override
    {
        ++events;
        active += static_cast<std::size_t>(status.length());
    }
    std::size_t events = 0;
    std::size_t active = 0;
};

// As the hatch stroke generator builds records: smaller x first, segments
// shorter than the point value along x left out.
void addSegment(WzArray<WzGeSwLnSegment>& out, double xa, double ya, double xb, double yb)
{
    // Both coordinates swap together, so the segment stays the same: (3, 1) to (1, 5) becomes (1,
    // 5) to (3, 1), with slope -2.
    if (xb < xa)
    {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    // The difference can't be negative after the swap, so this also drops vertical edges and keeps
    // the slope's divisor at 1e-10 or more.
    if (xb - xa < 1e-10)
        return;
    out.append(WzGeSwLnSegment{xa, ya, xb, yb, (yb - ya) / (xb - xa)});
}

WzArray<WzGeSwLnSegment> randomSegments(int count)
{
    std::mt19937_64 rng(0x5eed);
    std::uniform_real_distribution<double> pos(0.0, 1000.0);
    std::uniform_real_distribution<double> len(1.0, 20.0);
    std::uniform_real_distribution<double> ang(0.0, std::numbers::pi);
    WzArray<WzGeSwLnSegment> out;
    // Counts the segments kept rather than those drawn, since addSegment may drop one; the result
    // has exactly count segments.
    while (static_cast<int>(out.length()) < count)
    {
        const double x = pos(rng), y = pos(rng), l = len(rng), t = ang(rng);
        addSegment(out, x, y, x + l * std::cos(t), y + l * std::sin(t));
    }
    return out;
}

void addLoop(WzArray<WzGeSwLnSegment>& out, double cx, double cy, double r, int n, double phase)
{
    for (int i = 0; i < n; ++i)
    {
        const double a0 = phase + 2 * std::numbers::pi * i / n;
        const double a1 = phase + 2 * std::numbers::pi * (i + 1) / n;
        // The radius varies by 5 percent in seven waves per turn. A whole number of waves is
        // needed for the last edge to meet the first.
        const double r0 = r * (1 + 0.05 * std::sin(7 * a0));
        const double r1 = r * (1 + 0.05 * std::sin(7 * a1));
        addSegment(out, cx + r0 * std::cos(a0), cy + r0 * std::sin(a0), cx + r1 * std::cos(a1),
                   cy + r1 * std::sin(a1));
    }
}

// A wavy outer loop of 4,000 edges around an 8 x 8 grid of holes of 250 edges.
WzArray<WzGeSwLnSegment> polygonWithHoles()
{
    WzArray<WzGeSwLnSegment> out;
    addLoop(out, 0, 0, 1000, 4000, 0.01);
    // Hole centres run from -560 to 560 in steps of 160 with radii up to 63, so neighbours stay at
    // least 34 apart. The farthest hole reaches about 855 from the centre, inside the outer loop's
    // smallest radius of 950.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            addLoop(out, -560 + 160 * i, -560 + 160 * j, 60, 250, 0.003 * (i * 8 + j));
    return out;
}

void runBench(benchmark::State& state, const WzArray<WzGeSwLnSegment>& segments)
{
    const WzGeTolerance tol(1e-10, 1e-10);
    std::size_t events = 0;
    std::size_t active = 0;
    for (auto _ : state)
    {
        // Each pass sweeps an array of its own, so nothing done to it reaches the next pass.
        WzArray<WzGeSwLnSegment> work = segments;
        CountingCatcher catcher;
        const bool done = runSweepLine(catcher, work, tol);
        benchmark::DoNotOptimize(done);
        events += catcher.events;
        // Whole-number mean for the latest pass, not a sum: 47 active over 10 events gives 4.
        // Without events the divisor is 1, and the result 0.
        active = catcher.active / (catcher.events ? catcher.events : 1);
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
    state.counters["segments"] = static_cast<double>(segments.length());
    state.counters["status"] = static_cast<double>(active);
}

void BM_SweepRandomSegments(benchmark::State& state)
{
    runBench(state, randomSegments(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SweepRandomSegments)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SweepPolygonWithHoles(benchmark::State& state)
{
    runBench(state, polygonWithHoles());
}
BENCHMARK(BM_SweepPolygonWithHoles)->Unit(benchmark::kMillisecond);
} // namespace
