// The model told of added, modified and erased drawables: containers gain
// and lose children, a modified child is recorded again alone, an erased
// middle child waits in its list undrawn, a changed kind makes a new node,
// changed layers are listed once; the view records of the model.

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiLayerTraits.h"
#include "gi/WzGiMaterialTraits.h"
#include "gi/WzGiPathNode.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLightNode.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "runtime/objects/WzRxDictionary.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "support/WzTestSupport.h"

namespace gstest
{
// A drawable held by pointer that keeps its node; its kind can change.
class NtDrawable : public WzGiDrawable
{
public:
    ~NtDrawable() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    DrawableType drawableType() const override { return type; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return attributes; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        ++draws;
        if (line)
        {
            const WzGePoint3d p[2] = {{x, 0, 0}, {x + 4, 4, 0}};
            pWd->geometry().polyline(2, p, nullptr, -1);
        }
        for (WzGiDrawable* p : children) pWd->geometry().draw(p);
        return true;
    }

    std::vector<WzGiDrawable*> children;
    std::uint32_t attributes = kDrawableIsAnEntity;
    DrawableType type = kGeometry;
    bool line = true;
    double x = 0.0;
    WzGsCache* node = nullptr;
    int draws = 0;
};
using NtDrawablePtr = WzSmartPtr<NtDrawable>;

namespace
{
// Stands for a layer node of the model.
class NtLayerNode : public WzGsNode
{
public:
    explicit NtLayerNode(WzGsModel* pModel) : m_pModel(pModel) {}
    WzGsModel* model() const override { return m_pModel; }
    NodeType nodeType() const override { return kLayerNode; }
    void invalidate(WzGsContainerNode*, WzGsViewImpl*, std::uint32_t) override { ++invalidations; }
    int invalidations = 0;

private:
    WzGsModel* m_pModel;
};
}  // namespace

// A path element over a drawable held by pointer.
class NtPath : public WzGiPathNode
{
public:
    NtPath(const WzGiDrawable* pDrawable, const NtPath* pParent, std::int64_t marker)
        : m_pDrawable(pDrawable), m_pParent(pParent), m_marker(marker)
    {
    }
    const WzGiPathNode* parent() const override { return m_pParent; }
    WzDbObjectId persistentDrawableId() const override { return WzDbObjectId(); }
    const WzGiDrawable* transientDrawable() const override { return m_pDrawable; }
    std::int64_t selectionMarker() const override { return m_marker; }

private:
    const WzGiDrawable* m_pDrawable;
    const NtPath* m_pParent;
    std::int64_t m_marker;
};

class ModelNotificationsTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        view->displayLists = true;
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        block = NtDrawablePtr(WzRxObjectImpl<NtDrawable>::createObject());
        block->attributes = WzGiDrawable::kDrawableUsesNesting;
        block->line = false;
        for (int k = 0; k < 5; ++k) addChild(-45.0 + 10.0 * k);
        view->addDrawable(block.get(), model.get());
    }
    void TearDown() override
    {
        view->eraseAllDrawables();
        children.clear();
        block = nullptr;
        model = nullptr;
        VectorizerTest::TearDown();
    }
    NtDrawable* addChild(double x)
    {
        children.push_back(NtDrawablePtr(WzRxObjectImpl<NtDrawable>::createObject()));
        children.back()->x = x;
        block->children.push_back(children.back().get());
        return children.back().get();
    }
    void frame()
    {
        view->primitives().clear();
        device->update();
    }
    std::size_t lines() const
    {
        std::size_t n = 0;
        for (const GsPrimitive& p : view->primitives()) n += p.kind == "polyline" ? 1 : 0;
        return n;
    }
    WzGsContainerNode* container() const { return static_cast<WzGsContainerNode*>(WzGsNode::cast(block->node)); }

    WzGsBaseModelPtr model;
    NtDrawablePtr block;
    std::vector<NtDrawablePtr> children;
};

TEST_F(ModelNotificationsTest, AModifiedChildAloneIsRecordedAgain)
{
    view->invalidate();
    frame();
    ASSERT_EQ(lines(), 5u);
    const std::uint64_t recorded = model->recordingCount;
    children[2]->x = 20;
    model->onModified(children[2].get(), block.get());
    EXPECT_FALSE(view->isValid());
    frame();
    EXPECT_EQ(model->recordingCount, recorded + 1);
    // The moved child is drawn where it is now.
    bool moved = false;
    for (const GsPrimitive& p : view->primitives())
        if (p.kind == "polyline" && std::fabs(p.points[0].x - (2 * 20 + 100)) < 1e-9) moved = true;
    EXPECT_TRUE(moved);
}

TEST_F(ModelNotificationsTest, AnErasedMiddleChildWaitsInItsListUndrawn)
{
    view->invalidate();
    frame();
    WzGsNode* pNode = WzGsNode::cast(children[2]->node);
    ASSERT_NE(pNode, nullptr);
    block->children.erase(block->children.begin() + 2);
    model->onErased(children[2].get(), block.get());
    // Its drawable no longer holds it; the node waits with its erased mark.
    EXPECT_EQ(children[2]->node, nullptr);
    EXPECT_TRUE(model->listsNode(pNode));
    EXPECT_TRUE(pNode->flags() & WzGsEntityNode::kMarkedErased);
    // Only the erased child's region is redrawn: nothing is in it now.
    view->primitives().clear();
    view->screenPass();
    EXPECT_EQ(lines(), 0u);
    device->clearInvalidRects(kGsAllOverlays);
    view->primitives().clear();
    view->screenPass();
    EXPECT_EQ(lines(), 4u);
    // The next update lets it go.
    view->invalidate();
    frame();
    EXPECT_EQ(lines(), 4u);
    EXPECT_FALSE(model->listsNode(pNode));
}

TEST_F(ModelNotificationsTest, ChildrenErasedAndGoneBeforeAnAdditionLeaveTheListInOrder)
{
    // Children erased (and their drawables destroyed) from the front, the end or everywhere, then one added
    // before the next full frame: what plays is the rest in order, then the new child.
    const std::vector<std::vector<int>> cases = {{4}, {0}, {0, 4}, {1, 3}, {0, 1, 2, 3, 4}, {4, 3}};
    for (const std::vector<int>& erased : cases)
    {
        std::string what;
        for (int k : erased) what += std::to_string(k) + " ";
        view->eraseAllDrawables();
        block->children.clear();
        children.clear();
        for (int k = 0; k < 5; ++k) addChild(-45.0 + 10.0 * k);
        view->addDrawable(block.get(), model.get());
        view->invalidate();
        frame();
        ASSERT_EQ(lines(), 5u) << what;
        std::vector<WzGsNode*> nodes;
        for (int k : erased)
        {
            NtDrawable* p = children[std::size_t(k)].get();
            nodes.push_back(WzGsNode::cast(p->node));
            block->children.erase(std::find(block->children.begin(), block->children.end(), p));
            model->onErased(p, block.get());
        }
        for (int k : erased) children[std::size_t(k)] = nullptr;
        NtDrawable* pNew = addChild(35);
        model->onAdded(pNew, block.get());
        for (int round = 0; round < 2; ++round)
        {
            view->invalidate();
            frame();
            std::vector<double> xs;
            for (const GsPrimitive& p : view->primitives())
                if (p.kind == "polyline") xs.push_back((p.points[0].x - 100.0) / 2.0);
            std::vector<double> expected;
            for (int k = 0; k < 5; ++k)
                if (std::find(erased.begin(), erased.end(), k) == erased.end()) expected.push_back(-45.0 + 10.0 * k);
            expected.push_back(35);
            EXPECT_EQ(xs, expected) << what << round;
            // A gone node's address may serve a node made since, so only addresses no live child's node
            // holds tell that the model let the gone ones go.
            std::vector<const WzGsNode*> live;
            for (const auto& c : children)
                if (c) live.push_back(WzGsNode::cast(c->node));
            live.push_back(WzGsNode::cast(pNew->node));
            for (WzGsNode* n : nodes)
            {
                if (std::find(live.begin(), live.end(), n) == live.end())
                {
                    EXPECT_FALSE(model->listsNode(n)) << what;
                }
            }
        }
    }
}

TEST_F(ModelNotificationsTest, AnAddedChildJoinsAValidContainer)
{
    view->invalidate();
    frame();
    NtDrawable* pNew = addChild(30);
    model->onAdded(pNew, block.get());
    ASSERT_NE(WzGsNode::cast(pNew->node), nullptr);
    view->invalidate();
    frame();
    EXPECT_EQ(lines(), 6u);
}

TEST_F(ModelNotificationsTest, AChildWhoseKindChangedGetsANewNode)
{
    view->invalidate();
    frame();
    NtDrawable& c = *children[1];
    WzGsNode* pBefore = WzGsNode::cast(c.node);
    ASSERT_NE(pBefore, nullptr);
    EXPECT_FALSE(model->nodeNeedsRecreate(pBefore, &c));
    c.type = WzGiDrawable::DrawableType(1);  // a distant light
    EXPECT_TRUE(model->nodeNeedsRecreate(pBefore, &c));
    model->onModified(&c, block.get());
    // Erased and added again: a node in the container, the old one marked.
    ASSERT_NE(WzGsNode::cast(c.node), nullptr);
    EXPECT_NE(WzGsNode::cast(c.node), pBefore);
    view->invalidate();
    frame();
    EXPECT_EQ(lines(), 5u);
}

namespace
{
// A drawable that hands layer traits (as a layer does) or material traits
// (as a material does) to traits that take them, or neither.
class NtTraitsDrawable : public NtDrawable
{
public:
    enum Hands
    {
        kNothing,
        kLayerTraits,
        kMaterialTraits
    };
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        if (hands == kLayerTraits)
            if (auto* p = dynamic_cast<WzGiLayerTraits*>(pTraits)) p->setLineWeight(13);
        if (hands == kMaterialTraits)
            if (auto* p = dynamic_cast<WzGiMaterialTraits*>(pTraits)) p->setAmbient(WzGiMaterialColorRecord());
        return attributes;
    }
    Hands hands = kNothing;
};
}  // namespace

TEST_F(ModelNotificationsTest, ANodeWhoseDrawableHandsOtherTraitsNowNoLongerFits)
{
    using H = NtTraitsDrawable;
    WzStaticRxObject<NtTraitsDrawable> entity, layer;
    WzGsNode* pEntityNode = model->createNode(WzGsBaseModel::kEntityNode, &entity, true);
    WzGsNode* pLayerNode = model->createNode(WzGsBaseModel::kLayerNode, &layer, true);
    ASSERT_EQ(pLayerNode->nodeType(), WzGsNode::kLayerNode);
    struct Row
    {
        H::Hands hands;
        bool entityUnfit, layerUnfit;
    };
    const Row rows[] = {{H::kNothing, false, true}, {H::kLayerTraits, true, false}, {H::kMaterialTraits, true, true}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(int(r.hands));
        entity.hands = layer.hands = r.hands;
        EXPECT_EQ(model->nodeNeedsRecreate(pEntityNode, &entity), r.entityUnfit);
        EXPECT_EQ(model->nodeNeedsRecreate(pLayerNode, &layer), r.layerUnfit);
    }
    // A container's node always fits.
    view->invalidate();
    frame();
    EXPECT_FALSE(model->nodeNeedsRecreate(container(), block.get()));
    model->discardNode(pEntityNode);
    model->discardNode(pLayerNode);

    // A child that became a layer leaves its container: no entity node is
    // made for it again.
    const auto pChild = WzSmartPtr<NtTraitsDrawable>(WzRxObjectImpl<NtTraitsDrawable>::createObject());
    pChild->x = 30;
    block->children.push_back(pChild.get());
    model->onAdded(pChild.get(), block.get());
    view->invalidate();
    frame();
    ASSERT_EQ(lines(), 6u);
    ASSERT_NE(pChild->node, nullptr);
    pChild->hands = H::kLayerTraits;
    pChild->attributes = 0;
    model->onModified(pChild.get(), block.get());
    EXPECT_EQ(pChild->node, nullptr);
    view->invalidate();
    frame();
    EXPECT_EQ(lines(), 5u);
    block->children.pop_back();
}

TEST_F(ModelNotificationsTest, ALayerModifiedTwiceIsListedOnceAndErasingUnlistsIt)
{
    view->invalidate();
    frame();
    NtLayerNode layer(model.get());
    WzStaticRxObject<NtDrawable> layerDrawable;
    layerDrawable.node = &layer;
    model->onModified(&layerDrawable, nullptr);
    model->onModified(&layerDrawable, nullptr);
    ASSERT_EQ(model->changedLayers().size(), 1u);
    EXPECT_TRUE(layer.flags() & WzGsBaseModel::kLayerOnChangedList);
    const WzGsViewPropsRecord* pRecord = model->viewPropsRecord(view->viewportIndexFor(model.get()));
    ASSERT_NE(pRecord, nullptr);
    EXPECT_TRUE(pRecord->changeFlags & 0x80000000u);
    model->onErased(&layerDrawable, nullptr);
    EXPECT_TRUE(model->changedLayers().empty());
    EXPECT_EQ(layerDrawable.node, nullptr);
    // Listed again and processed: invalidated for all views, unlisted.
    layerDrawable.node = &layer;
    model->onModified(&layerDrawable, nullptr);
    model->processChangedLayers();
    EXPECT_TRUE(model->changedLayers().empty());
    EXPECT_EQ(layer.invalidations, 1);
    EXPECT_FALSE(layer.flags() & WzGsBaseModel::kLayerOnChangedList);
    layerDrawable.node = nullptr;
}

TEST_F(ModelNotificationsTest, ViewRecordsComeBackWithEveryChangeAfterTheyAreErased)
{
    view->invalidate();
    frame();
    const std::uint32_t i = view->viewportIndexFor(model.get());
    ASSERT_NE(model->viewPropsRecord(i), nullptr);
    // New: everything changed, until the next pass finds the view as it was.
    EXPECT_EQ(model->viewPropsRecord(i)->changeFlags, 0x1FFFFFFFu);
    view->invalidate();
    frame();
    EXPECT_EQ(model->viewPropsRecord(i)->changeFlags, 0u);
    model->invalidate(2);
    EXPECT_EQ(model->viewPropsRecordCount(), 0u);
    model->checkViewProps(view.get());
    ASSERT_NE(model->viewPropsRecord(i), nullptr);
    EXPECT_EQ(model->viewPropsRecord(i)->changeFlags, 0x1FFFFFFFu);
    EXPECT_EQ(wztest::thrownCode([&] { model->invalidate(5); }), eInvalidInput);
}

TEST_F(ModelNotificationsTest, ACameraTargetChangeKeepsTheStoredRecord)
{
    view->invalidate();
    frame();
    const std::uint32_t i = view->viewportIndexFor(model.get());
    const WzGePoint3d target = model->viewPropsRecord(i)->target;
    view->setView(WzGePoint3d(3, 1, 10), WzGePoint3d(3, 1, 0), WzGeVector3d(0, 1, 0), 100, 100);
    model->checkViewProps(view.get());
    // Not replaced: the stored target stays; only the mapping of the lists
    // to the device counts as changed.
    EXPECT_TRUE(model->viewPropsRecord(i)->target.isEqualTo(target));
    EXPECT_EQ(model->viewPropsRecord(i)->changeFlags, std::uint32_t(kGsPropWorldToEye));
    // A render mode change replaces it.
    view->setMode(WzGsView::kHiddenLine);
    model->checkViewProps(view.get());
    EXPECT_TRUE(model->viewPropsRecord(i)->changeFlags & kGsPropRenderMode);
    EXPECT_TRUE(model->viewPropsRecord(i)->target.isEqualTo(WzGePoint3d(3, 1, 0)));
}

TEST_F(ModelNotificationsTest, InvalidatingTheViewDropsItsRecordings)
{
    view->invalidate();
    frame();
    const std::uint64_t recorded = model->recordingCount;
    model->invalidateViewNodes(view.get(), kGsPropEverything);
    EXPECT_EQ(model->viewPropsRecord(view->viewportIndexFor(model.get())), nullptr);
    view->invalidate();
    frame();
    EXPECT_EQ(lines(), 5u);
    EXPECT_EQ(model->recordingCount, recorded + 5);
}
TEST_F(ModelNotificationsTest, RandomChangesKeepThePlayedViewsEqualToDrawingDirectly)
{
    // Two views of the model and, over the same device, two views drawing
    // the block without model, each pair with one camera.
    const WzSmartPtr<GsVectorView> second = addVectorView();
    second->addDrawable(block.get(), model.get());
    WzSmartPtr<GsVectorView> direct[2] = {addVectorView(), addVectorView()};
    for (const auto& v : direct) v->addDrawable(block.get(), nullptr);
    GsVectorView* pairs[2][2] = {{view.get(), direct[0].get()}, {second.get(), direct[1].get()}};
    for (auto& pair : pairs)
        for (GsVectorView* v : pair) v->displayLists = true;
    device->onSize(WzGsDCRect{{0, 200}, {200, 0}});
    std::mt19937 random(61);
    auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
    for (int step = 0; step < 200; ++step)
    {
        SCOPED_TRACE(step);
        switch (random() % 7)
        {
        case 0:
            if (!block->children.empty())
            {
                auto* pChild = static_cast<NtDrawable*>(block->children[pick(block->children.size())]);
                pChild->x = double(int(random() % 90) - 45);
                model->onModified(pChild, block.get());
            }
            break;
        case 1:
        {
            NtDrawable* pNew = addChild(double(int(random() % 90) - 45));
            model->onAdded(pNew, block.get());
            break;
        }
        case 2:
            if (!block->children.empty())
            {
                const std::size_t k = pick(block->children.size());
                WzGiDrawable* pGone = block->children[k];
                block->children.erase(block->children.begin() + std::ptrdiff_t(k));
                model->onErased(pGone, block.get());
            }
            break;
        case 3:
        case 4:
        {
            // The camera of one pair, either.
            const double cx = double(int(random() % 20) - 10), cy = double(int(random() % 20) - 10);
            const double field = 60.0 + double(random() % 80);
            for (GsVectorView* v : pairs[random() % 2 == 0 ? 0 : 1])
                v->setView(WzGePoint3d(cx, cy, 10), WzGePoint3d(cx, cy, 0), WzGeVector3d(0, 1, 0), field, field);
            break;
        }
        case 5:
        {
            const std::int32_t mode = (random() % 2) ? WzGsView::kHiddenLine : WzGsView::k2DOptimized;
            for (GsVectorView* v : pairs[random() % 2]) v->setMode(mode);
            break;
        }
        default: break;
        }
        for (auto& pair : pairs)
            for (GsVectorView* v : pair)
            {
                v->primitives().clear();
                v->invalidate();
            }
        device->update();
        for (auto& pair : pairs)
        {
            std::vector<GsPrimitive> a = pair[0]->primitives();
            std::vector<GsPrimitive> b = pair[1]->primitives();
            // Children wholly off the view are not played: what lies on the
            // device's 200 pixels across must be the same.
            for (std::vector<GsPrimitive>* p : {&a, &b})
                p->erase(std::remove_if(p->begin(), p->end(),
                                        [](const GsPrimitive& q)
                                        {
                                            double lo = 1e300, hi = -1e300;
                                            for (const WzGePoint3d& pt : q.points)
                                                lo = std::min(lo, pt.x), hi = std::max(hi, pt.x);
                                            return hi < 0.0 || lo > 200.0;
                                        }),
                         p->end());
            ASSERT_EQ(a.size(), b.size());
            // Out of 2D the children play in the index's order, not in the
            // drawing order: compared as sets there.
            if (pair[0]->mode() != WzGsView::k2DOptimized)
                for (std::vector<GsPrimitive>* p : {&a, &b})
                    std::sort(p->begin(), p->end(),
                              [](const GsPrimitive& l, const GsPrimitive& r)
                              {
                                  return l.points[0].x < r.points[0].x ||
                                         (l.points[0].x == r.points[0].x && l.points[0].y < r.points[0].y);
                              });
            for (std::size_t i = 0; i < a.size(); ++i)
            {
                ASSERT_EQ(a[i].points.size(), b[i].points.size()) << i;
                for (std::size_t k = 0; k < a[i].points.size(); ++k)
                    ASSERT_TRUE(a[i].points[k].isEqualTo(b[i].points[k], WzGeTolerance(1e-9, 1e-9))) << i;
            }
        }
    }
    for (const auto& v : direct) v->eraseAllDrawables();
    second->eraseAllDrawables();
}
TEST_F(ModelNotificationsTest, HighlightingAPathHighlightsTheWholeEntityAndPlaysItLast)
{
    view->invalidate();
    frame();
    const NtPath top(block.get(), nullptr, 0);
    const NtPath leaf(children[1].get(), &top, 0);
    const std::uint64_t recorded = model->recordingCount;
    model->highlight(leaf, true);
    WzGsNode* pNode = WzGsNode::cast(children[1]->node);
    EXPECT_TRUE(pNode->isHighlighted());
    EXPECT_TRUE(pNode->flags() & WzGsNode::kHighlightedAll);
    EXPECT_TRUE(container()->isHighlighted());
    // A device that does not redraw highlighting itself: the entity counts
    // as modified and is recorded again.
    view->invalidate();
    frame();
    EXPECT_EQ(model->recordingCount, recorded + 1);
    std::vector<double> xs;
    for (const GsPrimitive& p : view->primitives()) xs.push_back(p.points[0].x);
    ASSERT_EQ(xs.size(), 5u);
    EXPECT_DOUBLE_EQ(xs.back(), 2 * children[1]->x + 100);
    // Highlighting again changes nothing; off clears node and container.
    model->highlight(leaf, true);
    model->highlight(leaf, false);
    EXPECT_FALSE(pNode->isHighlighted());
    EXPECT_FALSE(container()->isHighlighted());
    // A device redrawing highlighting itself: only the area is redrawn.
    device->setFlags(device->flags() | kGsDeviceRedrawsHighlight);
    view->invalidate();
    frame();
    const std::uint64_t before = model->recordingCount;
    model->highlight(leaf, true);
    EXPECT_FALSE(device->invalidRects(device->overlayOf(model.get())).empty());
    frame();
    EXPECT_EQ(model->recordingCount, before);
    // Sub-entity markers need marker branches.
    const NtPath marked(children[2].get(), &top, 7);
    EXPECT_EQ(wztest::thrownCode([&] { model->highlight(marked, true); }), eNotImplementedYet);
    model->highlight(leaf, false);
}
}  // namespace gstest

namespace gstest
{
TEST_F(ModelNotificationsTest, ANodesRegionIsRedrawnOnlyWhereItsContainerIsShown)
{
    // A second view of the model shows another drawable; the first child
    // draws nothing.
    children[0]->line = false;
    const auto other = NtDrawablePtr(WzRxObjectImpl<NtDrawable>::createObject());
    const WzSmartPtr<GsVectorView> second = addVectorView();
    second->addDrawable(other.get(), model.get());
    view->invalidate();
    second->invalidate();
    frame();
    ASSERT_TRUE(view->isValid());
    ASSERT_TRUE(second->isValid());
    auto* pNode = static_cast<WzGsEntityNode*>(WzGsNode::cast(children[2]->node));
    const std::uint32_t overlay = device->overlayOf(model.get());
    ASSERT_TRUE(device->invalidRects(overlay).empty());
    model->invalidateNodeRegion(pNode, container(), true);
    // The child's line runs from device x 50 to 58; its neighbours' end at
    // 38 and begin at 70.
    const std::vector<WzGsDCRect> rects = device->invalidRects(overlay);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_LE(std::min(rects[0].m_min.x, rects[0].m_max.x), 50);
    EXPECT_GE(std::max(rects[0].m_min.x, rects[0].m_max.x), 58);
    EXPECT_GT(std::min(rects[0].m_min.x, rects[0].m_max.x), 38);
    EXPECT_LT(std::max(rects[0].m_min.x, rects[0].m_max.x), 70);
    EXPECT_FALSE(view->isValid());
    EXPECT_TRUE(second->isValid());
    EXPECT_FALSE(container()->flags() & WzGsNode::kChanged);
    // Unknown extents: the container in use is marked changed instead, or,
    // not asked to be, nothing is redrawn.
    frame();
    auto* pEmpty = static_cast<WzGsEntityNode*>(WzGsNode::cast(children[0]->node));
    ASSERT_FALSE(pEmpty->flags() & WzGsEntityNode::kExtentsValid);
    model->invalidateNodeRegion(pEmpty, container(), false);
    EXPECT_FALSE(container()->flags() & WzGsNode::kChanged);
    EXPECT_TRUE(view->isValid());
    // Held by no view by slot (a transient root): not marked.
    model->invalidateNodeRegion(pEmpty, container(), true);
    EXPECT_FALSE(container()->flags() & WzGsNode::kChanged);
    // In use, as a persistent root of a view is.
    container()->addViewUse(0);
    model->invalidateNodeRegion(pEmpty, container(), true);
    EXPECT_TRUE(container()->flags() & WzGsNode::kChanged);
    container()->releaseViewUse(0);
    second->eraseAllDrawables();
}
}  // namespace gstest

namespace gstest
{
// A node lighting the scene makes a view shaded above hidden line redraw
// whole, by either form of region invalidation; otherwise only its region.
TEST_F(ModelNotificationsTest, ANodeOwningLightsRedrawsShadedViewsWhole)
{
    struct Row
    {
        bool ownsLights;
        WzGsView::RenderMode mode;
        bool whole;
    };
    const Row rows[] = {
        {false, WzGsView::k2DOptimized, false},
        {false, WzGsView::kFlatShaded, false},
        {true, WzGsView::k2DOptimized, false},
        {true, WzGsView::kHiddenLine, false},
        {true, WzGsView::kFlatShaded, true},
        {true, WzGsView::kGouraudShadedWithWireframe, true},
    };
    const std::uint32_t overlay = device->overlayOf(model.get());
    for (const Row& r : rows)
        for (const bool byNode : {false, true})
        {
            const std::string what = std::to_string(int(r.mode)) + (r.ownsLights ? " lights" : "") +
                                     (byNode ? " node" : " drawable");
            view->setMode(r.mode);
            view->invalidate();
            frame();
            ASSERT_TRUE(device->invalidRects(overlay).empty()) << what;
            ASSERT_FALSE(view->flags() & kGsViewInvalid) << what;
            auto* pNode = static_cast<WzGsEntityNode*>(WzGsNode::cast(children[2]->node));
            ASSERT_NE(pNode, nullptr) << what;
            EXPECT_FALSE(pNode->isLight()) << what;
            pNode->setSecondFlags(WzGsEntityNode::kOwnsLights, r.ownsLights);
            if (byNode)
                model->invalidateNodeRegion(pNode, container(), true);
            else
                model->invalidateDrawableRegion(children[2].get(), block.get(), true);
            pNode->setSecondFlags(WzGsEntityNode::kOwnsLights, false);
            // The whole view, or only the child's line from device x 50 to 58.
            EXPECT_EQ((view->flags() & kGsViewInvalid) != 0, r.whole) << what;
            if (!r.whole)
            {
                const std::vector<WzGsDCRect> rects = device->invalidRects(overlay);
                ASSERT_EQ(rects.size(), 1u) << what;
                EXPECT_LE(std::min(rects[0].m_min.x, rects[0].m_max.x), 50) << what;
                EXPECT_GE(std::max(rects[0].m_min.x, rects[0].m_max.x), 58) << what;
                EXPECT_LT(std::abs(rects[0].m_max.x - rects[0].m_min.x), 40) << what;
            }
            EXPECT_FALSE(container()->flags() & WzGsNode::kChanged) << what;
        }

    // A drawable that becomes a light gets a light node, listed among the
    // container's lights.
    children[1]->type = WzGiDrawable::DrawableType(1);
    model->onModified(children[1].get(), block.get());
    view->invalidate();
    frame();
    auto* pLightKind = static_cast<WzGsEntityNode*>(WzGsNode::cast(children[1]->node));
    ASSERT_NE(pLightKind, nullptr);
    EXPECT_EQ(pLightKind->nodeType(), WzGsNode::kEntityNode);
    EXPECT_TRUE(pLightKind->isLight());
    const WzGsContainerNode::VpData* pRecord = container()->getVpData(0, false);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(std::count(pRecord->lights.begin(), pRecord->lights.end(), static_cast<WzGsLightNode*>(pLightKind)), 1);
    view->setMode(WzGsView::k2DOptimized);
}

TEST_F(ModelNotificationsTest, RecordingsKeptByASnapshotServeTheViewThatComesBackUnchanged)
{
    view->invalidate();
    frame();
    ASSERT_EQ(lines(), 5u);
    const std::vector<GsPrimitive> first = view->primitives();
    container()->saveViewState();
    ASSERT_TRUE(container()->flags() & WzGsContainerNode::kViewStateSaved);
    auto* pNode = static_cast<WzGsEntityNode*>(WzGsNode::cast(children[1]->node));
    EXPECT_FALSE(pNode->metafiles().holdsSomething());
    EXPECT_TRUE(pNode->reuseMetafiles().holdsSomething());
    EXPECT_EQ(model->keptForReuseCount, 5u);
    // The view as it was: every kept recording serves again, none is made.
    const std::uint64_t recorded = model->recordingCount;
    view->invalidate();
    frame();
    EXPECT_EQ(model->recordingCount, recorded);
    EXPECT_EQ(model->reusedCount, 5u);
    ASSERT_EQ(view->primitives().size(), first.size());
    for (std::size_t k = 0; k < first.size(); ++k)
    {
        const GsPrimitive& p = view->primitives()[k];
        EXPECT_EQ(p.kind, first[k].kind) << k;
        ASSERT_EQ(p.points.size(), first[k].points.size()) << k;
        for (std::size_t j = 0; j < p.points.size(); ++j) EXPECT_TRUE(p.points[j].isEqualTo(first[k].points[j])) << k;
    }
    // Dropping the snapshot lets the kept recordings go.
    container()->restoreViewState();
    EXPECT_FALSE(pNode->reuseMetafiles().holdsSomething());
    EXPECT_TRUE(pNode->metafiles().holdsSomething());

    // Lists made under another mapping of the view to the device do not
    // serve: the view that comes back zoomed records anew.
    container()->saveViewState();
    view->zoom(2.0);
    view->invalidate();
    frame();
    EXPECT_EQ(model->recordingCount, recorded + 5);
    EXPECT_EQ(model->reusedCount, 5u);
    container()->restoreViewState();
}
}  // namespace gstest

namespace gstest
{
namespace
{
// A database protocol by name (the database's class when it is registered)
// and a class of stand-in objects that answers it, for the time of a test.
class NtProtocol
{
public:
    NtProtocol(WzRxClass* pRegistered, const char16_t* protocolName, const char16_t* className, WzRxObject* pExtension)
        : m_pProtocol(pRegistered)
    {
        if (!m_pProtocol) m_pProtocol = m_pOwnProtocol = newRxClass(WzString(protocolName), WzRxObject::desc());
        m_pClass = newRxClass(WzString(className), WzRxObject::desc());
        m_pClass->addProtocolExtension(m_pProtocol, pExtension);
        resolveProtocolClasses();
    }
    ~NtProtocol()
    {
        m_pClass->removeProtocolExtension(m_pProtocol);
        releaseProtocolClasses();
        deleteRxClass(m_pClass);
        deleteRxClass(m_pOwnProtocol);
        resolveProtocolClasses();
    }
    NtProtocol(const NtProtocol&) = delete;
    NtProtocol& operator=(const NtProtocol&) = delete;
    WzRxClass* objectClass() const { return m_pClass; }

private:
    WzRxClass* m_pProtocol = nullptr;
    WzRxClass* m_pOwnProtocol = nullptr;
    WzRxClass* m_pClass = nullptr;
};

// An object of the stand-in class.
class NtProtocolObject : public NtDrawable
{
public:
    WzRxClass* dynamicClass() const override { return pClass; }
    WzRxClass* pClass = nullptr;
};

// Drawables the model opens by the handle of their id.
std::vector<std::pair<WzDbHandle, WzGiDrawable*>> g_ntById;
WzGiDrawablePtr ntOpenById(WzDbObjectId id)
{
    for (const auto& e : g_ntById)
        if (id.stub() && id.stub()->handle() == e.first) return WzGiDrawablePtr(e.second);
    return WzGiDrawablePtr();
}

// A draw-order table as the database's extension answers it: the block it
// orders.
class NtSortEntsPE : public WzDbBaseSortEntsPE
{
public:
    WzDbObjectId blockId(const WzRxObject*) const override { return block; }
    WzDbObjectId block;
};
}  // namespace

TEST_F(ModelNotificationsTest, AChangedDrawOrderTableRedrawsItsBlockInTheNewOrder)
{
    const WzSmartPtr<NtSortEntsPE> pPE = WzRxObjectImpl<NtSortEntsPE>::createObject();
    const NtProtocol protocol(WzDbBaseSortEntsPE::desc(), u"WzDbBaseSortEntsPE", u"NtSortEntsTable", pPE.get());
    // The block is opened by its id.
    WzDbStub stub(nullptr, WzDbHandle(0x77));
    pPE->block = WzDbObjectId(&stub);
    g_ntById = {{WzDbHandle(0x77), block.get()}};
    model->setOpenDrawableFn(&ntOpenById);
    const auto firstXs = [&]
    {
        std::vector<double> xs;
        for (const GsPrimitive& p : view->primitives())
            if (p.kind == "polyline") xs.push_back(p.points[0].x);
        return xs;
    };
    view->invalidate();
    frame();
    const std::vector<double> before = firstXs();
    ASSERT_EQ(before.size(), 5u);

    // The table now draws the block's entities the other way round.
    std::reverse(block->children.begin(), block->children.end());
    const WzSmartPtr<NtProtocolObject> table = WzRxObjectImpl<NtProtocolObject>::createObject();
    table->pClass = protocol.objectClass();
    model->onModified(table.get(), nullptr);
    EXPECT_TRUE(container()->flags() & WzGsNode::kChanged);
    view->invalidate();
    frame();
    EXPECT_EQ(firstXs(), std::vector<double>(before.rbegin(), before.rend()));

    // A table whose block does not open changes nothing.
    pPE->block = WzDbObjectId();
    container()->setFlagBits(WzGsNode::kChanged, false);
    model->onModified(table.get(), nullptr);
    EXPECT_FALSE(container()->flags() & WzGsNode::kChanged);
    model->setOpenDrawableFn(nullptr);
    g_ntById.clear();
}

namespace
{
// An entity held by id.
class NtIdDrawable : public NtDrawable
{
public:
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return m_id; }
    WzDbObjectId m_id;
};

class NtIterator : public WzRxIterator
{
public:
    explicit NtIterator(std::vector<WzGiDrawable*> objects) : m_objects(std::move(objects)) {}
    bool done() const override { return m_at >= m_objects.size(); }
    bool next() override { return ++m_at < m_objects.size(); }
    WzRxObjectPtr object() const override { return done() ? WzRxObjectPtr() : WzRxObjectPtr(m_objects[m_at]); }

private:
    std::vector<WzGiDrawable*> m_objects;
    std::size_t m_at = 0;
};

// A block edit in place: the block it edits and its work set.
class NtLongTransactionPE : public WzDbBaseLongTransactionPE
{
public:
    WzDbObjectId blockId(const WzRxObject*) const override { return block; }
    WzDbDatabase* database(const WzRxObject*) const override { return nullptr; }
    // Secondary entries (drawn in with the chosen ones) count as members; a walk lists them only when asked to.
    bool isInWorkSet(const WzRxObject*, WzDbObjectId id) const override
    {
        for (const std::vector<NtIdDrawable*>* set : {&workSet, &secondary})
            for (const NtIdDrawable* p : *set)
                if (!id.isNull() && p->id() == id) return true;
        return false;
    }
    WzSmartPtr<WzRxIterator> workSetIterator(const WzRxObject*, bool, bool includeSecondary) const override
    {
        std::vector<WzGiDrawable*> listed(workSet.begin(), workSet.end());
        if (includeSecondary) listed.insert(listed.end(), secondary.begin(), secondary.end());
        return WzRxObjectImpl<NtIterator>::createObject(std::move(listed));
    }
    WzDbObjectId block;
    std::vector<NtIdDrawable*> workSet;
    std::vector<NtIdDrawable*> secondary;
};
}  // namespace

TEST_F(ModelNotificationsTest, ABlockEditInPlaceMarksTheEntitiesOfItsWorkSet)
{
    const WzSmartPtr<NtLongTransactionPE> pPE = WzRxObjectImpl<NtLongTransactionPE>::createObject();
    const NtProtocol protocol(WzDbBaseLongTransactionPE::desc(), u"WzDbBaseLongTransactionPE", u"NtLongTransaction",
                              pPE.get());
    // A block of three entities held by id, all opened by their ids.
    std::vector<std::unique_ptr<WzDbStub>> stubs;
    for (int k = 0; k < 4; ++k) stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x90 + k)));
    const auto edited = NtDrawablePtr(WzRxObjectImpl<NtDrawable>::createObject());
    edited->attributes = WzGiDrawable::kDrawableUsesNesting;
    edited->line = false;
    std::vector<WzSmartPtr<NtIdDrawable>> entities;
    g_ntById = {{WzDbHandle(0x90), edited.get()}};
    for (int k = 0; k < 3; ++k)
    {
        entities.push_back(WzSmartPtr<NtIdDrawable>(WzRxObjectImpl<NtIdDrawable>::createObject()));
        entities.back()->m_id = WzDbObjectId(stubs[std::size_t(k) + 1].get());
        entities.back()->x = 10.0 * k;
        edited->children.push_back(entities.back().get());
        g_ntById.emplace_back(WzDbHandle(0x91 + k), entities.back().get());
    }
    model->setOpenDrawableFn(&ntOpenById);
    view->addDrawable(edited.get(), model.get());
    view->invalidate();
    frame();
    auto* pEdited = static_cast<WzGsContainerNode*>(WzGsNode::cast(edited->node));
    ASSERT_NE(pEdited, nullptr);
    const auto marked = [&]
    {
        std::vector<bool> out;
        for (const auto& e : entities) out.push_back((WzGsNode::cast(e->node)->flags() & WzGsEntityNode::kInWorkSet) != 0);
        return out;
    };

    const WzSmartPtr<NtProtocolObject> transaction = WzRxObjectImpl<NtProtocolObject>::createObject();
    transaction->pClass = protocol.objectClass();
    pPE->block = entities[0]->id();  // a block that has no container: only the model is marked
    model->onAdded(transaction.get(), nullptr);
    EXPECT_TRUE(model->modelFlags() & 0x1);
    EXPECT_FALSE(pEdited->flags() & WzGsContainerNode::kInLongTransaction);
    pPE->block = WzDbObjectId(stubs[0].get());
    model->onAdded(transaction.get(), nullptr);
    EXPECT_TRUE(pEdited->flags() & WzGsContainerNode::kInLongTransaction);

    // The work set changes: joining entities are marked and redrawn,
    // leaving ones unmarked and redrawn.
    pPE->workSet = {entities[0].get(), entities[2].get()};
    model->onModified(transaction.get(), nullptr);
    EXPECT_EQ(marked(), (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(view->isValid());
    frame();
    ASSERT_TRUE(view->isValid());
    pPE->workSet = {entities[2].get()};
    model->onModified(transaction.get(), nullptr);
    EXPECT_EQ(marked(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(view->isValid());
    frame();
    // Unchanged: nothing is redrawn.
    model->onModified(transaction.get(), nullptr);
    EXPECT_TRUE(view->isValid());
    // An entity drawn into the set along with a chosen one is marked as well, and stays marked.
    pPE->secondary = {entities[1].get()};
    model->onModified(transaction.get(), nullptr);
    EXPECT_EQ(marked(), (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(view->isValid());
    frame();
    model->onModified(transaction.get(), nullptr);
    EXPECT_EQ(marked(), (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(view->isValid());

    // The edit ends: nothing stays marked.
    model->onErased(transaction.get(), nullptr);
    EXPECT_EQ(marked(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(pEdited->flags() & WzGsContainerNode::kInLongTransaction);
    EXPECT_FALSE(model->modelFlags() & 0x1);

    view->eraseDrawable(edited.get());
    model->setOpenDrawableFn(nullptr);
    g_ntById.clear();
}
}  // namespace gstest
