// A view's vectorizer: drawables per second through the update and display
// of a view holding 10,000 model-less line drawables into a null output,
// with and without display lists; primitives per second through effective
// traits, the output choice and the pen, with a colour-dependent plot style
// on and off.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchListView.h"
#include "gi/WzGiContext.h"
#include "graphics/vectorizer/metafile/WzGiGeometryMetafile.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// Colour-dependent plot styles screened to 60 percent when switched on.
class VectBenchContext : public WzGiContext
{
public:
    std::uint32_t plotStyleMode() const override { return mode; }
    // The colour argument is ignored: the same screening applies to whichever index is asked for.
    void plotStyleByColor(std::int32_t, void* pValues) const override
    {
        static_cast<WzPsPlotStyleValues*>(pValues)->screen = 60;
    }
    // The runtime holds the context as a member, so its lifetime does not follow a reference count
    // and both calls do nothing.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t mode = 0;
};

class VectBenchLine : public WzGiDrawable
{
public:
    // Spreads the starts over x from -48 to 48 and y from -44 to 44, so the lines lie inside the
    // 100 x 100 field set by VectBenchRuntime. For i = 100 the line runs from (-45, -33) to
    // (-43.5, -33.75). m_b is computed from m_a, so m_a must stay declared before it.
    explicit VectBenchLine(int i) : m_a(i % 97 - 48.0, i % 89 - 44.0, 0.0), m_b(m_a.x + 1.5, m_a.y - 0.75, 0.0) {}
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        const WzGePoint3d p[2] = {m_a, m_b};
        pWd->geometry().polyline(2, p, nullptr, -1);
        return true;
    }

private:
    WzGePoint3d m_a, m_b;
};

class VectBenchRuntime : public BenchListRuntime<VectBenchContext>
{
public:
    VectBenchRuntime() : BenchListRuntime(u"VectBench.hvv", kGsOptionPartialUpdate)
    {
        addView(nullptr, WzGsDCRect{{0, 1000}, {1000, 0}});
        // Looks straight down at the origin with a field of 100 by 100 units, which shows x and y
        // from -50 to 50.
        view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);
    }
};

void BM_ViewUpdateAndDisplay(benchmark::State& state)
{
    VectBenchRuntime rt;
    rt.view->lists = state.range(0) != 0;
    std::vector<WzGiDrawablePtr> lines;
    for (int i = 0; i < 10000; ++i)
    {
        // The vector keeps a reference to each drawable through the timed loop.
        lines.emplace_back(WzRxObjectImpl<VectBenchLine, WzGiDrawable>::createObject(i));
        rt.view->addDrawable(lines.back().get(), nullptr);
    }
    for (auto _ : state)
    {
        // Marks the device as out of date before each update, so that the update has the whole
        // view to draw and not an unchanged picture.
        rt.device->invalidate();
        rt.device->update();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.SetLabel(rt.view->lists ? "display lists" : "direct");
}
BENCHMARK(BM_ViewUpdateAndDisplay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PenThroughTraits(benchmark::State& state)
{
    VectBenchRuntime rt;
    rt.context.mode = static_cast<std::uint32_t>(state.range(0));
    WzGsBaseVectorizer& v = *rt.view;
    // The trait and output calls below need an open view pass; endViewPass() closes it after the
    // loop.
    v.beginViewPass();
    std::uint32_t sum = 0;
    std::uint16_t index = 1;
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
        {
            // Steps through 1 to 255 and back to 1, leaving out 0 and 256, which mean ByBlock and
            // ByLayer. The colour differs from the one before on each step, so the traits cannot
            // simply be reused.
            index = static_cast<std::uint16_t>(index % 255 + 1);
            v.setColor(index);
            v.effectiveTraits();
            v.prepareOutput();
            // Uses the resolved colour so that the work stays observable; the unsigned sum may
            // wrap without harm.
            sum += v.effectivePlotStyle().color.color();
        }
    }
    v.endViewPass();
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetLabel(state.range(0) ? "colour-dependent plot style" : "no plot style");
}
BENCHMARK(BM_PenThroughTraits)->Arg(0)->Arg(1);
}  // namespace
