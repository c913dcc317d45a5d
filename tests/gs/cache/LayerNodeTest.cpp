// Layer nodes: the traits of a layer taken once (or per view when the
// viewports override them), compared between views, and taken again when
// the layer changes; recordings on a changed layer are made again and
// still equal drawing the entities directly.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "gs/cache/LayerNodeFixture.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsCountedThreads.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "support/WzTestSupport.h"

namespace gstest
{
// A layer whose slot holds a cache that is not a node gets no layer node
// (the cache keeps the slot); one holding another model's layer node gets a
// node of this model, and the other model keeps its own.
TEST_F(LayerNodeTest, LayerSlotHoldingAnotherCacheOrModelsNode)
{
    struct OtherCache : public WzGsCache
    {
        WzGsModel* model() const override { return pModel; }
        WzGsModel* pModel = nullptr;
    };
    WzStaticRxObject<OtherCache> cache;
    cache.pModel = model.get();
    layers[0]->setGsNode(&cache);
    EXPECT_EQ(model->gsLayerNode(layers[0]->id(), nullptr), nullptr);
    EXPECT_EQ(layers[0]->node, &cache);
    EXPECT_EQ(model->layerNodeCount(), 0u);
    EXPECT_EQ(model->firstNode(WzGsNode::kLayerNode), nullptr);

    const WzSmartPtr<WzGsModel> m = device->createModel();
    const WzGsBaseModelPtr other(dynamic_cast<WzGsBaseModel*>(m.get()));
    other->setOpenDrawableFn([](WzDbObjectId id) { return s_pContext->openDrawable(id); });
    WzGsLayerNode* pTheirs = other->gsLayerNode(layers[1]->id(), nullptr);
    ASSERT_NE(pTheirs, nullptr);
    WzGsLayerNode* pOwn = model->gsLayerNode(layers[1]->id(), nullptr);
    ASSERT_NE(pOwn, nullptr);
    EXPECT_NE(pOwn, pTheirs);
    EXPECT_EQ(pOwn->model(), model.get());
    EXPECT_EQ(layerNode(1), pOwn);
    EXPECT_TRUE(other->listsNode(pTheirs));
    EXPECT_EQ(model->gsLayerNode(layers[1]->id(), nullptr), pOwn);
    layers[0]->setGsNode(nullptr);
}

TEST_F(LayerNodeTest, EntitiesNameTheirLayersWhoseTraitsServeEveryView)
{
    view->addDrawable(block.get(), model.get());
    frame();
    for (int k = 0; k < 2; ++k)
    {
        ASSERT_NE(layerNode(k), nullptr) << k;
        EXPECT_EQ(layerNode(k)->nodeType(), WzGsNode::kLayerNode);
        EXPECT_FALSE(layerNode(k)->isPerView());
        EXPECT_EQ(layerNode(k)->traitsForView(0).m_flags, 0x40000u);
        EXPECT_EQ(layerNode(k)->traitsForView(0).m_color.colorIndex(), 3);
        // One record serves any view index.
        EXPECT_EQ(layerNode(k)->traitsForView(7).m_color.colorIndex(), 3);
    }
    EXPECT_EQ(model->layerNodeCount(), 2u);
    for (int k = 0; k < 4; ++k)
    {
        const auto* pNode = static_cast<WzGsEntityNode*>(WzGsNode::cast(entities[std::size_t(k)]->node));
        const WzGsEntityNode::MetafilePtr m = pNode->metafiles().single();
        ASSERT_TRUE(m) << k;
        EXPECT_EQ(m->entries[0].pLayer, layers[std::size_t(k % 2)]->node) << k;
        EXPECT_FALSE(m->layersUnknown);
    }
}

TEST_F(LayerNodeTest, ChangedLayersRecordTheirEntitiesAgainAndMatchDirectDrawing)
{
    view->addDrawable(block.get(), model.get());
    addDirectView();
    frame();
    struct Step
    {
        const char* what;
        std::uint32_t flags;
        std::uint16_t color;
        int recorded;  // recordings the next frame makes
    };
    const Step steps[] = {
        {"off", 0x40000 | 0x20000, 3, 2}, {"on", 0x40000, 3, 2},          {"not plottable", 0, 3, 0},
        {"plottable", 0x40000, 3, 0},      {"colour", 0x40000, 6, 2},      {"frozen", 0x40000 | 0x10000, 6, 2},
        {"thawed", 0x40000, 6, 2},         {"locked", 0x40000 | 0x80000, 6, 0},
    };
    for (const Step& s : steps)
    {
        LnLayer& layer = *layers[1];
        layer.flags = s.flags;
        layer.color = s.color;
        const std::uint64_t before = model->recordingCount;
        model->onModified(&layer, nullptr);
        EXPECT_EQ(model->changedLayers().size(), 1u) << s.what;
        const std::vector<GsPrimitive> played = frame();
        EXPECT_EQ(model->recordingCount - before, std::uint64_t(s.recorded)) << s.what;
        EXPECT_EQ(colours(played), colours(directView->primitives())) << s.what;
        EXPECT_TRUE(model->changedLayers().empty()) << s.what;
        // Records follow the layer's flags.
        EXPECT_EQ(layerNode(1)->traitsForView(0).m_flags, s.flags) << s.what;
    }
}

TEST_F(LayerNodeTest, ReplayLeavesOutALayerThatNoLongerPlotsOrIsOffAsDirectDrawingDoes)
{
    // While plotting, a layer that stops plotting keeps its recordings (only
    // its flags changed) and its entities play no more.
    context.plotting = true;
    view->addDrawable(block.get(), model.get());
    addDirectView();
    frame();
    const std::size_t all = view->primitives().size();
    ASSERT_EQ(all, 4u);
    struct Step
    {
        const char* what;
        std::uint32_t flags;
        std::size_t shown;
        int recorded;  // recordings the frame makes
    };
    for (const Step& s : {Step{"not plottable", 0, 2, 0}, Step{"plottable", 0x40000, 4, 0},
                          Step{"locked", 0xC0000, 4, 0}, Step{"not plottable, locked", 0x80000, 2, 0},
                          Step{"off", 0x60000, 2, 2}})
    {
        layers[1]->flags = s.flags;
        model->onModified(layers[1].get(), nullptr);
        const std::uint64_t before = model->recordingCount;
        const std::vector<GsPrimitive> played = frame();
        EXPECT_EQ(model->recordingCount - before, std::uint64_t(s.recorded)) << s.what;
        EXPECT_EQ(played.size(), s.shown) << s.what;
        EXPECT_EQ(colours(played), colours(directView->primitives())) << s.what;
        EXPECT_EQ(directView->primitives().size(), s.shown) << s.what;
    }
}

TEST_F(LayerNodeTest, AViewportOverrideMakesRecordsPerView)
{
    LnLayer& layer = *layers[0];
    layer.perViewport = true;
    view->addDrawable(block.get(), model.get());
    frame();
    WzGsLayerNode* pNode = layerNode(0);
    ASSERT_NE(pNode, nullptr);
    EXPECT_TRUE(pNode->isPerView());
    // Records for view indexes 0 and 2 taken with different colours.
    layer.viewportColor = 1;
    pNode->invalidate(nullptr, nullptr, 0);
    const WzSmartPtr<GsVectorView> second = addVectorView();
    const WzSmartPtr<GsVectorView> third = addVectorView();
    second->addDrawable(block.get(), model.get());
    third->addDrawable(block.get(), model.get());
    const std::uint32_t i0 = view->viewportIndexFor(model.get());
    const std::uint32_t i2 = third->viewportIndexFor(model.get());
    ASSERT_EQ(i0, 0u);
    ASSERT_EQ(i2, 2u);
    view->beginViewPass();
    pNode->refreshTraits(*view, *view);
    view->endViewPass();
    layer.viewportColor = 4;
    third->beginViewPass();
    pNode->refreshTraits(*third, *third);
    third->endViewPass();
    EXPECT_TRUE(pNode->isPerView());
    EXPECT_EQ(pNode->traitsForView(0).m_color.colorIndex(), 1);
    EXPECT_EQ(pNode->traitsForView(2).m_color.colorIndex(), 4);
    EXPECT_FALSE(pNode->sameTraits(0, 2));
    // View index 1 was never taken: not valid, and past nothing.
    EXPECT_FALSE(pNode->isReadyFor(1));
    EXPECT_EQ(wztest::thrownCode([&] { pNode->traitsForView(3); }), eInvalidIndex);
    second->eraseAllDrawables();
    third->eraseAllDrawables();
}

TEST_F(LayerNodeTest, SameTraitsComparesAllButTransparencyAndRefusesComplementFlags)
{
    LnLayer& layer = *layers[0];
    layer.perViewport = true;
    view->addDrawable(block.get(), model.get());
    frame();
    WzGsLayerNode* pNode = layerNode(0);
    ASSERT_NE(pNode, nullptr);
    const WzSmartPtr<GsVectorView> second = addVectorView();
    second->addDrawable(block.get(), model.get());
    second->beginViewPass();
    pNode->refreshTraits(*second, *second);
    second->endViewPass();
    ASSERT_EQ(pNode->recordCount(), 2u);
    WzGiLayerTraitsData& a = pNode->record(0);
    WzGiLayerTraitsData& b = pNode->record(1);
    b = a;
    EXPECT_TRUE(pNode->sameTraits(0, 1));
    b.m_transparency = 0x02000010;
    EXPECT_TRUE(pNode->sameTraits(0, 1));
    a.m_flags = 0;
    b.m_flags = WzGsLayerNode::kNotValid;
    EXPECT_FALSE(pNode->sameTraits(0, 1));
    b.m_flags = 0x20000;
    EXPECT_TRUE(pNode->sameTraits(0, 1));
    b.m_lineweight = a.m_lineweight + 5;
    EXPECT_FALSE(pNode->sameTraits(0, 1));
    second->eraseAllDrawables();
}

TEST_F(LayerNodeTest, AViewFreezingALayerDropsOnlyRecordingsOnIt)
{
    view->addDrawable(block.get(), model.get());
    addDirectView();
    frame();
    const std::uint64_t before = model->recordingCount;
    view->freezeLayer(layers[1]->id());
    directView->freezeLayer(layers[1]->id());
    const std::vector<GsPrimitive> played = frame();
    EXPECT_EQ(model->recordingCount - before, 2u);
    EXPECT_EQ(colours(played), colours(directView->primitives()));
    EXPECT_EQ(played.size(), 2u);
}
TEST_F(LayerNodeTest, NodeDrawingTakesLayerTraitsFromTheLayerNodeNotFromTheLayer)
{
    for (const auto& e : entities) e->color = 256;
    view->addDrawable(block.get(), model.get());
    addDirectView();
    frame();
    // The layer changes behind the cache's back: its node keeps the traits
    // it took, which every entity recorded again through the node reads.
    layers[1]->color = 6;
    for (const auto& e : entities) model->onModified(e.get(), block.get());
    const std::uint64_t before = model->recordingCount;
    const std::vector<GsPrimitive> played = frame();
    ASSERT_EQ(model->recordingCount - before, 4u);
    const std::uint32_t green = 0x00FF00, magenta = 0xFF00FF;
    EXPECT_EQ(colours(played), (std::vector<std::uint32_t>{green, green, green, green}));
    // Drawn without a model, the layer itself is asked.
    EXPECT_EQ(colours(directView->primitives()), (std::vector<std::uint32_t>{green, magenta, green, magenta}));
    // Told of the change, the node takes the traits again.
    model->onModified(layers[1].get(), nullptr);
    EXPECT_EQ(colours(frame()), (std::vector<std::uint32_t>{green, magenta, green, magenta}));
}

TEST_F(LayerNodeTest, EachViewReadsItsOwnRecordOfALayerOverriddenPerViewport)
{
    for (const auto& e : entities) e->color = 256;
    LnLayer& layer = *layers[0];
    layer.perViewport = true;
    const WzSmartPtr<GsVectorView> second = addVectorView();
    view->addDrawable(block.get(), model.get());
    second->addDrawable(block.get(), model.get());
    frame();
    WzGsLayerNode* pNode = layerNode(0);
    ASSERT_NE(pNode, nullptr);
    ASSERT_TRUE(pNode->isPerView());
    ASSERT_EQ(second->viewportIndexFor(model.get()), 1u);
    ASSERT_EQ(pNode->recordCount(), 2u);
    // Index 0 reads the shared record, index 1 its own.
    pNode->record(0).m_color.setColorIndex(1);
    pNode->record(1).m_color.setColorIndex(4);
    for (const auto& e : entities) model->onModified(e.get(), block.get());
    second->primitives().clear();
    const std::vector<GsPrimitive> first = frame();
    const std::uint32_t red = 0xFF0000, cyan = 0x00FFFF, green = 0x00FF00;
    EXPECT_EQ(colours(first), (std::vector<std::uint32_t>{red, green, red, green}));
    EXPECT_EQ(colours(second->primitives()), (std::vector<std::uint32_t>{cyan, green, cyan, green}));
    second->eraseAllDrawables();
}
TEST_F(LayerNodeTest, AnEntityDrawingOnSeveralLayersRecordsOneListPerRun)
{
    const WzSmartPtr<LnRunsEntity> runs(WzRxObjectImpl<LnRunsEntity>::createObject());
    runs->color = 256;
    runs->layer = layers[0]->id();
    runs->runLayers = {layers[0]->id(), layers[0]->id(), layers[1]->id(), layers[0]->id()};
    layers[1]->color = 6;
    block->children = {runs.get()};
    view->addDrawable(block.get(), model.get());
    addDirectView();
    const std::vector<GsPrimitive> played = frame();
    const std::uint32_t green = 0x00FF00, magenta = 0xFF00FF;
    EXPECT_EQ(colours(played), (std::vector<std::uint32_t>{green, green, magenta, green}));
    EXPECT_EQ(colours(played), colours(directView->primitives()));
    const auto* pNode = static_cast<WzGsEntityNode*>(WzGsNode::cast(runs->node));
    ASSERT_NE(pNode, nullptr);
    {
        const WzGsEntityNode::MetafilePtr m = pNode->metafiles().single();
        ASSERT_TRUE(m);
        // Runs A A | B | A: three lists, each naming its layer.
        ASSERT_EQ(m->entries.size(), 3u);
        EXPECT_EQ(m->entries[0].pLayer, layers[0]->node);
        EXPECT_EQ(m->entries[1].pLayer, layers[1]->node);
        EXPECT_EQ(m->entries[2].pLayer, layers[0]->node);
        for (const auto& e : m->entries) EXPECT_TRUE(e.geometry);
        EXPECT_FALSE(m->layersUnknown);
    }
    // Played again as recorded, nothing recorded again.
    std::uint64_t before = model->recordingCount;
    EXPECT_EQ(colours(frame()), colours(played));
    EXPECT_EQ(model->recordingCount, before);

    // A view freezing B draws the runs on A only.
    view->freezeLayer(layers[1]->id());
    directView->freezeLayer(layers[1]->id());
    EXPECT_EQ(colours(frame()), (std::vector<std::uint32_t>{green, green, green}));
    EXPECT_EQ(colours(view->primitives()), colours(directView->primitives()));
    view->thawLayer(layers[1]->id());
    directView->thawLayer(layers[1]->id());
    EXPECT_EQ(colours(frame()), colours(played));

    // A single list for every layer: its layers are not known.
    view->setLayerSplitMode(0);
    model->onModified(runs.get(), block.get());
    before = model->recordingCount;
    EXPECT_EQ(colours(frame()), colours(played));
    EXPECT_EQ(model->recordingCount - before, 1u);
    const WzGsEntityNode::MetafilePtr single = pNode->metafiles().single();
    ASSERT_TRUE(single);
    EXPECT_EQ(single->entries.size(), 1u);
    EXPECT_TRUE(single->layersUnknown);
    block->children.clear();
}
}  // namespace gstest

namespace gstest
{
namespace
{
// A layer whose viewport override depends on the view's direction.
class LnDirectionalLayer : public LnLayer
{
public:
    using LnLayer::LnLayer;
    void subViewportDraw(WzGiViewportDraw* pVd) override
    {
        pVd->subEntityTraits().setColor(pVd->viewport().viewDirection().x > 0.1 ? 1 : 4);
    }
};
}  // namespace

TEST_F(LayerNodeTest, AViewportOverrideByDirectionReplaysInEachViewAsItsDirectDrawing)
{
    stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x4F)));
    const WzSmartPtr<LnLayer> layer(WzRxObjectImpl<LnDirectionalLayer>::createObject(WzDbObjectId(stubs.back().get())));
    layer->perViewport = true;
    context.drawables.emplace_back(layer->id(), WzGiDrawablePtr(layer.get()));
    for (const auto& e : entities)
    {
        e->layer = layer->id();
        e->color = 256;
    }
    // Three views of the model, the second and third looking along other directions, the third as the first;
    // each has a twin drawing without model.
    const WzSmartPtr<GsVectorView> tilted = addVectorView();
    const WzSmartPtr<GsVectorView> third = addVectorView();
    std::vector<WzSmartPtr<GsVectorView>> direct;
    for (int k = 0; k < 3; ++k) direct.push_back(addVectorView());
    GsVectorView* const views[6] = {view.get(), tilted.get(), third.get(),
                                    direct[0].get(), direct[1].get(), direct[2].get()};
    for (GsVectorView* p : {views[1], views[4]})
        p->setView(WzGePoint3d(3, -2, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 90, 90);
    for (GsVectorView* p : {views[2], views[5]})
        p->setView(WzGePoint3d(-5, 1, 8), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 90, 90);
    view->addDrawable(block.get(), model.get());
    tilted->addDrawable(block.get(), model.get());
    third->addDrawable(block.get(), model.get());
    for (const auto& d : direct) d->addDrawable(block.get(), nullptr);
    device->onSize(WzGsDCRect{{0, 200}, {200, 0}});
    const auto all = [&]
    {
        for (GsVectorView* p : views)
        {
            p->primitives().clear();
            p->invalidate();
        }
        device->update();
    };
    const std::uint32_t red = 0xFF0000, cyan = 0x00FFFF;
    for (int round = 0; round < 2; ++round)
    {
        all();
        const std::uint64_t recorded = model->recordingCount;
        EXPECT_EQ(colours(view->primitives()), std::vector<std::uint32_t>(4, cyan)) << round;
        EXPECT_EQ(colours(tilted->primitives()), std::vector<std::uint32_t>(4, red)) << round;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(colours(views[k]->primitives()), colours(views[k + 3]->primitives())) << round << " view " << k;
        // The unchanged frame after records nothing.
        all();
        EXPECT_EQ(model->recordingCount, recorded) << round;
    }
    for (const auto& d : direct) d->eraseAllDrawables();
    tilted->eraseAllDrawables();
    third->eraseAllDrawables();
    view->eraseAllDrawables();
}

namespace
{
// A vectorizer whose drawing of a node's drawable is told: whether anything
// was drawn, the layers drawn on, the layer it used last, the drawing state
// and extra traits flags it notes, and the layers of parts it announces.
class LnStateVectorizer : public GsCacheTestVectorizer
{
public:
    bool recordsNodes() const override { return true; }
    bool endNodeRecording(WzRxObject*, WzGeExtents3d& extents, std::int32_t& lineweight) override
    {
        extents = drew ? WzGeExtents3d(WzGePoint3d(-3, -1, 0), WzGePoint3d(4, 2, 0)) : WzGeExtents3d();
        lineweight = 0;
        return drew;
    }
    const std::vector<WzDbObjectId>* recordedLayers() const override { return &ownLayers; }
    WzGsLayerNode* currentLayerNode() const override { return pCurrent; }
    void drawNodeDrawable(WzGiDrawable*) override
    {
        setDrawingState(state);
        m_traits.m_extraFlags = extraFlags;
        setAllTraitsChanged();
        for (WzGsLayerNode* p : announced) pContext->addLayerNode(p);
    }
    bool drew = false;
    std::vector<WzDbObjectId> ownLayers;
    WzGsLayerNode* pCurrent = nullptr;
    std::uint32_t state = 0;
    std::uint32_t extraFlags = 0;
    std::vector<WzGsLayerNode*> announced;
    WzGsUpdateContext* pContext = nullptr;
};
}  // namespace

// The layers a recording names: its own, else (for an empty one whose traits
// ask for it) the layer the vectorizer used last, and the layers its parts
// announced, each unless the drawing state says only its own layers count.
TEST_F(LayerNodeTest, ARecordingNamesTheLayersTheDrawingStateAndTraitsAllow)
{
    view->addDrawable(block.get(), model.get());
    frame();
    ASSERT_NE(layerNode(0), nullptr);
    ASSERT_NE(layerNode(1), nullptr);
    WzGsLayerNode* const L0 = layerNode(0);
    WzGsLayerNode* const L1 = layerNode(1);
    const WzSmartPtr<LnEntity> lone(WzRxObjectImpl<LnEntity>::createObject());
    auto* pNode = static_cast<WzGsEntityNode*>(model->nodeForDrawable(lone.get()));
    ASSERT_NE(pNode, nullptr);
    using V = WzGiBaseVectorizer;
    struct Row
    {
        const char* what;
        bool drew;
        std::vector<int> own;  // layers drawn on
        int current;           // the layer used last (-1: none)
        std::uint32_t state;
        std::uint32_t extra;
        std::vector<int> left;       // left in the context before the recording
        std::vector<int> announced;  // by the parts while drawing
        std::vector<int> named;      // the record's entries' layers (-1: none)
        bool severalLayers;
        bool shared;  // the empty record shared for the layer
    };
    const std::uint32_t ask = V::kExtraCurrentLayer;
    const Row rows[] = {
        // Drew nothing on any layer.
        {"current layer asked", false, {}, 0, 0, ask, {}, {}, {0}, false, true},
        {"current layer, own layers only", false, {}, 0, V::kStateOwnLayersOnly, ask, {}, {}, {-1}, false, true},
        {"current layer not asked", false, {}, 0, 0, 0, {}, {}, {-1}, false, true},
        {"no current layer", false, {}, -1, 0, ask, {}, {}, {-1}, false, true},
        {"current layer, recorded always", false, {}, 1, V::kStateRecordAlways, ask, {}, {}, {1}, false, false},
        {"own layer before the current", false, {1}, 0, 0, ask, {}, {}, {1}, false, true},
        // Drew something.
        {"one announced, none own", true, {}, -1, 0, 0, {}, {1}, {1}, true, false},
        {"two announced over the own", true, {0}, -1, 0, 0, {}, {0, 1}, {1, 0, 0}, true, false},
        {"the own layer announced", true, {0}, -1, 0, 0, {}, {0}, {0}, true, false},
        {"announced, own layers only", true, {0}, -1, V::kStateOwnLayersOnly, 0, {}, {0, 1}, {0}, false, false},
        {"left by an earlier drawing", true, {0}, -1, 0, 0, {1}, {}, {0}, false, false},
    };
    WzGsLayerNode* const nodes[2] = {L0, L1};
    for (const Row& r : rows)
    {
        pNode->metafiles().release();
        LnStateVectorizer vect;
        vect.pView = view.get();
        WzGsUpdateRoot root(view.get(), pNode);
        WzGsUpdateContext context(vect, root);
        vect.pContext = &context;
        vect.drew = r.drew;
        for (int k : r.own) vect.ownLayers.push_back(layers[std::size_t(k)]->id());
        vect.pCurrent = r.current < 0 ? nullptr : nodes[r.current];
        vect.state = r.state;
        vect.extraFlags = r.extra;
        for (int k : r.left) context.addLayerNode(nodes[k]);
        for (int k : r.announced) vect.announced.push_back(nodes[k]);
        pNode->update(context, nullptr, nullptr);

        const WzGsEntityNode::MetafilePtr rec = pNode->metafileForDisplay(view.get());
        ASSERT_TRUE(rec) << r.what;
        std::vector<int> named;
        for (const WzGsEntityNode::LayerEntry& e : rec->entries)
            named.push_back(e.pLayer == L0 ? 0 : e.pLayer == L1 ? 1 : e.pLayer ? 9 : -1);
        EXPECT_EQ(named, r.named) << r.what;
        EXPECT_EQ((pNode->metafiles().bits & WzGsEntityNode::MetafileHolder::kSeveralLayers) != 0, r.severalLayers)
            << r.what;
        EXPECT_TRUE(context.layerNodes().empty()) << r.what;
        EXPECT_EQ((pNode->flags() & WzGsEntityNode::kRecordEveryUpdate) != 0, (r.state & V::kStateRecordAlways) != 0)
            << r.what;
        if (!r.drew)
        {
            WzGsLayerNode* pLayer = r.named[0] < 0 ? nullptr : nodes[r.named[0]];
            const WzGsEntityNode::MetafilePtr shared =
                pLayer ? pLayer->emptyMetafile(rec->aware) : WzGsEntityNode::sharedEmptyMetafile(rec->aware, nullptr);
            EXPECT_EQ(rec.get() == shared.get(), r.shared) << r.what;
            EXPECT_FALSE(pNode->flags() & WzGsEntityNode::kExtentsValid) << r.what;
        }
    }
    pNode->metafiles().release();
}

// Workers drawing on one layer at once: one takes its traits, the others
// see them ready without the node's lock and read the same record; taken
// again after the layer changed.
class LayerTraitsThreadSafetyTest : public LayerNodeTest
{
};

TEST_F(LayerTraitsThreadSafetyTest, WorkersReadTheRecordOneOfThemTook)
{
    constexpr int kThreads = 4;
    view->addDrawable(block.get(), model.get());
    frame();
    WzGsLayerNode* pNode = layerNode(0);
    ASSERT_NE(pNode, nullptr);
    const std::uint32_t index = view->viewportIndexFor(model.get());
    for (const std::uint16_t color : {std::uint16_t(6), std::uint16_t(2)})
    {
        SCOPED_TRACE("colour " + std::to_string(color));
        layers[0]->color = color;
        pNode->invalidate(nullptr, nullptr, 0);
        ASSERT_FALSE(pNode->isReadyFor(index));
        std::vector<int> read(kThreads, -1);
        std::atomic<int> ready{0};
        // As a run counts its workers, so the node's lock is taken.
        const GsCountedThreads counted;
        view->beginViewPass();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) std::this_thread::yield();
                pNode->refreshTraits(*view, *view, index);
                read[std::size_t(t)] = pNode->traitsForView(index).m_color.colorIndex();
            });
        for (std::thread& th : threads) th.join();
        view->endViewPass();
        for (int t = 0; t < kThreads; ++t) EXPECT_EQ(read[std::size_t(t)], color) << "thread " << t;
    }
}
}  // namespace gstest
