// Box tests per second against a perspective view volume (four sides, front
// and back planes): boxes inside, across a side and outside, in turn.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/spatialindex/WzSiVolume.h"

namespace
{
std::vector<WzGeExtents3d> viewBoxes()
{
    std::vector<WzGeExtents3d> boxes;
    for (int i = 0; i < 64; ++i)
    {
        const double x = -12.0 + 0.4 * i, z = -2.0 - 0.3 * i;
        boxes.emplace_back(WzGePoint3d(x, -0.5, z - 0.5), WzGePoint3d(x + 1.0, 0.5, z + 0.5));
    }
    return boxes;
}

void BM_QueryVolumeBoxTests(benchmark::State& state)
{
    WzSi::Volume volume;
    const double quarter = 2.0 * std::atan(1.0);
    volume.setView(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, -1), WzGeVector3d(0, 1, 0), WzGeVector3d(1, 0, 0),
                   quarter, quarter, false, false, true, 1.0, true, 15.0);
    const std::vector<WzGeExtents3d> boxes = viewBoxes();
    const WzGeTolerance tol(1e-10, 1e-10);
    std::size_t k = 0;
    for (auto _ : state)
    {
        const WzGeExtents3d& box = boxes[k++ % boxes.size()];
        benchmark::DoNotOptimize(volume.intersects(box, false, tol));
        benchmark::DoNotOptimize(volume.contains(box, false, tol));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_QueryVolumeBoxTests);
} // namespace
