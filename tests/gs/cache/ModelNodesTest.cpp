// The graphics model's nodes (factory, node of a drawable, lists, deletion),
// its settings and the node base; view property snapshots compared bit by bit.

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsModelHelper.h"
#include "graphics/gs/cache/WzGsModelReactor.h"
#include "gs/support/GsFixture.h"
#include "runtime/errors/WzError.h"

namespace gstest
{
namespace
{
// A drawable with one public cache slot that the tests fill and read directly. It is not
// persistent and its id is null, so a node can only hold it by pointer. Its attributes decide the
// node it gets from nodeForDrawable: the default makes an entity node, kDrawableUsesNesting a
// container node.
class MnPlainDrawable : public WzGiDrawable
{
public:
    // As a database object does: its node forgets it.
    ~MnPlainDrawable() override
    {
        // The slot may hold a node or any other cache, so the call goes through the common cache
        // type. A node that outlived its drawable without this call would keep a pointer to a
        // destroyed object.
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return attributes; }

    // A plain pointer that owns nothing: whatever ends the cache first has to empty the slot, or
    // the destructor above would call into a dead object.
    WzGsCache* node = nullptr;
    std::uint32_t attributes = kDrawableIsAnEntity;
};

// Logs the kind of each change it is told of, in order, and gives back an answer the test can
// switch. False is the veto, which setTransform passes on as its own result.
class MnVetoReactor : public WzGsBaseModelReactor
{
public:
    bool onPropertyModified(WzGsModel*, std::uint32_t kind) override
    {
        kinds.push_back(kind);
        return answer;
    }
    std::vector<std::uint32_t> kinds;
    bool answer = true;
};

// Walks the model's linked list of one type from its newest node, so it sees only nodes the model
// still lists. A node that was detached is not counted even if a test still has its pointer.
int mnCountNodes(const WzGsBaseModel& model, WzGsNode::NodeType type)
{
    int n = 0;
    for (WzGsNode* p = model.firstNode(type); p; p = p->nextNode()) ++n;
    return n;
}

// A cache that is not a node, as the layout helper keeps in a database: it
// answers the model it was made for.
class MnOtherCache : public WzGsCache
{
public:
    WzGsModel* model() const override { return pModel; }
    void clearDrawable() override { ++cleared; }
    WzGsModel* pModel = nullptr;
    // Counts how often the cache was told to drop its drawable: 0 shows that notifications passed
    // it by, 1 that only the drawable's destructor reached it.
    int cleared = 0;
};
}  // namespace

class ModelNodesTest : public GsTest
{
protected:
    WzGsBaseModelPtr newModel()
    {
        const WzSmartPtr<WzGsModel> m = device->createModel();
        // The device answers the general model type, while the tests need the node lists and
        // settings of the base model. A model of another class would give a null pointer here.
        return WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
    }
};

TEST_F(ModelNodesTest, FactoryMakesBuiltKindsAndRefusesTheOthers)
{
    WzGsBaseModelPtr model = newModel();
    WzStaticRxObject<MnPlainDrawable> d;
    struct Row
    {
        std::uint32_t kind;
        // The exact description the thrown WzError must carry; null means that the kind must give
        // a node.
        const char16_t* error;  // null: made
    };
    const Row rows[] = {
        {1, nullptr}, {3, nullptr}, {2, nullptr}, {0, nullptr},
        // A light node of a drawable that is no light refuses it.
        {4, nullptr}, {6, u"Invalid input"}, {7, nullptr},
        {8, nullptr}, {5, u"unexpected gs node type"}, {9, u"unexpected gs node type"},
    };
    for (const Row& r : rows)
    {
        if (!r.error)
        {
            // Made without attaching, so the drawable's slot stays empty and the same drawable can
            // serve every row in turn.
            WzGsNode* p = model->createNode(r.kind, &d, false);
            ASSERT_NE(p, nullptr);
            // Block reference and array insert nodes are listed with the
            // entity nodes.
            const bool reference = r.kind == 7 || r.kind == 8;
            // For the other kinds the number asked for is the node type itself. Kinds 7 and 8 both
            // report kEntityNode, so only isReference and then isMInsert tell them apart: 7
            // answers false to isMInsert, 8 answers true.
            EXPECT_EQ(p->nodeType(), reference ? WzGsNode::kEntityNode : WzGsNode::NodeType(r.kind));
            EXPECT_EQ(p->isReference(), reference);
            if (reference)
            {
                EXPECT_EQ(static_cast<WzGsBlockReferenceNode*>(p)->isMInsert(), r.kind == 8);
            }
            EXPECT_EQ(d.node, nullptr) << "not attached when not asked";
            // Takes the node off its list before the next row. Left there, the nodes of kinds 7
            // and 8 would show up in the entity count at the end.
            model->detachNode(p);
            continue;
        }
        try
        {
            model->createNode(r.kind, &d, true);
            ADD_FAILURE() << r.kind;
        }
        catch (const WzError& e)
        {
            EXPECT_TRUE(e.description() == WzString(r.error)) << r.kind;
        }
    }
    // Holds only if each made entity node was unlisted again and no refused kind left an entity
    // node behind.
    EXPECT_EQ(mnCountNodes(*model, WzGsNode::kEntityNode), 0);
}

TEST_F(ModelNodesTest, NodeOfADrawableIsMadeOnceAndASecondModelTakesTheSlot)
{
    WzGsBaseModelPtr first = newModel(), second = newModel();
    WzStaticRxObject<MnPlainDrawable> entity, block;
    block.attributes = WzGiDrawable::kDrawableUsesNesting;
    WzGsNode* a = first->nodeForDrawable(&entity);
    // The second request finds the node through the drawable's slot and answers it, so the list
    // still has one entry.
    EXPECT_EQ(first->nodeForDrawable(&entity), a);
    EXPECT_EQ(mnCountNodes(*first, WzGsNode::kEntityNode), 1);
    EXPECT_EQ(first->nodeForDrawable(&block)->nodeType(), WzGsNode::kContainerNode);
    // Held by pointer: not persistent, changed as a whole once attached.
    EXPECT_FALSE(a->isPersistent());
    EXPECT_TRUE(a->flags() & WzGsNode::kChanged);
    EXPECT_TRUE(a->flags() & WzGsNode::kAttached);

    // The slot holds the first model's node, which the second model cannot use, so it makes its
    // own and stores it over the other. Node a is not told: it keeps its attached flag and its
    // place in the first model's list.
    WzGsNode* b = second->nodeForDrawable(&entity);
    EXPECT_NE(b, a);
    EXPECT_EQ(entity.node, b);
    EXPECT_TRUE(a->flags() & WzGsNode::kAttached);
    // The first model's node goes without touching the slot it no longer holds.
    first->detachNode(a);
    EXPECT_EQ(entity.node, b);
    EXPECT_EQ(mnCountNodes(*first, WzGsNode::kEntityNode), 0);
    // This node is the one in the slot, so its end does empty it, unlike the detaching of a above.
    second->detachNode(b);
    EXPECT_EQ(entity.node, nullptr);
}

// The slot may hold a cache that is not a node, made for this model or
// another: it is never taken for a node, no node is stored over it, and
// notifications leave it alone. Only its drawable's end reaches it.
TEST_F(ModelNodesTest, ACacheThatIsNoNodeKeepsTheSlot)
{
    WzGsBaseModelPtr model = newModel(), other = newModel();
    struct Row
    {
        const char* what;
        WzGsModel* cacheModel;
        std::uint32_t attributes;
    };
    const Row rows[] = {
        {"this model's, entity", model.get(), WzGiDrawable::kDrawableIsAnEntity},
        {"this model's, container", model.get(), WzGiDrawable::kDrawableUsesNesting},
        {"another model's", other.get(), WzGiDrawable::kDrawableIsAnEntity},
        {"no model's", nullptr, WzGiDrawable::kDrawableUsesNesting},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        // Declared outside the inner scope so that it outlives the drawable, whose destructor
        // still calls it through the slot.
        WzStaticRxObject<MnOtherCache> cache;
        cache.pModel = r.cacheModel;
        {
            WzStaticRxObject<MnPlainDrawable> d;
            d.attributes = r.attributes;
            d.setGsNode(&cache);
            EXPECT_EQ(WzGsNode::cast(&cache), nullptr);
            EXPECT_EQ(WzGsNode::ofDrawable(&d), nullptr);
            // Asking with the very model the cache answers does not help either: being a node is
            // required before the model is compared.
            EXPECT_EQ(WzGsNode::ofDrawable(&d, r.cacheModel), nullptr);
            EXPECT_EQ(model->nodeForDrawable(&d), nullptr);
            EXPECT_EQ(d.node, &cache);
            model->onModified(&d, nullptr);
            model->onErased(&d, nullptr);
            EXPECT_EQ(d.node, &cache);
            EXPECT_EQ(cache.cleared, 0);
            for (auto type : {WzGsNode::kEntityNode, WzGsNode::kContainerNode})
                EXPECT_EQ(mnCountNodes(*model, type), 0);
        }
        EXPECT_EQ(cache.cleared, 1) << "told once that its drawable went";
    }
}

// A container lists no node for a child whose slot holds a cache that is not
// a node; a child holding another model's node gets one of this model.
TEST_F(ModelNodesTest, ContainerMakesNoChildNodeOverAnotherCache)
{
    // The drawables outlive the models: the other model's node still points
    // at its drawable.
    WzStaticRxObject<MnPlainDrawable> block, plain, held, foreign;
    WzGsBaseModelPtr model = newModel(), other = newModel();
    block.attributes = WzGiDrawable::kDrawableUsesNesting;
    auto* pContainer = dynamic_cast<WzGsContainerNode*>(model->nodeForDrawable(&block));
    ASSERT_NE(pContainer, nullptr);
    WzStaticRxObject<MnOtherCache> cache;
    cache.pModel = model.get();
    held.setGsNode(&cache);
    WzGsNode* pForeign = other->nodeForDrawable(&foreign);
    // Three cases in one pass: an empty slot gets a node, a slot with a cache that is no node gets
    // none, and a slot with another model's node is taken over by a new node of this model.
    for (MnPlainDrawable* p : {&plain, &held, &foreign}) pContainer->addChildNode(p, nullptr, false);
    EXPECT_EQ(held.node, &cache);
    WzGsNode* pOwn = WzGsNode::ofDrawable(&foreign, model.get());
    ASSERT_NE(pOwn, nullptr);
    EXPECT_NE(pOwn, pForeign);
    EXPECT_TRUE(other->listsNode(pForeign));
    EXPECT_EQ(WzGsNode::ofDrawable(&foreign, other.get()), nullptr) << "the slot changed hands";
    // The list keeps the order of adding with the held child left out, so plain is at 0 and
    // foreign, added third, is at 1.
    const std::vector<WzGsEntityNode*> list = pContainer->drawList(0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], WzGsNode::ofDrawable(&plain, model.get()));
    EXPECT_EQ(list[1], pOwn);
    EXPECT_EQ(mnCountNodes(*model, WzGsNode::kEntityNode), 2);
    // The cache is declared after the drawables and so is destroyed before them. Without emptying
    // the slot, the destructor of held would call a cache that no longer exists.
    held.setGsNode(nullptr);
}

// Another model's node is that model's: this model neither answers it as
// its own nor touches it when told about the drawable.
TEST_F(ModelNodesTest, AnotherModelsNodeIsNotTaken)
{
    WzGsBaseModelPtr model = newModel(), other = newModel();
    WzStaticRxObject<MnPlainDrawable> d;
    WzGsNode* pTheirs = other->nodeForDrawable(&d);
    ASSERT_NE(pTheirs, nullptr);
    EXPECT_EQ(WzGsNode::ofDrawable(&d), pTheirs);
    EXPECT_EQ(WzGsNode::ofDrawable(&d, other.get()), pTheirs);
    EXPECT_EQ(WzGsNode::ofDrawable(&d, model.get()), nullptr);
    // Taken before the notifications, so that any mark this model put on the other's node would
    // show in the comparison below.
    const std::uint32_t flags = pTheirs->flags();
    model->onModified(&d, nullptr);
    model->onErased(&d, nullptr);
    EXPECT_EQ(d.node, pTheirs);
    EXPECT_EQ(pTheirs->flags(), flags);
    EXPECT_TRUE(pTheirs->hasUnderlying());
    EXPECT_TRUE(other->listsNode(pTheirs));
    EXPECT_EQ(mnCountNodes(*model, WzGsNode::kEntityNode), 0);
}

TEST_F(ModelNodesTest, ListsLinkNewestFirstAndUnlinkFromAnyPlace)
{
    WzGsBaseModelPtr model = newModel();
    // Sized once and never grown, because the nodes keep pointers to the elements and a
    // reallocation would leave them dangling.
    std::vector<WzStaticRxObject<MnPlainDrawable>> d(4);
    std::vector<WzGsNode*> n;
    for (auto& x : d) n.push_back(model->nodeForDrawable(&x));
    EXPECT_EQ(model->firstNode(WzGsNode::kEntityNode), n[3]);
    // The list runs 3, 2, 1, 0. This takes a node from the middle and the next call the head,
    // leaving 1 followed by 0 with the links in both directions repaired.
    model->detachNode(n[2]);
    model->detachNode(n[3]);
    EXPECT_EQ(model->firstNode(WzGsNode::kEntityNode), n[1]);
    EXPECT_EQ(n[1]->nextNode(), n[0]);
    EXPECT_EQ(n[0]->prevNode(), n[1]);
    EXPECT_EQ(d[2].node, nullptr);
    // The model's end deletes the rest and empties the drawables' slots.
    model = nullptr;
    EXPECT_EQ(d[0].node, nullptr);
    EXPECT_EQ(d[1].node, nullptr);
}

TEST_F(ModelNodesTest, NodeBaseCountsNothingAndHighlightsAsTold)
{
    WzGsBaseModelPtr model = newModel();
    WzStaticRxObject<MnPlainDrawable> d;
    WzGsNode* p = model->nodeForDrawable(&d);
    // Releases without matching references would destroy a counted object. The node stays alive
    // with its count at 1, since its model alone decides its end, through detachNode or its own
    // destruction.
    for (int i = 0; i < 3; ++i) p->releaseReference();
    EXPECT_EQ(p->referenceCount(), 1u);
    EXPECT_TRUE(p->highlight(true, true));
    EXPECT_TRUE(p->flags() & WzGsNode::kHighlightedAll);
    EXPECT_TRUE(p->highlight(false, true));
    EXPECT_FALSE(p->flags() & (WzGsNode::kHighlighted | WzGsNode::kHighlightedAll));
    WzGeExtents3d e;
    EXPECT_FALSE(p->extentsInView(nullptr, e));
    // A node whose drawable went forgets it and does not detach at its end.
    d.node = nullptr;
    // Plays the drawable's end by hand while d still lives. The slot was emptied first, so d's own
    // destructor will not reach the node, which is deleted below.
    p->drawableDestroyed();
    EXPECT_FALSE(p->hasUnderlying());
    model->detachNode(p);
}

TEST_F(ModelNodesTest, SettingsStoreAndTellReactorsWhatChanged)
{
    WzGsBaseModelPtr model = newModel();
    // The initial flags include 0x20, which follows the transform: set while it is the identity,
    // cleared by the moved matrix and set again when the identity returns.
    EXPECT_EQ(model->modelFlags(), 0x2eu);
    EXPECT_EQ(model->renderModeOverride(), 7);
    MnVetoReactor reactor;
    model->addModelReactor(&reactor);
    model->addModelReactor(&reactor);

    EXPECT_FALSE(model->setTransform(WzGeMatrix3d()));
    WzGeMatrix3d moved;
    moved(0, 3) = 5.0;
    EXPECT_TRUE(model->setTransform(moved));
    EXPECT_FALSE(model->modelFlags() & 0x20);
    EXPECT_TRUE(model->setTransform(WzGeMatrix3d()));
    EXPECT_TRUE(model->modelFlags() & 0x20);
    // Two entries for three calls and a reactor added twice: setting the transform it already had
    // tells nobody, and a reactor is listed once however often it is added.
    EXPECT_EQ(reactor.kinds, (std::vector<std::uint32_t>{0, 0}));

    reactor.answer = false;
    EXPECT_FALSE(model->setTransform(moved));
    EXPECT_EQ(model->transform()(0, 3), 5.0) << "stored before the veto";

    EXPECT_NO_THROW(model->setRenderType(-3));
    EXPECT_NO_THROW(model->setRenderType(9));
    EXPECT_THROW(model->setRenderType(-4), WzError);
    EXPECT_THROW(model->setRenderType(10), WzError);
    // The accepted range is -3 to 9 with both ends included. A refused value throws before it is
    // stored, so the last accepted one stays.
    EXPECT_EQ(model->renderType(), 9);

    // One removal is enough although the reactor was added twice; the sectioning change that
    // follows no longer reaches it.
    model->removeModelReactor(&reactor);
    reactor.kinds.clear();
    model->setEnableSectioning(true);
    EXPECT_TRUE(reactor.kinds.empty());
}

TEST_F(ModelNodesTest, SectioningRefusesDegenerateInputAndKeepsWhatItHad)
{
    WzGsBaseModelPtr model = newModel();
    const std::vector<WzGePoint3d> good{{0, 0, 0}, {3, 4, 0}};
    ASSERT_TRUE(model->setSectioning(good, WzGeVector3d(0, 0, 1), 2.0, -1.0));
    struct Row
    {
        std::vector<WzGePoint3d> points;
        WzGeVector3d normal;
        double top, bottom;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In order: two equal points, a single point, no points, a zero normal, a top and bottom only
    // 1e-11 apart, and a coordinate that is not a number.
    const Row rows[] = {
        {{{1, 1, 1}, {1, 1, 1}}, WzGeVector3d(0, 0, 1), 1, 0},
        {{{1, 1, 1}}, WzGeVector3d(0, 0, 1), 1, 0},
        {{}, WzGeVector3d(0, 0, 1), 1, 0},
        {good, WzGeVector3d(0, 0, 0), 1, 0},
        {good, WzGeVector3d(0, 0, 1), 1, 1 + 1e-11},
        {{{0, 0, 0}, {nan, 0, 0}}, WzGeVector3d(0, 0, 1), 1, 0},
    };
    for (const Row& r : rows)
    {
        EXPECT_FALSE(model->setSectioning(r.points, r.normal, r.top, r.bottom));
        EXPECT_EQ(model->sectioning().points.size(), 2u);
        // The rows ask for a top of 1, so 2.0 shows that a refused call stored nothing, not even
        // the values that were valid.
        EXPECT_EQ(model->sectioning().top, 2.0);
    }
    EXPECT_TRUE(model->setSectioning(good, WzGeVector3d(1, 0, 0)));
    // Without heights the call succeeds and switches the top limit off, but the stored height
    // stays, so useTop has to be checked before top is used.
    EXPECT_FALSE(model->sectioning().useTop);
    EXPECT_EQ(model->sectioning().top, 2.0);
}

TEST(ViewPropsCompare, EachPropertyHasItsBit)
{
    WzGsViewPropsRecord base;
    base.regenClass = 2;
    base.renderMode = 0;
    base.position = WzGePoint3d(0, 0, 10);
    base.upVector = WzGeVector3d(0, 1, 0);
    base.direction = WzGeVector3d(0, 0, 10);
    base.fieldMax = WzGePoint2d(4, 3);
    base.frontClip = base.backClip = DBL_MAX;
    base.deviations[0] = 0.5;
    struct Row
    {
        const char* what;
        // Applied to a fresh copy of the base record, so changes do not add up from row to row.
        // The lambdas capture nothing, which lets them convert to this plain function pointer.
        void (*change)(WzGsViewPropsRecord&);
        std::uint32_t bits;
    };
    // Bits combine by or: moving the camera changes position, 0x800, and direction, 0x4000, which
    // gives 0x4800. Rows with 0 are differences that must not count: deviations after the first,
    // the change flags, and a matrix entry off by 1e-11, where 1e-9 already counts.
    const Row rows[] = {
        {"same", [](WzGsViewPropsRecord&) {}, 0},
        {"other deviations", [](WzGsViewPropsRecord& r) { r.deviations[1] = r.deviations[4] = 9; }, 0},
        {"change flags", [](WzGsViewPropsRecord& r) { r.changeFlags = 0xFF; }, 0},
        {"viewport object", [](WzGsViewPropsRecord& r) { r.viewportObject = &r; }, 0x1},
        {"regen class", [](WzGsViewPropsRecord& r) { r.regenClass = 3; }, 0x2},
        {"render mode", [](WzGsViewPropsRecord& r) { r.renderMode = 2; }, 0x4},
        {"matrix", [](WzGsViewPropsRecord& r) { r.worldToEye(1, 3) = 1e-9; }, 0x8},
        {"matrix within tolerance", [](WzGsViewPropsRecord& r) { r.worldToEye(1, 3) = 1e-11; }, 0},
        {"first deviation", [](WzGsViewPropsRecord& r) { r.deviations[0] = 0.5000001; }, 0x40},
        {"position", [](WzGsViewPropsRecord& r) { r.position.x = 1e-6; }, 0x800},
        {"target", [](WzGsViewPropsRecord& r) { r.target.y = -1e-6; }, 0x1000},
        {"up", [](WzGsViewPropsRecord& r) { r.upVector.x = 1e-6; }, 0x2000},
        {"direction", [](WzGsViewPropsRecord& r) { r.direction.z = 11; }, 0x4000},
        {"field", [](WzGsViewPropsRecord& r) { r.fieldMin.x = -0.5; }, 0x8000},
        {"back clip", [](WzGsViewPropsRecord& r) { r.backClip = 100; }, 0x10000},
        {"frozen layers", [](WzGsViewPropsRecord& r) { r.frozenLayers.resize(1); }, 0x20000},
        {"scale", [](WzGsViewPropsRecord& r) { r.scale = 2; }, 0x40000},
        {"device", [](WzGsViewPropsRecord& r) { r.device = &r; }, 0x1000000},
        {"further 1", [](WzGsViewPropsRecord& r) { r.further1 = &r; }, 0x2000000},
        {"further 2", [](WzGsViewPropsRecord& r) { r.further2 = &r; }, 0x4000000},
        {"camera moved", [](WzGsViewPropsRecord& r) { r.position.z = 12; r.direction.z = 12; }, 0x4800},
    };
    for (const Row& r : rows)
    {
        WzGsViewPropsRecord fresh = base;
        r.change(fresh);
        EXPECT_EQ(WzGsModelHelper::compareViewProps(base, fresh), r.bits) << r.what;
        // The comparison must not depend on which record is the older one.
        EXPECT_EQ(WzGsModelHelper::compareViewProps(fresh, base), r.bits) << r.what;
    }
    WzGsViewPropsRecord empty;
    // Against a record that was never filled, all 29 low bits are set, including ones no row above
    // produces, such as 0x10.
    EXPECT_EQ(WzGsModelHelper::compareViewProps(base, empty), 0x1FFFFFFFu);
    EXPECT_EQ(WzGsModelHelper::compareViewProps(empty, base), 0x1FFFFFFFu);
}

TEST_F(ModelNodesTest, ViewSnapshotFollowsTheView)
{
    WzGsBaseModelPtr model = newModel();
    WzSmartPtr<GsRecordingView> view = addView("v");
    WzGsViewPropsRecord a, b;
    WzGsModelHelper::fillViewProps(a, *view);
    WzGsModelHelper::fillViewProps(b, *view);
    a.regenClass = b.regenClass = 1;
    EXPECT_EQ(WzGsModelHelper::compareViewProps(a, b), 0u);
    view->setView(WzGePoint3d(5, 5, 20), WzGePoint3d(5, 5, 0), WzGeVector3d(0, 1, 0), 10, 10);
    WzGsModelHelper::fillViewProps(b, *view);
    // Set again after the refill so that the regen class bit, 0x2, does not depend on what filling
    // leaves in the field.
    b.regenClass = 1;
    const std::uint32_t bits = WzGsModelHelper::compareViewProps(a, b);
    EXPECT_TRUE(bits & 0x800);
    EXPECT_TRUE(bits & 0x1000);
    // Moving the camera must not report a new render mode or device, since neither was touched.
    EXPECT_FALSE(bits & (0x4 | 0x1000000));
}
}  // namespace gstest
