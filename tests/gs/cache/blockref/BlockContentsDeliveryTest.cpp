// A block reference's contents reach the reference through two nested
// update states: the inner one gathers what the implementation drew, the
// outer one delivers it to the reference when it goes. While the drawing
// stands the reference's answers take it; what a state hands up after the
// drawing ended marks the reference for a new drawing of the view and
// widens the reference and its index entry where the reference was
// measured (at an array's corner cells too when it repeats its first
// cell), and so does every reference around it whose block lists it; a
// reference that went gets nothing of it. And the release callback of the
// state a plain list hands its nodes out under.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "gi/WzGiDrawable.h"
#include "gi/gsinterface/WzGsNode.h"
#include "geometry/spatialindex/WzSiShapes.h"
#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/cache/WzGsUpdateState.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "graphics/gs/mt/WzGsMtContext.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsNodeDrawable.h"
#include "gs/support/GsUpdatePassTest.h"

namespace gstest
{
namespace
{
// A node of a plain list that is empty or not, as the test says.
class BcdListNode : public WzGsEntityNode
{
public:
    BcdListNode(WzGsBaseModel* pModel, bool empty) : WzGsEntityNode(pModel, nullptr, false), m_empty(empty) {}
    bool isEmpty() const override { return m_empty; }

private:
    bool m_empty;
};

// An entity of the block with a box of its own.
class BcdEntity : public GsNodeDrawable
{
public:
    WzResult bounds(WzGeExtents3d& extents) const override
    {
        extents = box;
        return eOk;
    }
    WzGeExtents3d box;
};

// Every state made current is written down as it stood then; the first
// one at the depth asked for (below the pass's root) is held on.
struct BcdSeen
{
    WzGsUpdateState* pState;
    std::uint32_t depth;
    WzGsUpdateState* pParent;
    bool hasRetryHook;
    bool parentHasRetryHook;
    const WzGiDrawable* pDescDrawable;
    const WzGiDrawableDesc* pDescParent;
};
class BcdVectorizer : public GsCacheTestVectorizer
{
public:
    void setCurrentUpdateState(WzGsUpdateState* pState) override
    {
        GsCacheTestVectorizer::setCurrentUpdateState(pState);
        if (!pState) return;
        WzGsUpdateState* pParent = pState->parent();
        seen.push_back({pState, pState->depth(), pParent, pState->retryHook().second != nullptr,
                        pParent && pParent->retryHook().second != nullptr, pState->descriptor().m_pDrawable,
                        pState->descriptor().m_pParent});
        if (holdDepth != 0 && pState->depth() == holdDepth && !held) held = WzGsUpdateStatePtr(pState);
    }
    WzGeMatrix3d worldToMeasured() override { return toMeasured; }
    WzGeMatrix3d toMeasured;
    std::vector<BcdSeen> seen;
    std::uint32_t holdDepth = 0;
    WzGsUpdateStatePtr held;
};
// The reference's own drawable: its bounds give its box and, while the
// node is updated from them, the block is drawn, as a recording of the
// reference would draw it inside the node's update.
class BcdReference : public GsNodeDrawable
{
public:
    WzResult bounds(WzGeExtents3d& extents) const override
    {
        answered = WzGeExtents3d();
        if (whileBounded) whileBounded();
        extents = box;
        if (answered.isValidExtents()) extents.addExtents(answered);
        return eOk;
    }
    std::function<void()> whileBounded;
    WzGeExtents3d box{{10, 10, 0}, {11, 11, 0}};
    // What the drawing answered for the block, measured: the recording
    // covers it (as the vectorizer adds it where the block's marker goes).
    mutable WzGeExtents3d answered;
};

// A run as node code sees it; the test says when its workers have left.
class BcdRun : public WzGsMtContext
{
public:
    using WzGsMtContext::runDeferred;
};

struct BcdFound : WzSiVisitor
{
    void visit(WzSiEntity* p, bool) override { got.push_back(p); }
    std::vector<WzSiEntity*> got;
};
}  // namespace

class BlockContentsDeliveryTest : public GsUpdatePassTest<BcdVectorizer>
{
protected:
    void SetUp() override
    {
        GsUpdatePassTest::SetUp();
        if (HasFatalFailure()) return;
        block.children.clear();
        for (int k = 0; k < 2; ++k)
        {
            entities[k].box = WzGeExtents3d({1.5 * k, -0.5, 0}, {1.5 * k + 1, 2.0 - k, 0.25});
            block.children.push_back(&entities[k]);
        }
        reference = std::make_unique<WzGsBlockReferenceNode>(model.get(), &refDrawable, false);
    }
    void TearDown() override
    {
        vect.held.reset();
        reference.reset();
        GsUpdatePassTest::TearDown();
    }
    struct Answer
    {
        WzGeExtents3d extents;
        std::int32_t lineweight = -1;
        std::uint32_t aware = 0xDEAD;
    };
    Answer draw()
    {
        Answer a;
        reference->drawContents(*context, &block, a.extents, a.lineweight, a.aware);
        return a;
    }

    // The reference updated into the index, drawing its block with the
    // inner level held on past the drawing: delivered late.
    void updateWithContentsHeld(WzSiSpatialIndex& index)
    {
        updateWithContentsHeld(index, std::make_unique<WzGsBlockReferenceNode>(model.get(), &placed, false),
                               [this] { draw(); });
    }
    // The same for the node given, drawing its block as drawBlock does.
    void updateWithContentsHeld(WzSiSpatialIndex& index, std::unique_ptr<WzGsBlockReferenceNode> node,
                                std::function<void()> drawBlock)
    {
        reference = std::move(node);
        vect.holdDepth = 2;
        placed.whileBounded = std::move(drawBlock);
        WzGsContainerNode parent(model.get(), nullptr, false);
        reference->update(*context, &parent, &index);
        placed.whileBounded = nullptr;
        ASSERT_TRUE(vect.held);
    }
    bool indexFinds(WzSiSpatialIndex& index, const WzGeExtents3d& where)
    {
        return indexFinds(index, where, *reference);
    }
    static bool indexFinds(WzSiSpatialIndex& index, const WzGeExtents3d& where, WzGsEntityNode& node)
    {
        BcdFound found;
        index.query(WzSi::BBox(WzGeBoundBlock3d(where.minPoint(), where.maxPoint())), found);
        return std::find(found.got.begin(), found.got.end(), static_cast<WzSiEntity*>(&node)) != found.got.end();
    }

    WzStaticRxObject<GsNodeDrawable> refDrawable;
    WzStaticRxObject<BcdReference> placed;
    WzStaticRxObject<GsNodeDrawable> block;
    WzStaticRxObject<BcdEntity> entities[2];
    std::unique_ptr<WzGsBlockReferenceNode> reference;
};

bool bcdSameBox(const WzGeExtents3d& a, const WzGeExtents3d& b)
{
    return a.isValidExtents() && b.isValidExtents() && a.minPoint().isEqualTo(b.minPoint()) &&
           a.maxPoint().isEqualTo(b.maxPoint());
}

// The reference stands on the vectorizer's stack while its block draws; the
// two levels opened for the contents name no drawable (they take the
// level's they open under), the inner one under the outer, which alone has
// the retry hook. The answer is what the contents cover; the level the
// reference is drawn at receives nothing of it straight (the reference's
// own recording brings it up), and is current again afterwards.
TEST_F(BlockContentsDeliveryTest, TheContentsReachTheReferenceThroughTwoLevelsThatNameNoDrawable)
{
    WzGsUpdateState* pRoot = context->currentState();
    WzGiDrawableDesc*& head = vect.drawableDescHead();
    WzGiDrawableDesc drawn;
    drawn.m_pDrawable = &refDrawable;
    drawn.m_pParent = head;
    head = &drawn;
    vect.seen.clear();
    const Answer a = draw();
    head = drawn.m_pParent;

    ASSERT_EQ(vect.seen.size(), 4u);
    const std::uint32_t depths[] = {1, 2, 1, 0};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(vect.seen[k].depth, depths[k]) << k;
    const BcdSeen& outer = vect.seen[0];
    const BcdSeen& inner = vect.seen[1];
    EXPECT_EQ(outer.pParent, pRoot);
    EXPECT_EQ(inner.pParent, outer.pState);
    EXPECT_TRUE(inner.parentHasRetryHook);
    EXPECT_FALSE(inner.hasRetryHook);
    // The inner level's descriptor leads into the outer one's, which leads
    // nowhere: no drawable on the way.
    EXPECT_EQ(outer.pDescDrawable, nullptr);
    EXPECT_EQ(outer.pDescParent, nullptr);
    EXPECT_EQ(inner.pDescDrawable, nullptr);
    EXPECT_EQ(inner.pDescParent, &outer.pState->descriptor());
    EXPECT_EQ(vect.seen[3].pState, pRoot);
    EXPECT_EQ(context->currentState(), pRoot);

    EXPECT_TRUE(bcdSameBox(a.extents, WzGeExtents3d({0, -0.5, 0}, {2.5, 2, 0.25})));
    EXPECT_EQ(a.lineweight, 0);
    EXPECT_EQ(a.aware, 0u);
    EXPECT_FALSE(pRoot->extents().isValidExtents());
    const auto* pImpl = dynamic_cast<const WzGsReferenceImpl*>(reference->impl());
    ASSERT_NE(pImpl, nullptr);
    EXPECT_EQ(pImpl->entityCount(), 2u);
}

// A level held on past the drawing (as work handed to another thread holds
// it): what reached the outer level while the drawing stood is answered
// and the reference stays valid for the view; what reaches it later goes to
// the level the reference was drawn at and marks the reference for a new
// drawing of the view, its word keeping what it depended on. The outer
// level's retry hook, run by a thread standing in it, draws the contents
// again, and they too are delivered late.
TEST_F(BlockContentsDeliveryTest, WhatReachesTheOuterLevelAfterTheDrawingMarksTheReferenceForANewDrawing)
{
    struct Case
    {
        const char* what;
        std::uint32_t holdDepth;
        bool retried;
        bool answered;
        bool validAfter;
    };
    const Case cases[] = {
        {"outer held", 1, false, true, true},
        {"inner held", 2, false, false, false},
        {"outer held and retried by its hook", 1, true, true, false},
    };
    const WzGeExtents3d all({0, -0.5, 0}, {2.5, 2, 0.25});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (&c != &cases[0])
        {
            TearDown();
            SetUp();
        }
        const std::uint32_t v = context->viewIndexOfModel(model.get());
        reference->setReferenceAwareFlags(v, 0x4);
        reference->setValid(true, v);
        WzGsUpdateState* pRoot = context->currentState();
        vect.holdDepth = c.holdDepth;
        const Answer a = draw();
        ASSERT_TRUE(vect.held);
        EXPECT_EQ(a.extents.isValidExtents(), c.answered);
        if (c.answered) EXPECT_TRUE(bcdSameBox(a.extents, all));
        EXPECT_EQ(context->currentState(), pRoot);
        EXPECT_TRUE(reference->isValid(v));
        if (c.retried)
        {
            const auto* pBefore = dynamic_cast<const WzGsReferenceImpl*>(reference->impl());
            ASSERT_NE(pBefore, nullptr);
            const std::uint32_t listed = pBefore->entityCount();
            WzGsUpdateState& outer = *vect.held;
            context->setCurrentState(&outer, false);
            outer.retryHook().second(outer.retryHook().first, outer);
            EXPECT_EQ(context->currentState(), &outer);
            context->setCurrentState(pRoot, false);
            const auto* pImpl = dynamic_cast<const WzGsReferenceImpl*>(reference->impl());
            ASSERT_NE(pImpl, nullptr);
            // Transient entities are not matched by id: listed again.
            EXPECT_EQ(pImpl->entityCount(), listed + 2);
        }
        vect.held.reset();
        EXPECT_EQ(reference->isValid(v), c.validAfter);
        EXPECT_EQ(reference->referenceAwareFlags(v), 0x4u);
        EXPECT_EQ(pRoot->extents().isValidExtents(), !c.validAfter);
        if (!c.validAfter) EXPECT_TRUE(bcdSameBox(pRoot->extents(), all));
    }
}
// What reaches the reference late widens its extents and its index entry
// by the world box the contents cover, as the reference keeps its extents
// in the world (a drawing measures them where primitives leave, twice the
// world here, and takes them back to the world; the late box is not taken
// there again): a display culled by either still meets the contents. Inside
// a run this waits until the workers have left; a reference drawn in a run
// and delivered after it keeps its box, as the index finds it by that box.
TEST_F(BlockContentsDeliveryTest, ALateDeliveryWidensTheReferenceAndItsIndexEntryByTheContentsWorldBox)
{
    struct Case
    {
        const char* what;
        bool runAtDraw;
        bool runAtDelivery;
        bool widened;
    };
    const Case cases[] = {
        {"outside a run", false, false, true},
        {"in a run, once the workers have left", true, true, true},
        {"drawn in a run, delivered after it", true, false, false},
    };
    const WzGeExtents3d own = placed.box;
    // The contents in the world, less the reference's own box; and where
    // they would lie measured.
    const WzGeExtents3d contentsOnly({1.8, 1.2, -1}, {2.4, 1.9, 1});
    const WzGeExtents3d measuredOnly({4, -0.95, -1}, {4.8, -0.6, 1});
    const WzGeExtents3d widened({0, -0.5, 0}, {11, 11, 0.25});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (&c != &cases[0])
        {
            TearDown();
            SetUp();
        }
        const WzSiSpatialIndexPtr index = createSpatialIndex(6, 0, 30, 20, 1e-10);
        auto run = WzGsRefPtr<BcdRun>::adopt(new BcdRun);
        root->setMtContext(c.runAtDraw ? run.get() : nullptr);
        vect.toMeasured.setToScaling(2.0);
        updateWithContentsHeld(*index);
        if (HasFatalFailure()) return;
        WzGeExtents3d box;
        ASSERT_TRUE(reference->extents(box));
        EXPECT_TRUE(bcdSameBox(box, own));
        EXPECT_FALSE(indexFinds(*index, contentsOnly));

        vect.toMeasured = WzGeMatrix3d();
        root->setMtContext(c.runAtDelivery ? run.get() : nullptr);
        vect.held.reset();
        if (c.runAtDelivery)
        {
            ASSERT_TRUE(reference->extents(box));
            EXPECT_TRUE(bcdSameBox(box, own)) << "before the workers have left";
            run->runDeferred();
        }
        root->setMtContext(nullptr);
        ASSERT_TRUE(reference->extents(box));
        EXPECT_TRUE(bcdSameBox(box, c.widened ? widened : own));
        EXPECT_EQ(indexFinds(*index, contentsOnly), c.widened);
        EXPECT_FALSE(indexFinds(*index, measuredOnly));
        EXPECT_TRUE(indexFinds(*index, own));
        EXPECT_FALSE(reference->isValid(context->viewIndexOfModel(model.get())));
        index->clear();
    }
}

// A reference that goes (deleted, or destroyed, as an erase does) before
// what its contents drew reaches it gets nothing of it, also when the
// delivery waits for a run's workers to leave; the level the reference
// was drawn at still covers the contents.
TEST_F(BlockContentsDeliveryTest, AReferenceThatGoesBeforeItsLateDeliveryGetsNothing)
{
    struct Case
    {
        const char* what;
        bool deleted;
        bool inRun;
    };
    const Case cases[] = {
        {"deleted", true, false},
        {"destroyed", false, false},
        {"deleted before the workers have left", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (&c != &cases[0])
        {
            TearDown();
            SetUp();
        }
        auto run = WzGsRefPtr<BcdRun>::adopt(new BcdRun);
        WzGsUpdateState* pRoot = context->currentState();
        vect.holdDepth = 2;
        draw();
        ASSERT_TRUE(vect.held);
        if (c.inRun)
        {
            root->setMtContext(run.get());
            vect.held.reset();
            root->setMtContext(nullptr);
        }
        if (c.deleted)
            reference.reset();
        else
            reference->destroy();
        vect.held.reset();
        run->runDeferred();
        EXPECT_TRUE(bcdSameBox(pRoot->extents(), WzGeExtents3d({0, -0.5, 0}, {2.5, 2, 0.25})));
        WzGeExtents3d box;
        if (reference) EXPECT_FALSE(reference->extents(box));
    }
}

// The plain finaliser, by the state it is released with and the list's
// marks: in a shareable pass for the last viewport a list marked incomplete
// keeps that mark alone and forgets the dropped nodes' dependencies, a
// complete one loses its empty node (marked as having dropped one); any
// other pass leaves the list as it is. What the owning context gathered
// goes into its current state in every case.
TEST_F(BlockContentsDeliveryTest, ThePlainFinaliserKeepsTheIncompleteMarkOrDropsTheEmptyNodes)
{
    using F = WzGsReferenceImpl::Flags;
    constexpr std::uint32_t kMarks = F::kListIncomplete | F::kNodesDropped;
    struct Case
    {
        const char* what;
        bool shareable;
        bool lastViewport;
        std::uint32_t marksBefore;
        std::uint32_t marksAfter;
        std::uint32_t droppedAfter;
        std::uint32_t countAfter;
    };
    const Case cases[] = {
        {"incomplete", true, true, kMarks, F::kListIncomplete, 0, 2},
        {"complete", true, true, 0, F::kNodesDropped, 0, 1},
        {"not shareable", false, true, 0, 0, 0, 2},
        {"incomplete, not the last viewport", true, false, kMarks, kMarks, 0x8, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto impl = wzGsNewImpl<WzGsReferenceImpl>();
        auto* pEmpty = new BcdListNode(model.get(), true);
        auto* pKept = new BcdListNode(model.get(), false);
        impl->append(pEmpty);
        impl->append(pKept);
        impl->setFlags((impl->flags() & ~kMarks) | c.marksBefore);
        if (c.marksBefore & F::kNodesDropped) impl->addDroppedAwareness(0x8);
        root->setLastViewport(c.lastViewport);
        WzGsUpdateState* pRoot = context->currentState();
        {
            auto state = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
            state->addReleaseCallback(impl.get(), &WzGsReferenceImpl::plainFinaliser);
            state->setShareable(c.shareable);
            context->addAwareFlags(0x10);
        }
        EXPECT_EQ(impl->flags() & kMarks, c.marksAfter);
        EXPECT_EQ(impl->droppedAwareness(), c.droppedAfter);
        ASSERT_EQ(impl->entityCount(), c.countAfter);
        EXPECT_EQ(impl->firstEntity(), c.countAfter == 1 ? static_cast<WzGsEntityNode*>(pKept) : pEmpty);
        EXPECT_EQ(pRoot->awareFlags() & 0x10u, 0x10u);
        EXPECT_EQ(context->awareFlags(), 0u);
    }
}

// An array drawing its first cell to repeat it at the others (3 columns 8
// apart, 2 rows 3 apart, in a frame turned 30 degrees about z): what its
// contents deliver late covers the corner cells, as the drawing covers what
// it drew, in the world as the reference keeps its extents (not where the
// drawing measured them, twice the world here); the index finds the array
// at its far corner.
// An array of one cell, and one drawn cell by cell, take in the box alone.
TEST_F(BlockContentsDeliveryTest, ALateDeliveryToARepeatedArrayCoversItsCornerCells)
{
    struct Case
    {
        const char* what;
        std::int32_t columns, rows;
        bool perCell;
    };
    const Case cases[] = {
        {"repeated, 3 x 2", 3, 2, false},
        {"repeated, one cell", 1, 1, false},
        {"cell by cell", 3, 2, true},
    };
    const double spacing[2] = {8.0, 3.0};
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    WzGeMatrix3d frame;
    frame.setToRotation(M_PI / 6, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
    frame.setTranslation(WzGeVector3d(-3, 7, 1));
    // The contents' world box (the drawing measures at twice the world and
    // takes what it measured back there: the cells' offsets are the world's).
    const WzGeExtents3d first({0, -0.5, 0}, {2.5, 2, 0.25});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (&c != &cases[0])
        {
            TearDown();
            SetUp();
        }
        const WzSiSpatialIndexPtr index = createSpatialIndex(6, 0, 30, 20, 1e-10);
        auto array = std::make_unique<WzGsMInsertBlockNode>(model.get(), &placed, false);
        ASSERT_TRUE(array->setCellLayout(c.columns, c.rows, spacing[0], spacing[1], frame));
        WzGsMInsertBlockNode* pArray = array.get();
        vect.toMeasured.setToScaling(2.0);
        updateWithContentsHeld(*index, std::move(array), [this, pArray, &c]
        {
            Answer a;
            pArray->drawCellContents(*context, &block, 0, c.perCell, a.extents, a.lineweight, a.aware);
        });
        if (HasFatalFailure()) return;
        vect.toMeasured = WzGeMatrix3d();
        vect.held.reset();

        // The node's own box, and the first cell's at each corner cell when
        // the array repeats it.
        WzGeExtents3d want = placed.box;
        const bool repeats = !c.perCell && c.columns * c.rows > 1;
        for (const std::int32_t row : {0, c.rows - 1})
            for (const std::int32_t column : {0, c.columns - 1})
            {
                if (!repeats && (row || column)) continue;
                const double x = column * spacing[0], y = row * spacing[1];
                const WzGeVector3d step(x * c30 - y * s30, x * s30 + y * c30, 0);
                want.addExtents(WzGeExtents3d(first.minPoint() + step, first.maxPoint() + step));
            }
        WzGeExtents3d box;
        ASSERT_TRUE(reference->extents(box));
        EXPECT_NEAR(box.minPoint().distanceTo(want.minPoint()), 0.0, 1e-9)
            << box.minPoint().x << " " << box.minPoint().y << " " << box.minPoint().z;
        EXPECT_NEAR(box.maxPoint().distanceTo(want.maxPoint()), 0.0, 1e-9)
            << box.maxPoint().x << " " << box.maxPoint().y << " " << box.maxPoint().z;
        // Beyond the first cell, where the far corner cell of a larger
        // array lies.
        const double x = (c.columns - 1) * spacing[0], y = (c.rows - 1) * spacing[1];
        const WzGeVector3d far(x * c30 - y * s30, x * s30 + y * c30, 0);
        const WzGeExtents3d farCorner(WzGePoint3d(1.25, 0.75, 0.25) + far, WzGePoint3d(1.3, 0.8, 0.25) + far);
        if (c.columns * c.rows > 1) EXPECT_EQ(indexFinds(*index, farCorner), repeats);
        EXPECT_FALSE(reference->isValid(context->viewIndexOfModel(model.get())));
        index->clear();
    }
}

// A reference inside a block's list (and one inside that one's block) whose
// contents arrive late: every reference around it covers them too, as it
// would have had they arrived in time, and the outermost one's index entry
// finds them; the view's word of each is marked for a new drawing. An
// enclosing reference that went before the delivery gets nothing; those
// inside it still do. (The entity of the block that updates the nested
// reference stands for it in the list, covering what it covers.)
TEST_F(BlockContentsDeliveryTest, ALateDeliveryInsideABlockReachesTheReferencesAroundIt)
{
    struct Case
    {
        const char* what;
        int levels;
        bool outermostGoes;
    };
    const Case cases[] = {
        {"one level in", 1, false},
        {"two levels in", 2, false},
        {"two levels in, the outermost gone", 2, true},
    };
    const WzGeExtents3d contentsOnly({0.2, 1.1, 0}, {0.8, 1.9, 0.25});
    // Each level's box once the run's deliveries are done (and, late, as it
    // stood before), and whether the outermost one's index entry finds the
    // innermost contents.
    struct Run
    {
        std::vector<WzGeExtents3d> after, before;
        std::vector<bool> valid;
        bool found = false, foundBefore = false;
    };
    const auto run = [&](const Case& c, bool late)
    {
        Run r;
        // Level k draws its own box and its block: for the innermost the two
        // entities, else a block holding the entity that updates level k+1.
        WzStaticRxObject<BcdReference> own[3];
        WzStaticRxObject<BcdReference> nester[2];
        WzStaticRxObject<GsNodeDrawable> blocks[2];
        std::vector<std::unique_ptr<WzGsBlockReferenceNode>> nodes;
        for (int k = 0; k <= c.levels; ++k)
        {
            own[k].box = WzGeExtents3d({20.0 + 3 * k, 20, 0}, {21.0 + 3 * k, 21, 0});
            nodes.push_back(std::make_unique<WzGsBlockReferenceNode>(model.get(), &own[k], false));
        }
        for (int k = 0; k < c.levels; ++k)
        {
            nester[k].box = WzGeExtents3d({30.0 + 3 * k, 30, 0}, {31.0 + 3 * k, 31, 0});
            WzGsBlockReferenceNode* pNext = nodes[std::size_t(k) + 1].get();
            BcdReference& stand = nester[k];
            stand.whileBounded = [this, pNext, &stand]
            {
                pNext->update(*context, nullptr, nullptr);
                pNext->extents(stand.answered);
            };
            blocks[k].children = {&nester[k]};
        }
        for (int k = 0; k <= c.levels; ++k)
        {
            WzGsBlockReferenceNode* pNode = nodes[std::size_t(k)].get();
            WzGiDrawable* pBlock = k < c.levels ? static_cast<WzGiDrawable*>(&blocks[k]) : &block;
            BcdReference& drawn = own[k];
            drawn.whileBounded = [this, pNode, pBlock, &drawn]
            {
                Answer a;
                pNode->drawContents(*context, pBlock, a.extents, a.lineweight, a.aware);
                drawn.answered = a.extents;
            };
        }
        // The innermost contents' inner level is held on past every drawing
        // when late.
        const WzSiSpatialIndexPtr index = createSpatialIndex(6, 0, 30, 20, 1e-10);
        vect.holdDepth = late ? std::uint32_t(2 * (c.levels + 1)) : 0;
        {
            WzGsContainerNode parent(model.get(), nullptr, false);
            nodes[0]->update(*context, &parent, index.get());
        }
        EXPECT_EQ(bool(vect.held), late);
        vect.seen.clear();
        // Drawn as a plain entity here: the words are the test's.
        const std::uint32_t v = context->viewIndexOfModel(model.get());
        for (const auto& p : nodes)
        {
            WzGeExtents3d box;
            p->extents(box);
            r.before.push_back(box);
            p->setReferenceAwareFlags(v, 0x4);
            p->setValid(true, v);
        }
        r.foundBefore = indexFinds(*index, contentsOnly, *nodes[0]);
        if (c.outermostGoes && late) nodes[0].reset();
        vect.held.reset();
        for (const auto& p : nodes)
        {
            WzGeExtents3d box;
            if (p) p->extents(box);
            r.after.push_back(box);
            r.valid.push_back(p && p->isValid(v));
        }
        if (nodes[0]) r.found = indexFinds(*index, contentsOnly, *nodes[0]);
        index->clear();
        nodes.clear();
        return r;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Run inTime = run(c, false);
        const Run late = run(c, true);
        if (HasFatalFailure()) return;
        for (std::size_t k = c.outermostGoes ? 1 : 0; k < late.after.size(); ++k)
        {
            SCOPED_TRACE(testing::Message() << "level " << k);
            const WzGeExtents3d& got = late.after[k];
            EXPECT_TRUE(bcdSameBox(got, inTime.after[k]))
                << got.minPoint().x << " " << got.minPoint().y << " " << got.maxPoint().x << " " << got.maxPoint().y;
            // Before the delivery the level lacked the innermost contents.
            EXPECT_FALSE(bcdSameBox(late.before[k], inTime.after[k]));
            EXPECT_TRUE(inTime.valid[k]);
            EXPECT_FALSE(late.valid[k]);
        }
        EXPECT_TRUE(inTime.found);
        EXPECT_FALSE(late.foundBefore);
        EXPECT_EQ(late.found, !c.outermostGoes);
    }
}
}  // namespace gstest
