// Node cache: a container of many hand-made children updated the first time
// (listing, node creation, spatial index build) and again unchanged (it must
// touch no child); the spatial index filled in bulk and queried; how often a
// frame finds the nodes it asks for already made; what a node's extents cost
// behind a parallel and behind a perspective output transform.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "geometry/spatialindex/WzSiExtent3d.h"
#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "geometry/spatialindex/WzSiVolume.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/conveyor/WzGiModelToViewProc.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsExtAccum.h"
#include "graphics/gs/cache/WzGsSelection.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/module/WzGsModuleObject.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
class BenchChild : public WzGiDrawable
{
public:
    ~BenchChild() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return attributes; }
    std::uint32_t subDrawableFlags() override { return 1; }
    WzResult bounds(WzGeExtents3d& e) const override
    {
        ++boundsCalls;
        e = box;
        return 0;
    }
    WzGsCache* node = nullptr;
    std::uint32_t attributes = kDrawableIsAnEntity;
    WzGeExtents3d box;
    mutable std::uint64_t boundsCalls = 0;
};

class BenchBlock : public BenchChild
{
public:
    BenchBlock() { attributes = kDrawableUsesNesting; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        for (auto& c : children) pWd->geometry().draw(c.get());
        return true;
    }
    std::vector<std::unique_ptr<WzStaticRxObject<BenchChild>>> children;
};

class BenchCacheVectorizer : public WzGiBaseVectorizer, public WzGsCacheVectorizer
{
public:
    WzGiBaseVectorizer& giVectorizer() override { return *this; }
    WzGsViewImpl* cacheView() const override { return pView; }
    std::uint32_t gsFlags() const override { return flagsWord; }
    void setGsFlags(std::uint32_t bits, bool on) override { flagsWord = on ? (flagsWord | bits) : (flagsWord & ~bits); }
    WzGiDrawableDesc*& drawableDescHead() override { return m_pTop; }
    WzGsViewImpl* pView = nullptr;
    std::uint32_t flagsWord = 0;
};

// Runtime, a model, a view and a block of n children on a grid.
struct NodeCacheScene
{
    explicit NodeCacheScene(std::size_t n)
    {
        rxInitialize(&services);
        // The graphics modules register the classes vectorizers are made of.
        acquireGsModule();
        model = WzRxObjectImpl<WzGsBaseModel>::createObject();
        view = WzRxObjectImpl<WzGsViewImpl>::createObject();
        block = std::make_unique<WzStaticRxObject<BenchBlock>>();
        for (std::size_t i = 0; i < n; ++i)
        {
            auto c = std::make_unique<WzStaticRxObject<BenchChild>>();
            const double x = double(i % 1000) * 2.0, y = double(i / 1000) * 2.0;
            c->box = WzGeExtents3d(WzGePoint3d(x, y, 0), WzGePoint3d(x + 1.5, y + 1.5, 0.5));
            block->children.push_back(std::move(c));
        }
    }
    ~NodeCacheScene()
    {
        model = nullptr;
        block.reset();
        view = nullptr;
        releaseGsModule();
        rxUninitialize();
    }
    WzGsContainerNode* container() { return static_cast<WzGsContainerNode*>(model->nodeForDrawable(block.get())); }
    void update(WzGsContainerNode* pContainer)
    {
        BenchCacheVectorizer vect;
        vect.pView = view.get();
        WzGsUpdateRoot root(view.get(), pContainer);
        WzGsUpdateContext context(vect, root);
        pContainer->update(context, nullptr, nullptr);
    }

    WzStaticRxObject<RxSystemServicesImpl> services;
    WzSmartPtr<WzGsBaseModel> model;
    WzSmartPtr<WzGsViewImpl> view;
    std::unique_ptr<WzStaticRxObject<BenchBlock>> block;
};

// Listing, node creation and the index build of a new container.
void BM_ContainerFirstUpdate(benchmark::State& state)
{
    NodeCacheScene scene(static_cast<std::size_t>(state.range(0)));
    std::uint64_t hits = 0, asked = 0;
    for (auto _ : state)
    {
        const std::uint64_t h0 = scene.view->modelIndexCacheHits(), m0 = scene.view->modelIndexCacheMisses();
        WzGsContainerNode* pContainer = scene.container();
        scene.update(pContainer);
        WzGeExtents3d ext;
        pContainer->getVpData(0, false)->spatialIndex->extents(ext);
        benchmark::DoNotOptimize(ext);
        hits += scene.view->modelIndexCacheHits() - h0;
        asked += scene.view->modelIndexCacheHits() - h0 + scene.view->modelIndexCacheMisses() - m0;
        state.PauseTiming();
        scene.model->deleteAllNodes();
        state.ResumeTiming();
    }
    // The view's one-entry cache of the model's viewport index, over a frame.
    state.counters["viewIndexHitRate"] = asked ? double(hits) / double(asked) : 0.0;
    state.counters["viewIndexAskedPerFrame"] = state.iterations() ? double(asked) / double(state.iterations()) : 0.0;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ContainerFirstUpdate)->Arg(100000)->Unit(benchmark::kMillisecond);

// An unchanged container: one awareness test, no child touched.
void BM_ContainerSecondUpdate(benchmark::State& state)
{
    NodeCacheScene scene(static_cast<std::size_t>(state.range(0)));
    WzGsContainerNode* pContainer = scene.container();
    scene.update(pContainer);
    const std::uint64_t before = scene.block->children.front()->boundsCalls;
    for (auto _ : state) scene.update(pContainer);
    state.counters["childTouches"] = double(scene.block->children.front()->boundsCalls - before);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ContainerSecondUpdate)->Arg(100000);

// A frame that asks the model for the node of every child again.
void BM_NodeForDrawableHits(benchmark::State& state)
{
    NodeCacheScene scene(static_cast<std::size_t>(state.range(0)));
    scene.update(scene.container());
    std::uint64_t calls = 0, hits = 0;
    for (auto _ : state)
        for (auto& c : scene.block->children)
        {
            const WzGsCache* pBefore = c->node;
            hits += scene.model->nodeForDrawable(c.get()) == pBefore ? 1 : 0;
            ++calls;
        }
    state.counters["hitRate"] = calls ? double(hits) / double(calls) : 0.0;
    state.SetItemsProcessed(std::int64_t(calls));
}
BENCHMARK(BM_NodeForDrawableHits)->Arg(100000)->Unit(benchmark::kMillisecond);

// Counts what a query reports, doing nothing else.
class BenchCountingVisitor : public WzSiVisitor
{
public:
    void visit(WzSiEntity*, bool) override { ++count; }
    std::uint64_t count = 0;
};

// A pick (one pixel) and a window (a tenth of the view each way) over the
// container: the selection visitor runs each entity node the index reports,
// and only those (visits against the index's own candidates).
void BM_SelectVisitorQuery(benchmark::State& state)
{
    NodeCacheScene scene(static_cast<std::size_t>(state.range(0)));
    WzGsContainerNode* pContainer = scene.container();
    // The grid (2000 by 200 units) on 1000 by 100 pixels.
    scene.view->setView(WzGePoint3d(1000, 100, 10), WzGePoint3d(1000, 100, 0), WzGeVector3d(0, 1, 0), 2000, 200, 0);
    scene.view->setViewport(WzGsDCRect{{0, 100}, {1000, 0}});
    scene.update(pContainer);
    WzGsContainerNode::VpData* pRecord = pContainer->getVpData(0, false);
    WzGeExtents3d ext;
    if (!pRecord || !pRecord->spatialIndex || !pRecord->spatialIndex->extents(ext))
    {
        state.SkipWithError("no index");
        return;
    }
    const bool window = state.range(1) != 0;
    const std::int32_t rect[4] = {window ? 450 : 500, window ? 45 : 50, window ? 550 : 501, window ? 55 : 51};
    BenchCacheVectorizer vect;
    vect.pView = scene.view.get();
    WzGsContainerNode::QueryShapeStorage storage;
    BenchCountingVisitor candidates;
    pRecord->spatialIndex->query(*WzGsContainerNode::buildQueryShape(*scene.view, ext, rect, storage), candidates);
    std::uint64_t visits = 0;
    for (auto _ : state)
    {
        WzSiSelectVisitor visitor(vect);
        visitor.query(*scene.view, ext, rect, *pRecord->spatialIndex);
        visits = visitor.visits();
    }
    state.counters["candidates"] = double(candidates.count);
    state.counters["visits"] = double(visits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectVisitorQuery)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);

struct BenchBox final : WzSiEntity
{
    bool extents(WzGeExtents3d& out) const override
    {
        out = box;
        return true;
    }
    WzGeExtents3d box;
};

std::vector<BenchBox> benchBoxes(std::size_t n)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 1000), size(0, 3);
    std::vector<BenchBox> out(n);
    for (BenchBox& b : out)
    {
        const double x = pos(rng), y = pos(rng), z = pos(rng) * 0.01;
        const double w = size(rng), h = size(rng);
        b.box = WzGeExtents3d(WzGePoint3d(x, y, z), WzGePoint3d(x + w, y + h, z + 0.1));
    }
    return out;
}

void BM_SpatialIndexBulkInsert(benchmark::State& state)
{
    std::vector<BenchBox> boxes = benchBoxes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        WzSiSpatialIndexPtr index = createSpatialIndex(6, 0, 30, 20, 1e-10);
        for (BenchBox& b : boxes) index->insert(&b);
        WzGeExtents3d ext;
        index->extents(ext);  // the first read builds the tree
        benchmark::DoNotOptimize(ext);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SpatialIndexBulkInsert)->Arg(100000)->Unit(benchmark::kMillisecond);

struct BenchCounter final : WzSiVisitor
{
    void visit(WzSiEntity*, bool) override { ++n; }
    std::uint64_t n = 0;
};

// Queries over an index of n boxes, each with the shape the function makes
// around a random point of the field (x and y from lo to hi).
template <class MakeShape>
void runQueries(benchmark::State& state, unsigned seed, double lo, double hi, MakeShape&& makeShape)
{
    std::vector<BenchBox> boxes = benchBoxes(static_cast<std::size_t>(state.range(0)));
    WzSiSpatialIndexPtr index = createSpatialIndex(6, 0, 30, 20, 1e-10);
    for (BenchBox& b : boxes) index->insert(&b);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(lo, hi);
    BenchCounter counter;
    std::uint64_t queries = 0;
    for (auto _ : state)
    {
        const double x = pos(rng), y = pos(rng);
        index->query(makeShape(x, y), counter);
        ++queries;
    }
    state.counters["hitsPerQuery"] = queries ? double(counter.n) / double(queries) : 0.0;
    state.SetItemsProcessed(std::int64_t(queries));
}

// Query boxes of 20 x 20 units over a 1000 x 1000 field (about 0.05% each).
void BM_SpatialIndexQuery(benchmark::State& state)
{
    runQueries(state, 11, 0, 980,
               [](double x, double y) { return WzSi::Extent3d(WzGePoint3d(x, y, -1), WzGePoint3d(x + 20, y + 20, 20)); });
}
BENCHMARK(BM_SpatialIndexQuery)->Arg(100000);

// Frusta of a perspective view over the same field: apex 40 units above a
// random point, looking down through a 20 x 20 window on the boxes' plane.
void BM_SpatialIndexFrustumQuery(benchmark::State& state)
{
    runQueries(state, 13, 10, 990,
               [](double x, double y)
               {
                   const WzGePoint3d corners[4] = {
                       {x - 10, y - 10, 0}, {x + 10, y - 10, 0}, {x + 10, y + 10, 0}, {x - 10, y + 10, 0}};
                   WzSi::Volume frustum;
                   frustum.setPyramid(WzGePoint3d(x, y, 40), corners);
                   frustum.addPlane(WzGePoint3d(x, y, 39), WzGeVector3d(0, 0, -1));
                   return frustum;
               });
}
BENCHMARK(BM_SpatialIndexFrustumQuery)->Arg(100000);
}  // namespace

namespace
{
// A node's extents measured from 50-point polylines leaving a view in
// device coordinates: through a parallel output transform (0), measured as
// they arrive, and through a perspective one (1), each point taken back to
// the world before it counts.
void BM_NodeExtentsBehindOutputTransform(benchmark::State& state)
{
    WzStaticRxObject<RxSystemServicesImpl> services;
    rxInitialize(&services);
    acquireGsModule();
    {
        WzGiModelToViewProcPtr proc = createInstance<WzGiModelToViewProc>();
        WzGeMatrix3d toDevice;
        toDevice(0, 0) = 40.0, toDevice(1, 1) = -40.0, toDevice(0, 3) = 400.0, toDevice(1, 3) = 300.0;
        if (state.range(0) == 1) toDevice(3, 2) = -1.0 / 500.0;
        proc->setEyeToOutputTransform(toDevice);
        const WzGsExtAccumPtr acc = wzGiCreateByClass<WzGsExtAccum>();
        acc->setOutputSource(proc.get());
        std::vector<WzGePoint3d> pts;
        for (int i = 0; i < 50; ++i) pts.emplace_back(10.0 * i, 3.0 * ((i * 7) % 11), -2.0 * ((i * 3) % 5));
        const WzGeVector3d normal(0, 0, 1);
        for (auto _ : state)
        {
            acc->resetExtents(WzGeExtents3d());
            for (int k = 0; k < 100; ++k) acc->geometry().polylineProc(50, pts.data(), &normal, nullptr, -1);
            WzGeExtents3d e;
            benchmark::DoNotOptimize(acc->getExtents(e));
        }
        state.SetItemsProcessed(state.iterations() * 100);
        acc->setOutputSource(nullptr);
    }
    releaseGsModule();
    rxUninitialize();
}
BENCHMARK(BM_NodeExtentsBehindOutputTransform)->Arg(0)->Arg(1);
}  // namespace
