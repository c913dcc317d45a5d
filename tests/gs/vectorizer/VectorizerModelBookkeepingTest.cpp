// While a node of a graphics model updates, what its drawables draw leaves
// bookkeeping behind: a light drawn inside the container being updated gets
// one light node of that container per path, and the layer of a
// compound drawn nested while a node records joins the update context's set
// of layer nodes (once). Each condition that holds this back is tried alone.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/cache/WzGsLightNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "gs/support/GsHookedEntryFixture.h"
#include "gs/support/GsSharedReferences.h"

namespace gstest
{
namespace
{
// A drawable of a given drawable type and attribute flags, on a layer when
// one is named, drawing its children nested and then a short line.
class BkDrawable : public WzGiDrawable
{
public:
    explicit BkDrawable(WzDbObjectId id = WzDbObjectId()) : m_id(id) {}
    ~BkDrawable() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return !m_id.isNull(); }
    WzDbObjectId id() const override { return m_id; }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    DrawableType drawableType() const override { return DrawableType(type); }
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        auto* pSub = dynamic_cast<WzGiSubEntityTraits*>(pTraits);
        if (pSub && !layer.isNull()) pSub->setLayer(layer);
        return attributes;
    }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        ++draws;
        for (WzGiDrawable* p : children) pWd->geometry().draw(p);
        const WzGePoint3d p[2] = {{-3, 1, 0}, {5, 2, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
        return true;
    }

    std::int32_t type = 0;
    std::uint32_t attributes = kDrawableIsAnEntity;
    WzDbObjectId layer;
    std::vector<WzGiDrawable*> children;
    WzGsCache* node = nullptr;
    int draws = 0;

private:
    WzDbObjectId m_id;
};
using BkDrawablePtr = WzSmartPtr<BkDrawable>;

BkDrawablePtr bkMake(std::int32_t type = 0, WzDbObjectId id = WzDbObjectId())
{
    BkDrawablePtr p(WzRxObjectImpl<BkDrawable>::createObject(id));
    p->type = type;
    return p;
}

class VectorizerModelBookkeepingTest : public GsHookedEntryTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        entry = bkMake();
        setUpHooked(entry.get(), 3, 0x70);
        // Two layers; the third id is a database light's.
        for (int k = 0; k < 2; ++k)
        {
            BkDrawablePtr layer = bkMake(0, ids[std::size_t(k)]);
            layer->attributes = 0;
            context.drawables.emplace_back(layer->id(), WzGiDrawablePtr(layer.get()));
            layers.push_back(layer);
        }
    }
    void TearDown() override
    {
        GsHookedEntryTest::TearDown();
        layers.clear();
    }
    // Draws each drawable nested inside a group drawn at the top level.
    void drawNested(WzGsUpdateContext& context, const std::vector<WzGiDrawable*>& drawables)
    {
        const BkDrawablePtr group = bkMake();
        group->children = drawables;
        vect(context).draw(group.get());
    }
    std::size_t listedLights() const
    {
        const WzGsContainerNode::VpData* p = container->getVpData(0, false);
        return p ? p->lights.size() : 0u;
    }

    std::vector<BkDrawablePtr> layers;
    BkDrawablePtr entry;
};

TEST_F(VectorizerModelBookkeepingTest, EachLightKindDrawnInsideTheContainerGetsOneLightNode)
{
    // Every light kind, a transient and a database one, each drawn twice
    // along one path; drawables of other types (backgrounds among them) are
    // no lights.
    std::vector<BkDrawablePtr> lights;
    for (const std::int32_t type : {1, 2, 3, 10}) lights.push_back(bkMake(type));
    lights.push_back(bkMake(2, ids[2]));
    // The light node opens the database light by its id.
    context.drawables.emplace_back(ids[2], WzGiDrawablePtr(lights.back().get()));
    std::vector<BkDrawablePtr> others;
    for (const std::int32_t type : {0, 4, 5, 6, 9, 11, 12}) others.push_back(bkMake(type));
    std::vector<WzGiDrawable*> drawn;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const BkDrawablePtr& p : lights) drawn.push_back(p.get());
        for (const BkDrawablePtr& p : others) drawn.push_back(p.get());
    }
    const BkDrawablePtr group = bkMake();
    auto drawInGroup = [&](WzGsUpdateContext& context, const std::vector<WzGiDrawable*>& d) {
        group->children = d;
        vect(context).draw(group.get());
    };
    updateWith([&](WzGsUpdateContext& context) { drawInGroup(context, drawn); });
    for (const BkDrawablePtr& p : lights) EXPECT_EQ(p->draws, 2);
    const WzGsContainerNode::VpData* pRecord = container->getVpData(0, false);
    ASSERT_NE(pRecord, nullptr);
    ASSERT_EQ(pRecord->lights.size(), lights.size());
    for (std::size_t k = 0; k < lights.size(); ++k)
    {
        const WzGsLightNode* pNode = pRecord->lights[k];
        ASSERT_NE(pNode->traits(), nullptr) << k;
        EXPECT_EQ(pNode->traits()->index(), std::size_t(k == 4 ? 1 : k)) << k;
        // No entity node on the way: the container owns it; the path runs
        // from the light through the group (the entry's own drawable ends it).
        EXPECT_EQ(pNode->owner(), container.get()) << k;
        ASSERT_EQ(pNode->path().size(), 4u) << k;
        EXPECT_EQ(pNode->path()[0], k == 4 ? 1u : 0u) << k;
        EXPECT_EQ(pNode->path()[2], 0u) << k;
        EXPECT_EQ(pNode->path()[3], std::uint64_t(reinterpret_cast<std::uintptr_t>(group.get()))) << k;
        // The light keeps its own node slot: it is not attached.
        EXPECT_EQ(lights[k]->node, nullptr) << k;
    }
    // The database light is held by its id.
    EXPECT_TRUE(pRecord->lights.back()->isPersistent());
    EXPECT_EQ(pRecord->lights.back()->persistentId(), ids[2]);

    // The next pass finds them; a second database light object with the same
    // id is the same light.
    const BkDrawablePtr again = bkMake(2, ids[2]);
    updateWith([&](WzGsUpdateContext& context) {
        drawInGroup(context, {lights[0].get(), again.get(), lights[4].get()});
    });
    EXPECT_EQ(listedLights(), lights.size());
    // Under another parent the same light is another light node.
    updateWith([&](WzGsUpdateContext& context) { drawNested(context, {lights[0].get()}); });
    EXPECT_EQ(listedLights(), lights.size() + 1);

    // Removal for another owner removes none; without an owner every one.
    WzGsContainerNode other(model.get(), nullptr, false);
    container->removeLights(&other, -1);
    EXPECT_EQ(listedLights(), lights.size() + 1);
    container->removeLights(nullptr, -1);
    EXPECT_EQ(listedLights(), 0u);
}

TEST_F(VectorizerModelBookkeepingTest, LightsAreNotListedWhenAConditionFails)
{
    const BkDrawablePtr light = bkMake(2);
    struct Case
    {
        const char* name;
        std::function<void(WzGsUpdateContext&)> draw;
    };
    const std::vector<Case> cases = {
        // Drawn at the top level: no parent descriptor.
        {"top level", [&](WzGsUpdateContext& c) { vect(c).draw(light.get()); }},
        {"no node display list",
         [&](WzGsUpdateContext& c) {
             vect(c).setGsFlags(0x400, false);
             drawNested(c, {light.get()});
             vect(c).setGsFlags(0x400, true);
         }},
        {"main render type only",
         [&](WzGsUpdateContext& c) {
             vect(c).setGsFlags(0x8000, true);
             drawNested(c, {light.get()});
             vect(c).setGsFlags(0x8000, false);
         }},
        {"no update state",
         [&](WzGsUpdateContext& c) {
             WzGsUpdateState* pState = vect(c).currentUpdateState();
             vect(c).setCurrentUpdateState(nullptr);
             drawNested(c, {light.get()});
             vect(c).setCurrentUpdateState(pState);
         }},
        {"model refuses lights",
         [&](WzGsUpdateContext& c) {
             model->enableLightsInBlocks(false);
             drawNested(c, {light.get()});
             model->enableLightsInBlocks(true);
         }},
        {"root node no container",
         [&](WzGsUpdateContext& c) {
             container->setFlagBits(WzGsNode::kContainer, false);
             drawNested(c, {light.get()});
             container->setFlagBits(WzGsNode::kContainer, true);
         }},
        {"shared block definition",
         [&](WzGsUpdateContext& c) {
             // The contents of a shared definition are drawn under a state
             // of the shared-reference chain.
             const WzSmartPtr<WzGsSharedReferenceImpl> reference = gsNewSharedReference(gsNewSharedDefinition());
             WzGsUpdateStatePtr shared = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(c, reference.get()));
             WzGsUpdateState* pRoot = c.currentState();
             c.setCurrentState(shared.get(), false);
             ASSERT_NE(vect(c).currentUpdateState()->sharedChain(), nullptr);
             drawNested(c, {light.get()});
             c.setCurrentState(pRoot, false);
         }},
    };
    for (const Case& k : cases)
    {
        container->removeLights(nullptr, -1);
        const int draws = light->draws;
        updateWith(k.draw);
        // Drawn all the same, only not listed.
        EXPECT_EQ(light->draws, draws + 1) << k.name;
        EXPECT_EQ(listedLights(), 0u) << k.name;
    }
    // Each condition was put back: the same light is listed now.
    updateWith([&](WzGsUpdateContext& c) { drawNested(c, {light.get()}); });
    EXPECT_EQ(listedLights(), 1u);
}

TEST_F(VectorizerModelBookkeepingTest, AContainerWithoutARecordForTheViewListsNothing)
{
    // A container kept per viewport that has made no record for the view.
    container->setFlagBits(WzGsContainerNode::kPerViewport, true);
    const BkDrawablePtr light = bkMake(1);
    WzGsUpdateContext* pSeen = nullptr;
    updateWith([&](WzGsUpdateContext& c) {
        pSeen = &c;
        drawNested(c, {light.get()});
        // No record was made for the light.
        EXPECT_EQ(container->vpDataCount(), 0u);
    });
    EXPECT_NE(pSeen, nullptr);
    EXPECT_EQ(light->draws, 1);
    // Whatever records the display pass made afterwards hold no light.
    for (std::uint32_t c = 0; c < container->vpDataCount(); ++c)
    {
        const WzGsContainerNode::VpData* p = container->getVpData(c, false);
        EXPECT_TRUE(!p || p->lights.empty()) << c;
    }
    container->setFlagBits(WzGsContainerNode::kPerViewport, false);
}

TEST_F(VectorizerModelBookkeepingTest, TheLayerOfEachNestedCompoundJoinsTheContextOnce)
{
    // Three compounds: two on the first layer, one on the second; a plain
    // entity on the second layer and a compound drawn at the top level do not
    // count by themselves.
    std::vector<BkDrawablePtr> compounds;
    for (int k : {0, 0, 1})
    {
        compounds.push_back(bkMake());
        compounds.back()->attributes = WzGiDrawable::kDrawableIsAnEntity | WzGiDrawable::kDrawableIsCompoundObject;
        compounds.back()->layer = ids[std::size_t(k)];
    }
    std::vector<WzGiDrawable*> drawn;
    for (const BkDrawablePtr& p : compounds) drawn.push_back(p.get());
    std::vector<WzGsLayerNode*> seen;
    std::size_t seenCount = 99;
    updateWith([&](WzGsUpdateContext& c) {
        WzRxObjectPtr list = c.vectorizer().beginNodeRecording();
        ASSERT_TRUE(list);
        drawNested(c, drawn);
        seenCount = c.layerNodes().size();
        for (WzGsLayerNode* p : c.layerNodes()) seen.push_back(p);
        WzGeExtents3d extents;
        std::int32_t lineweight = 0;
        c.vectorizer().endNodeRecording(list.get(), extents, lineweight);
    });
    ASSERT_EQ(seenCount, 2u);
    for (int k = 0; k < 2; ++k)
    {
        auto* pNode = static_cast<WzGsLayerNode*>(WzGsNode::cast(layers[std::size_t(k)]->node));
        ASSERT_NE(pNode, nullptr) << k;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), pNode), 1) << k;
    }

    // Only the layer nodes of compounds count.
    const BkDrawablePtr plain = bkMake();
    plain->layer = ids[1];
    updateWith([&](WzGsUpdateContext& c) {
        WzRxObjectPtr list = c.vectorizer().beginNodeRecording();
        drawNested(c, {plain.get(), compounds[0].get()});
        seenCount = c.layerNodes().size();
        WzGeExtents3d extents;
        std::int32_t lineweight = 0;
        c.vectorizer().endNodeRecording(list.get(), extents, lineweight);
    });
    EXPECT_EQ(seenCount, 1u);
}

TEST_F(VectorizerModelBookkeepingTest, NoLayerNodeJoinsWhenAConditionFails)
{
    const BkDrawablePtr compound = bkMake();
    compound->attributes = WzGiDrawable::kDrawableIsAnEntity | WzGiDrawable::kDrawableIsCompoundObject;
    compound->layer = ids[0];
    const auto recorded = [&](WzGsUpdateContext& c, const std::function<void()>& fn) {
        WzRxObjectPtr list = c.vectorizer().beginNodeRecording();
        fn();
        WzGeExtents3d extents;
        std::int32_t lineweight = 0;
        c.vectorizer().endNodeRecording(list.get(), extents, lineweight);
    };
    struct Case
    {
        const char* name;
        std::function<void(WzGsUpdateContext&)> draw;
    };
    const std::vector<Case> cases = {
        // Not recording: no layer runs.
        {"no recording", [&](WzGsUpdateContext& c) { drawNested(c, {compound.get()}); }},
        {"top level", [&](WzGsUpdateContext& c) { recorded(c, [&] { vect(c).draw(compound.get()); }); }},
        {"no node display list",
         [&](WzGsUpdateContext& c) {
             recorded(c, [&] {
                 vect(c).setGsFlags(0x400, false);
                 drawNested(c, {compound.get()});
                 vect(c).setGsFlags(0x400, true);
             });
         }},
        {"main render type only",
         [&](WzGsUpdateContext& c) {
             recorded(c, [&] {
                 vect(c).setGsFlags(0x8000, true);
                 drawNested(c, {compound.get()});
                 vect(c).setGsFlags(0x8000, false);
             });
         }},
        {"no update state",
         [&](WzGsUpdateContext& c) {
             recorded(c, [&] {
                 WzGsUpdateState* pState = vect(c).currentUpdateState();
                 vect(c).setCurrentUpdateState(nullptr);
                 drawNested(c, {compound.get()});
                 vect(c).setCurrentUpdateState(pState);
             });
         }},
        {"state with its own drawable",
         [&](WzGsUpdateContext& c) {
             recorded(c, [&] {
                 WzGsUpdateStatePtr child = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(c));
                 child->descriptor().m_pDrawable = entry.get();
                 WzGsUpdateState* pRoot = c.currentState();
                 c.setCurrentState(child.get(), false);
                 drawNested(c, {compound.get()});
                 c.setCurrentState(pRoot, false);
             });
         }},
    };
    for (const Case& k : cases)
    {
        std::size_t seenCount = 99;
        const int draws = compound->draws;
        updateWith([&](WzGsUpdateContext& c) {
            k.draw(c);
            seenCount = c.layerNodes().size();
        });
        EXPECT_EQ(compound->draws, draws + 1) << k.name;
        EXPECT_EQ(seenCount, 0u) << k.name;
    }
}

TEST_F(VectorizerModelBookkeepingTest, TheContextHoldsEachLayerNodeOnce)
{
    WzGsUpdateContext* pSeen = nullptr;
    updateWith([&](WzGsUpdateContext& c) {
        pSeen = &c;
        WzGsLayerNode* a = model->gsLayerNode(ids[0], view.get());
        WzGsLayerNode* b = model->gsLayerNode(ids[1], view.get());
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(c.addLayerNode(a));
        EXPECT_FALSE(c.addLayerNode(a));
        EXPECT_TRUE(c.addLayerNode(b));
        // No node: nothing held.
        EXPECT_FALSE(c.addLayerNode(nullptr));
        EXPECT_EQ(c.layerNodes().size(), 2u);
    });
    EXPECT_NE(pSeen, nullptr);
}
}  // namespace
}  // namespace gstest
