// Multithreaded regeneration of a container on the test pool: with 1, 2
// and 4 workers a seeded container leaves the same node list and records
// the same display lists (the frame played from them is the same), whether
// the workers start while worker 0 still builds the list or the list is
// dealt out before they start. On many seeded containers (serial nodes,
// entities drawing nested drawables shared among them, lineweights, view
// dependencies) 2, 4 and 8 workers leave what one thread leaves: the list,
// each node's extents, lineweight and awareness, the container's record
// and the frame; an aborted run ends and the next update repairs it. The
// layers of the compounds an entity draws are named in that entity's own
// record, as with one thread.

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "gs/mt/MtWorkersFixture.h"
#include "gs/support/GsPrimitiveCompare.h"
#include "gs/support/GsSeededCases.h"

namespace gstest
{
namespace
{
class MtrgDrawable : public WzGiDrawable
{
public:
    ~MtrgDrawable() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return !ownId.isNull(); }
    WzDbObjectId id() const override { return ownId; }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    // As an entity does, the traits it draws with are set here (-1: the
    // lineweight of the layer); left unset they would be those the drawing
    // before left, which depends on the order of the drawing.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        if (auto* pSub = dynamic_cast<WzGiSubEntityTraits*>(pTraits); pSub && children.empty())
        {
            pSub->setColor(std::uint16_t(color));
            pSub->setLineWeight(lineweight);
        }
        if (auto* pSub = dynamic_cast<WzGiSubEntityTraits*>(pTraits); pSub && !layer.isNull()) pSub->setLayer(layer);
        return attributes;
    }
    // 0x1: safe to regenerate beside others; without it the node is serial.
    std::uint32_t subDrawableFlags() override { return drawableFlagBits; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (!children.empty())
        {
            for (WzGiDrawable* p : children) pWd->geometry().draw(p);
            return true;
        }
        if (pDraws && pDraws->fetch_add(1) + 1 == abortAt && pAbort) pAbort->store(true);
        pWd->subEntityTraits().setColor(std::uint16_t(color));
        // What the drawing asks of the view makes the node aware of it.
        if (asks == 1) (void)pWd->regenType();
        if (asks == 2) (void)pWd->deviation(0, a);
        for (WzGiDrawable* p : nested) pWd->geometry().draw(p);
        // A view-dependent drawing leaves its geometry to the view's pass.
        if (perView) return false;
        drawOwn(pWd->geometry());
        return true;
    }
    void subViewportDraw(WzGiViewportDraw* pVd) override
    {
        if (!perView) return;
        pVd->subEntityTraits().setColor(std::uint16_t(color));
        drawOwn(pVd->geometry());
    }
    template <class Geometry>
    void drawOwn(Geometry& geometry)
    {
        if (circle)
            geometry.circle(a, radius, WzGeVector3d(0, 0, 1));
        else
        {
            const WzGePoint3d p[2] = {a, b};
            geometry.polyline(2, p, nullptr, -1);
        }
    }

    std::vector<WzGiDrawable*> children;
    // Drawn inside this entity's own drawing (after its traits).
    std::vector<WzGiDrawable*> nested;
    std::int32_t lineweight = -1;  // by layer
    // 1: asks the regeneration type, 2: the deviation.
    int asks = 0;
    // Each drawing counts itself; the one that makes the count reach
    // abortAt asks the context to abort the regeneration.
    std::atomic<bool>* pAbort = nullptr;
    std::atomic<int>* pDraws = nullptr;
    int abortAt = 0;
    std::uint32_t attributes = kDrawableIsAnEntity;
    std::uint32_t drawableFlagBits = 0x1;
    WzGePoint3d a, b;
    double radius = 1.0;
    int color = 1;
    bool circle = false;
    // Draws its own geometry in the view's pass, not the world's.
    bool perView = false;
    // Set for a layer the model opens by id; a drawable named a layer draws
    // on it.
    WzDbObjectId ownId, layer;
    WzGsCache* node = nullptr;
};
using MtrgDrawablePtr = WzSmartPtr<MtrgDrawable>;

// A container of n children at seeded places; about one in five does not
// say it is an entity.
struct MtrgScene
{
    MtrgDrawablePtr container;
    std::vector<MtrgDrawablePtr> children;
};
MtrgScene mtrgScene(unsigned seed, int n)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-45.0, 45.0);
    MtrgScene s;
    s.container = MtrgDrawablePtr(WzRxObjectImpl<MtrgDrawable>::createObject());
    s.container->attributes = WzGiDrawable::kDrawableUsesNesting;
    for (int i = 0; i < n; ++i)
    {
        MtrgDrawablePtr c(WzRxObjectImpl<MtrgDrawable>::createObject());
        c->a = WzGePoint3d(coord(rng), coord(rng), 0);
        c->b = WzGePoint3d(coord(rng), coord(rng), 0);
        c->radius = 0.5 + std::uniform_real_distribution<double>(0.0, 4.0)(rng);
        c->color = 1 + int(rng() % 7);
        c->circle = rng() % 3 == 0;
        if (rng() % 5 == 0) c->attributes = 0;
        s.children.push_back(c);
        s.container->children.push_back(c.get());
    }
    return s;
}

// Up to 40 children (a few cases with none or one): lines and circles with
// seeded lineweights and view questions, about one in six drawn in the
// view's pass, about one in five serial, a few
// that do not say they are entities, one in
// four drawing one to three of a few parts that several children share
// (a part may draw an earlier part in turn).
struct MtrgRichScene
{
    MtrgDrawablePtr container;
    std::vector<MtrgDrawablePtr> parts;
    std::vector<MtrgDrawablePtr> children;
};
MtrgRichScene mtrgRichScene(unsigned seed)
{
    static const std::int32_t kLineweights[] = {0, 5, 9, 13, 25, 50, 100, 211};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-45.0, 45.0);
    auto make = [&]() {
        MtrgDrawablePtr c(WzRxObjectImpl<MtrgDrawable>::createObject());
        c->a = WzGePoint3d(coord(rng), coord(rng), 0);
        c->b = WzGePoint3d(coord(rng), coord(rng), 0);
        c->radius = 0.25 + std::uniform_real_distribution<double>(0.0, 6.0)(rng);
        c->color = 1 + int(rng() % 7);
        c->circle = rng() % 3 == 0;
        if (rng() % 3 != 0) c->lineweight = kLineweights[rng() % 8];
        c->asks = int(rng() % 3);
        return c;
    };
    std::mt19937 viewRng(seed ^ 0x5bd1e995u);
    MtrgRichScene s;
    s.container = MtrgDrawablePtr(WzRxObjectImpl<MtrgDrawable>::createObject());
    s.container->attributes = WzGiDrawable::kDrawableUsesNesting;
    const unsigned partCount = 1 + rng() % 4;
    for (unsigned k = 0; k < partCount; ++k)
    {
        MtrgDrawablePtr p = make();
        if (k > 0 && rng() % 2 == 0) p->nested.push_back(s.parts[rng() % k].get());
        s.parts.push_back(p);
    }
    const unsigned n = seed % 9 == 0 ? seed % 3 : 2 + rng() % 39;
    for (unsigned i = 0; i < n; ++i)
    {
        MtrgDrawablePtr c = make();
        if (rng() % 5 == 0) c->drawableFlagBits = 0;
        if (rng() % 9 == 0) c->attributes = 0;
        if (rng() % 4 == 0)
            for (unsigned j = 1 + rng() % 3; j > 0; --j) c->nested.push_back(s.parts[rng() % partCount].get());
        // Apart from the generator above, so that each seed keeps the rest
        // of its scene.
        c->perView = viewRng() % 6 == 0;
        s.children.push_back(c);
        s.container->children.push_back(c.get());
    }
    return s;
}

// What one update left: the listed nodes with their extents, lineweight and
// awareness, the container's record and awareness, and the frame.
struct MtrgNodeResult
{
    const WzGiDrawable* drawable = nullptr;
    bool hasExtents = false;
    WzGeExtents3d extents;
    std::uint32_t lineweight = 0;
    std::uint32_t aware = 0;
};
struct MtrgResult
{
    std::vector<MtrgNodeResult> nodes;
    std::uint32_t entityCount = 0;
    std::uint32_t nonEntityCount = 0;
    bool valid = false;
    WzGeExtents3d extents;
    std::int32_t maxChildLineweight = 0;
    std::vector<std::uint32_t> awareness;
    std::vector<GsPrimitive> frame;
};

void mtrgExpectSameBox(const WzGeExtents3d& expected, const WzGeExtents3d& actual, const std::string& what)
{
    // Unions of the same boxes in another order: exactly equal.
    EXPECT_EQ(actual.minPoint().x, expected.minPoint().x) << what;
    EXPECT_EQ(actual.minPoint().y, expected.minPoint().y) << what;
    EXPECT_EQ(actual.minPoint().z, expected.minPoint().z) << what;
    EXPECT_EQ(actual.maxPoint().x, expected.maxPoint().x) << what;
    EXPECT_EQ(actual.maxPoint().y, expected.maxPoint().y) << what;
    EXPECT_EQ(actual.maxPoint().z, expected.maxPoint().z) << what;
}
}  // namespace

class MtRegenerationThreadSafetyTest : public MtWorkersTest
{
protected:
    std::vector<GsPrimitive> frame()
    {
        view->primitives().clear();
        view->invalidate();
        device->update();
        return view->primitives();
    }
    static std::vector<const WzGiDrawable*> listed(const MtrgScene& s)
    {
        std::vector<const WzGiDrawable*> out;
        auto* pContainer = dynamic_cast<WzGsContainerNode*>(WzGsNode::cast(s.container->node));
        if (!pContainer) return out;
        const WzGsContainerNode::VpData* r = pContainer->getVpData(0, false);
        std::uint32_t budget = r ? r->entityCount : 0;
        for (WzGsEntityNode* p = r ? r->firstEntity : nullptr; p && budget > 0; --budget, p = p->nextEntity(0))
            out.push_back(p->underlyingDrawable().get());
        return out;
    }
    static void expectSame(const std::vector<GsPrimitive>& expected, const std::vector<GsPrimitive>& actual,
                           const std::string& what)
    {
        ASSERT_EQ(expected.size(), actual.size()) << what;
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(what + " primitive " + std::to_string(i));
            expectSamePrimitive(expected[i], actual[i]);
            // One difference says enough; the rest would repeat it.
            if (::testing::Test::HasFailure()) return;
        }
    }

    // Regenerated and shown with the view's current settings.
    MtrgResult result(const MtrgScene& s)
    {
        return resultOf(s.container.get());
    }
    MtrgResult resultOf(WzGiDrawable* pContainer)
    {
        MtrgResult out;
        out.frame = frame();
        auto* pNode = dynamic_cast<WzGsContainerNode*>(WzGsNode::cast(pContainer->gsNode()));
        if (!pNode) return out;
        out.awareness = pNode->vpAwareness();
        const WzGsContainerNode::VpData* r = pNode->getVpData(0, false);
        if (!r) return out;
        out.entityCount = r->entityCount;
        out.nonEntityCount = r->nonEntityCount;
        out.valid = (r->flags & WzGsContainerNode::VpData::kValid) != 0;
        out.extents = r->extents;
        out.maxChildLineweight = r->maxChildLineweight;
        std::uint32_t budget = r->entityCount;
        for (WzGsEntityNode* p = r->firstEntity; p && budget > 0; --budget, p = p->nextEntity(0))
        {
            MtrgNodeResult n;
            n.drawable = p->underlyingDrawable().get();
            n.hasExtents = p->extents(n.extents);
            n.lineweight = p->maxLineweight();
            n.aware = p->awareFlags(0);
            out.nodes.push_back(n);
        }
        return out;
    }
    static void expectSameResult(const MtrgResult& expected, const MtrgResult& actual, const std::string& what)
    {
        EXPECT_EQ(actual.entityCount, expected.entityCount) << what;
        EXPECT_EQ(actual.nonEntityCount, expected.nonEntityCount) << what;
        EXPECT_EQ(actual.valid, expected.valid) << what;
        EXPECT_EQ(actual.maxChildLineweight, expected.maxChildLineweight) << what;
        EXPECT_EQ(actual.awareness, expected.awareness) << what;
        mtrgExpectSameBox(expected.extents, actual.extents, what + ": container extents");
        ASSERT_EQ(actual.nodes.size(), expected.nodes.size()) << what;
        for (std::size_t i = 0; i < expected.nodes.size(); ++i)
        {
            const MtrgNodeResult& a = expected.nodes[i];
            const MtrgNodeResult& b = actual.nodes[i];
            const std::string at = what + ": node " + std::to_string(i);
            EXPECT_EQ(b.drawable, a.drawable) << at;
            EXPECT_EQ(b.hasExtents, a.hasExtents) << at;
            mtrgExpectSameBox(a.extents, b.extents, at);
            EXPECT_EQ(b.lineweight, a.lineweight) << at;
            EXPECT_EQ(b.aware, a.aware) << at;
            if (::testing::Test::HasFailure()) return;
        }
        expectSame(expected.frame, actual.frame, what + ": frame");
    }
    void expectLayersOfOwnCompounds(bool premade);
    // A fresh model showing the container, regenerated by the workers.
    // Opening: the model opens the drawables of the test context by id.
    WzGsBaseModelPtr showWith(WzGiDrawable* pContainer, std::uint32_t workers, bool opening = false)
    {
        view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);
        useWorkers(workers);
        const WzSmartPtr<WzGsModel> m = device->createModel();
        WzGsBaseModelPtr model = opening ? makeOpeningModel() : WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        view->addDrawable(pContainer, model.get());
        return model;
    }
};

// Each case regenerates a fresh model twice: the first frame lists and
// records the container (the workers start on batches while the list is
// built), the second follows a view change that makes every child record
// again from the valid list dealt out before the workers start.
TEST_F(MtRegenerationThreadSafetyTest, OneTwoAndFourWorkersListAndRecordAlike)
{
    for (const unsigned seed : {7u, 1234u})
    {
        const MtrgScene scene = mtrgScene(seed, 41);
        std::vector<GsPrimitive> oneFirst, oneSecond;
        std::vector<const WzGiDrawable*> oneList;
        for (const std::uint32_t workers : {1u, 2u, 4u})
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(workers) + " workers");
            view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);
            useWorkers(workers);
            const WzSmartPtr<WzGsModel> m = device->createModel();
            WzGsBaseModelPtr model(dynamic_cast<WzGsBaseModel*>(m.get()));
            view->addDrawable(scene.container.get(), model.get());
            const std::uint32_t threadsBefore = GsTestThreadPool::s_threadsMade;
            const std::vector<GsPrimitive> first = frame();
            if (workers > 1)
            {
                EXPECT_EQ(device->mtThreadCount(), workers);
                EXPECT_GE(GsTestThreadPool::s_threadsMade, threadsBefore + workers);
            }
            const std::uint64_t recorded = model->recordingCount;
            const std::vector<const WzGiDrawable*> list = listed(scene);
            EXPECT_GT(list.size(), scene.children.size() / 2);
            EXPECT_EQ(recorded, list.size());
            view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(3, -2, 0), WzGeVector3d(0, 1, 0), 80, 80);
            const std::uint32_t threadsBetween = GsTestThreadPool::s_threadsMade;
            const std::vector<GsPrimitive> second = frame();
            if (workers > 1)
            {
                EXPECT_GE(GsTestThreadPool::s_threadsMade, threadsBetween + workers);
            }
            EXPECT_EQ(model->recordingCount, 2 * recorded);
            EXPECT_EQ(listed(scene), list);
            if (workers == 1)
            {
                oneFirst = first;
                oneSecond = second;
                oneList = list;
            }
            else
            {
                EXPECT_EQ(list, oneList);
                expectSame(oneFirst, first, "first frame");
                expectSame(oneSecond, second, "second frame");
            }
            view->eraseAllDrawables();
        }
    }
}

// The first update lists the container while the workers take batches;
// the second, after a view change, deals the valid list out before they
// start. Both leave what one thread leaves. (WZ_SEEDED_CASES raises the
// count of seeds past what CI runs.)
TEST_F(MtRegenerationThreadSafetyTest, ManySeededContainersLeaveWhatOneThreadLeaves)
{
    const unsigned seeds = seededCaseCount(30);
    for (unsigned seed = 1; seed <= seeds; ++seed)
    {
        const MtrgRichScene scene = mtrgRichScene(seed);
        MtrgResult oneFirst, oneSecond;
        for (const std::uint32_t workers : {1u, 2u, 4u, 8u})
        {
            const std::string what = "seed " + std::to_string(seed) + ", " + std::to_string(workers) + " workers";
            const WzGsBaseModelPtr model = showWith(scene.container.get(), workers);
            const MtrgResult first = resultOf(scene.container.get());
            view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(-4, 7, 0), WzGeVector3d(0.6, 0.8, 0), 90, 90);
            const MtrgResult second = resultOf(scene.container.get());
            view->eraseAllDrawables();
            if (workers == 1)
            {
                oneFirst = first;
                oneSecond = second;
                EXPECT_LE(first.nodes.size(), scene.children.size()) << what;
                continue;
            }
            expectSameResult(oneFirst, first, what + ", first update");
            expectSameResult(oneSecond, second, what + ", second update");
            if (HasFailure()) return;
        }
    }
}

// A drawing asks to abort while the workers regenerate: the run ends, the
// update does not mark the container valid, and the next update leaves
// what one thread leaves without an abort.
TEST_F(MtRegenerationThreadSafetyTest, AnAbortedRunEndsAndTheNextUpdateRepairsIt)
{
    std::atomic<int> draws{0};
    const unsigned seeds = seededCaseCount(24);
    for (unsigned seed = 200; seed < 200 + seeds; ++seed)
    {
        const MtrgRichScene scene = mtrgRichScene(seed);
        if (scene.children.size() < 4) continue;
        // The abort comes with one of the drawings the update makes, not
        // the last: children that do not say they are entities may not be
        // drawn at all.
        for (const MtrgDrawablePtr& c : scene.children) c->pDraws = &draws;
        draws = 0;
        const WzGsBaseModelPtr reference = showWith(scene.container.get(), 1);
        const MtrgResult expected = resultOf(scene.container.get());
        view->eraseAllDrawables();
        const int drawn = draws.load();
        if (drawn < 4) continue;
        const int abortAt = 1 + int(seed % std::uint32_t(drawn - 1));
        for (const MtrgDrawablePtr& c : scene.children)
        {
            c->pAbort = &context.abort;
            c->abortAt = abortAt;
        }
        for (const std::uint32_t workers : {1u, 4u})
        {
            const std::string what = "seed " + std::to_string(seed) + ", " + std::to_string(workers) + " workers";
            draws = 0;
            const WzGsBaseModelPtr model = showWith(scene.container.get(), workers);
            const MtrgResult aborted = resultOf(scene.container.get());
            EXPECT_TRUE(context.abort.load()) << what;
            EXPECT_FALSE(aborted.valid && aborted.awareness == expected.awareness &&
                         aborted.frame.size() == expected.frame.size())
                << what << ": an aborted update looks complete";
            context.abort = false;
            draws = 1 << 20;
            expectSameResult(expected, resultOf(scene.container.get()), what + ", after the abort");
            view->eraseAllDrawables();
            if (HasFailure()) break;
        }
        for (const MtrgDrawablePtr& c : scene.children) c->pAbort = nullptr;
        if (HasFailure()) return;
    }
}

// Entities drawing compounds on several layers, regenerated by the workers:
// each worker announces the layers of the compounds its entity draws into
// its own update context, so each entity's record names the layers of its
// own compounds, as one thread leaves them. Into a context the workers
// shared the layers went to whichever entity took them, or the list broke.
// Premade: the layer nodes are made on this thread before the workers
// start; else the workers meet the layers first, several at once.
void MtRegenerationThreadSafetyTest::expectLayersOfOwnCompounds(bool premade)
{
    constexpr int kLayers = 4;
    std::vector<std::unique_ptr<WzDbStub>> stubs;
    std::vector<MtrgDrawablePtr> layers, compounds;
    for (int k = 0; k < kLayers; ++k)
    {
        stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x90 + std::uint64_t(k))));
        MtrgDrawablePtr layer(WzRxObjectImpl<MtrgDrawable>::createObject());
        layer->ownId = WzDbObjectId(stubs.back().get());
        layer->attributes = 0;
        context.drawables.emplace_back(layer->ownId, WzGiDrawablePtr(layer.get()));
        layers.push_back(layer);
        MtrgDrawablePtr compound(WzRxObjectImpl<MtrgDrawable>::createObject());
        compound->attributes = WzGiDrawable::kDrawableIsAnEntity | WzGiDrawable::kDrawableIsCompoundObject;
        compound->layer = layer->ownId;
        compound->a = WzGePoint3d(-2.0 * k, 1, 0);
        compound->b = WzGePoint3d(3, 1.5 * k, 0);
        compounds.push_back(compound);
    }
    // Each entity draws one to three compounds of its own choice of layers.
    MtrgScene scene = mtrgScene(31, 48);
    for (std::size_t i = 0; i < scene.children.size(); ++i)
    {
        MtrgDrawable& c = *scene.children[i];
        c.attributes = WzGiDrawable::kDrawableIsAnEntity;
        for (std::size_t j = 0; j <= i % 3; ++j) c.nested.push_back(compounds[(i + 2 * j) % kLayers].get());
    }
    // The layers each listed entity's record names, in order, by their
    // index among the layers (-1: none).
    const auto layerIndex = [&](WzDbObjectId id) {
        for (int k = 0; k < kLayers; ++k)
            if (layers[std::size_t(k)]->ownId == id) return k;
        return -1;
    };
    const auto namedLayers = [&]() {
        std::vector<std::vector<int>> out;
        auto* pContainer = dynamic_cast<WzGsContainerNode*>(WzGsNode::cast(scene.container->node));
        const WzGsContainerNode::VpData* r = pContainer ? pContainer->getVpData(0, false) : nullptr;
        std::uint32_t budget = r ? r->entityCount : 0;
        for (WzGsEntityNode* p = r ? r->firstEntity : nullptr; p && budget > 0; --budget, p = p->nextEntity(0))
        {
            std::vector<int> named;
            if (const WzGsEntityNode::Metafile* pRecord = p->metafiles().single())
                for (const WzGsEntityNode::LayerEntry& e : pRecord->entries)
                    named.push_back(e.pLayer ? layerIndex(static_cast<const WzGsLayerNode*>(e.pLayer)->layerId()) : -1);
            out.push_back(named);
        }
        return out;
    };
    std::vector<std::vector<int>> one;
    MtrgResult oneResult;
    for (const std::uint32_t workers : {1u, 4u, 8u})
    {
        const std::string what = std::to_string(workers) + " workers";
        const WzGsBaseModelPtr model = showWith(scene.container.get(), workers, true);
        if (premade)
        {
            for (const MtrgDrawablePtr& layer : layers) ASSERT_NE(model->gsLayerNode(layer->ownId, view.get()), nullptr);
        }
        const MtrgResult result = resultOf(scene.container.get());
        const std::vector<std::vector<int>> named = namedLayers();
        // One node per layer, the one the layer keeps: two workers making a
        // layer's node at once left one of them out of the layer's slot.
        EXPECT_EQ(model->layerNodeCount(), std::uint32_t(kLayers)) << what;
        for (const MtrgDrawablePtr& layer : layers)
        {
            const WzGsLayerNode* pKept = model->gsLayerNode(layer->ownId, view.get(), false);
            EXPECT_TRUE(pKept && pKept == WzGsNode::cast(layer->node)) << what;
        }
        view->eraseAllDrawables();
        if (workers == 1)
        {
            ASSERT_EQ(named.size(), scene.children.size());
            // Each entity names the layers of its compounds: were they
            // not announced, the test could not show where they went.
            for (std::size_t i = 0; i < named.size(); ++i)
                for (const WzGiDrawable* p : scene.children[i]->nested)
                {
                    const int layer = layerIndex(static_cast<const MtrgDrawable*>(p)->layer);
                    EXPECT_NE(std::find(named[i].begin(), named[i].end(), layer), named[i].end()) << "entity " << i;
                }
            one = named;
            oneResult = result;
            continue;
        }
        ASSERT_EQ(named.size(), one.size()) << what;
        for (std::size_t i = 0; i < one.size() && !HasFailure(); ++i)
            EXPECT_EQ(named[i], one[i]) << what << ", entity " << i;
        expectSameResult(oneResult, result, what);
        if (HasFailure()) break;
    }
    context.drawables.clear();
}

TEST_F(MtRegenerationThreadSafetyTest, EachEntityNamesTheLayersOfItsOwnCompounds)
{
    expectLayersOfOwnCompounds(true);
}

// No layer has a node when the workers start: those meeting a layer at
// once make one node for it, which every entity's record names.
TEST_F(MtRegenerationThreadSafetyTest, WorkersMeetingALayerFirstMakeOneNodeForIt)
{
    expectLayersOfOwnCompounds(false);
}

// The second update deals the valid list out before the workers start; a
// worker dealt nothing starts idle. With one entity the three lent workers
// never get work and leave without beginning a view pass; with 41 each is
// dealt a run and begins one.
TEST_F(MtRegenerationThreadSafetyTest, AWorkerThatNeverGetsWorkLeavesWithItsVectorizerUnprepared)
{
    struct Case
    {
        int children;
        int lentPasses;
    };
    for (const Case c : {Case{1, 0}, Case{41, 3}})
    {
        SCOPED_TRACE(std::to_string(c.children) + " children");
        const MtrgScene scene = mtrgScene(5, c.children);
        for (const MtrgDrawablePtr& child : scene.children) child->attributes = WzGiDrawable::kDrawableIsAnEntity;
        const WzGsBaseModelPtr model = showWith(scene.container.get(), 4);
        frame();
        view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(3, -2, 0), WzGeVector3d(0, 1, 0), 80, 80);
        view->lentPassesBegun = 0;
        const MtrgResult second = resultOf(scene.container.get());
        EXPECT_EQ(device->mtThreadCount(), 4u);
        EXPECT_TRUE(second.valid);
        EXPECT_EQ(second.nodes.size(), std::size_t(c.children));
        EXPECT_EQ(view->lentPassesBegun.load(), c.lentPasses);
        view->eraseAllDrawables();
    }
}
}  // namespace gstest
