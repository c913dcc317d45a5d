// Graphics device: merging many small invalid rectangles, and the update of
// a frame of views with nothing to draw.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/module/WzGsBaseModule.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// Sets up a real device through a small module and times two things: gathering 10,000 invalid
// rectangles, and updating a frame of 16 views without content. This module supplies plain device
// and view objects, and GsBenchRuntime starts the runtime, creates the module and hands out
// devices. Both benchmarks declare the runtime before the device, so the device is released before
// the module is unloaded.
class BenchGsModule : public WzGsBaseModule
{
protected:
    WzSmartPtr<WzGsBaseVectorizeDevice> createDeviceObject() override
    {
        return WzRxObjectImpl<WzGsBaseVectorizeDevice>::createObject();
    }
    WzSmartPtr<WzGsViewImpl> createViewObject(const ViewClientInfo*, bool) override
    {
        return WzRxObjectImpl<WzGsViewImpl>::createObject();
    }
};

// A running runtime with the bench's device module for one benchmark.
class GsBenchRuntime
{
public:
    GsBenchRuntime()
    {
        // Has to come before the module is requested, as the module is created within the running
        // runtime.
        rxInitialize(&m_services);
        m_pModule = dynamic_cast<BenchGsModule*>(
            getOrCreateModule(WzString(u"GsBench.hvv"), &wzCreateStaticModule<BenchGsModule>));
    }
    ~GsBenchRuntime()
    {
        // The reverse order of the start: first the module under the name it was created with,
        // then the runtime. The linker may be null, in which case there is nothing to unload.
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->unloadModule(WzString(u"GsBench.hvv"));
        rxUninitialize();
    }
    WzSmartPtr<WzGsBaseVectorizeDevice> newDevice() const
    {
        const WzGsDevicePtr p = m_pModule->createDevice();
        WzSmartPtr<WzGsBaseVectorizeDevice> d(dynamic_cast<WzGsBaseVectorizeDevice*>(p.get()));
        d->setOptions(kGsOptionPartialUpdate);
        return d;
    }

private:
    WzStaticRxObject<RxSystemServicesImpl> m_services;
    // A plain pointer that owns nothing; it is good until the destructor unloads the module.
    BenchGsModule* m_pModule = nullptr;
};

void BM_GsInvalidRects(benchmark::State& state)
{
    GsBenchRuntime runtime;
    const auto device = runtime.newDevice();
    device->onSize(WzGsDCRect{{0, 3000}, {4000, 0}});
    std::size_t finalLength = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        device->update();
        // Starting from the same seed gives every iteration the same 10,000 rectangles.
        std::uint32_t seed = 12345;
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i)
        {
            // The unsigned product wraps at 32 bits, which the generator relies on. Its low bits
            // repeat quickly, so the lowest 8 are shifted out before use.
            seed = seed * 1664525u + 1013904223u;
            // x is at most 3989 and y at most 2989, so a 4 by 4 rectangle ends by 3993 and 2993,
            // inside the 4000 by 3000 device.
            const std::int32_t x = static_cast<std::int32_t>((seed >> 8) % 3990);
            seed = seed * 1664525u + 1013904223u;
            const std::int32_t y = static_cast<std::int32_t>((seed >> 8) % 2990);
            device->invalidateRect(WzGsDCRect{{x, y}, {x + 4, y + 4}});
        }
        finalLength = device->invalidRects(0).size();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["final_rects"] = static_cast<double>(finalLength);
}
BENCHMARK(BM_GsInvalidRects)->Unit(benchmark::kMillisecond);

void BM_GsUpdateEmptyViews(benchmark::State& state)
{
    GsBenchRuntime runtime;
    const auto device = runtime.newDevice();
    std::vector<WzSmartPtr<WzGsView>> views;
    for (int i = 0; i < 16; ++i)
    {
        views.push_back(device->createView());
        auto* v = dynamic_cast<WzGsViewImpl*>(views.back().get());
        // The views tile the device in a 4 by 4 grid. The integer division gives the row: view 6
        // is in column 2, row 1, from (0.5, 0.25) to (0.75, 0.5).
        v->setViewport(WzGePoint2d((i % 4) * 0.25, (i / 4) * 0.25), WzGePoint2d((i % 4) * 0.25 + 0.25, (i / 4) * 0.25 + 0.25));
        device->addView(v);
    }
    device->onSize(WzGsDCRect{{0, 3000}, {4000, 0}});
    for (auto _ : state)
    {
        // Invalidating before each update means that no timed frame starts from a device that is
        // still valid.
        device->invalidate();
        device->update();
    }
    // One item is one frame.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GsUpdateEmptyViews);
}  // namespace
