// What the states a shared block definition is recorded under deliver when
// they go: a shareable recording makes its results the definition's for the
// view and hands them, placed, to the context; one its chain gave up (the
// chain root marked) takes the definition out of the block node's map,
// aborts the reference that started it and, for contents that depend on
// where they stand, stops the block's sharing. And the cull test of what
// such a recording draws while the view culls: wholly seen it claims the
// chain for content recorded visible, otherwise it gives the chain up.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gi/WzGiDrawable.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/cache/WzGsUpdateState.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefRequest.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"
#include "graphics/gs/culling/WzGsCullingVolumeImpl.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsFixture.h"
#include "gs/support/GsNodeDrawable.h"
#include "gs/support/GsUpdatePassTest.h"
#include "runtime/errors/WzError.h"

namespace gstest
{
namespace
{
constexpr std::uint32_t kSrfAwarePlaced = 0x200000;
}  // namespace

// A vectorizer whose view culls to a volume of the test's and which, when
// asked to, measures shared contents by drawing them: it plays them and
// answers a box of its own, noting whether its measuring flag was set.
class SrfVectorizer : public GsCacheTestVectorizer
{
public:
    const WzGsCullingVolume* cullingObject() const override { return pCulling; }
    bool measuresByDrawing() const override { return measures; }
    bool measurePlayed(void (*play)(void*, WzGsCacheVectorizer&), void* pData, WzGeExtents3d& extents) override
    {
        ++measured;
        flagWhileMeasuring = (gsFlags() & kMeasuringByDrawing) != 0;
        play(pData, *this);
        if (fails) throw WzError(WzString(u"measuring failed"));
        extents = measuredBox;
        return true;
    }
    // Placements announced and not taken off yet, by use; a push for the
    // use failPush throws instead.
    void pushPlacement(const WzGeMatrix3d&, std::uint32_t use) override
    {
        if (use == failPush) throw WzError(WzString(u"no placement"));
        placements.push_back(use);
    }
    void popPlacement(std::uint32_t use) override
    {
        if (!placements.empty() && placements.back() == use)
            placements.pop_back();
        else
            ++unmatchedPops;
    }
    std::vector<std::uint32_t> placements;
    std::uint32_t failPush = ~0u;
    int unmatchedPops = 0;
    const WzGsCullingVolume* pCulling = nullptr;
    bool measures = false;
    bool fails = false;
    int measured = 0;
    bool flagWhileMeasuring = false;
    WzGeExtents3d measuredBox;
};

class SharedRefRecordingTest : public GsUpdatePassTest<SrfVectorizer>
{
protected:
    void SetUp() override
    {
        GsUpdatePassTest::SetUp();
        if (HasFatalFailure()) return;
        WzGsNode* pNode = model->createNode(WzGsBaseModel::kBlockNode, &block, true);
        ASSERT_TRUE(pNode && pNode->nodeType() == WzGsNode::kBlockNode);
        blockNode = static_cast<WzGsBlockNode*>(pNode);
    }
    // A reference of the block turned a quarter about z and moved.
    WzSmartPtr<WzGsSharedReferenceImpl> reference(const WzGePoint3d& at)
    {
        WzGsSharedRefRequest request;
        request.modelToWorld.setToRotation(M_PI / 2, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
        request.modelToWorld.setTranslation(WzGeVector3d(at.x, at.y, at.z));
        request.pTraits = &traits;
        return blockNode->createSharedReference(request);
    }
    // The recording of the reference's definition, as the shared update runs
    // it: a state on a new chain node, a state of the definition under it,
    // the results gathered, both let go in turn. mark: what happens to the
    // chain while the content records.
    void record(WzGsSharedReferenceImpl& ref, const WzGeExtents3d& box, std::uint32_t lineweight,
                std::uint32_t aware, const std::function<void(WzGsUpdateState&)>& meanwhile = {})
    {
        WzGsUpdateState* pPrevious = context->currentState();
        auto shared = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context, &ref));
        context->setCurrentState(shared.get(), true);
        shared->addReleaseCallback(&ref, &WzGsSharedReferenceImpl::sharedReferenceFinaliser);
        {
            auto own = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
            own->addReleaseCallback(blockNode, &WzGsSharedRefDefinition::definitionFinaliser);
            context->setCurrentState(own.get(), true);
            context->addResults(box, lineweight);
            context->addAwareFlags(aware);
            if (meanwhile) meanwhile(*own);
            context->setCurrentState(shared.get(), true);
        }
        context->setCurrentState(pPrevious, true);
    }

    WzStaticRxObject<GsNodeDrawable> block;
    WzGiSubEntityTraitsData traits;
    WzGsBlockNode* blockNode = nullptr;
};

// The definition keeps the box in its own space, valid for the view; the
// parent level receives it turned and moved (a quarter turn takes x to y and
// y to -x), with the awareness and the lineweight, straight into its state:
// the release may come on any thread, so nothing goes through a context. A
// parent already given up stays given up.
TEST_F(SharedRefRecordingTest, AShareableRecordingGivesTheDefinitionItsResultsAndTheParentThemPlaced)
{
    const WzSmartPtr<WzGsSharedReferenceImpl> ref = reference(WzGePoint3d(3, -4, 0.5));
    ASSERT_TRUE(ref && ref->definition());
    WzGsSharedRefDefinition& definition = *ref->definition();
    context->currentState()->setShareable(false);
    record(*ref, WzGeExtents3d({0, 0, 0}, {2, 1, 0.25}), 7, 0x4);

    const std::uint32_t v = context->viewIndexOfModel(model.get());
    EXPECT_TRUE(definition.isValidFor(*model, v));
    EXPECT_EQ(definition.viewWords().awareFlags(v), 0x4u);
    EXPECT_EQ(definition.maxLineweightIndex(), 7u);
    EXPECT_TRUE(definition.extents().minPoint().isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(definition.extents().maxPoint().isEqualTo(WzGePoint3d(2, 1, 0.25)));
    const WzGsUpdateState& parent = *context->currentState();
    EXPECT_EQ(parent.awareFlags(), 0x4u);
    EXPECT_EQ(parent.maxLineweightIndex(), 7u);
    EXPECT_TRUE(parent.extents().minPoint().isEqualTo(WzGePoint3d(2, -4, 0.5)));
    EXPECT_TRUE(parent.extents().maxPoint().isEqualTo(WzGePoint3d(3, -2, 0.75)));
    EXPECT_FALSE(context->extents().isValidExtents());
    EXPECT_EQ(context->awareFlags(), 0u);
    EXPECT_FALSE(parent.isShareable());
    EXPECT_FALSE(ref->aborted());
    EXPECT_EQ(blockNode->definitions().size(), 1u);
}

// Given up while it recorded: the definition leaves the map (discarded) and
// is not valid; the reference whose chain node is the root is aborted, and
// the container's level keeps its shareability; contents that depend on
// where they stand
// stop the block's sharing. Not shareable with the root unmarked (an
// aborted pass) only leaves the definition not valid.
TEST_F(SharedRefRecordingTest, ARecordingItsChainGaveUpAbortsTheReferenceAndDropsTheDefinition)
{
    struct Case
    {
        const char* what;
        bool mark;
        std::uint32_t aware;
        bool dropped;
        bool sharingDisabled;
    };
    const Case cases[] = {
        {"marked", true, 0x4, true, false},
        {"marked, depends on its place", true, 0x4 | kSrfAwarePlaced, true, true},
        {"not marked", false, 0x4 | kSrfAwarePlaced, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        blockNode->releaseAllDefinitions();
        if (blockNode->sharingDisabled()) blockNode->setSharingDisabled(false);
        context->currentState()->setShareable(true);
        const WzSmartPtr<WzGsSharedReferenceImpl> ref = reference(WzGePoint3d(1, 2, 0));
        ASSERT_TRUE(ref && ref->definition());
        const WzSmartPtr<WzGsSharedRefDefinition> definition(ref->definition());
        record(*ref, WzGeExtents3d({0, 0, 0}, {1, 1, 0}), 3, c.aware,
               [&](WzGsUpdateState& state)
               {
                   if (c.mark) state.sharedChain()->root()->setMark(true);
                   state.setShareable(false);
               });
        const std::uint32_t v = context->viewIndexOfModel(model.get());
        EXPECT_FALSE(definition->isValidFor(*model, v));
        EXPECT_EQ(blockNode->definitions().empty(), c.dropped);
        EXPECT_EQ((definition->mtFlags() & WzGsSharedRefDefinition::kDiscarded) != 0, c.dropped);
        EXPECT_EQ(blockNode->sharingDisabled() != 0, c.sharingDisabled);
        EXPECT_EQ(ref->aborted(), c.mark);
        // The container's level is on no chain: its other children keep
        // what they gather (no entity drawn after this one loses its
        // extents).
        EXPECT_TRUE(context->currentState()->isShareable());
        EXPECT_FALSE(context->extents().isValidExtents());
        EXPECT_FALSE(context->currentState()->extents().isValidExtents());
    }
}

// A reference recorded inside another's definition is on a chain two deep:
// a mark of the root given up inside aborts the outer reference only (the
// inner node has a parent), and takes both definitions out of the map.
TEST_F(SharedRefRecordingTest, AGivenUpRootAbortsOnlyTheReferenceAtTheRoot)
{
    const WzSmartPtr<WzGsSharedReferenceImpl> outer = reference(WzGePoint3d(0, 0, 0));
    WzGsSharedRefRequest inner;
    inner.modelToWorld.setToScaling(2.0);
    inner.pTraits = &traits;
    const WzSmartPtr<WzGsSharedReferenceImpl> nested = blockNode->createSharedReference(inner);
    ASSERT_TRUE(outer && nested && outer->definition() != nested->definition());
    record(*outer, WzGeExtents3d({0, 0, 0}, {1, 1, 0}), 1, 0,
           [&](WzGsUpdateState&)
           {
               record(*nested, WzGeExtents3d({0, 0, 0}, {1, 1, 0}), 1, 0,
                      [&](WzGsUpdateState& state)
                      {
                          ASSERT_NE(state.sharedChain()->parent(), nullptr);
                          EXPECT_EQ(state.sharedChain()->root()->definition(), outer->definition());
                          state.sharedChain()->root()->setMark(true);
                          state.setShareable(false);
                      });
           });
    EXPECT_FALSE(nested->aborted());
    EXPECT_TRUE(outer->aborted());
    EXPECT_TRUE(blockNode->definitions().empty());
}

// Recorded inside the definition of a reference moved down by 4, for a
// reference turned a quarter about z, under a view culling to x and y in
// [-5, 5]: the boxes are tested where they stand in the world (both
// placements applied, the inner one first), and what is claimed reaches
// both definitions of the chain.
TEST_F(SharedRefRecordingTest, WhatARecordingDrawsClaimsTheChainWhenWhollySeenAndGivesItUpOtherwise)
{
    const auto volume = WzRxObjectImpl<WzGsOrthoCullingVolumeImpl>::createObject();
    volume->set(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, -1), WzGeVector3d(0, 1, 0), 10, 10);
    struct Case
    {
        const char* what;
        WzGeExtents3d box;
        bool culls;
        std::uint32_t outerOwnerBefore;
        bool marked;
        std::uint32_t owner;  // of both definitions afterwards
    };
    const Case cases[] = {
        // Outside where it is drawn, inside once turned and moved.
        {"wholly seen only where it stands", WzGeExtents3d({5.5, 0, 0}, {6.5, 1, 0}), true, 0, false, 1},
        {"across the edge", WzGeExtents3d({0, 0, 0}, {10, 1, 0}), true, 0, true, 0},
        {"seen, the outer definition held for culled content", WzGeExtents3d({5.5, 0, 0}, {6.5, 1, 0}), true, 2,
         true, 0},
        {"no culling object", WzGeExtents3d({0, 0, 0}, {10, 1, 0}), false, 0, false, 0},
        {"no extents", WzGeExtents3d(), true, 0, false, 0},
    };
    WzGeMatrix3d down;
    down.setTranslation(WzGeVector3d(0, -4, 0));
    WzGeMatrix3d turned;
    turned.setToRotation(M_PI / 2, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzGsSharedRefRequest request;
        request.pTraits = &traits;
        request.containerId = testStubId(1);
        const WzSmartPtr<WzGsSharedReferenceImpl> outer = blockNode->createSharedReference(request);
        request.containerId = testStubId(2);
        const WzSmartPtr<WzGsSharedReferenceImpl> inner = blockNode->createSharedReference(request);
        ASSERT_TRUE(outer && inner && outer->definition() != inner->definition());
        outer->definition()->setOwner(c.outerOwnerBefore);
        inner->definition()->setOwner(0);
        vect.pCulling = c.culls ? volume.get() : nullptr;
        bool marked = false;
        vect.pushRecordingPlacement(down);
        record(*outer, WzGeExtents3d(), 0, 0,
               [&](WzGsUpdateState&)
               {
                   vect.pushRecordingPlacement(turned);
                   record(*inner, WzGeExtents3d(), 0, 0,
                          [&](WzGsUpdateState& state)
                          {
                              vect.cullRecorded(c.box);
                              marked = state.sharedChain()->root()->isMarked();
                          });
                   vect.popRecordingPlacement();
               });
        vect.popRecordingPlacement();
        EXPECT_EQ(marked, c.marked);
        EXPECT_EQ(inner->definition()->owner(), c.owner);
        EXPECT_EQ(outer->definition()->owner(), c.owner ? c.owner : c.outerOwnerBefore);
        blockNode->releaseAllDefinitions();
    }
    vect.pCulling = nullptr;
}

// Measuring by drawing: only a reference whose x axis lies along no
// coordinate axis is measured (played under its placement, the vectorizer's
// box taken); one along the axes has its box moved or turned. The culling
// test measures with the measuring flag set, and clears it again also when
// measuring fails.
TEST_F(SharedRefRecordingTest, TurnedContentsAreMeasuredByDrawingWhenTheVectorizerMeasuresSo)
{
    vect.measures = true;
    vect.measuredBox = WzGeExtents3d({-7, -7, 0}, {7, 7, 1});
    const WzGeExtents3d own({0, 0, 0}, {2, 1, 0});
    struct Case
    {
        const char* what;
        double angle;
        bool measured;
        WzGePoint3d min, max;
    };
    const Case cases[] = {
        {"plain", 0.0, false, {5, 0, 0}, {7, 1, 0}},
        {"a quarter turn", M_PI / 2, false, {4, 0, 0}, {5, 2, 0}},
        {"30 degrees", M_PI / 6, true, {-7, -7, 0}, {7, 7, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzGsSharedRefRequest request;
        request.modelToWorld.setToRotation(c.angle, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
        request.modelToWorld.setTranslation(WzGeVector3d(5, 0, 0));
        request.pTraits = &traits;
        const WzSmartPtr<WzGsSharedReferenceImpl> ref = blockNode->createSharedReference(request);
        ASSERT_TRUE(ref);
        vect.measured = 0;
        vect.logGeometry.calls.clear();
        WzGeExtents3d placed;
        ASSERT_TRUE(ref->placeExtents(vect, own, placed, false));
        EXPECT_EQ(vect.measured, c.measured ? 1 : 0);
        EXPECT_TRUE(placed.minPoint().isEqualTo(c.min));
        EXPECT_TRUE(placed.maxPoint().isEqualTo(c.max));
        if (c.measured)
        {
            EXPECT_FALSE(vect.flagWhileMeasuring);
            EXPECT_EQ(vect.logGeometry.calls, (std::vector<std::string>{"T+", "T-"}));
        }
        blockNode->releaseAllDefinitions();
    }

    const auto volume = WzRxObjectImpl<WzGsOrthoCullingVolumeImpl>::createObject();
    volume->set(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, -1), WzGeVector3d(0, 1, 0), 100, 100);
    WzGsSharedRefRequest request;
    request.modelToWorld.setToRotation(M_PI / 6, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
    request.pTraits = &traits;
    const WzSmartPtr<WzGsSharedReferenceImpl> ref = blockNode->createSharedReference(request);
    ASSERT_TRUE(ref && ref->definition());
    ref->definition()->setExtents(own, 0);
    ref->definition()->setOwner(WzGsSharedReferenceImpl::kOwnedVisible);
    const std::uint32_t v = context->viewIndexOfModel(model.get());
    for (const bool fails : {false, true})
    {
        SCOPED_TRACE(fails ? "measuring fails" : "measured");
        vect.fails = fails;
        vect.measured = 0;
        if (fails)
            EXPECT_THROW(ref->admittedByCulling(volume.get(), model.get(), v, &vect), WzError);
        else
            EXPECT_TRUE(ref->admittedByCulling(volume.get(), model.get(), v, &vect));
        EXPECT_EQ(vect.measured, 1);
        EXPECT_TRUE(vect.flagWhileMeasuring);
        EXPECT_FALSE(vect.gsFlags() & WzGsCacheVectorizer::kMeasuringByDrawing);
    }
    vect.measures = false;
    vect.fails = false;
}

// A reference turned 30 degrees, its contents measured by drawing: the
// vectorizer of the thread whose context stands at the parent level when
// the recording's state goes measures them; a release on a thread standing
// at another level (a worker letting go of a state of another branch)
// leaves its vectorizer alone and hands the parent the turned box. Either
// way that thread's context stays where it stood.
TEST_F(SharedRefRecordingTest, OnlyAReleaseAtTheParentLevelMeasuresWithTheThreadsVectorizer)
{
    vect.measures = true;
    vect.measuredBox = WzGeExtents3d({-7, -7, 0}, {7, 7, 1});
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // (0, 0), (2, 0), (0, 1), (2, 1) turned, moved by (5, 0, 0).
    const WzGeExtents3d turned({5 - s, 0, 0}, {5 + 2 * c, 2 * s + c, 0});
    for (const bool elsewhere : {false, true})
    {
        SCOPED_TRACE(elsewhere ? "released elsewhere" : "released at the parent");
        WzGsSharedRefRequest request;
        request.modelToWorld.setToRotation(M_PI / 6, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
        request.modelToWorld.setTranslation(WzGeVector3d(5, 0, 0));
        request.pTraits = &traits;
        const WzSmartPtr<WzGsSharedReferenceImpl> ref = blockNode->createSharedReference(request);
        ASSERT_TRUE(ref);
        WzGsUpdateState* pRoot = context->currentState();
        auto parent = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
        context->setCurrentState(parent.get(), true);
        auto shared = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context, ref.get()));
        shared->addReleaseCallback(ref.get(), &WzGsSharedReferenceImpl::sharedReferenceFinaliser);
        context->setCurrentState(shared.get(), true);
        {
            auto own = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
            own->addReleaseCallback(blockNode, &WzGsSharedRefDefinition::definitionFinaliser);
            context->setCurrentState(own.get(), true);
            context->addResults(WzGeExtents3d({0, 0, 0}, {2, 1, 0}), 2);
            context->setCurrentState(shared.get(), true);
        }
        context->setCurrentState(parent.get(), true);
        auto sibling = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
        if (elsewhere) context->setCurrentState(sibling.get(), true);
        WzGsUpdateState* pStood = context->currentState();
        vect.measured = 0;
        vect.logGeometry.calls.clear();
        shared.reset();
        EXPECT_EQ(vect.measured, elsewhere ? 0 : 1);
        EXPECT_EQ(context->currentState(), pStood);
        if (elsewhere) EXPECT_TRUE(vect.logGeometry.calls.empty());
        const WzGeExtents3d& got = parent->extents();
        const WzGeExtents3d& want = elsewhere ? turned : vect.measuredBox;
        EXPECT_TRUE(got.minPoint().isEqualTo(want.minPoint())) << got.minPoint().x << " " << got.minPoint().y;
        EXPECT_TRUE(got.maxPoint().isEqualTo(want.maxPoint())) << got.maxPoint().x << " " << got.maxPoint().y;
        EXPECT_EQ(parent->maxLineweightIndex(), 2u);
        context->setCurrentState(pRoot, true);
        blockNode->releaseAllDefinitions();
    }
    vect.measures = false;
}
// Recording the definition pushes the definition's transform on the
// vectorizer's geometry, announces the placement and records under it:
// whether the announcement throws or the block's drawing does, every push
// that was made comes off again and none that was not.
TEST_F(SharedRefRecordingTest, ARecordingThatThrowsLeavesNothingPushed)
{
    struct Case
    {
        const char* what;
        bool placementThrows;
        bool drawingThrows;
    };
    const Case cases[] = {
        {"the placement's announcement throws", true, false},
        {"the block's drawing throws", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzSmartPtr<WzGsSharedReferenceImpl> ref = reference(WzGePoint3d(3, -4, 0));
        ASSERT_TRUE(ref && ref->definition());
        vect.failPush = c.placementThrows ? WzGsCacheVectorizer::kPlacementRegen : ~0u;
        block.fn = [&](WzGiWorldDraw*)
        {
            EXPECT_EQ(vect.placements, std::vector<std::uint32_t>{WzGsCacheVectorizer::kPlacementRegen});
            if (c.drawingThrows) throw WzError(WzString(u"drawing failed"));
        };
        vect.logGeometry.calls.clear();
        vect.placements.clear();
        vect.unmatchedPops = 0;
        WzGsUpdateState* pBefore = context->currentState();
        WzGeExtents3d extents;
        std::int32_t lineweight = 0;
        std::uint32_t aware = 0;
        EXPECT_THROW(ref->update(*context, *model, &block, extents, lineweight, aware), WzError);
        EXPECT_EQ(vect.logGeometry.calls, (std::vector<std::string>{"T+", "T-"}));
        EXPECT_TRUE(vect.placements.empty());
        EXPECT_EQ(vect.unmatchedPops, 0);
        EXPECT_EQ(context->currentState(), pBefore);
        block.fn = nullptr;
        blockNode->releaseAllDefinitions();
    }
    vect.failPush = ~0u;
}
// The culling test measures with its measuring flag set, which is also the
// extents display's filter of recordings drawn without a section: a measure
// that left such a recording of the contents out gives way to the placed
// box (the definition's turned by 30 degrees and moved); one that left
// nothing out, or was asked without the flag, stands.
TEST_F(SharedRefRecordingTest, AMeasureThatLeftARecordingOutGivesWayToThePlacedBox)
{
    constexpr std::uint32_t kSection = WzGsEntityNode::kAwareSectioned;
    vect.measures = true;
    vect.measuredBox = WzGeExtents3d({-7, -7, 0}, {7, 7, 1});
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    const WzGeExtents3d own({0, 0, 0}, {2, 1, 0});
    const WzGeExtents3d turned({5 - s30, 0, 0}, {5 + 2 * c30, 2 * s30 + c30, 0});
    struct Case
    {
        const char* what;
        bool measuringFlag;
        std::uint32_t aware[2];
        bool measured;
    };
    const Case cases[] = {
        {"every recording drawn with a section", true, {kSection, kSection | 0x4}, true},
        {"one drawn without", true, {kSection, 0x4}, false},
        {"none drawn with one", true, {0, 0}, false},
        {"asked without the flag", false, {kSection, 0}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzGsSharedRefRequest request;
        request.modelToWorld.setToRotation(M_PI / 6, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
        request.modelToWorld.setTranslation(WzGeVector3d(5, 0, 0));
        request.pTraits = &traits;
        const WzSmartPtr<WzGsSharedReferenceImpl> ref = blockNode->createSharedReference(request);
        ASSERT_TRUE(ref && ref->definition() && ref->definition()->impl());
        for (const std::uint32_t aware : c.aware)
        {
            auto* pNode = new WzGsEntityNode(model.get(), nullptr, false);
            WzGsEntityNode::MetafilePtr m = WzGsEntityNode::createMetafile();
            m->aware = aware | WzGsEntityNode::kAwareRecorded;
            m->extents = own;
            m->layersUnknown = false;
            pNode->storeMetafile(*context, m);
            ref->definition()->impl()->append(pNode);
        }
        WzGeExtents3d placed;
        ASSERT_TRUE(ref->placeExtents(vect, own, placed, c.measuringFlag));
        const WzGeExtents3d& want = c.measured ? vect.measuredBox : turned;
        EXPECT_TRUE(placed.minPoint().isEqualTo(want.minPoint())) << placed.minPoint().x << " " << placed.minPoint().y;
        EXPECT_TRUE(placed.maxPoint().isEqualTo(want.maxPoint())) << placed.maxPoint().x << " " << placed.maxPoint().y;
        EXPECT_FALSE(vect.gsFlags() & WzGsCacheVectorizer::kMeasuringByDrawing);
        blockNode->dropAllDefinitions();
    }
    vect.measures = false;
}
}  // namespace gstest
