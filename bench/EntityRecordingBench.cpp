// Entity recording through a view that keeps display lists as the raster
// device does: 100,000 line entities in one container recorded on the first
// frame and replayed on the next ones (which must record nothing), two equal
// views sharing each recording, the memory a recording takes, and many
// views of their own (the cost of a frame must grow with the views, not with
// their square).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchListView.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/vectorizer/metafile/WzGiGeometryMetafile.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
constexpr int kErEntities = 100000;

class ErBenchContext : public WzGiContext
{
public:
    void addReference() override {}
    void releaseReference() override {}
};

// A line entity (every hundredth draws nothing) or the block of them.
class ErBenchDrawable : public WzGiDrawable
{
public:
    ErBenchDrawable(int i, bool block)
        : m_a(i % 97 - 48.0, i % 89 - 44.0, 0.0), m_b(m_a.x + 1.5, m_a.y - 0.75, 0.0), m_empty(i % 100 == 99),
          m_block(block)
    {
    }
    ~ErBenchDrawable() override
    {
        if (m_pNode) m_pNode->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { m_pNode = p; }
    WzGsCache* gsNode() const override { return m_pNode; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override
    {
        return m_block ? kDrawableUsesNesting : kDrawableIsAnEntity;
    }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (m_block)
        {
            for (WzGiDrawable* p : children) pWd->geometry().draw(p);
            return true;
        }
        if (m_empty) return true;
        const WzGePoint3d p[2] = {m_a, m_b};
        pWd->geometry().polyline(2, p, nullptr, -1);
        return true;
    }
    std::vector<WzGiDrawable*> children;

private:
    WzGePoint3d m_a, m_b;
    bool m_empty;
    bool m_block;
    WzGsCache* m_pNode = nullptr;
};

class ErBenchScene
{
public:
    // Views of their own when spread: each on its own part of the device.
    explicit ErBenchScene(int viewCount, int entities = kErEntities, bool spread = false)
    {
        rxInitialize(&m_services);
        m_pModule = dynamic_cast<BenchListModule*>(
            getOrCreateModule(WzString(u"ErBench.hvv"), &wzCreateStaticModule<BenchListModule>));
        const WzGsDevicePtr p = m_pModule->createDevice();
        device = WzSmartPtr<WzGsBaseVectorizeDevice>(dynamic_cast<WzGsBaseVectorizeDevice*>(p.get()));
        device->setOptions(kGsOptionPartialUpdate);
        device->setUserGiContext(&context);
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzSmartPtr<WzGsBaseModel>(dynamic_cast<WzGsBaseModel*>(m.get()));
        block = WzSmartPtr<ErBenchDrawable>(WzRxObjectImpl<ErBenchDrawable>::createObject(0, true));
        for (int i = 0; i < entities; ++i)
        {
            lines.emplace_back(WzRxObjectImpl<ErBenchDrawable>::createObject(i, false));
            block->children.push_back(lines.back().get());
        }
        for (int k = 0; k < viewCount; ++k)
        {
            const WzSmartPtr<WzGsView> v = device->createView(nullptr, false);
            views.emplace_back(dynamic_cast<BenchListView*>(v.get()));
            views.back()->lists = true;
            device->addView(views.back().get());
        }
        device->onSize(WzGsDCRect{{0, 1000}, {1000, 0}});
        const int side = spread ? int(std::ceil(std::sqrt(double(viewCount)))) : 1;
        for (std::size_t k = 0; k < views.size(); ++k)
        {
            const auto& v = views[k];
            v->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);
            if (spread)
            {
                const double x = double(int(k) % side) / side, y = double(int(k) / side) / side;
                v->setViewport(WzGePoint2d(x, y), WzGePoint2d(x + 1.0 / side, y + 1.0 / side));
            }
            v->addDrawable(block.get(), model.get());
        }
    }
    ~ErBenchScene()
    {
        for (const auto& v : views) v->eraseAllDrawables();
        views.clear();
        model = nullptr;
        lines.clear();
        block = nullptr;
        device = nullptr;
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->unloadModule(WzString(u"ErBench.hvv"));
        rxUninitialize();
    }
    void frame()
    {
        for (const auto& v : views) v->invalidate();
        device->update();
    }
    WzGsContainerNode* container() const { return static_cast<WzGsContainerNode*>(WzGsNode::ofDrawable(block.get())); }

    WzStaticRxObject<RxSystemServicesImpl> m_services;
    BenchListModule* m_pModule = nullptr;
    ErBenchContext context;
    WzSmartPtr<WzGsBaseVectorizeDevice> device;
    WzSmartPtr<WzGsBaseModel> model;
    WzSmartPtr<ErBenchDrawable> block;
    std::vector<WzSmartPtr<ErBenchDrawable>> lines;
    std::vector<WzSmartPtr<BenchListView>> views;
};

// Every entity recorded: the first frame after the recordings were dropped.
void BM_RecordFirstFrame(benchmark::State& state)
{
    ErBenchScene scene(1);
    scene.frame();
    std::uint64_t recorded = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.model->invalidate(2);
        const std::uint64_t before = scene.model->recordingCount;
        state.ResumeTiming();
        scene.frame();
        recorded += scene.model->recordingCount - before;
    }
    state.SetItemsProcessed(std::int64_t(recorded));
    state.counters["recordingsPerFrame"] = double(recorded) / double(state.iterations());
}
BENCHMARK(BM_RecordFirstFrame)->Unit(benchmark::kMillisecond);

// Unchanged frames: every recording played, none made.
void BM_ReplayUnchangedFrame(benchmark::State& state)
{
    ErBenchScene scene(1);
    scene.frame();
    scene.frame();
    const std::uint64_t before = scene.model->recordingCount;
    for (auto _ : state) scene.frame();
    state.SetItemsProcessed(state.iterations() * kErEntities);
    state.counters["reRecordings"] = double(scene.model->recordingCount - before);
    // Memory of the recordings: records, display lists, per-view arrays.
    std::uint64_t bytes = 0, recordedNodes = 0, sharedEmpty = 0;
    const WzGsEntityNode::MetafilePtr empty = WzGsEntityNode::sharedEmptyMetafile(0, nullptr);
    for (WzGsEntityNode* p : scene.container()->drawList(0))
    {
        const WzGsEntityNode::MetafileHolder& h = p->metafiles();
        std::vector<WzGsEntityNode::Metafile*> records;
        if (h.single()) records.push_back(h.single());
        for (std::uint32_t k = 0; k < h.length(); ++k)
            if (h.at(k)) records.push_back(h.at(k));
        // The buffer of an array: its header and slots.
        if (h.capacity()) bytes += 16 + h.capacity() * sizeof(void*);
        for (WzGsEntityNode::Metafile* m : records)
        {
            if (m->aware == 0 || (m->aware & 0x80000000u) == 0)
            {
                ++sharedEmpty;
                continue;
            }
            // The record, with its first entry in place; further entries are
            // blocks of an entry and a link.
            bytes += sizeof(WzGsEntityNode::Metafile) +
                     (m->entries.size() - 1) * (sizeof(WzGsEntityNode::LayerEntry) + sizeof(void*));
            for (const auto& e : m->entries)
                if (const auto* g = dynamic_cast<const WzGiGeometryMetafile*>(e.geometry.get()))
                    bytes += g->memoryUsage();
        }
        ++recordedNodes;
    }
    state.counters["bytesPerEntity"] = recordedNodes ? double(bytes) / double(recordedNodes) : 0.0;
    state.counters["sharedEmptyInUse"] = double(sharedEmpty);
    // What a node spends on its two holders (current and kept for reuse).
    state.counters["holderBytesPerNode"] = double(2 * sizeof(WzGsEntityNode::MetafileHolder));
}
BENCHMARK(BM_ReplayUnchangedFrame)->Unit(benchmark::kMillisecond);

// Two views of equal properties: one recording per entity, shared.
void BM_TwoEqualViews(benchmark::State& state)
{
    std::uint64_t recorded = 0, shared = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ErBenchScene scene(2);
        state.ResumeTiming();
        scene.frame();
        state.PauseTiming();
        recorded += scene.model->recordingCount;
        shared += scene.model->sharingCount;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kErEntities);
    state.counters["recordingsPerEntity"] = double(recorded) / double(state.iterations()) / kErEntities;
    state.counters["sharingHits"] = double(shared) / double(state.iterations());
}
BENCHMARK(BM_TwoEqualViews)->Unit(benchmark::kMillisecond)->Iterations(3);

// Many views of their own over 200 entities: the first frame records every
// entity for every view; its cost per view must not grow with the views.
void BM_ManyViewsOfTheirOwn(benchmark::State& state)
{
    const int viewCount = int(state.range(0));
    constexpr int kEntities = 200;
    for (auto _ : state)
    {
        state.PauseTiming();
        ErBenchScene scene(viewCount, kEntities, true);
        state.ResumeTiming();
        scene.frame();
    }
    state.SetItemsProcessed(state.iterations() * viewCount);
    state.counters["viewsPerSecond"] = benchmark::Counter(double(state.iterations() * viewCount),
                                                          benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ManyViewsOfTheirOwn)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
