// The block node: who draws a block, the shared definitions it owns, the
// sharing switch, and invalidation climbing through blocks that insert the
// block (nested, mutually inserting and deeply nested blocks end).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"
#include "graphics/gs/cache/blockref/WzGsWorldDrawRegen.h"
#include "graphics/gs/cache/blockref/WzGsWorldDrawRegenMT.h"
#include "graphics/gs/cache/blockref/WzGsWorldDrawRegenUpdate.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/mt/WzGsMtContext.h"
#include "gi/WzGiWorldDraw.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsFixture.h"

namespace gstest
{
namespace
{
// A drawable with an id whose stub names its owner, as a database keeps it.
class BnDrawable : public WzGiDrawable
{
public:
    ~BnDrawable() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return ownId; }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return attributes; }
    std::uint32_t subDrawableFlags() override { return parallel ? 0x2 : 0; }
    // As a block draws its entities.
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        for (WzGiDrawable* p : children) pWd->geometry().draw(p);
        return true;
    }

    WzDbObjectId ownId;
    WzGsCache* node = nullptr;
    std::uint32_t attributes = kDrawableIsAnEntity;
    bool parallel = false;
    std::vector<WzGiDrawable*> children;
};

std::map<WzDbStub*, WzGiDrawable*>* g_bnOpenable = nullptr;

WzSmartPtr<WzGsSharedRefDefinition> bnDefinition(WzGsBlockNode& block, double scale)
{
    WzGsSharedRefKey key;
    key.scale[0] = scale;
    return block.createDefinition(key);
}
}  // namespace

class BlockNodeTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        ASSERT_TRUE(model);
        g_bnOpenable = &openable;
        model->setOpenDrawableFn(
            [](WzDbObjectId id)
            {
                const auto it = g_bnOpenable->find(id.stub());
                return it == g_bnOpenable->end() ? WzGiDrawablePtr() : WzGiDrawablePtr(it->second);
            });
    }
    void TearDown() override
    {
        references.clear();
        model = nullptr;
        drawables.clear();
        g_bnOpenable = nullptr;
        GsTest::TearDown();
    }
    // A drawable owned by another (null owner: none).
    BnDrawable& drawable(BnDrawable* pOwner)
    {
        stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x100 + stubs.size())));
        if (pOwner) stubs.back()->setOwnerId(pOwner->ownId);
        drawables.push_back(std::make_unique<WzStaticRxObject<BnDrawable>>());
        drawables.back()->ownId = WzDbObjectId(stubs.back().get());
        // In memory: its id is valid, and reads erased only once marked so.
        stubs.back()->setObject(drawables.back().get());
        openable[stubs.back().get()] = drawables.back().get();
        return *drawables.back();
    }
    WzGsBlockNode& blockNode(BnDrawable& block)
    {
        return *static_cast<WzGsBlockNode*>(model->createNode(WzGsNode::kBlockNode, &block, true));
    }
    // A reference node for a reference drawable, registered with a block
    // node, with a plain list (so that its destroyed nodes show).
    WzGsBlockReferenceNode& reference(BnDrawable& ref, WzGsBlockNode& block)
    {
        references.push_back(std::make_unique<WzGsBlockReferenceNode>(model.get(), &ref, false));
        references.back()->attachToBlockNode(&block);
        references.back()->setImpl(wzGsNewImpl<WzGsReferenceImpl>());
        return *references.back();
    }
    int blockNodeCount() const
    {
        int n = 0;
        for (WzGsNode* p = model->firstNode(WzGsNode::kBlockNode); p; p = p->nextNode()) ++n;
        return n;
    }

    WzGsBaseModelPtr model;
    std::vector<std::unique_ptr<WzDbStub>> stubs;
    std::vector<std::unique_ptr<WzStaticRxObject<BnDrawable>>> drawables;
    std::map<WzDbStub*, WzGiDrawable*> openable;
    std::vector<std::unique_ptr<WzGsBlockReferenceNode>> references;
};

TEST_F(BlockNodeTest, InvalidatingAnInnerBlockClimbsToTheBlocksInsertingIt)
{
    // Layout L holds a reference to B; B holds a reference to A.
    BnDrawable& layout = drawable(nullptr);
    WzGsNode* pLayoutNode = model->createNode(WzGsNode::kContainerNode, &layout, true);
    BnDrawable& blockA = drawable(nullptr);
    BnDrawable& blockB = drawable(nullptr);
    WzGsBlockNode& nodeA = blockNode(blockA);
    WzGsBlockNode& nodeB = blockNode(blockB);
    WzGsBlockReferenceNode& refA = reference(drawable(&blockB), nodeA);
    WzGsBlockReferenceNode& refB = reference(drawable(&layout), nodeB);
    bnDefinition(nodeA, 1);
    bnDefinition(nodeB, 1);
    bnDefinition(nodeB, 2);
    nodeB.setSharingDisabled(true);  // lets its definitions go
    bnDefinition(nodeB, 3);
    ASSERT_NE(pLayoutNode, nullptr);

    nodeA.invalidate(nullptr, nullptr, 0x1);
    EXPECT_TRUE(nodeA.definitions().empty());
    EXPECT_TRUE(nodeB.definitions().empty()) << "the climb reached B";
    EXPECT_EQ(nodeB.sharingDisabled(), 0u) << "an invalidation lowers the count";
    // Plain lists stay usable; both references kept theirs.
    EXPECT_NE(refA.impl(), nullptr);
    EXPECT_NE(refB.impl(), nullptr);
    EXPECT_EQ(refA.blockNode(), &nodeA);
}

TEST_F(BlockNodeTest, MutuallyInsertingAndDeeplyNestedBlocksEnd)
{
    // A inserts B, B inserts A.
    BnDrawable& blockA = drawable(nullptr);
    BnDrawable& blockB = drawable(nullptr);
    WzGsBlockNode& nodeA = blockNode(blockA);
    WzGsBlockNode& nodeB = blockNode(blockB);
    reference(drawable(&blockA), nodeB);
    reference(drawable(&blockB), nodeA);
    // Block C inserts itself.
    BnDrawable& blockC = drawable(nullptr);
    WzGsBlockNode& nodeC = blockNode(blockC);
    reference(drawable(&blockC), nodeC);
    bnDefinition(nodeB, 1);
    nodeA.invalidate(nullptr, nullptr, 0x1);
    EXPECT_TRUE(nodeB.definitions().empty());
    bnDefinition(nodeC, 1);
    nodeC.invalidate(nullptr, nullptr, 0x1);
    EXPECT_TRUE(nodeC.definitions().empty());

    // 200 levels: each block inserted in the next one; the outermost hears.
    std::vector<WzGsBlockNode*> chain;
    std::vector<BnDrawable*> blocks;
    for (int i = 0; i < 200; ++i)
    {
        blocks.push_back(&drawable(nullptr));
        chain.push_back(&blockNode(*blocks.back()));
    }
    for (int i = 0; i + 1 < 200; ++i) reference(drawable(blocks[i + 1]), *chain[i]);
    bnDefinition(*chain.back(), 5);
    chain.front()->invalidate(nullptr, nullptr, 0x1);
    EXPECT_TRUE(chain.back()->definitions().empty());
}

TEST_F(BlockNodeTest, DefinitionsAreFoundByKeyRemovedAndInvalidatedByView)
{
    BnDrawable& block = drawable(nullptr);
    WzGsBlockNode& node = blockNode(block);
    WzGsSharedRefKey key;
    key.scale[1] = 2.0;
    const auto definition = node.createDefinition(key);
    EXPECT_EQ(definition->referenceCount(), 2u);  // ours and the map's
    WzGsSharedRefKey near = key;
    near.scale[1] += 5e-11;
    EXPECT_EQ(node.findDefinition(near), definition.get());
    WzGsSharedRefKey found;
    ASSERT_TRUE(node.keyOfDefinition(definition.get(), found));
    EXPECT_EQ(found.scale[1], 2.0);

    // Validity words by mask and the every-update ones by container.
    definition->viewWords().setValid(true, 1);
    definition->viewWords().setAwareFlags(1, 0x4);
    node.invalidateDefinitionsByMask(1, 0x8);
    EXPECT_TRUE(definition->viewWords().isValid(1));
    node.invalidateDefinitionsByMask(1, 0xC);
    EXPECT_FALSE(definition->viewWords().isValid(1));
    definition->viewWords().setValid(true, 1);
    definition->viewWords().setAwareFlags(1, 0x80000);
    node.invalidateEveryUpdateDefinitions(1, WzDbObjectId(stubs.front().get()));
    EXPECT_TRUE(definition->viewWords().isValid(1)) << "another container";
    node.invalidateEveryUpdateDefinitions(1, WzDbObjectId());
    EXPECT_FALSE(definition->viewWords().isValid(1));

    // Claimed ones go; removal marks discarded.
    WzGsSharedRefKey other;
    other.lineWeight = 9;
    const auto claimed = node.createDefinition(other);
    claimed->setOwner(1);
    node.dropClaimedDefinitions();
    EXPECT_EQ(node.definitions().size(), 1u);
    EXPECT_EQ(claimed->referenceCount(), 1u);
    node.removeDefinition(definition.get());
    EXPECT_TRUE(node.definitions().empty());
    EXPECT_TRUE(definition->mtFlags() & WzGsSharedRefDefinition::kDiscarded);
}

TEST_F(BlockNodeTest, SharingSwitchCountsOnceEachWay)
{
    BnDrawable& block = drawable(nullptr);
    WzGsBlockNode& node = blockNode(block);
    node.setSharingDisabled(false);
    EXPECT_EQ(node.sharingDisabled(), 0u);
    const auto kept = bnDefinition(node, 1);
    node.setSharingDisabled(true);
    node.setSharingDisabled(true);
    EXPECT_EQ(node.sharingDisabled(), 1u);
    EXPECT_TRUE(node.definitions().empty());
    EXPECT_EQ(kept->referenceCount(), 1u);
    EXPECT_NE(kept->impl(), nullptr) << "released, not destroyed";
    node.invalidate(nullptr, nullptr, 0x1);
    EXPECT_EQ(node.sharingDisabled(), 0u);
}

// A definition whose layer has no traits for the view yet cannot tell what
// changed: the whole block node is invalidated for the view (its count of
// sharing switches drops, as only an invalidation lowers it), never the
// definition alone.
TEST_F(BlockNodeTest, LayerChangesInvalidateTheBlockWhereALayersTraitsWereNeverComputed)
{
    const struct
    {
        const char* what;
        bool traitsComputed;
        bool invalidated;
    } rows[] = {
        {"traits never computed", false, true},
        {"traits computed, unchanged", true, false},
    };
    const WzSmartPtr<GsRecordingView> view = addView("v");
    for (const auto& row : rows)
    {
        BnDrawable& block = drawable(nullptr);
        WzGsBlockNode& node = blockNode(block);
        BnDrawable& layer = drawable(nullptr);
        auto* pLayerNode = static_cast<WzGsLayerNode*>(model->createNode(WzGsNode::kLayerNode, &layer, true));
        ASSERT_NE(pLayerNode, nullptr) << row.what;
        if (row.traitsComputed) pLayerNode->record(0).m_flags = 0;
        node.setSharingDisabled(true);
        // One definition without a layer ahead of the layer's, one after.
        bnDefinition(node, 1);
        WzGsSharedRefKey onLayer;
        onLayer.scale[0] = 2;
        onLayer.layerId = layer.ownId;
        const auto layered = node.createDefinition(onLayer);
        bnDefinition(node, 3);

        node.propagateLayerChanges(view.get());
        EXPECT_EQ(node.definitions().empty(), row.invalidated) << row.what;
        EXPECT_EQ(node.sharingDisabled(), row.invalidated ? 0u : 1u) << row.what;
        if (!row.invalidated) EXPECT_EQ(node.findDefinition(onLayer), layered.get()) << row.what;
    }
}

TEST_F(BlockNodeTest, ReferencesMoveBetweenBlocksAndOutliveTheirBlockNode)
{
    BnDrawable& blockA = drawable(nullptr);
    BnDrawable& blockB = drawable(nullptr);
    WzGsBlockNode& nodeA = blockNode(blockA);
    WzGsBlockNode& nodeB = blockNode(blockB);
    WzGsBlockReferenceNode& ref = reference(drawable(nullptr), nodeA);
    // A shared reference over one of A's definitions.
    ref.setImpl(WzSmartPtr<WzGsBlockReferenceNodeImpl>(
        new WzGsSharedReferenceImpl(bnDefinition(nodeA, 1), WzGsReferencePlacement()), kWzAttach));
    // An attribute node drawn for A.
    ref.setFirstAttributeNode(
        static_cast<WzGsEntityNode*>(model->createNode(WzGsNode::kEntityNode, &drawable(nullptr), false)));
    // The same block again changes nothing.
    ref.attachToBlockNode(&nodeA);
    EXPECT_NE(ref.impl(), nullptr);
    EXPECT_NE(ref.firstAttributeNode(), nullptr);
    ref.attachToBlockNode(&nodeB);
    EXPECT_EQ(ref.blockNode(), &nodeB);
    EXPECT_EQ(ref.firstAttributeNode(), nullptr);
    EXPECT_EQ(nodeA.references().count(&ref), 0u);
    EXPECT_EQ(nodeB.references().count(&ref), 1u);
    EXPECT_EQ(ref.impl(), nullptr) << "contents of block A are no use for B";

    nodeB.destroy();
    EXPECT_EQ(ref.blockNode(), nullptr);
    EXPECT_TRUE(nodeB.references().empty());
}

TEST_F(BlockNodeTest, NodeOfAnUnloadedDatabaseGoesWithItsLastReference)
{
    BnDrawable& block = drawable(nullptr);
    WzGsBlockNode& node = blockNode(block);
    const int before = blockNodeCount();
    WzGsBlockReferenceNode& first = reference(drawable(nullptr), node);
    WzGsBlockReferenceNode& second = reference(drawable(nullptr), node);
    node.setFlagBits(WzGsNode::kDatabaseUnloaded, true);
    first.attachToBlockNode(nullptr);
    EXPECT_EQ(blockNodeCount(), before);
    // The drawable is gone before the node: the node must not reach it.
    openable.clear();
    block.node = nullptr;
    second.attachToBlockNode(nullptr);
    EXPECT_EQ(blockNodeCount(), before - 1);
    EXPECT_EQ(second.blockNode(), nullptr);
}

TEST_F(BlockNodeTest, SharedReferenceKeepsOrDropsItsDefinitionByAwareness)
{
    BnDrawable& block = drawable(nullptr);
    WzGsBlockNode& node = blockNode(block);
    const auto definition = bnDefinition(node, 1);
    WzGsReferencePlacement placement;
    WzGeMatrix3d turn;
    turn.setToRotation(M_PI / 2, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
    turn.setTranslation(WzGeVector3d(10, 0, 0));
    ASSERT_TRUE(placement.decompose(turn));
    WzSmartPtr<WzGsSharedReferenceImpl> shared(new WzGsSharedReferenceImpl(definition, placement), kWzAttach);

    // Extents: a turn and a move, against the closed form of the box's
    // turned corners (a 2 x 1 box).
    definition->setExtents(WzGeExtents3d({0, 0, 0}, {2, 1, 0}), 0);
    WzGeExtents3d placed;
    ASSERT_TRUE(shared->placedExtents(placed));
    EXPECT_NEAR(placed.minPoint().x, 9, 1e-12);
    EXPECT_NEAR(placed.maxPoint().x, 10, 1e-12);
    EXPECT_NEAR(placed.maxPoint().y, 2, 1e-12);
    {
        const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
        WzGeMatrix3d turn30;
        turn30.setToRotation(M_PI / 6, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
        turn30.setTranslation(WzGeVector3d(10, 0, 0));
        WzGsReferencePlacement at30;
        ASSERT_TRUE(at30.decompose(turn30));
        WzSmartPtr<WzGsSharedReferenceImpl> turned(new WzGsSharedReferenceImpl(definition, at30), kWzAttach);
        WzGeExtents3d box;
        ASSERT_TRUE(turned->placedExtents(box));
        // Corners (0,1) and (2,0) bound x; (0,0) and (2,1) bound y.
        EXPECT_NEAR(box.minPoint().x, 10 - s, 1e-12);
        EXPECT_NEAR(box.maxPoint().x, 10 + 2 * c, 1e-12);
        EXPECT_NEAR(box.minPoint().y, 0, 1e-12);
        EXPECT_NEAR(box.maxPoint().y, 2 * s + c, 1e-12);
    }

    // Without a view the definition is let go and the holder replaces the
    // implementation.
    EXPECT_FALSE(shared->invalidate(nullptr, nullptr, 0x1));
    EXPECT_EQ(shared->definition(), nullptr);
    EXPECT_FALSE(shared->placedExtents(placed));
}
}  // namespace gstest

namespace gstest
{
namespace
{
WzGeMatrix3d bnTransform(const WzGeVector3d& x, const WzGeVector3d& y, const WzGeVector3d& z, const WzGePoint3d& at)
{
    WzGeMatrix3d m;
    m.setCoordSystem(at, x, y, z);
    return m;
}
}  // namespace

TEST_F(BlockNodeTest, EqualTraitsAndScaleShareOneDefinitionWhateverThePlacement)
{
    BnDrawable& block = drawable(nullptr);
    WzGsBlockNode& node = blockNode(block);
    WzGiSubEntityTraitsData traits;
    WzGsSharedRefRequest request;
    request.pTraits = &traits;
    request.containerId = WzDbObjectId(stubs.front().get());
    std::vector<WzGsBlockReferenceNode*> refs;
    for (int i = 0; i < 8; ++i)
    {
        const double a = 0.7 * i;
        request.modelToWorld = bnTransform({3 * std::cos(a), 3 * std::sin(a), 0}, {-3 * std::sin(a), 3 * std::cos(a), 0},
                                           {0, 0, 3}, {10.0 * i, -4.0 * i, 1});
        WzGsBlockReferenceNode& ref = reference(drawable(nullptr), node);
        ref.setImpl(nullptr);
        ASSERT_TRUE(ref.ensureImpl(true, request)->isSharedReference()) << i;
        refs.push_back(&ref);
    }
    EXPECT_EQ(node.definitions().size(), 1u);
    const auto* pFirst = static_cast<WzGsSharedReferenceImpl*>(refs[0]->impl());
    EXPECT_EQ(pFirst->definition()->referenceCount(), 9u);  // the map and eight references
    EXPECT_NEAR(pFirst->placement().origin.x, 0.0, 1e-12);
    EXPECT_NEAR(static_cast<WzGsSharedReferenceImpl*>(refs[7]->impl())->placement().origin.x, 70.0, 1e-12);
    // Asked again, a usable implementation is kept.
    WzGsBlockReferenceNodeImpl* pKept = refs[3]->impl();
    EXPECT_EQ(refs[3]->ensureImpl(true, request), pKept);

    // Another scale is another definition.
    request.modelToWorld = bnTransform({2, 0, 0}, {0, 3, 0}, {0, 0, 3}, {0, 0, 0});
    WzGsBlockReferenceNode& scaled = reference(drawable(nullptr), node);
    scaled.setImpl(nullptr);
    EXPECT_TRUE(scaled.ensureImpl(true, request)->isSharedReference());
    EXPECT_EQ(node.definitions().size(), 2u);
}

// A mirrored reference keeps its mirror in the content it records (drawn
// mirrored, as its entities draw themselves) and places it turned: mirrored
// references share among themselves, never with turned ones.
TEST_F(BlockNodeTest, MirroredReferencesShareAmongThemselvesAndPlaceTheirContentTurned)
{
    BnDrawable& block = drawable(nullptr);
    WzGsBlockNode& node = blockNode(block);
    WzGiSubEntityTraitsData traits;
    WzGsSharedRefRequest request;
    request.pTraits = &traits;
    const double a = 0.9;
    const WzGeVector3d x(std::cos(a), std::sin(a), 0), y(-std::sin(a), std::cos(a), 0), z(0, 0, 1);
    const struct
    {
        const char* what;
        WzGeMatrix3d transform;
    } rows[] = {
        {"turned", bnTransform(x, y, z, {4, 5, 0})},
        {"mirrored in x", bnTransform(-x * 2, y * 2, z * 2, {-3, 1, 2})},
        {"mirrored in y", bnTransform(x * 2, -y * 2, z * 2, {7, -1, 0})},
    };
    std::vector<WzGsSharedReferenceImpl*> impls;
    for (const auto& row : rows)
    {
        request.modelToWorld = row.transform;
        WzGsBlockReferenceNode& ref = reference(drawable(nullptr), node);
        ref.setImpl(nullptr);
        WzGsBlockReferenceNodeImpl* pImpl = ref.ensureImpl(true, request);
        ASSERT_TRUE(pImpl->isSharedReference()) << row.what;
        auto* pShared = static_cast<WzGsSharedReferenceImpl*>(pImpl);
        impls.push_back(pShared);
        // What plays: the placement times the recording's scaling is the
        // reference's own transform.
        const WzGeMatrix3d whole = pShared->placementMatrix() * pShared->recordingScaling();
        EXPECT_TRUE(whole.isEqualTo(row.transform, WzGeTolerance(1e-12, 1e-12))) << row.what;
        // The placement itself is a turn (no mirror left in it).
        const WzGeMatrix3d p = pShared->placementMatrix();
        EXPECT_GT(p.getCsXAxis().dotProduct(p.getCsYAxis().crossProduct(p.getCsZAxis())), 0.0) << row.what;
    }
    EXPECT_EQ(node.definitions().size(), 2u);  // turned at scale 1; mirrored at scale 2
    EXPECT_NE(impls[0]->definition(), impls[1]->definition());
    // Mirrored in y is mirrored in x turned half round: the same content.
    EXPECT_EQ(impls[1]->definition(), impls[2]->definition());

    // Extents under a mirrored placement: the content's box as the
    // reference draws it, against the closed form of the corners.
    impls[1]->definition()->setExtents(WzGeExtents3d({-2, 0, 0}, {0, 1, 0}), 0);
    WzGeExtents3d placed;
    ASSERT_TRUE(impls[1]->placedExtents(placed));
    WzGeExtents3d expected;
    for (const WzGePoint3d& q : {WzGePoint3d(1, 0, 0), WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0.5, 0), WzGePoint3d(0, 0.5, 0)})
    {
        WzGePoint3d r = q;
        r.transformBy(rows[1].transform);
        expected.addPoint(r);
    }
    EXPECT_TRUE(placed.minPoint().isEqualTo(expected.minPoint(), WzGeTolerance(1e-12, 1e-12)));
    EXPECT_TRUE(placed.maxPoint().isEqualTo(expected.maxPoint(), WzGeTolerance(1e-12, 1e-12)));
}

TEST_F(BlockNodeTest, WhatKeepsAReferencePlain)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        const char* what;
        WzGeVector3d x, y, z;
        bool permitted, accepts, forbids, branch, ignoreHighlight, extraTransform;
        bool shared;
    };
    const Row rows[] = {
        {"plain insert", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, true, false, false, false, false, true},
        {"not permitted", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, false, true, false, false, false, false, false},
        {"vectorizer refuses", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, false, false, false, false, false, false},
        {"state forbids", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, true, true, false, false, false, false},
        {"highlight branch", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, true, false, true, false, false, false},
        {"branch ignored", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, true, false, true, true, false, true},
        {"extra transform", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, true, false, false, false, true, false},
        {"zero axis", {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, true, true, false, false, false, false, false},
        {"positive dot", {1, 0, 0}, {0.2, 1, 0}, {0, 0, 1}, true, true, false, false, false, false, false},
        {"negative dot", {1, 0, 0}, {-0.2, 1, 0}, {0, 0, 1}, true, true, false, false, false, false, true},
        {"NaN transform", {nan, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, true, false, false, false, false, false},
        // Turned away from each other until they lie in one plane: nothing
        // could be taken back into the block's space.
        {"axes in one plane", {1, 0, 0}, {-1, 1e-12, 0}, {0, 0, 1}, true, true, false, false, false, false, false},
        {"mirrored", {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, true, false, false, false, false, true},
    };
    BnDrawable& block = drawable(nullptr);
    WzGsBlockNode& node = blockNode(block);
    WzGiSubEntityTraitsData traits;
    for (const Row& row : rows)
    {
        WzGsSharedRefRequest request;
        request.pTraits = &traits;
        request.modelToWorld = bnTransform(row.x, row.y, row.z, {1, 2, 3});
        request.vectorizerAcceptsShared = row.accepts;
        request.stateForbidsSharing = row.forbids;
        request.contextIgnoresHighlight = row.ignoreHighlight;
        request.additionalTransform = row.extraTransform;
        WzGsBlockReferenceNode& ref = reference(drawable(nullptr), node);
        ref.setImpl(nullptr);
        const auto branch = WzGsMarkerBranch::createForDrawable(reinterpret_cast<const WzGiDrawable*>(&ref), 1);
        if (row.branch) ref.setHighlightBranch(branch.get());
        WzGsBlockReferenceNodeImpl* pImpl = ref.ensureImpl(row.permitted, request);
        ASSERT_NE(pImpl, nullptr) << row.what;
        EXPECT_EQ(pImpl->isSharedReference(), row.shared) << row.what;
        ref.setHighlightBranch(nullptr);
    }
}

TEST_F(BlockNodeTest, SharedReferencesAreReplacedWhenTheirDefinitionCannotServe)
{
    BnDrawable& block = drawable(nullptr);
    WzGsBlockNode& node = blockNode(block);
    WzGiSubEntityTraitsData traits;
    WzGsSharedRefRequest request;
    request.pTraits = &traits;
    WzGsBlockReferenceNode& ref = reference(drawable(nullptr), node);
    ref.setImpl(nullptr);
    auto* pShared = static_cast<WzGsSharedReferenceImpl*>(ref.ensureImpl(true, request));
    ASSERT_TRUE(pShared->isSharedReference());
    const WzSmartPtr<WzGsSharedRefDefinition> first(pShared->definition());

    // A discarded definition is left for a new one.
    node.removeDefinition(first.get());
    auto* pAgain = static_cast<WzGsSharedReferenceImpl*>(ref.ensureImpl(true, request));
    ASSERT_TRUE(pAgain->isSharedReference());
    EXPECT_NE(pAgain->definition(), first.get());
    EXPECT_EQ(node.definitions().size(), 1u);

    // Sharing turned off for the block: the definition leaves the map and
    // the reference draws a plain list.
    node.setSharingDisabled(true);
    const WzSmartPtr<WzGsSharedRefDefinition> second(pAgain->definition());
    EXPECT_FALSE(ref.ensureImpl(true, request)->isSharedReference());
    EXPECT_TRUE(node.definitions().empty());
    EXPECT_EQ(second->referenceCount(), 1u);
}
}  // namespace gstest

namespace gstest
{
TEST_F(BlockNodeTest, RegenerationReusesNodesInDrawingOrderAndLinksNewOnesBeforeTheNextOld)
{
    BnDrawable& block = drawable(nullptr);
    std::vector<BnDrawable*> entities;
    for (int i = 0; i < 4; ++i) entities.push_back(&drawable(&block));
    // Not listed at all, and listed without a node.
    BnDrawable& invisible = drawable(&block);
    invisible.attributes = WzGiDrawable::kDrawableIsAnEntity | WzGiDrawable::kDrawableIsInvisible;
    BnDrawable& noNode = drawable(&block);
    noNode.attributes = WzGiDrawable::kDrawableNone;
    GsCacheTestVectorizer vect;
    WzSmartPtr<WzGsReferenceImpl> list = wzGsNewImpl<WzGsReferenceImpl>();
    auto regenerate = [&](const std::vector<BnDrawable*>& order)
    {
        block.children.assign(order.begin(), order.end());
        WzStaticRxObject<WzGsWorldDrawRegen> draw(vect, *model, *list, nullptr);
        block.worldDraw(&draw);
        return draw.nodesMade();
    };
    auto listed = [&]()
    {
        std::vector<WzDbObjectId> ids;
        std::uint32_t budget = 100;
        for (WzGsEntityNode* p = list->firstEntity(); p && budget > 0; p = p->nextEntity(0), --budget)
            ids.push_back(p->persistentId());
        return ids;
    };
    EXPECT_EQ(regenerate({entities[0], &invisible, entities[1], &noNode, entities[3]}), 3u);
    EXPECT_EQ(listed(), (std::vector<WzDbObjectId>{entities[0]->ownId, entities[1]->ownId, entities[3]->ownId}));
    EXPECT_EQ(list->entityCount(), 3u);
    EXPECT_EQ(list->serialCount(), 3u);  // none reports itself drawable on any thread
    WzGsEntityNode* pFirstNode = list->firstEntity();

    // The same order again: every node reused.
    EXPECT_EQ(regenerate({entities[0], entities[1], entities[3]}), 0u);
    EXPECT_EQ(list->firstEntity(), pFirstNode);
    // A new entity between two old ones is linked between them.
    EXPECT_EQ(regenerate({entities[0], entities[1], entities[2], entities[3]}), 1u);
    EXPECT_EQ(listed(), (std::vector<WzDbObjectId>{entities[0]->ownId, entities[1]->ownId, entities[2]->ownId,
                                                   entities[3]->ownId}));
    EXPECT_EQ(list->entityCount(), 4u);
    // Old nodes not met again stay behind the nodes of the draw.
    EXPECT_EQ(regenerate({entities[0]}), 0u);
    EXPECT_EQ(list->entityCount(), 4u);
    EXPECT_EQ(listed().front(), entities[0]->ownId);
    // Every node is the list's (none attached to its drawable).
    for (BnDrawable* p : entities) EXPECT_EQ(p->node, nullptr);
    list = nullptr;
}
}  // namespace gstest

namespace gstest
{
// Entities erased since the last draw: their nodes go behind the list, and
// the entities after them meet their own nodes again instead of getting
// second ones (which the nodes left behind would draw a second time).
TEST_F(BlockNodeTest, RegenerationSetsTheNodesOfErasedEntitiesBehindTheList)
{
    const struct
    {
        const char* what;
        std::vector<int> erased;
        std::vector<int> drawn;  // 4 is an entity new to the block
        std::uint32_t made;
        std::vector<int> listed;
    } cases[] = {
        {"one in the middle", {1}, {0, 2, 3}, 0, {0, 2, 3, 1}},
        {"two in a row", {1, 2}, {0, 3}, 0, {0, 3, 1, 2}},
        {"the first", {0}, {1, 2, 3}, 0, {1, 2, 3, 0}},
        {"the last", {3}, {0, 1, 2}, 0, {0, 1, 2, 3}},
        {"one, a new one in its place", {1}, {0, 4, 2, 3}, 1, {0, 4, 2, 3, 1}},
        {"every one", {0, 1, 2, 3}, {}, 0, {0, 1, 2, 3}},
    };
    GsCacheTestVectorizer vect;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        BnDrawable& block = drawable(nullptr);
        std::vector<BnDrawable*> entities;
        for (int i = 0; i < 5; ++i) entities.push_back(&drawable(&block));
        WzSmartPtr<WzGsReferenceImpl> list = wzGsNewImpl<WzGsReferenceImpl>();
        auto regenerate = [&](const std::vector<int>& order)
        {
            block.children.clear();
            for (const int i : order) block.children.push_back(entities[std::size_t(i)]);
            WzStaticRxObject<WzGsWorldDrawRegen> draw(vect, *model, *list, nullptr);
            block.worldDraw(&draw);
            return draw.nodesMade();
        };
        ASSERT_EQ(regenerate({0, 1, 2, 3}), 4u);
        for (const int i : c.erased) entities[std::size_t(i)]->ownId.stub()->setFlags(WzDbStub::kErased);
        EXPECT_EQ(regenerate(c.drawn), c.made);
        std::vector<WzDbObjectId> expected, listed;
        for (const int i : c.listed) expected.push_back(entities[std::size_t(i)]->ownId);
        std::uint32_t budget = 100;
        for (WzGsEntityNode* p = list->firstEntity(); p && budget > 0; p = p->nextEntity(0), --budget)
            listed.push_back(p->persistentId());
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(list->entityCount(), c.listed.size());
        EXPECT_EQ(list->serialCount(), c.listed.size());
        // The list ends at its last node: a node appended goes after it.
        WzGsEntityNode* pExtra = static_cast<WzGsEntityNode*>(model->createNode(WzGsNode::kEntityNode, entities[4], false));
        list->append(pExtra);
        WzGsEntityNode* pLast = nullptr;
        budget = 100;
        for (WzGsEntityNode* p = list->firstEntity(); p && budget > 0; p = p->nextEntity(0), --budget) pLast = p;
        EXPECT_EQ(pLast, pExtra);
        EXPECT_EQ(list->entityCount(), c.listed.size() + 1);
        list = nullptr;
    }
}
}  // namespace gstest

namespace gstest
{
// Regenerating with each node brought up to date: a new node that drew
// nothing is left out when its dependencies are only the regeneration type
// and render mode, or, in the last viewport's pass, anything but
// "recorded on every update"; a node of the old list is kept however empty.
TEST_F(BlockNodeTest, RegenerationWithUpdateLeavesOutEmptyNodesByTheirDependencies)
{
    const struct
    {
        std::uint32_t aware;
        bool lastViewport;
        bool leftOut;
    } rules[] = {
        {0x0, false, true},   {0x2 | 0x4, false, true}, {0x8, false, false},
        {0x8, true, true},    {0x80000, true, false},   {0x80000 | 0x2, false, false},
    };
    for (const auto& k : rules)
        EXPECT_EQ(WzGsWorldDrawRegenUpdate::leavesOut(k.aware, k.lastViewport), k.leftOut)
            << std::hex << k.aware << (k.lastViewport ? " last viewport" : "");

    // Entities that draw nothing and depend on nothing.
    BnDrawable& block = drawable(nullptr);
    BnDrawable& a = drawable(&block);
    BnDrawable& b = drawable(&block);
    GsCacheTestVectorizer vect;
    WzGsUpdateRoot root(nullptr, nullptr);
    WzGsUpdateContext context(vect, root);
    WzSmartPtr<WzGsReferenceImpl> list = wzGsNewImpl<WzGsReferenceImpl>();
    auto regenerate = [&](const std::vector<BnDrawable*>& order)
    {
        block.children.assign(order.begin(), order.end());
        WzStaticRxObject<WzGsWorldDrawRegenUpdate> draw(context, *model, *list, nullptr);
        block.worldDraw(&draw);
        EXPECT_FALSE(draw.extents().isValidExtents());
        return std::make_pair(draw.nodesDropped(), draw.count());
    };
    EXPECT_EQ(regenerate({&a, &b}), std::make_pair(true, 0u));
    EXPECT_EQ(list->firstEntity(), nullptr);
    // A node already listed is passed and updated, never left out.
    WzGsEntityNode* pKept = static_cast<WzGsEntityNode*>(model->createNode(WzGsNode::kEntityNode, &a, false));
    list->append(pKept);
    EXPECT_EQ(regenerate({&a, &b}), std::make_pair(true, 1u));
    EXPECT_EQ(list->firstEntity(), pKept);
    EXPECT_EQ(list->entityCount(), 1u);
    EXPECT_EQ(pKept->nextEntity(0), nullptr);
    list = nullptr;
}
// While workers regenerate, an empty node the last viewport's pass leaves
// out goes as on one thread (a new one left out of the list, a listed one
// taken out of it), but is kept by the run and deleted on the calling
// thread once the workers have left.
TEST_F(BlockNodeTest, NodesLeftOutWhileWorkersRegenerateGoWhenTheyHaveLeft)
{
    BnDrawable& block = drawable(nullptr);
    BnDrawable& a = drawable(&block);
    BnDrawable& b = drawable(&block);
    block.children = {&a, &b};
    struct Run : WzGsMtContext
    {
        using WzGsMtContext::destroyRetiredNodes;
    };
    GsCacheTestVectorizer vect;
    for (const bool listed : {false, true})
        for (const bool workers : {false, true})
        {
            SCOPED_TRACE(std::string(listed ? "listed before" : "new") + (workers ? ", workers" : ", one thread"));
            Run run;
            WzGsUpdateRoot root(nullptr, nullptr);
            root.setLastViewport(true);
            if (workers) root.setMtContext(&run);
            {
                WzGsUpdateContext context(vect, root);
                WzSmartPtr<WzGsReferenceImpl> list = wzGsNewImpl<WzGsReferenceImpl>();
                if (listed) list->append(static_cast<WzGsEntityNode*>(model->createNode(WzGsNode::kEntityNode, &a, false)));
                WzGeExtents3d extents;
                std::int32_t lineweight = 0;
                std::uint32_t aware = 0;
                list->update(context, *model, &block, extents, lineweight, aware);
                EXPECT_EQ(list->firstEntity(), nullptr);
                EXPECT_EQ(list->entityCount(), 0u);
                EXPECT_EQ(list->flags() & WzGsReferenceImpl::kNodesDropped, std::uint32_t(WzGsReferenceImpl::kNodesDropped));
                EXPECT_EQ(run.retiredCount(), workers ? 2u : 0u);
                list = nullptr;
            }
            run.destroyRetiredNodes(vect);
            EXPECT_EQ(run.retiredCount(), 0u);
            root.setMtContext(nullptr);
        }
}
}  // namespace gstest

namespace gstest
{
// A multithreaded regeneration hands the parallel nodes over in runs of as
// many as there are workers, each run with its first node's place in the
// list; serial nodes stay behind and what is left goes in the final run.
// Without workers nothing is handed over.
TEST_F(BlockNodeTest, MultithreadedRegenerationHandsParallelNodesOverInRuns)
{
    BnDrawable& block = drawable(nullptr);
    std::vector<BnDrawable*> entities;
    for (int i = 0; i < 7; ++i) entities.push_back(&drawable(&block));
    block.children.assign(entities.begin(), entities.end());
    struct Run
    {
        WzDbObjectId first;
        std::uint32_t index, count;
        bool final;
        bool operator==(const Run&) const = default;
    };
    GsCacheTestVectorizer vect;
    for (const std::uint32_t workers : {0u, 3u})
    {
        SCOPED_TRACE(workers);
        WzSmartPtr<WzGsReferenceImpl> list = wzGsNewImpl<WzGsReferenceImpl>();
        std::vector<Run> runs;
        {
            WzStaticRxObject<WzGsWorldDrawRegenMT> draw(
                vect, *model, *list, nullptr, workers,
                [&](WzGsEntityNode* p, std::uint32_t index, std::uint32_t count, bool final)
                { runs.push_back({p ? p->persistentId() : WzDbObjectId(), index, count, final}); });
            block.worldDraw(&draw);
            EXPECT_EQ(draw.count(), 7u);
            // The drawables report no parallel drawing: every node is serial.
            EXPECT_EQ(draw.parallelCount(), 0u);
        }
        EXPECT_EQ(list->entityCount(), 7u);
        if (workers == 0)
            EXPECT_TRUE(runs.empty());
        else
            EXPECT_EQ(runs, (std::vector<Run>{{WzDbObjectId(), 0, 0, true}}));

        // Drawn again with every node parallel: runs of three, then one.
        for (WzGsEntityNode* p = list->firstEntity(); p; p = p->nextEntity(0)) p->setFlagBits(WzGsNode::kSerial, false);
        for (BnDrawable* p : entities) p->parallel = true;
        runs.clear();
        {
            WzStaticRxObject<WzGsWorldDrawRegenMT> draw(
                vect, *model, *list, nullptr, workers,
                [&](WzGsEntityNode* p, std::uint32_t index, std::uint32_t count, bool final)
                { runs.push_back({p ? p->persistentId() : WzDbObjectId(), index, count, final}); });
            block.worldDraw(&draw);
            EXPECT_EQ(draw.parallelCount(), workers == 0 ? 0u : 7u);
        }
        for (BnDrawable* p : entities) p->parallel = false;
        if (workers == 0)
            EXPECT_TRUE(runs.empty());
        else
            EXPECT_EQ(runs, (std::vector<Run>{{entities[0]->ownId, 0, 3, false},
                                              {entities[3]->ownId, 3, 3, false},
                                              {entities[6]->ownId, 6, 1, true}}));
        list = nullptr;
    }
}
}  // namespace gstest
