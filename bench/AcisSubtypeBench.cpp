// Evaluation and inversion per second on a rotation surface whose profile
// is a NURBS curve, through the bounded surface the renderer receives: the
// renderer inverts every boundary and mesh point with paramOf. Items are
// single points.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/curves/IntCurSubtypes.h"
#include "modeler/acis/geometry/curves/IntcurveDef.h"
#include "modeler/acis/geometry/splines/Rot_spl_sur.h"
#include "runtime/objects/WzArray.h"

namespace
{
constexpr double kSubtypeBenchPi = 3.14159265358979323846;

// A cubic profile of eight spans rising along z, turned a full turn about z.
struct SubtypeBenchSurface
{
    SubtypeBenchSurface()
    {
        const int spans = 8;
        std::vector<double> knots = {0, 0, 0};
        for (int i = 0; i <= spans; ++i) knots.push_back(i);
        knots.insert(knots.end(), {double(spans), double(spans), double(spans)});
        WzArray<WzGePoint3d> points;
        for (int i = 0; i < spans + 3; ++i) points.append(WzGePoint3d(2.0 + std::sin(i * 0.7), 0.3 * std::cos(i * 1.3), i));
        const WzGeNurbCurve3d profile(3, WzGeKnotVector(static_cast<int>(knots.size()), knots.data()), points);
        auto* pRot = new ACIS::Rot_spl_sur(&file);
        pRot->set(std::make_unique<ACIS::IntcurveDef>(&file, new ACIS::Exact_int_cur(&file, profile)),
                  WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1));
        pRot->setURange(WzGeInterval(0.0, spans, 1e-12));
        pRot->setVRange(WzGeInterval(0.0, 2.0 * kSubtypeBenchPi, 1e-12));
        rot = pRot;
        surface.reset(pRot->makeExactGeSurface());
        for (int i = 0; i < 64; ++i)
        {
            const WzGePoint2d uv(spans * (i + 0.5) / 64.0, 2.0 * kSubtypeBenchPi * ((i * 37) % 64 + 0.5) / 64.0);
            params.push_back(uv);
            targets.push_back(surface->evalPoint(uv));
        }
    }

    ACIS::File file;
    ACIS::Rot_spl_sur* rot = nullptr; // the file's
    std::unique_ptr<WzGeSurface> surface;
    std::vector<WzGePoint2d> params;
    std::vector<WzGePoint3d> targets;
};

void BM_RotationSurfaceEvalPoint(benchmark::State& state)
{
    SubtypeBenchSurface s;
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s.surface->evalPoint(s.params[i]));
        i = (i + 1) % s.params.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RotationSurfaceEvalPoint);

void BM_RotationSurfaceParamOf(benchmark::State& state)
{
    SubtypeBenchSurface s;
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s.surface->paramOf(s.targets[i]));
        i = (i + 1) % s.targets.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RotationSurfaceParamOf);

// The profile curve's own inversion, the last step of paramOf, for scale.
void BM_RotationProfileParamOf(benchmark::State& state)
{
    SubtypeBenchSurface s;
    const WzGeCurve3d* pProfile = s.rot->profileCurve();
    std::vector<WzGePoint3d> onProfile;
    for (const WzGePoint2d& uv : s.params) onProfile.push_back(pProfile->evalPoint(uv.x));
    state.counters["samples"] = double(s.rot->profileSamples().size());
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pProfile->paramOf(onProfile[i]));
        i = (i + 1) % onProfile.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RotationProfileParamOf);
} // namespace
