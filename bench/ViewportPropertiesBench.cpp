// The per-frame refresh of a view's viewport properties when nothing changed:
// a view bound to a viewport object that names a visual style and, when the
// background properties are registered, a gradient background. Each frame
// opens the viewport, fills fresh viewport traits and compares them with the
// copy, then refreshes the holders of the kinds asked for (3: viewport and
// background, as a conversion asks; 31: every kind). The copy must not be
// rebuilt: the rebuilds over 1,000 frames are reported.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>

#include "bench/BenchListView.h"
#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiRenderTraits.h"
#include "gi/WzGiViewportTraits.h"
#include "gi/WzGiVisualStyle.h"
#include "graphics/gs/properties/WzGsBackgroundProperties.h"
#include "graphics/gs/properties/WzGsRenderProperties.h"
#include "graphics/gs/properties/WzGsViewportProperties.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// A database object the context opens: the viewport, its gradient
// background, its visual style.
class VpBenchObject : public WzGiDrawable
{
public:
    enum Role
    {
        kViewport,
        kGradient,
        kStyle
    };
    // The style type is set for every role, but only a kStyle object hands m_style out.
    VpBenchObject(Role role, WzDbObjectId id) : m_role(role), m_id(id) { m_style.setType(2); }
    DrawableType drawableType() const override
    {
        return m_role == kGradient ? kGradientBackground : kGeometry;
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return m_id; }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    // Answers according to the role, and only if the traits passed in are of the matching kind.
    // With other traits the cast gives null, nothing is set and the result is still 0.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        if (m_role == kViewport)
            if (auto* p = dynamic_cast<WzGiViewportTraits*>(pTraits))
            {
                // The background id stays null when the background properties are not registered,
                // and the viewport then names no background at all.
                if (!background.isNull()) p->setBackground(background);
                p->setVisualStyle(visualStyle);
                p->setDefaultLightingOn(true);
                p->setDefaultLightingType(1);
                p->setBrightness(60.0);
                p->setContrast(40.0);
            }
        if (m_role == kGradient)
            if (auto* p = dynamic_cast<WzGiGradientBackgroundTraits*>(pTraits))
            {
                p->setColorTop(WzCmEntityColor(0xC2FF0000u));
                p->setColorMiddle(WzCmEntityColor(0xC200FF00u));
                p->setColorBottom(WzCmEntityColor(0xC20000FFu));
                p->setHorizon(0.3);
                p->setHeight(0.2);
                p->setRotation(33.0);
            }
        // The traits receive the address of a member, so this object has to outlive the use made
        // of that pointer. The context's map keeps it alive until the runtime is taken down.
        if (m_role == kStyle)
            if (auto* p = dynamic_cast<WzGiVisualStyleTraits*>(pTraits)) p->setVisualStyle(&m_style);
        return 0;
    }
    WzDbObjectId background, visualStyle;

private:
    Role m_role;
    WzDbObjectId m_id;
    WzStaticRxObject<WzGiVisualStyleDataContainer> m_style;
};

class VpBenchContext : public WzGiContext
{
public:
    void addReference() override {}
    void releaseReference() override {}
    // Looks the object up by the address of its stub, not by its handle. An id that was not
    // registered gives a null pointer instead of an error.
    WzGiDrawablePtr openDrawable(WzDbObjectId id) override
    {
        const auto it = objects.find(id.stub());
        return it == objects.end() ? WzGiDrawablePtr() : it->second;
    }
    std::map<const WzDbStub*, WzGiDrawablePtr> objects;
};

// A missing class dictionary, a missing entry and an entry that is no class all give false.
bool classRegistered(const char16_t* name)
{
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    return pDict && dynamic_cast<WzRxClass*>(pDict->getAt(WzString(name)).get());
}

class VpBenchRuntime : public BenchListRuntime<VpBenchContext>
{
public:
    // The base constructor runs first, so the class dictionary can be asked here. The viewport
    // gets its background and style ids before addView() is called, so that the view finds a
    // complete viewport from its first refresh.
    VpBenchRuntime() : BenchListRuntime(u"VpBench.hvv")
    {
        const auto viewport = add(VpBenchObject::kViewport, 0x100);
        withGradient = classRegistered(u"WzGsBackgroundProperties");
        if (withGradient) viewport->background = add(VpBenchObject::kGradient, 0x200)->id();
        viewport->visualStyle = add(VpBenchObject::kStyle, 0x300)->id();
        ViewClientInfo info;
        info.viewportObject = viewport->id();
        addView(&info, WzGsDCRect{{0, 3000}, {4000, 0}});
    }
    // The view and device go first because they may still hold what the context opened. The
    // objects must be dropped here as well: stubs is a member of this class and is destroyed
    // before the base and its context, while the objects' ids and the map's keys point at those
    // stubs.
    ~VpBenchRuntime()
    {
        view = nullptr;
        device = nullptr;
        context.objects.clear();
    }
    // Null when the view holds no viewport properties; the benchmark checks for that before
    // measuring.
    const WzGsViewportProperties* properties() const
    {
        return dynamic_cast<const WzGsViewportProperties*>(view->propertiesObjectRef().get());
    }

    std::map<std::uintptr_t, std::unique_ptr<WzDbStub>> stubs;
    bool withGradient = false;

private:
    // Creates the stub first, because the object's id is built from its address. The unique_ptr
    // keeps that address fixed while the map grows. A handle may be used once only, since a second
    // use would destroy the stub the first object's id points to; the constructor uses 0x100,
    // 0x200 and 0x300.
    WzSmartPtr<VpBenchObject> add(VpBenchObject::Role role, std::uintptr_t handle)
    {
        auto& stub = stubs[handle];
        stub = std::make_unique<WzDbStub>(nullptr, WzDbHandle(handle));
        auto p = WzRxObjectImpl<VpBenchObject>::createObject(role, WzDbObjectId(stub.get()));
        context.objects[stub.get()] = WzGiDrawablePtr(p.get());
        return p;
    }
};

void BM_ViewportPropertiesRefresh(benchmark::State& state)
{
    const auto flags = static_cast<std::uint32_t>(state.range(0));
    VpBenchRuntime rt;
    // The first refresh has to build the copy, so it is done before the first mark and does not
    // count as a rebuild.
    rt.view->updateProperties(flags);
    const WzGsViewportProperties* props = rt.properties();
    // Without a viewport copy the loop would time something else, so the run is reported as an
    // error.
    if (!props || !props->viewportTraits())
    {
        state.SkipWithError("no viewport properties");
        return;
    }
    // What was built: the viewport copies so far, and the background's
    // drawing implementation and the style copy, held here so that a rebuilt
    // one cannot take the same address.
    struct Mark
    {
        std::uint64_t copies;
        WzRxObjectPtr background, style;
    };
    // Takes a snapshot of the current state. Where a kind has no holder the casts give null and
    // the mark stores null, which compares equal to another null. The const_cast serves only to
    // hold a reference to the style.
    const auto mark = [&] {
        const auto* pBg = dynamic_cast<const WzGsBackgroundProperties*>(
            props->propertiesForType(WzGsProperties::kBackground).get());
        const auto* pVs = dynamic_cast<const WzGsVisualStyleProperties*>(
            props->propertiesForType(WzGsProperties::kVisualStyle).get());
        return Mark{props->buildCount(), WzRxObjectPtr(pBg ? pBg->background() : nullptr),
                    WzRxObjectPtr(pVs ? const_cast<WzGiVisualStyle*>(pVs->visualStyle()) : nullptr)};
    };
    // Copies are counted exactly, while a replaced background or style adds 1 however often it was
    // replaced between the marks. Copies going from 1 to 3 with a new style and the same
    // background give 2 + 0 + 1 = 3.
    const auto rebuilds = [](const Mark& a, const Mark& b) {
        return double(b.copies - a.copies) + (a.background.get() != b.background.get() ? 1.0 : 0.0) +
               (a.style.get() != b.style.get() ? 1.0 : 0.0);
    };
    const Mark start = mark();
    // A fixed number of frames outside the timing makes this counter independent of how many
    // iterations the library chooses.
    for (int frame = 0; frame < 1000; ++frame) rt.view->updateProperties(flags);
    const Mark warm = mark();
    for (auto _ : state) rt.view->updateProperties(flags);
    const Mark end = mark();
    state.counters["rebuilds_per_1000"] = rebuilds(start, warm);
    // Covers the timed iterations, whose number varies, so it is a total and not a rate per 1,000.
    state.counters["rebuilds_timed"] = rebuilds(warm, end);
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["gradient"] = rt.withGradient ? 1.0 : 0.0;
    // Shows whether the background took part in the refresh, which depends on the flags and on the
    // registration.
    state.counters["background_holder"] = props->propertiesForType(WzGsProperties::kBackground) ? 1.0 : 0.0;
}
BENCHMARK(BM_ViewportPropertiesRefresh)->Arg(3)->Arg(31)->Unit(benchmark::kMicrosecond);
}  // namespace
