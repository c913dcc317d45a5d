// The block reference node below its marker: the contents, then the
// attributes (highlighted by the branch's markers, selected with their place
// in the chain as marker), failures of highlighted nodes reported per node,
// the per-view words and what invalidation keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiDrawable.h"
#include "gi/select/WzGiSelectProc.h"
#include "geometry/spatialindex/WzSiShapes.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/cache/WzGsSelection.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/vectorizer/WzGiLocalDrawableDesc.h"
#include "runtime/errors/WzError.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsFixture.h"

namespace gstest
{
namespace
{
class BrDrawable : public WzGiDrawable
{
public:
    ~BrDrawable() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return kDrawableIsAnEntity; }
    bool subWorldDraw(WzGiWorldDraw*) override { return true; }
    WzGsCache* node = nullptr;
};

// What each node's display saw: its name, whether the vectorizer drew
// highlighted and whether the node itself was.
struct BrShown
{
    std::string name;
    bool vectorizerHighlighted;
    bool nodeHighlighted;
    bool operator==(const BrShown&) const = default;
};

enum class BrFails
{
    kNo,
    kWzError,
    kOther,
    kOutOfMemory,
};

class BrLogNode : public WzGsEntityNode
{
public:
    BrLogNode(WzGsBaseModel* pModel, std::string name, std::vector<BrShown>& log)
        : WzGsEntityNode(pModel, nullptr, false), m_name(std::move(name)), m_log(log)
    {
    }
    void display(WzGsDisplayContext& context) override
    {
        m_log.push_back({m_name, context.vectorizer().isHighlighted(), isHighlighted()});
        switch (fails)
        {
        case BrFails::kWzError: throw WzError(WzString(u"bad entity"));
        case BrFails::kOther: throw std::runtime_error("other");
        case BrFails::kOutOfMemory: throw std::bad_alloc();
        case BrFails::kNo: break;
        }
    }
    // A box of its own makes it show something and be indexed.
    bool extents(WzGeExtents3d& box) const override
    {
        if (!hasBox) return false;
        box = this->box;
        return true;
    }
    bool isEmpty() const override { return !hasBox; }
    void keepMetafilesForReuse() override { m_log.push_back({"keep " + m_name, false, false}); }
    void releaseReuseMetafiles() override { m_log.push_back({"release " + m_name, false, false}); }
    void displayAs(WzGsCacheVectorizer&, std::int32_t displayType) override
    {
        m_log.push_back({m_name + "/" + std::to_string(displayType), false, false});
        if (fails == BrFails::kWzError) throw WzError(WzString(u"bad entity"));
    }
    std::uint32_t pruneReuseMetafiles() override
    {
        m_log.push_back({"prune " + m_name, false, false});
        return 0;
    }
    BrFails fails = BrFails::kNo;
    bool hasBox = false;
    WzGeExtents3d box;

private:
    std::string m_name;
    std::vector<BrShown>& m_log;
};

// The nodes a spatial query reached, with their wholly-inside flag.
struct BrSeen : WzSiVisitor
{
    void visit(WzSiEntity* p, bool inside) override { got.emplace_back(static_cast<WzGsEntityNode*>(p), inside); }
    std::vector<std::pair<WzGsEntityNode*, bool>> got;
};

// Writes down the selection markers set for the geometry drawn next, the
// lists played and, into a log of the test's, the placements announced.
class BrVectorizer : public GsCacheTestVectorizer
{
public:
    void setChildSelectionMarker(std::int64_t marker) override { markers.push_back(marker); }
    void playNodeList(WzRxObject*) override { ++played; }
    void pushPlacement(const WzGeMatrix3d& placement, std::uint32_t use) override
    {
        if (placementFails) throw WzError(WzString(u"no placement"));
        if (pLog) pLog->push_back({"P+" + std::to_string(use), false, false});
        placements.push_back(placement);
    }
    void popPlacement(std::uint32_t use) override
    {
        if (pLog) pLog->push_back({"P-" + std::to_string(use), false, false});
    }
    std::vector<std::int64_t> markers;
    int played = 0;
    std::vector<BrShown>* pLog = nullptr;
    std::vector<WzGeMatrix3d> placements;
    bool placementFails = false;
};
}  // namespace

class BlockReferenceNodeTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        ASSERT_TRUE(model);
        reference = std::make_unique<WzGsBlockReferenceNode>(model.get(), &refDrawable, false);
    }
    void TearDown() override
    {
        reference.reset();
        model = nullptr;
        GsTest::TearDown();
    }
    // A chain of logging nodes linked through their next-entity links.
    std::vector<BrLogNode*> chain(const std::vector<std::string>& names)
    {
        std::vector<BrLogNode*> nodes;
        for (const std::string& n : names)
        {
            nodes.push_back(new BrLogNode(model.get(), n, shown));
            if (nodes.size() > 1) nodes[nodes.size() - 2]->setNextEntity(0, nodes.back());
        }
        return nodes;
    }
    // Contents listed in a plain implementation.
    std::vector<BrLogNode*> contents(const std::vector<std::string>& names)
    {
        auto impl = wzGsNewImpl<WzGsReferenceImpl>();
        std::vector<BrLogNode*> nodes;
        for (const std::string& n : names)
        {
            nodes.push_back(new BrLogNode(model.get(), n, shown));
            impl->append(nodes.back());
        }
        reference->setImpl(WzSmartPtr<WzGsBlockReferenceNodeImpl>(impl.get()));
        return nodes;
    }
    // The list shared through a definition of its own, which the reference
    // draws under the placement at.
    void shareContents(const WzSmartPtr<WzGsReferenceImpl>& list, const WzGeMatrix3d& at)
    {
        const auto definition = WzSmartPtr<WzGsSharedRefDefinition>(new WzGsSharedRefDefinition(list), kWzAttach);
        WzGsReferencePlacement placement;
        ASSERT_TRUE(placement.decompose(at));
        reference->setImpl(
            WzSmartPtr<WzGsBlockReferenceNodeImpl>(new WzGsSharedReferenceImpl(definition, placement), kWzAttach));
    }
    // A turn about z, then a shift.
    static WzGeMatrix3d turned(double angle, const WzGeVector3d& shift)
    {
        WzGeMatrix3d at;
        at.setToRotation(angle, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
        at.setTranslation(shift);
        return at;
    }
    // The names of what a display type played, with the placements
    // announced around them.
    std::vector<std::string> displayAs(WzGsBlockReferenceNode& node, std::int32_t displayType)
    {
        shown.clear();
        vect.pLog = &shown;
        struct Back
        {
            BrVectorizer& v;
            ~Back() { v.pLog = nullptr; }
        } back{vect};
        node.displayAs(vect, displayType);
        std::vector<std::string> names;
        for (const BrShown& s : shown) names.push_back(s.name);
        return names;
    }
    std::vector<BrShown> displayNested()
    {
        shown.clear();
        WzGsDisplayContext context(vect);
        reference->displayNested(context);
        return shown;
    }

    // Node k of a row of unit squares along a slanted line.
    std::vector<BrLogNode*> row(WzGsReferenceImpl& list, std::uint32_t count)
    {
        std::vector<BrLogNode*> nodes;
        for (std::uint32_t k = 0; k < count; ++k)
        {
            nodes.push_back(new BrLogNode(model.get(), std::to_string(k), shown));
            nodes.back()->hasBox = true;
            const double x = 3.0 * k, y = 0.25 * k;
            nodes.back()->box = WzGeExtents3d({x, y, 0}, {x + 1, y + 1, 0});
            list.append(nodes.back());
        }
        return nodes;
    }

    // The selection below a reference's marker, as a crossing reaches it.
    bool selectNested(WzGsBlockReferenceNode& node)
    {
        WzSiSelectVisitor visitor(vect, WzGiSelectProc::kCrossing);
        return node.selectNested(vect, &refDrawable, visitor, WzGiSelectProc::kCrossing);
    }

    WzGsBaseModelPtr model;
    WzStaticRxObject<BrDrawable> refDrawable;
    std::unique_ptr<WzGsBlockReferenceNode> reference;
    std::vector<BrShown> shown;
    BrVectorizer vect;
};

TEST_F(BlockReferenceNodeTest, ContentsThenAttributesAndTheBranchMarkersPickAttributesByPlace)
{
    contents({"c1", "c2"});
    const auto attributes = chain({"a1", "a2", "a3"});
    reference->setFirstAttributeNode(attributes[0]);
    EXPECT_FALSE(reference->isEmpty());

    // Without a branch everything plays as it is.
    EXPECT_EQ(displayNested(), (std::vector<BrShown>{{"c1", false, false}, {"c2", false, false}, {"a1", false, false},
                                                     {"a2", false, false}, {"a3", false, false}}));

    // Marker 2 of the reference's branch: the second attribute alone, and a
    // marker past the chain picks nothing.
    const auto branch = WzGsMarkerBranch::createForId(testStubId(0x51));
    branch->addMarker(2);
    branch->addMarker(7);
    vect.setHighlightBranch(branch.get());
    EXPECT_EQ(displayNested(), (std::vector<BrShown>{{"c1", false, false}, {"c2", false, false}, {"a1", false, false},
                                                     {"a2", true, true}, {"a3", false, false}}));
    EXPECT_FALSE(vect.isHighlighted());
    EXPECT_FALSE(attributes[1]->isHighlighted());

    // A failing highlighted attribute leaves nothing highlighted behind.
    attributes[1]->fails = BrFails::kWzError;
    EXPECT_THROW(displayNested(), WzError);
    EXPECT_FALSE(vect.isHighlighted());
    EXPECT_FALSE(attributes[1]->isHighlighted());
    attributes[1]->fails = BrFails::kNo;

    // The reference highlighted as a whole with the vectorizer highlighting:
    // the contents and every attribute draw highlighted, the branch aside.
    reference->highlight(true, true);
    vect.setHighlighted(true);
    const auto all = displayNested();
    ASSERT_EQ(all.size(), 5u);
    for (const BrShown& s : all) EXPECT_TRUE(s.vectorizerHighlighted && s.nodeHighlighted) << s.name;
    for (BrLogNode* p : attributes) EXPECT_FALSE(p->isHighlighted());
}

// Across a layout switch the contents and the attributes keep, give up and
// prune their recordings with the reference's own, and the reference's words
// go with what they described.
TEST_F(BlockReferenceNodeTest, ReuseAcrossALayoutSwitchReachesContentsAndAttributes)
{
    contents({"c1", "c2"});
    const auto attributes = chain({"a1", "a2"});
    reference->setFirstAttributeNode(attributes[0]);
    reference->setReferenceAwareFlags(0, 0x4);
    reference->setValid(true, 0);
    ASSERT_FALSE(reference->awareFlagsUnset(0));
    // Not a proxy: the drawable belongs to no database.
    EXPECT_FALSE(reference->isProxy());

    auto names = [&](const std::string& what)
    {
        shown.clear();
        if (what == "keep")
            reference->keepMetafilesForReuse();
        else if (what == "release")
            reference->releaseReuseMetafiles();
        else
            reference->pruneReuseMetafiles();
        std::vector<std::string> out;
        for (const BrShown& s : shown) out.push_back(s.name);
        return out;
    };
    EXPECT_EQ(names("keep"), (std::vector<std::string>{"keep a1", "keep a2", "keep c1", "keep c2"}));
    EXPECT_TRUE(reference->awareFlagsUnset(0));
    EXPECT_FALSE(reference->isValid(0));
    EXPECT_EQ(names("release"),
              (std::vector<std::string>{"release a1", "release a2", "release c1", "release c2"}));
    EXPECT_EQ(names("prune"), (std::vector<std::string>{"prune a1", "prune a2", "prune c1", "prune c2"}));
}

TEST_F(BlockReferenceNodeTest, HighlightedContentsReportEachFailureAndGoOn)
{
    const auto nodes = contents({"ok", "wz", "other", "last"});
    nodes[1]->fails = BrFails::kWzError;
    nodes[2]->fails = BrFails::kOther;
    nodes[3]->highlight(true, false);
    reference->highlight(true, true);
    vect.setHighlighted(true);
    const auto seen = displayNested();
    EXPECT_EQ(seen, (std::vector<BrShown>{{"ok", true, true}, {"wz", true, true}, {"other", true, true},
                                          {"last", true, true}}));
    EXPECT_EQ(vect.errors, (std::vector<std::u16string>{u"bad entity", u"Unknown error"}));
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(nodes[k]->isHighlighted()) << k;
    EXPECT_TRUE(nodes[3]->isHighlighted());  // it was before

    // Running out of memory is not one entity's failure.
    nodes[0]->fails = BrFails::kOutOfMemory;
    EXPECT_THROW(displayNested(), std::bad_alloc);
    EXPECT_FALSE(nodes[0]->isHighlighted());

    // Not highlighting: a failure is the caller's; an aborted pass stops
    // the list at once.
    nodes[0]->fails = BrFails::kNo;
    vect.setHighlighted(false);
    EXPECT_THROW(displayNested(), WzError);
    vect.abortNow = true;
    EXPECT_TRUE(displayNested().empty());
}

TEST_F(BlockReferenceNodeTest, SixtyNodesGetAnIndexThatNarrowsDisplayButKeepsListOrder)
{
    // Nodes 10..12 and nothing else touch the window (x from 30.5 to 36.5).
    const WzSi::BBox window(WzGeBoundBlock3d(WzGePoint3d(30.5, -100, -1), WzGePoint3d(36.5, 100, 1)));
    const WzSi::BBox everything(WzGeBoundBlock3d(WzGePoint3d(-1, -1, -1), WzGePoint3d(1000, 1000, 1)));
    for (const std::uint32_t count : {59u, 60u})
    {
        SCOPED_TRACE(count);
        auto list = wzGsNewImpl<WzGsReferenceImpl>();
        row(*list, count);
        WzGsDisplayContext context(vect);
        context.setShape(&window);
        shown.clear();
        list->display(context, false);
        EXPECT_EQ(list->spatialIndex() != nullptr, count >= 60);
        std::vector<std::string> names;
        for (const BrShown& s : shown) names.push_back(s.name);
        if (count < 60)
        {
            EXPECT_EQ(names.size(), count);
        }
        else
        {
            EXPECT_EQ(names, (std::vector<std::string>{"10", "11", "12"}));
        }

        // A shape that holds the whole index shows the list, in order.
        context.setShape(&everything);
        shown.clear();
        list->display(context, false);
        ASSERT_EQ(shown.size(), count);
        EXPECT_EQ(shown.front().name, "0");
        EXPECT_EQ(shown.back().name, std::to_string(count - 1));

        // The marks of one pass do not leak into the next, also after an
        // aborted one.
        context.setShape(&window);
        vect.abortNow = true;
        shown.clear();
        list->display(context, false);
        EXPECT_TRUE(shown.empty());
        vect.abortNow = false;
        list->display(context, false);
        EXPECT_EQ(shown.size(), count < 60 ? count : 3u);

        // Queries find the same three through the index or the list.
        struct Found : WzSiVisitor
        {
            void visit(WzSiEntity*, bool inside) override { inside ? ++inner : ++touching; }
            int inner = 0, touching = 0;
        } found;
        list->spatialQuery(window, WzGeTolerance(1e-10, 1e-10), found);
        EXPECT_EQ(found.inner + found.touching, 3);

        // Invalidation for every view empties the index: nodes enter it
        // again once they are asked for.
        if (count >= 60)
        {
            list->invalidate(nullptr, nullptr, 0x1FFFFFFF);
            WzGeExtents3d box;
            EXPECT_FALSE(list->spatialIndex()->extents(box));
            shown.clear();
            list->display(context, false);
            EXPECT_EQ(shown.size(), 3u);
        }
    }
}

// A shaded view shows what the shape reaches as the index reports it: the
// same nodes as the list walk, none it misses, and a failing node reported
// while the others still show.
TEST_F(BlockReferenceNodeTest, ShadedViewsShowTheIndexedNodesTheShapeReaches)
{
    const WzSi::BBox window(WzGeBoundBlock3d(WzGePoint3d(30.5, -100, -1), WzGePoint3d(36.5, 100, 1)));
    auto list = wzGsNewImpl<WzGsReferenceImpl>();
    const std::vector<BrLogNode*> nodes = row(*list, 64);
    const WzSmartPtr<WzGsView> view = device->createView(nullptr, false);
    auto* pView = dynamic_cast<WzGsViewImpl*>(view.get());
    ASSERT_TRUE(pView);
    vect.pView = pView;
    const auto names = [&]
    {
        std::vector<std::string> n;
        for (const BrShown& s : shown) n.push_back(s.name);
        std::sort(n.begin(), n.end());
        return n;
    };
    WzGsDisplayContext context(vect);
    context.setShape(&window);
    for (const std::int32_t mode : {0, 2, 5})
    {
        SCOPED_TRACE(mode);
        pView->setMode(mode);
        shown.clear();
        list->display(context, false);
        EXPECT_EQ(names(), (std::vector<std::string>{"10", "11", "12"}));
    }
    // Highlighted, one reached node fails: it is reported, the rest show.
    vect.setHighlighted(true);
    nodes[11]->fails = BrFails::kWzError;
    shown.clear();
    list->display(context, true);
    EXPECT_EQ(names(), (std::vector<std::string>{"10", "11", "12"}));
    for (const BrShown& s : shown) EXPECT_TRUE(s.nodeHighlighted) << s.name;
    EXPECT_FALSE(nodes[11]->isHighlighted());
    vect.setHighlighted(false);
    vect.pView = nullptr;
}

TEST_F(BlockReferenceNodeTest, SharedContentsPlayUnderTheirPlacementTakenOffOnEveryWayOut)
{
    auto list = wzGsNewImpl<WzGsReferenceImpl>();
    auto* pNode = new BrLogNode(model.get(), "shared", shown);
    list->append(pNode);
    const auto definition = WzSmartPtr<WzGsSharedRefDefinition>(new WzGsSharedRefDefinition(list), kWzAttach);
    WzGeMatrix3d at;
    at.setToRotation(0.7, WzGeVector3d::kZAxis, WzGePoint3d(0, 0, 0));
    at.setTranslation(WzGeVector3d(3, -4, 0.5));
    WzGsReferencePlacement placement;
    ASSERT_TRUE(placement.decompose(at));
    reference->setImpl(WzSmartPtr<WzGsBlockReferenceNodeImpl>(new WzGsSharedReferenceImpl(definition, placement), kWzAttach));

    EXPECT_EQ(displayNested().size(), 1u);
    pNode->fails = BrFails::kWzError;
    EXPECT_THROW(displayNested(), WzError);
    EXPECT_EQ(vect.logGeometry.calls, (std::vector<std::string>{"T+", "T-", "T+", "T-"}));
    ASSERT_EQ(vect.logGeometry.matrices.size(), 2u);
    const WzGePoint3d p(1.5, 2.5, -1);
    const WzGePoint3d got = vect.logGeometry.matrices[0].multiplyPoint(p);
    const WzGePoint3d want = at.multiplyPoint(p);
    EXPECT_NEAR(got.x, want.x, 1e-12);
    EXPECT_NEAR(got.y, want.y, 1e-12);
    EXPECT_NEAR(got.z, want.z, 1e-12);

    // Selection draws the content under the reference's whole transform,
    // pushed once (a scaled, mirrored reference: placement and scaling).
    WzGeMatrix3d scaled = at;
    scaled.setCoordSystem(WzGePoint3d(3, -4, 0.5), at.getCsXAxis() * -2.0, at.getCsYAxis() * 0.5, at.getCsZAxis() * 3.0);
    ASSERT_TRUE(placement.decompose(scaled));
    reference->setImpl(WzSmartPtr<WzGsBlockReferenceNodeImpl>(new WzGsSharedReferenceImpl(definition, placement), kWzAttach));
    pNode->fails = BrFails::kNo;
    vect.logGeometry.calls.clear();
    vect.logGeometry.matrices.clear();
    selectNested(*reference);
    EXPECT_EQ(vect.logGeometry.calls, (std::vector<std::string>{"T+", "T-"}));
    ASSERT_EQ(vect.logGeometry.matrices.size(), 1u);
    const WzGePoint3d gotSelected = vect.logGeometry.matrices[0].multiplyPoint(p);
    const WzGePoint3d wantSelected = scaled.multiplyPoint(p);
    EXPECT_NEAR(gotSelected.x, wantSelected.x, 1e-12);
    EXPECT_NEAR(gotSelected.y, wantSelected.y, 1e-12);
    EXPECT_NEAR(gotSelected.z, wantSelected.z, 1e-12);
}

// In a window mode a content node whose extents the window misses ends
// the selection of the reference (it cannot lie wholly inside) before that
// node or any after it is selected, and the drawable being selected is
// marked (descriptor flag 2); other modes pass over such a node alone, and
// a reference without extents of its own tests none.
TEST_F(BlockReferenceNodeTest, AContentNodeOutsideAWindowEndsTheSelectionUnselected)
{
    const auto nodes = contents({"in0", "out", "in1"});
    const double xs[3] = {0.0, 50.0, 2.0};
    for (int k = 0; k < 3; ++k)
    {
        nodes[k]->hasBox = true;
        nodes[k]->box = WzGeExtents3d({xs[k], 0.5, 0}, {xs[k] + 1.0, 1.5, 0});
    }
    const WzSi::BBox window(WzGeBoundBlock3d(WzGePoint3d(-1, -1, -1), WzGePoint3d(10, 10, 1)));
    struct Case
    {
        std::int32_t mode;
        bool referenceExtents;
        std::uint64_t selected;
        bool marked;
    };
    const Case cases[] = {
        {WzGiSelectProc::kWindow, true, 1, true},         {WzGiSelectProc::kWindowPolygon, true, 1, true},
        {WzGiSelectProc::kCrossing, true, 2, false},      {WzGiSelectProc::kFence, true, 2, false},
        {WzGiSelectProc::kCrossingPolygon, true, 2, false}, {WzGiSelectProc::kWindow, false, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.referenceExtents ? "" : " without extents"));
        reference->setFlagBits(WzGsEntityNode::kExtentsValid, c.referenceExtents);
        WzSiSelectVisitor visitor(vect, c.mode);
        visitor.setShape(&window);
        WzGiLocalDrawableDesc outer(vect.drawableDescHead(), WzDbObjectId(), &refDrawable, 0);
        reference->selectNested(vect, &refDrawable, visitor, c.mode);
        EXPECT_EQ(visitor.visits(), c.selected);
        EXPECT_EQ((outer.m_flags & WzGiDrawable::kDrawableUsesNesting) != 0, c.marked);
    }
}

TEST_F(BlockReferenceNodeTest, SelectionNumbersTheAttributesFromOne)
{
    const auto attributes = chain({"a1", "a2", "a3"});
    reference->setFirstAttributeNode(attributes[0]);
    // No attribute can be hit: nothing is.
    for (BrLogNode* p : attributes) p->setFlagBits(WzGsEntityNode::kNotSelectable, true);
    EXPECT_FALSE(selectNested(*reference));
    EXPECT_EQ(vect.markers, (std::vector<std::int64_t>{1, 0, 2, 0, 3, 0}));
    // One that can is hit.
    attributes[2]->setFlagBits(WzGsEntityNode::kNotSelectable, false);
    EXPECT_TRUE(selectNested(*reference));
    EXPECT_FALSE(attributes[2]->flags() & WzGsEntityNode::kSelectionMissed);
    EXPECT_TRUE(attributes[0]->flags() & WzGsEntityNode::kSelectionMissed);
}

TEST_F(BlockReferenceNodeTest, AttributeChainInThePerViewportFormIsRefused)
{
    const auto attributes = chain({"a1", "a2"});
    reference->setFirstAttributeNode(attributes[0]);
    attributes[1]->setFlagBits(WzGsEntityNode::kPerViewportLinks, true);
    try
    {
        reference->destroyAttributes();
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), WzError_InvalidIndex().code());
    }
    // The nodes before it went; the refused one stays first.
    EXPECT_EQ(reference->firstAttributeNode(), attributes[1]);
    attributes[1]->setFlagBits(WzGsEntityNode::kPerViewportLinks, false);
    reference->destroyAttributes();
    EXPECT_EQ(reference->firstAttributeNode(), nullptr);
    EXPECT_TRUE(reference->isEmpty());
}

TEST_F(BlockReferenceNodeTest, WordsDecideRegenerationAndInvalidationForAllViewsClearsThem)
{
    // Never drawn: every view needs a drawing, nothing regenerates on every
    // update, and the layers count as changed.
    EXPECT_TRUE(reference->awareFlagsUnset(0));
    EXPECT_EQ(reference->referenceAwareFlags(3), WzGsAwareFlagsArray::kUnset);
    EXPECT_TRUE(reference->needsRegeneration(0));
    EXPECT_FALSE(reference->regeneratesEveryUpdate(0));
    EXPECT_TRUE(reference->layersChanged(nullptr));

    reference->setReferenceAwareFlags(1, 0x80000 | 0x4);
    reference->setValid(true, 1);
    EXPECT_TRUE(reference->regeneratesEveryUpdate(1));
    // A view beyond the model's records.
    EXPECT_THROW(reference->needsRegeneration(1), WzError);
    model->setViewPropsFlags(1, 0x2);
    EXPECT_FALSE(reference->needsRegeneration(1));
    EXPECT_TRUE(reference->isValid(1));
    model->setViewPropsFlags(1, 0x6);
    EXPECT_TRUE(reference->needsRegeneration(1));
    EXPECT_FALSE(reference->isValid(1));

    // Invalidation for every view drops the words, the drawn mark and the
    // attributes whose drawables the reference no longer lists.
    reference->setValid(true, 1);
    reference->setFlagBits(WzGsBlockReferenceNode::kDrawnAsReference, true);
    reference->setFirstAttributeNode(chain({"a1"})[0]);
    reference->invalidate(nullptr, nullptr, 0x1FFFFFFF);
    EXPECT_TRUE(reference->awareFlagsUnset(1));
    EXPECT_FALSE(reference->flags() & WzGsBlockReferenceNode::kDrawnAsReference);
    EXPECT_EQ(reference->firstAttributeNode(), nullptr);
}

TEST_F(BlockReferenceNodeTest, SpatialQueriesSeeTheContentsAndTheAttributesTheShapeMayTouch)
{
    auto impl = wzGsNewImpl<WzGsReferenceImpl>();
    const auto cells = row(*impl, 5);  // boxes at x = 0, 3, 6, 9, 12
    reference->setImpl(WzSmartPtr<WzGsBlockReferenceNodeImpl>(impl.get()));
    const auto attributes = chain({"inside", "outside", "nobox", "straddles"});
    const WzGeExtents3d boxes[] = {WzGeExtents3d({4, 0.5, 0}, {4.5, 1, 0}), WzGeExtents3d({40, 0, 0}, {41, 1, 0}),
                                   WzGeExtents3d(), WzGeExtents3d({7.5, 0, 0}, {20, 1, 0})};
    for (int k : {0, 1, 3})
    {
        attributes[k]->hasBox = true;
        attributes[k]->box = boxes[k];
        attributes[k]->setFlagBits(WzGsEntityNode::kExtentsValid, true);
    }
    reference->setFirstAttributeNode(attributes[0]);

    BrSeen seen;
    // x from 2.5 to 8: cells 1 and 2 wholly inside, nothing else of them.
    const WzSi::BBox window(WzGeBoundBlock3d(WzGePoint3d(2.5, -10, -1), WzGePoint3d(8, 10, 1)));
    reference->spatialQueryNested(window, WzGeTolerance(1e-10, 1e-10), seen);
    EXPECT_EQ(seen.got, (std::vector<std::pair<WzGsEntityNode*, bool>>{{cells[1], true},
                                                                      {cells[2], true},
                                                                      {attributes[0], true},
                                                                      {attributes[2], false},
                                                                      {attributes[3], false}}));
}

// Shared contents lie in their definition's space: the world shape is
// taken back through the placement (a quarter turn and a shift here, so the
// placed boxes are known exactly), and each node is judged where it stands.
TEST_F(BlockReferenceNodeTest, SpatialQueriesTakeTheShapeIntoASharedDefinitionsSpace)
{
    auto list = wzGsNewImpl<WzGsReferenceImpl>();
    const auto cells = row(*list, 3);  // boxes from x = 0, 3, 6; y = 0, 0.25, 0.5
    shareContents(list, turned(M_PI / 2, WzGeVector3d(10, 1, 0)));

    // Placed: cell k covers x from 9 - 0.25 k to 10 - 0.25 k, y from 1 + 3 k
    // to 2 + 3 k.
    const struct
    {
        WzGePoint3d lo, hi;
        std::vector<std::pair<WzGsEntityNode*, bool>> want;
    } cases[] = {
        {{8, 3.5, -1}, {11, 5.5, 1}, {{cells[1], true}}},
        {{9.6, 0, -1}, {9.7, 100, 1}, {{cells[0], false}, {cells[1], false}}},
        // Where the unplaced boxes lie: nothing of the placed contents.
        {{-1, -1, -1}, {7.5, 1.75, 1}, {}},
    };
    for (const auto& c : cases)
    {
        BrSeen seen;
        const WzSi::BBox window(WzGeBoundBlock3d(c.lo, c.hi));
        reference->spatialQueryNested(window, WzGeTolerance(1e-10, 1e-10), seen);
        EXPECT_EQ(seen.got, c.want) << c.lo.x << " " << c.lo.y;
    }
}

TEST_F(BlockReferenceNodeTest, ArrayInsertRepeatsItsFirstCellAtEveryCell)
{
    WzGsMInsertBlockNode minsert(model.get(), &refDrawable, false);
    EXPECT_TRUE(minsert.isMInsert());
    auto impl = wzGsNewImpl<WzGsReferenceImpl>();
    impl->append(new BrLogNode(model.get(), "cell", shown));
    minsert.setImpl(WzSmartPtr<WzGsBlockReferenceNodeImpl>(impl.get()));
    WzGsDisplayContext context(vect);

    // Not learned yet: the first cell alone, untransformed.
    minsert.displayNested(context);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(vect.logGeometry.calls.empty());

    // 3 columns x 2 rows in a turned frame: six cells, each under the move
    // to its place, row by row.
    WzGeMatrix3d frame;
    frame.setToRotation(0.4, WzGeVector3d(1, 2, 3).normal(), WzGePoint3d(5, 1, 0));
    ASSERT_TRUE(minsert.setCellLayout(3, 2, 2.5, -4.0, frame));
    shown.clear();
    minsert.displayNested(context);
    EXPECT_EQ(shown.size(), 6u);
    ASSERT_EQ(vect.logGeometry.matrices.size(), 6u);
    const WzGePoint3d origin = frame.multiplyPoint(WzGePoint3d(0, 0, 0));
    const WzGePoint3d last = vect.logGeometry.matrices[5].multiplyPoint(origin);
    const WzGePoint3d want = frame.multiplyPoint(WzGePoint3d(5.0, -4.0, 0));
    EXPECT_NEAR(last.distanceTo(want), 0.0, 1e-9);

    // Selection visits the same cells; an aborted pass stops at once.
    EXPECT_TRUE(selectNested(minsert));
    // Six cell moves, each with the block transform inside it.
    EXPECT_EQ(vect.logGeometry.matrices.size(), 6u + 12u);
    vect.abortNow = true;
    shown.clear();
    minsert.displayNested(context);
    EXPECT_TRUE(shown.empty());
    vect.abortNow = false;

    // A non-finite spacing: the first cell only, reported.
    s_services.warnings.clear();
    EXPECT_FALSE(minsert.setCellLayout(3, 2, std::numeric_limits<double>::quiet_NaN(), 1.0, frame));
    EXPECT_EQ(s_services.warnings.size(), 1u);
    shown.clear();
    minsert.displayNested(context);
    EXPECT_EQ(shown.size(), 1u);
    minsert.destroy();
}
// In per-cell mode every cell shows its own contents and then its own
// attributes, in cell order and where they were drawn (no transform), the
// node's learned layout aside; selection numbers each cell's attributes
// from 1; destroying the node empties the cells but keeps them.
TEST_F(BlockReferenceNodeTest, ArrayInsertInPerCellModeShowsEachCellWhereItWasDrawn)
{
    WzGsMInsertBlockNode minsert(model.get(), &refDrawable, false);
    for (int n = 0; n < 3; ++n)
    {
        WzGsMInsertBlockNode::Cell& cell = minsert.cellAt(n);
        static_cast<WzGsReferenceImpl*>(cell.impl.get())
            ->append(new BrLogNode(model.get(), "c" + std::to_string(n), shown));
        if (n != 1) cell.pFirstAttribute = chain({"a" + std::to_string(n)})[0];
    }
    ASSERT_TRUE(minsert.perCell());
    ASSERT_TRUE(minsert.setCellLayout(3, 1, 2.0, 0.0, WzGeMatrix3d()));
    WzGsDisplayContext context(vect);
    shown.clear();
    minsert.displayNested(context);
    std::vector<std::string> names;
    for (const BrShown& k : shown) names.push_back(k.name);
    EXPECT_EQ(names, (std::vector<std::string>{"c0", "a0", "c1", "c2", "a2"}));
    EXPECT_TRUE(vect.logGeometry.matrices.empty());

    vect.markers.clear();
    selectNested(minsert);
    EXPECT_EQ(vect.markers, (std::vector<std::int64_t>{1, 0, 1, 0}));

    minsert.destroy();
    ASSERT_TRUE(minsert.perCell());
    EXPECT_EQ(minsert.cells()->size(), 3u);
    for (const WzGsMInsertBlockNode::Cell& cell : *minsert.cells())
    {
        EXPECT_EQ(cell.pFirstAttribute, nullptr);
        EXPECT_EQ(cell.impl->firstEntity(), nullptr);
    }
    // Repeated mode taken up again frees the cells.
    minsert.releaseCells();
    EXPECT_FALSE(minsert.perCell());
}

// A display type plays the contents the view shows, then the attributes in
// chain order, each node as its own display type plays it (a reference in
// the contents plays its own contents where it stands); an aborted pass
// plays nothing more.
TEST_F(BlockReferenceNodeTest, DisplayTypesPlayTheContentsThenTheAttributes)
{
    contents({"c1", "c2"});
    auto* pInner = new WzGsBlockReferenceNode(model.get(), &refDrawable, false);
    auto innerList = wzGsNewImpl<WzGsReferenceImpl>();
    innerList->append(new BrLogNode(model.get(), "n1", shown));
    pInner->setImpl(WzSmartPtr<WzGsBlockReferenceNodeImpl>(innerList.get()));
    static_cast<WzGsReferenceImpl*>(reference->impl())->append(pInner);
    reference->setFirstAttributeNode(chain({"a1", "a2"})[0]);
    for (const std::int32_t type : {0, 1, 3})
    {
        const std::string t = "/" + std::to_string(type);
        EXPECT_EQ(displayAs(*reference, type),
                  (std::vector<std::string>{"c1" + t, "c2" + t, "n1" + t, "a1" + t, "a2" + t}));
    }
    EXPECT_TRUE(vect.placements.empty());
    vect.abortNow = true;
    EXPECT_TRUE(displayAs(*reference, 3).empty());
    vect.abortNow = false;
}

// Shared contents play under their reference's placement, announced to the
// placement hook as a display's (use 1) and taken off again before the
// attributes play, also when a node fails.
TEST_F(BlockReferenceNodeTest, SharedContentsPlayUnderTheirPlacementAnnouncedAsADisplays)
{
    auto list = wzGsNewImpl<WzGsReferenceImpl>();
    auto* pNode = new BrLogNode(model.get(), "s", shown);
    list->append(pNode);
    const WzGeMatrix3d at = turned(0.7, WzGeVector3d(3, -4, 0.5));
    shareContents(list, at);
    reference->setFirstAttributeNode(chain({"a1"})[0]);

    EXPECT_EQ(displayAs(*reference, 3), (std::vector<std::string>{"P+1", "s/3", "P-1", "a1/3"}));
    ASSERT_EQ(vect.placements.size(), 1u);
    const WzGePoint3d p(1.5, 2.5, -1);
    EXPECT_NEAR(vect.placements[0].multiplyPoint(p).distanceTo(at.multiplyPoint(p)), 0.0, 1e-12);

    pNode->fails = BrFails::kWzError;
    vect.logGeometry.calls.clear();
    EXPECT_THROW(displayAs(*reference, 0), WzError);
    EXPECT_EQ(vect.logGeometry.calls, (std::vector<std::string>{"T+", "T-"}));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().name, "P-1");
    pNode->fails = BrFails::kNo;
}

// A reference with neither contents nor attributes was recorded as a plain
// entity: its own recording plays. Once it has contents, they play instead.
TEST_F(BlockReferenceNodeTest, AReferenceRecordedAsAPlainEntityPlaysItsOwnRecording)
{
    const WzSmartPtr<WzGsView> view = device->createView(nullptr, false);
    auto* pView = dynamic_cast<WzGsViewImpl*>(view.get());
    ASSERT_TRUE(pView);
    vect.pView = pView;
    const WzGsEntityNode::MetafilePtr m = WzGsEntityNode::createMetafile();
    m->entries.front().geometry = WzRxObjectPtr(WzGsEntityNode::createMetafile().get());
    reference->metafiles().setSingle(m.get());
    EXPECT_TRUE(displayAs(*reference, 3).empty());
    EXPECT_EQ(vect.played, 1);

    contents({"c"});
    vect.played = 0;
    EXPECT_EQ(displayAs(*reference, 3), (std::vector<std::string>{"c/3"}));
    EXPECT_EQ(vect.played, 0);
    vect.pView = nullptr;
}

// A spatial query of the node follows the nested-contents marker of the
// view's recording into the contents (shared ones through their placement:
// a quarter turn and a shift, so the placed boxes are known exactly) and
// the attributes; nothing without a marker, a recording or once the view's
// drawing context aborts.
TEST_F(BlockReferenceNodeTest, ASpatialQueryFollowsTheMarkerOfTheViewsRecording)
{
    const WzSmartPtr<WzGsView> view = device->createView(nullptr, false);
    auto* pView = dynamic_cast<WzGsViewImpl*>(view.get());
    ASSERT_TRUE(pView);
    pView->setUserGiContext(&context);
    auto list = wzGsNewImpl<WzGsReferenceImpl>();
    const auto cells = row(*list, 3);  // placed: cell k covers x 9 - 0.25 k to 10 - 0.25 k, y 1 + 3 k to 2 + 3 k
    shareContents(list, turned(M_PI / 2, WzGeVector3d(10, 1, 0)));
    const auto attributes = chain({"in", "out"});
    const WzGeExtents3d boxes[] = {WzGeExtents3d({9, 4, 0}, {9.5, 4.5, 0}), WzGeExtents3d({20, 4, 0}, {21, 5, 0})};
    for (int k : {0, 1})
    {
        attributes[k]->hasBox = true;
        attributes[k]->box = boxes[k];
        attributes[k]->setFlagBits(WzGsEntityNode::kExtentsValid, true);
    }
    reference->setFirstAttributeNode(attributes[0]);

    const WzSi::BBox window(WzGeBoundBlock3d(WzGePoint3d(8, 3.5, -1), WzGePoint3d(11, 5.5, 1)));
    const WzGeTolerance tol(1e-10, 1e-10);
    const auto query = [&](bool answer) {
        BrSeen seen;
        EXPECT_EQ(reference->spatialQuery(pView, window, tol, seen), answer);
        return seen.got;
    };
    // No recording for the view.
    EXPECT_TRUE(query(false).empty());
    // A recording of its own geometry only.
    const WzGsEntityNode::MetafilePtr own = WzGsEntityNode::createMetafile();
    own->entries.front().geometry = WzRxObjectPtr(WzGsEntityNode::createMetafile().get());
    reference->metafiles().setSingle(own.get());
    EXPECT_TRUE(query(false).empty());
    // Its own geometry and the marker.
    const WzGsEntityNode::MetafilePtr marked = WzGsEntityNode::createMetafile();
    const WzGsEntityNode::LayerEntry entries[] = {{nullptr, WzRxObjectPtr(WzGsEntityNode::createMetafile().get())},
                                                  {nullptr, wzGsCreateNestedMetafile()}};
    marked->entries.assign(entries, 2);
    reference->metafiles().setSingle(marked.get());
    const std::vector<std::pair<WzGsEntityNode*, bool>> reached{{cells[1], true}, {attributes[0], true}};
    EXPECT_EQ(query(true), reached);
    context.abort = true;
    EXPECT_TRUE(query(false).empty());
    context.abort = false;

    // The marker on a layer: passed over while plotting when the layer does
    // not plot.
    WzGsLayerNode layer(model.get(), nullptr, false);
    const WzGsEntityNode::LayerEntry onLayer[] = {{&layer, wzGsCreateNestedMetafile()}};
    marked->entries.assign(onLayer, 1);
    const struct
    {
        std::uint32_t layerFlags;
        bool plotting, reaches;
    } layerCases[] = {{WzGiLayerTraitsData::kPlottable, true, true}, {0, false, true}, {0, true, false}};
    for (const auto& c : layerCases)
    {
        SCOPED_TRACE(testing::Message() << "layer " << c.layerFlags << (c.plotting ? " plotting" : ""));
        layer.record(0).m_flags = c.layerFlags;
        context.plotting = c.plotting;
        const auto got = query(c.reaches);
        EXPECT_EQ(got.size(), c.reaches ? reached.size() : 0u);
        if (c.reaches) { EXPECT_EQ(got, reached); }
    }
    context.plotting = false;
    pView->setUserGiContext(nullptr);
}

// The display types of an array insert in repeated mode play the first
// cell at every cell, announced as a repetition (use 0); extents visit only
// the corner cells, which bound the array. In per-cell mode each cell plays
// its own contents and attributes where they stand.
TEST_F(BlockReferenceNodeTest, ArrayInsertExtentsVisitOnlyTheCornerCells)
{
    WzGsMInsertBlockNode minsert(model.get(), &refDrawable, false);
    auto impl = wzGsNewImpl<WzGsReferenceImpl>();
    impl->append(new BrLogNode(model.get(), "cell", shown));
    minsert.setImpl(WzSmartPtr<WzGsBlockReferenceNodeImpl>(impl.get()));
    minsert.setFirstAttributeNode(chain({"a"})[0]);
    WzGeMatrix3d frame;
    frame.setToRotation(0.4, WzGeVector3d(1, 2, 3).normal(), WzGePoint3d(5, 1, 0));
    struct Case
    {
        std::int32_t columns, rows, type;
        std::vector<std::pair<int, int>> cells;  // (row, column) in the order visited
    };
    const Case cases[] = {
        {3, 4, 3, {{0, 0}, {0, 2}, {3, 0}, {3, 2}}},
        {1, 5, 3, {{0, 0}, {4, 0}}},
        {4, 1, 3, {{0, 0}, {0, 3}}},
        {2, 2, 0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {3, 2, 1, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << " type " << c.type);
        ASSERT_TRUE(minsert.setCellLayout(c.columns, c.rows, 2.5, -4.0, frame));
        vect.placements.clear();
        const std::string t = "/" + std::to_string(c.type);
        std::vector<std::string> want;
        for (std::size_t k = 0; k < c.cells.size(); ++k)
            for (const std::string& s : {std::string("P+0"), "cell" + t, "a" + t, std::string("P-0")}) want.push_back(s);
        EXPECT_EQ(displayAs(minsert, c.type), want);
        ASSERT_EQ(vect.placements.size(), c.cells.size());
        const WzGePoint3d origin = frame.multiplyPoint(WzGePoint3d(0, 0, 0));
        for (std::size_t k = 0; k < c.cells.size(); ++k)
        {
            const WzGePoint3d cellOrigin =
                frame.multiplyPoint(WzGePoint3d(c.cells[k].second * 2.5, c.cells[k].first * -4.0, 0));
            EXPECT_NEAR(vect.placements[k].multiplyPoint(origin).distanceTo(cellOrigin), 0.0, 1e-9) << k;
        }
    }

    // Per-cell mode: no repetition, cell by cell.
    minsert.destroyNodes();
    minsert.setImpl(nullptr);
    minsert.destroyAttributes();
    for (int n = 0; n < 2; ++n)
    {
        WzGsMInsertBlockNode::Cell& cell = minsert.cellAt(n);
        static_cast<WzGsReferenceImpl*>(cell.impl.get())
            ->append(new BrLogNode(model.get(), "c" + std::to_string(n), shown));
        cell.pFirstAttribute = chain({"a" + std::to_string(n)})[0];
    }
    vect.placements.clear();
    EXPECT_EQ(displayAs(minsert, 3), (std::vector<std::string>{"c0/3", "a0/3", "c1/3", "a1/3"}));
    EXPECT_TRUE(vect.placements.empty());
    minsert.destroy();
}

// A placement the vectorizer refuses to take: the transform pushed on the
// geometry for it comes off again before the failure goes on, for shared
// contents and for an array's repeated cell alike.
TEST_F(BlockReferenceNodeTest, ARefusedPlacementLeavesNoTransformPushed)
{
    auto list = wzGsNewImpl<WzGsReferenceImpl>();
    list->append(new BrLogNode(model.get(), "s", shown));
    shareContents(list, turned(0.7, WzGeVector3d(3, -4, 0.5)));
    WzGsMInsertBlockNode minsert(model.get(), &refDrawable, false);
    auto impl = wzGsNewImpl<WzGsReferenceImpl>();
    impl->append(new BrLogNode(model.get(), "cell", shown));
    minsert.setImpl(WzSmartPtr<WzGsBlockReferenceNodeImpl>(impl.get()));
    ASSERT_TRUE(minsert.setCellLayout(2, 2, 1.0, 1.0, WzGeMatrix3d()));
    for (WzGsBlockReferenceNode* pNode : {static_cast<WzGsBlockReferenceNode*>(reference.get()),
                                          static_cast<WzGsBlockReferenceNode*>(&minsert)})
    {
        SCOPED_TRACE(pNode == reference.get() ? "shared contents" : "array insert");
        vect.placementFails = true;
        vect.logGeometry.calls.clear();
        EXPECT_THROW(displayAs(*pNode, WzGsEntityNode::kDisplayNormal), WzError);
        EXPECT_EQ(vect.logGeometry.calls, (std::vector<std::string>{"T+", "T-"}));
        vect.placementFails = false;
    }
    minsert.destroy();
}
}  // namespace gstest
