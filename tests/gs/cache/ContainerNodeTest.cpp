// Container nodes over hand-made drawables: listing in drawing order, removal,
// draw-order rebuild, per-viewport records, aborts and failing children,
// invalidation; the records' bookkeeping.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsFixture.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzTestSupport.h"

namespace gstest
{
namespace
{
// A drawable held by pointer: its box, the attribute flags it answers and a
// count of the times a node asked for its extents.
class CnChildDrawable : public WzGiDrawable
{
public:
    // As a database object does: its node forgets it.
    ~CnChildDrawable() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return attributes; }
    std::uint32_t subDrawableFlags() override { return entityFlag; }
    WzResult bounds(WzGeExtents3d& e) const override
    {
        ++boundsCalls;
        if (onBounds) onBounds();
        e = box;
        return 0;
    }

    WzGsCache* node = nullptr;
    std::uint32_t attributes = kDrawableIsAnEntity;
    std::uint32_t entityFlag = 1;
    WzGeExtents3d box;
    mutable int boundsCalls = 0;
    std::function<void()> onBounds;
};

// Draws its children (world draw) and, when the world draw answers false,
// the viewport children too.
class CnBlockDrawable : public CnChildDrawable
{
public:
    CnBlockDrawable() { attributes = kDrawableUsesNesting; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        ++worldDraws;
        for (WzGiDrawable* p : children) pWd->geometry().draw(p);
        return worldAnswer;
    }
    void subViewportDraw(WzGiViewportDraw* pVd) override
    {
        for (WzGiDrawable* p : viewportChildren) pVd->geometry().draw(p);
    }

    std::vector<WzGiDrawable*> children;
    std::vector<WzGiDrawable*> viewportChildren;
    bool worldAnswer = true;
    int worldDraws = 0;
};

WzGeExtents3d cnUnitBoxAt(double x, double y)
{
    return WzGeExtents3d(WzGePoint3d(x, y, 0), WzGePoint3d(x + 1, y + 1, 1));
}

class ContainerNodeTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        view = addView("v");
        children.resize(6);
        for (std::size_t i = 0; i < children.size(); ++i) children[i].box = cnUnitBoxAt(3.0 * double(i), -2.0 * double(i));
        container = static_cast<WzGsContainerNode*>(model->nodeForDrawable(&block));
    }
    void TearDown() override
    {
        model = nullptr;
        view = nullptr;
        GsTest::TearDown();
    }
    void draw(std::initializer_list<int> which)
    {
        block.children.clear();
        for (int i : which) block.children.push_back(&children[std::size_t(i)]);
    }
    void update(GsRecordingView* pView = nullptr)
    {
        GsCacheTestVectorizer vect;
        vect.pView = pView ? pView : view.get();
        WzGsUpdateRoot root(vect.pView, container);
        WzGsUpdateContext context(vect, root);
        configure(vect);
        container->update(context, nullptr, nullptr);
        errors = vect.errors;
    }
    std::vector<WzGsNode*> nodesOf(std::initializer_list<int> which)
    {
        std::vector<WzGsNode*> out;
        for (int i : which) out.push_back(WzGsNode::cast(children[std::size_t(i)].node));
        return out;
    }
    std::vector<WzGsNode*> list(GsRecordingView* pView = nullptr)
    {
        const std::uint32_t v = (pView ? pView : view.get())->viewportIndexFor(model.get());
        std::vector<WzGsNode*> out;
        for (WzGsEntityNode* p : container->drawList(v)) out.push_back(p);
        return out;
    }
    int modelEntityNodes() const
    {
        int n = 0;
        for (WzGsNode* p = model->firstNode(WzGsNode::kEntityNode); p; p = p->nextNode()) ++n;
        return n;
    }

    WzSmartPtr<GsRecordingView> view;
    WzGsBaseModelPtr model;
    WzStaticRxObject<CnBlockDrawable> block;
    std::vector<WzStaticRxObject<CnChildDrawable>> children;
    WzGsContainerNode* container = nullptr;
    std::function<void(GsCacheTestVectorizer&)> configure = [](GsCacheTestVectorizer&) {};
    std::vector<std::u16string> errors;
};

TEST_F(ContainerNodeTest, ListsChildrenInDrawingOrderAndSkipsThoseThatAreNoEntities)
{
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->nodeType(), WzGsNode::kContainerNode);
    children[2].attributes = 0;  // not an entity: no node
    children[4].entityFlag = 0;  // an entity that does not say so in its flags
    draw({3, 0, 2, 4, 1});
    update();
    EXPECT_EQ(children[2].node, nullptr);
    EXPECT_EQ(list(), nodesOf({3, 0, 4, 1}));
    EXPECT_EQ(modelEntityNodes(), 4);
    EXPECT_TRUE(WzGsNode::cast(children[4].node)->flags() & WzGsEntityNode::kNotEntity);
    EXPECT_FALSE(WzGsNode::cast(children[3].node)->flags() & WzGsEntityNode::kNotEntity);
    EXPECT_TRUE(container->flags() & WzGsNode::kChanged);
    // The container's extents are the union of its listed children's boxes.
    WzGeExtents3d ext;
    ASSERT_TRUE(container->extents(ext));
    EXPECT_TRUE(ext.minPoint().isEqualTo(WzGePoint3d(0, -8, 0)));
    EXPECT_TRUE(ext.maxPoint().isEqualTo(WzGePoint3d(13, 1, 1)));
    // Every child went into the spatial index of the record.
    WzGeExtents3d indexed;
    ASSERT_TRUE(container->getVpData(0, false)->spatialIndex->extents(indexed));
}

TEST_F(ContainerNodeTest, BlockDrawingItselfIsNotItsOwnChild)
{
    block.children = {&children[0], &block, &children[1]};
    update();
    EXPECT_EQ(list(), nodesOf({0, 1}));
    EXPECT_EQ(WzGsNode::cast(block.node), container);
    EXPECT_EQ(model->nodeForDrawable(&block), container);
}

TEST_F(ContainerNodeTest, SecondUpdateOfAnUnchangedContainerTouchesNoChild)
{
    draw({0, 1, 2});
    update();
    const int draws = block.worldDraws;
    ASSERT_EQ(children[1].boundsCalls, 1);
    update();
    update();
    EXPECT_EQ(block.worldDraws, draws);
    for (const auto& c : {&children[0], &children[1], &children[2]}) EXPECT_EQ(c->boundsCalls, 1);
}

TEST_F(ContainerNodeTest, RemovingTheFirstChildUnlinksAtOnceAMiddleOneAtTheNextUpdate)
{
    draw({0, 1, 2, 3});
    update();
    container->removeChildNode(WzGsNode::cast(children[0].node));
    EXPECT_EQ(list(), nodesOf({1, 2, 3}));
    EXPECT_EQ(container->getVpData(0, false)->entityCount, 3u);

    WzGsNode* pMiddle = WzGsNode::cast(children[2].node);
    container->removeChildNode(pMiddle);
    EXPECT_TRUE(pMiddle->flags() & WzGsEntityNode::kMarkedErased);
    EXPECT_EQ(list(), nodesOf({1, 2, 3}));
    EXPECT_EQ(container->getVpData(0, false)->erasedCount, 1);

    const int before = modelEntityNodes();
    draw({1, 3});
    update();
    EXPECT_EQ(list(), nodesOf({1, 3}));
    // No other list held it: the model deleted the node and the drawable forgot it.
    EXPECT_EQ(modelEntityNodes(), before - 1);
    EXPECT_EQ(children[2].node, nullptr);
    EXPECT_EQ(container->getVpData(0, false)->erasedCount, 0);
}

TEST_F(ContainerNodeTest, UnerasedChildGoesFirstAndTheNextUpdateRestoresDrawingOrder)
{
    draw({0, 1, 2});
    update();
    // Child 5 comes back under the block between 0 and 1.
    draw({0, 5, 1, 2});
    container->addChildNode(&children[5], nullptr, true);
    EXPECT_EQ(list(), nodesOf({5, 0, 1, 2}));
    EXPECT_TRUE(WzGsNode::cast(children[5].node)->flags() & WzGsEntityNode::kPlaceByDrawOrder);
    update();
    EXPECT_EQ(list(), nodesOf({0, 5, 1, 2}));
    EXPECT_FALSE(WzGsNode::cast(children[5].node)->flags() & WzGsEntityNode::kPlaceByDrawOrder);
    EXPECT_EQ(container->getVpData(0, false)->entityCount, 4u);
}

TEST_F(ContainerNodeTest, ChildDrawnTwiceIsListedOnceAndTheRebuildMakesNoCycle)
{
    draw({0, 1, 0, 2});
    update();
    EXPECT_EQ(list(), nodesOf({0, 1, 2}));
    draw({0, 5, 1, 0, 2, 1});
    container->addChildNode(&children[5], nullptr, true);
    update();
    EXPECT_EQ(list(), nodesOf({0, 5, 1, 2}));
    // The list ends: the last node links nowhere.
    auto* pLast = static_cast<WzGsEntityNode*>(WzGsNode::cast(children[2].node));
    EXPECT_EQ(pLast->nextEntity(0), nullptr);
    EXPECT_EQ(container->getVpData(0, false)->entityCount, 4u);

    // A node the block no longer draws drops out of the list at the rebuild.
    draw({5, 2});
    container->addChildNode(&children[3], nullptr, true);
    draw({3, 5, 2});
    update();
    EXPECT_EQ(list(), nodesOf({3, 5, 2}));
    EXPECT_FALSE(WzGsNode::cast(children[1].node)->flags() & WzGsEntityNode::kInList);
}

TEST_F(ContainerNodeTest, WorldDrawAnsweringFalseGivesEachViewportItsOwnRecord)
{
    WzSmartPtr<GsRecordingView> second = addView("w");
    block.worldAnswer = false;
    draw({0, 1});
    block.viewportChildren = {&children[4]};
    update();
    update(second.get());
    EXPECT_TRUE(container->flags() & WzGsContainerNode::kPerViewport);
    EXPECT_EQ(container->vpDataCount(), 2u);
    EXPECT_EQ(list(), nodesOf({0, 1, 4}));
    EXPECT_EQ(list(second.get()), nodesOf({0, 1, 4}));
    // One node per drawable, linked in both lists.
    EXPECT_EQ(modelEntityNodes(), 3);
    EXPECT_GE(static_cast<WzGsEntityNode*>(WzGsNode::cast(children[0].node))->linkCount(), 2u);
    // A block that draws everything in its world draw stays shared.
    WzStaticRxObject<CnBlockDrawable> plain;
    plain.children = {&children[5]};
    auto* shared = static_cast<WzGsContainerNode*>(model->nodeForDrawable(&plain));
    GsCacheTestVectorizer vect;
    vect.pView = second.get();
    WzGsUpdateRoot root(vect.pView, shared);
    WzGsUpdateContext context(vect, root);
    shared->update(context, nullptr, nullptr);
    EXPECT_FALSE(shared->flags() & WzGsContainerNode::kPerViewport);
    EXPECT_EQ(shared->vpDataCount(), 1u);
}

TEST_F(ContainerNodeTest, AbortOnTheThirdChildInvalidatesItAndTheRestForTheView)
{
    draw({0, 1, 2, 3, 4});
    GsCacheTestVectorizer* pVect = nullptr;
    configure = [&](GsCacheTestVectorizer& v) { pVect = &v; };
    children[2].onBounds = [&] { pVect->abortNow = true; };
    update();
    const std::uint32_t v = view->viewportIndexFor(model.get());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<WzGsEntityNode*>(WzGsNode::cast(children[std::size_t(i)].node))->isValidFor(v), i < 2) << i;
    EXPECT_EQ(children[3].boundsCalls, 0);
    ASSERT_LT(v, container->vpAwareness().size());
    const std::uint32_t aware = container->vpAwareness()[v];
    EXPECT_EQ(aware & 0x7FFFFFFFu, 0x1FFFFFFFu);
    EXPECT_TRUE(aware & WzGsContainerNode::kChildrenInvalid);
}

TEST_F(ContainerNodeTest, FailingChildIsReportedWhileItsSiblingsUpdate)
{
    draw({0, 1, 2});
    children[1].onBounds = [] { throw WzError(eInvalidInput); };
    update();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(children[0].boundsCalls, 1);
    EXPECT_EQ(children[2].boundsCalls, 1);
    EXPECT_TRUE(static_cast<WzGsEntityNode*>(WzGsNode::cast(children[2].node))->isValidFor(view->viewportIndexFor(model.get())));
}

TEST_F(ContainerNodeTest, InvalidationForAViewMarksOnlyWhatTheMaskMeets)
{
    draw({0, 1});
    update();
    const std::uint32_t v = view->viewportIndexFor(model.get());
    container->setChildrenAwareness(v, 0x8);
    container->setChildrenValid(true, std::int32_t(v));
    const int draws = block.worldDraws;

    container->invalidate(nullptr, view.get(), 0x10);
    EXPECT_EQ(container->vpAwareness()[v], 0x8u);
    container->invalidate(nullptr, view.get(), 0x20000);
    EXPECT_EQ(container->vpAwareness()[v], 0x9FFFFFFFu);
    // The lists stay: the next update regenerates the children, not the list.
    update();
    EXPECT_EQ(block.worldDraws, draws);
    EXPECT_EQ(children[0].boundsCalls, 2);

    // Without a view every list goes; the nodes stay in the model, unlisted.
    container->invalidate(nullptr, nullptr, 0);
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(modelEntityNodes(), 2);
    for (int i : {0, 1})
    {
        const auto* p = static_cast<WzGsEntityNode*>(WzGsNode::cast(children[std::size_t(i)].node));
        EXPECT_FALSE(p->flags() & (WzGsEntityNode::kInList | WzGsEntityNode::kInSpatialIndex));
    }
    update();
    EXPECT_EQ(block.worldDraws, draws + 1);
    EXPECT_EQ(list(), nodesOf({0, 1}));
}

TEST_F(ContainerNodeTest, DestroyDeletesTheListedChildren)
{
    draw({0, 1, 2});
    update();
    container->destroy();
    EXPECT_EQ(modelEntityNodes(), 0);
    for (int i : {0, 1, 2}) EXPECT_EQ(children[std::size_t(i)].node, nullptr);
    EXPECT_TRUE(list().empty());
}

TEST_F(ContainerNodeTest, RecordsAndAwarenessBookkeeping)
{
    // A new container shares one record among every viewport.
    EXPECT_EQ(container->vpDataCount(), 1u);
    EXPECT_EQ(container->getVpData(0, true), container->getVpData(7, true));
    WzGeExtents3d ext;
    EXPECT_FALSE(container->extents(ext));
    EXPECT_EQ(ext.minPoint().x, 1e20);

    container->setChildrenValid(true, 5);
    ASSERT_EQ(container->vpAwareness().size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(container->vpAwareness()[std::size_t(i)], 0xFFFFFFFFu);
    EXPECT_EQ(container->vpAwareness()[5], 0x7FFFFFFFu);
    container->setChildrenAwareness(2, 0xFFFFFFFFu);
    EXPECT_EQ(container->vpAwareness()[2], 0xFFFFFFFFu);
    container->setChildrenAwareness(5, 0x40);
    EXPECT_EQ(container->vpAwareness()[5], 0x40u);
    EXPECT_FALSE(container->childrenRegenDraw(5));
    EXPECT_TRUE(container->childrenRegenDraw(2));
    EXPECT_TRUE(container->childrenRegenDraw(9));

    // Switched to per-viewport records: the shared one goes to the first
    // viewport asked for, later ones are new.
    WzGsContainerNode::VpData* pShared = container->getVpData(0, true);
    container->setFlagBits(WzGsContainerNode::kPerViewport, true);
    EXPECT_EQ(container->ensureVpData(3), pShared);
    EXPECT_EQ(container->vpDataCount(), 4u);
    EXPECT_EQ(container->getVpData(1, false), nullptr);
    WzGsContainerNode::VpData* pZero = container->ensureVpData(0);
    EXPECT_NE(pZero, pShared);
    EXPECT_TRUE(pZero->flags & WzGsContainerNode::VpData::kOwnViewport);

    container->setVpValid(3, true);
    EXPECT_FALSE(container->flags() & WzGsContainerNode::kAllValid);
    container->setVpValid(0, true);
    EXPECT_TRUE(container->flags() & WzGsContainerNode::kAllValid);
    container->clearVpValid();
    EXPECT_FALSE(container->flags() & WzGsContainerNode::kAllValid);
}

TEST_F(ContainerNodeTest, ViewStateSnapshotNeedsAFilledRecordAndASharedContainer)
{
    draw({0, 1});
    update();
    // No record of the model's views yet: nothing kept.
    container->saveViewState();
    EXPECT_FALSE(container->flags() & WzGsContainerNode::kViewStateSaved);
    model->attachView(view.get());
    const std::uint32_t v = view->viewportIndexFor(model.get());
    container->saveViewState();
    EXPECT_FALSE(container->flags() & WzGsContainerNode::kViewStateSaved) << "every record still empty";
    model->setViewPropsFlags(v, 0);
    container->saveViewState();
    EXPECT_TRUE(container->flags() & WzGsContainerNode::kViewStateSaved);
    // A valid container only forgets its awareness; its list stays.
    EXPECT_TRUE(container->vpAwareness().empty());
    EXPECT_EQ(list(), nodesOf({0, 1}));
    container->invalidate(nullptr, nullptr, 0);
    EXPECT_FALSE(container->flags() & WzGsContainerNode::kViewStateSaved);

    container->setFlagBits(WzGsContainerNode::kPerViewport, true);
    try
    {
        container->saveViewState();
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotApplicable);
    }
}

TEST_F(ContainerNodeTest, EntityLinksSplitPerViewportAndFoldBack)
{
    auto* a = static_cast<WzGsEntityNode*>(model->createNode(WzGsBaseModel::kEntityNode, &children[0], true));
    auto* b = static_cast<WzGsEntityNode*>(model->createNode(WzGsBaseModel::kEntityNode, &children[1], true));
    a->setNextEntity(7, b);  // one link serves every viewport
    a->setVpFlag(4, WzGsEntityNode::kInList, true);
    EXPECT_EQ(a->nextEntity(0), b);
    EXPECT_EQ(a->linkCount(), 1u);

    a->setViewportCount(3);
    EXPECT_EQ(a->linkCount(), 4u);
    EXPECT_EQ(a->nextEntity(0), b);
    EXPECT_TRUE(a->vpFlag(0, WzGsEntityNode::kInList));
    EXPECT_EQ(a->nextEntity(3), nullptr);
    EXPECT_FALSE(a->vpFlag(2, WzGsEntityNode::kInList));
    EXPECT_THROW(a->nextEntity(4), WzError);
    EXPECT_THROW(a->setVpFlag(9, WzGsEntityNode::kInList, true), WzError);
    a->setNextEntity(2, a);
    a->setVpFlag(0, WzGsEntityNode::kInList, false);
    a->setViewportCount(0);
    EXPECT_EQ(a->linkCount(), 1u);
    EXPECT_EQ(a->nextEntity(2), b) << "viewport 0's link is the one kept";
    EXPECT_FALSE(a->flags() & WzGsEntityNode::kInList);

    b->moveSingleLinkTo(2);
    EXPECT_EQ(b->linkCount(), 3u);
    EXPECT_EQ(b->nextEntity(0), nullptr);
}

TEST_F(ContainerNodeTest, ChildErasedFromTwoViewportListsIsDeletedWithTheLastList)
{
    WzSmartPtr<GsRecordingView> second = addView("w");
    block.worldAnswer = false;
    draw({0, 1, 2});
    update();
    update(second.get());
    WzGsNode* pMiddle = WzGsNode::cast(children[1].node);
    container->removeChildNode(pMiddle);
    EXPECT_EQ(list(), nodesOf({0, 1, 2}));
    EXPECT_EQ(list(second.get()), nodesOf({0, 1, 2}));
    draw({0, 2});
    // One update purges every record: the node is unlinked from the first
    // list while the second still holds it, and deleted with the second.
    update();
    EXPECT_EQ(list(), nodesOf({0, 2}));
    EXPECT_EQ(list(second.get()), nodesOf({0, 2}));
    EXPECT_EQ(children[1].node, nullptr);
    EXPECT_EQ(modelEntityNodes(), 2);
    update(second.get());
    EXPECT_EQ(list(second.get()), nodesOf({0, 2}));
}

TEST_F(ContainerNodeTest, ChildErasedWhileTheRecordsWaitForTheirUpdateLeavesTheirLists)
{
    WzSmartPtr<GsRecordingView> second = addView("w");
    block.worldAnswer = false;
    draw({0, 1, 2});
    update();
    update(second.get());
    // Both views show the block, as their root nodes count it.
    container->addViewUse(view->viewportIndexFor(model.get()));
    container->addViewUse(second->viewportIndexFor(model.get()));
    // An addition to a container that both views show only marks its
    // records stale: the lists stay as they are.
    draw({0, 1, 2, 3});
    model->handleAdded(&children[3], &block, 0);
    ASSERT_FALSE(container->flags() & WzGsContainerNode::kAllValid);
    WzGsNode* pMiddle = WzGsNode::cast(children[1].node);
    model->handleErased(&children[1], &block);
    EXPECT_EQ(children[1].node, nullptr);
    // Both lists still link it: it lives until they drop it.
    ASSERT_TRUE(model->listsNode(pMiddle));
    draw({0, 2, 3});
    update();
    update(second.get());
    EXPECT_EQ(list(), nodesOf({0, 2, 3}));
    EXPECT_EQ(list(second.get()), nodesOf({0, 2, 3}));
    // The purge of the first update deleted it.
    EXPECT_EQ(modelEntityNodes(), 3);
}

TEST_F(ContainerNodeTest, ClassIsRegisteredOnceWithTheModule)
{
    ASSERT_NE(WzGsContainerNode::desc(), nullptr);
    EXPECT_TRUE(WzGsContainerNode::desc()->className() == WzString(u"WzGsContainerNode"));
    EXPECT_EQ(container->dynamicClass(), WzGsContainerNode::desc());
    EXPECT_EQ(tryCast<WzGsContainerNode>(container).get(), container);
    EXPECT_THROW(WzGsContainerNode::rxInit(), WzError);
}

// Every node class descends from the node base and the cache a drawable
// holds, both registered under their names, so that a node found in a
// drawable's slot is known by its class.
TEST_F(ContainerNodeTest, NodeClassesDescendFromTheRegisteredNodeBaseAndCache)
{
    draw({1, 0});
    update();
    ASSERT_NE(WzGsCache::desc(), nullptr);
    ASSERT_NE(WzGsNode::desc(), nullptr);
    EXPECT_TRUE(WzGsCache::desc()->className() == WzString(u"WzGsCache"));
    EXPECT_TRUE(WzGsNode::desc()->className() == WzString(u"WzGsNode"));
    EXPECT_EQ(WzGsCache::desc()->parentClass(), WzRxObject::desc());
    EXPECT_EQ(WzGsNode::desc()->parentClass(), WzGsCache::desc());
    EXPECT_EQ(WzGsContainerNode::desc()->parentClass(), WzGsNode::desc());
    // Found by name in the class dictionary.
    const WzRxDictionaryPtr classes = rxClassDictionary();
    ASSERT_TRUE(classes);
    EXPECT_EQ(classes->getAt(WzString(u"WzGsNode")).get(), WzGsNode::desc());
    EXPECT_EQ(classes->getAt(WzString(u"WzGsCache")).get(), WzGsCache::desc());
    // An entity node and the container, by their classes.
    for (WzGsNode* p : {static_cast<WzGsNode*>(container), WzGsNode::cast(children[1].node)})
    {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->dynamicClass()->isDerivedFrom(WzGsNode::desc()));
        EXPECT_TRUE(p->dynamicClass()->isDerivedFrom(WzGsCache::desc()));
        EXPECT_EQ(tryCast<WzGsNode>(p).get(), p);
        EXPECT_EQ(tryCast<WzGsCache>(p).get(), p);
    }
    ASSERT_NE(WzGsEntityNode::desc(), nullptr);
    EXPECT_EQ(WzGsEntityNode::desc()->parentClass(), WzGsNode::desc());
    EXPECT_EQ(WzGsNode::cast(children[1].node)->dynamicClass(), WzGsEntityNode::desc());
    EXPECT_NE(tryCast<WzGsEntityNode>(WzGsNode::cast(children[1].node)).get(), nullptr);
    EXPECT_FALSE(hasProtocol<WzGsContainerNode>(WzGsNode::cast(children[1].node)));
    EXPECT_THROW(WzGsNode::rxInit(), WzError);
}

TEST_F(ContainerNodeTest, HighlightedChildrenCountInTheSharedRecord)
{
    EXPECT_TRUE(container->highlightChildren(2, true, false));
    EXPECT_TRUE(container->isHighlighted());
    EXPECT_FALSE(container->highlightChildren(1, false, false));
    EXPECT_TRUE(container->isHighlighted());
    EXPECT_TRUE(container->highlightChildren(1, false, false));
    EXPECT_FALSE(container->isHighlighted());
    EXPECT_FALSE(container->highlightChildren(1, false, false));
}
TEST_F(ContainerNodeTest, NeedsUpdateFollowsTheModelsAwarenessOfTheViewport)
{
    // The model's flags of a view slot past its records are not there to read.
    EXPECT_EQ(wztest::thrownCode([&] { model->viewPropsFlags(model->numViewProps() + 3); }), eInvalidIndex);
    container->setChildrenValid(true, 3);
    container->setChildrenAwareness(3, 0x24);
    model->setViewPropsFlags(3, 0x10);
    // A state sharing no bit with the model's flags for the viewport keeps
    // the children; one sharing a bit (whatever else differs) updates them.
    struct Case
    {
        std::uint32_t modelFlags;
        bool needsUpdate;
    };
    const Case cases[] = {{0x10, false}, {0x4, true}, {0x20, true}, {0x1003, false}, {0x24, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.modelFlags);
        model->setViewPropsFlags(3, c.modelFlags);
        EXPECT_EQ(container->childrenRegenDraw(3), c.needsUpdate);
    }
    // The top bit of the state marks it invalid whatever the model says.
    model->setViewPropsFlags(3, 0);
    container->setChildrenValid(false, 3);
    EXPECT_TRUE(container->childrenRegenDraw(3));
}

// A database drawable the open function of the next test hands out.
class CnDbDrawable : public CnChildDrawable
{
public:
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(reinterpret_cast<WzDbStub*>(0x500)); }
};
CnDbDrawable* s_pCnDb = nullptr;

TEST_F(ContainerNodeTest, NodeDrawableComesThroughTheModelsOpenFunction)
{
    // A drawable held by pointer is the node's own.
    EXPECT_EQ(container->underlyingDrawable().get(), &block);
    // A database drawable opens through the model's function; none without one.
    WzStaticRxObject<CnDbDrawable> db;
    s_pCnDb = &db;
    WzGsNode* pNode = model->nodeForDrawable(&db);
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->persistentId().stub(), db.id().stub());
    model->setOpenDrawableFn(nullptr);
    EXPECT_FALSE(pNode->underlyingDrawable());
    model->setOpenDrawableFn([](WzDbObjectId i) {
        return i.stub() == s_pCnDb->id().stub() ? WzGiDrawablePtr(s_pCnDb) : WzGiDrawablePtr();
    });
    EXPECT_EQ(pNode->underlyingDrawable().get(), &db);
    // Discarded while it can still be opened: the drawable forgets its node.
    model->discardNode(pNode);
    EXPECT_EQ(db.node, nullptr);
    model->setOpenDrawableFn(nullptr);
    s_pCnDb = nullptr;
}

}  // namespace
}  // namespace gstest
