// The highlight scope around one node's display: which branch becomes
// current, when the vectorizer draws highlighted, the whole-reference mark,
// and that everything is put back on the way out.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/vectorizer/WzGsHighlightScope.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsFixture.h"

namespace
{
class HsNode : public WzGsNode
{
public:
    explicit HsNode(bool reference) : m_reference(reference) {}
    bool isReference() const override { return m_reference; }
    void drawableDestroyed() override {}

private:
    bool m_reference;
};

class HighlightScopeTest : public gstest::GsTest
{
protected:
    WzDbObjectId makeId(std::uint64_t handle)
    {
        stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(handle)));
        return WzDbObjectId(stubs.back().get());
    }
    // Makes the descriptor current for the drawable with that id.
    void enter(WzGiDrawableDesc& desc, WzDbObjectId id, WzGiDrawableDesc* pParent = nullptr)
    {
        desc.m_id = id;
        desc.m_pParent = pParent;
        vect.drawableDescHead() = &desc;
    }
    bool highlighted() const { return (vect.flagsWord & WzGsCacheVectorizer::kHighlightAll) != 0; }

    std::vector<std::unique_ptr<WzDbStub>> stubs;
    gstest::GsCacheTestVectorizer vect;
};

TEST_F(HighlightScopeTest, BareChildOfAReferenceHighlightsItWholeOnce)
{
    const WzDbObjectId refId = makeId(0x10);
    const auto root = WzGsMarkerBranch::createForId(makeId(0x1));
    WzGsMarkerBranch* pChild = root->addChild(refId);
    vect.setHighlightBranch(root.get());
    HsNode reference(true);
    WzGiDrawableDesc desc;
    enter(desc, refId);
    {
        WzGsHighlightScope scope(reference, vect);
        EXPECT_TRUE(scope.isActive());
        EXPECT_TRUE(scope.markedNode());
        EXPECT_TRUE(highlighted());
        EXPECT_TRUE(reference.isHighlighted());
        EXPECT_EQ(vect.highlightBranch(), pChild);
    }
    EXPECT_FALSE(highlighted());
    EXPECT_FALSE(reference.isHighlighted());
    EXPECT_EQ(vect.highlightBranch(), root.get());
    EXPECT_EQ(root->referenceCount(), 2u);  // ours and the vectorizer's
    vect.setHighlightBranch(nullptr);
}

TEST_F(HighlightScopeTest, MarkersOrChildrenLeaveTheDecisionBelow)
{
    // Rows: does the child list markers, children; is the node a reference;
    // drawn highlighted as a whole.
    struct Row
    {
        bool markers, children, reference, expectHighlighted;
    };
    const Row rows[] = {
        {true, false, false, false},  // markers decide per primitive
        {false, true, false, false},  // children below an entity: nothing whole
        {false, true, true, true},    // a reference passes the children on
        {true, true, true, false},
    };
    for (const Row& row : rows)
    {
        const WzDbObjectId id = makeId(0x20);
        const auto root = WzGsMarkerBranch::createForId(makeId(0x2));
        WzGsMarkerBranch* pChild = root->addChild(id);
        if (row.markers) pChild->addMarker(3);
        if (row.children) pChild->addChild(makeId(0x21));
        // The node itself highlighted, so the row tests the branch alone.
        HsNode node(row.reference);
        node.highlight(true, false);
        vect.setHighlightBranch(root.get());
        WzGiDrawableDesc desc;
        enter(desc, id);
        {
            WzGsHighlightScope scope(node, vect);
            EXPECT_EQ(highlighted(), row.expectHighlighted) << row.markers << row.children << row.reference;
            EXPECT_FALSE(scope.markedNode());
            EXPECT_EQ(vect.highlightBranch(), pChild);
        }
        EXPECT_FALSE(highlighted());
        EXPECT_TRUE(node.isHighlighted());
        vect.setHighlightBranch(nullptr);
    }
}

TEST_F(HighlightScopeTest, NestedDrawableWithoutMatchingChildIsNotHighlighted)
{
    const auto branch = WzGsMarkerBranch::createForId(makeId(0x30));
    branch->addChild(makeId(0x31));
    vect.setHighlightBranch(branch.get());
    WzGiDrawableDesc outer;
    WzGiDrawableDesc inner;
    enter(outer, makeId(0x30));
    enter(inner, makeId(0x32), &outer);
    HsNode entity(false);
    {
        WzGsHighlightScope scope(entity, vect);
        EXPECT_FALSE(scope.isActive());
        EXPECT_FALSE(highlighted());
        EXPECT_EQ(vect.highlightBranch(), branch.get());
    }
    // A nested reference without a child clears the branch for its level.
    HsNode reference(true);
    {
        WzGsHighlightScope scope(reference, vect);
        EXPECT_FALSE(scope.isActive());
        EXPECT_EQ(vect.highlightBranch(), nullptr);
    }
    EXPECT_EQ(vect.highlightBranch(), branch.get());
    vect.setHighlightBranch(nullptr);
}

TEST_F(HighlightScopeTest, OwnBranchWinsAndEverythingIsRestoredOnThrow)
{
    const WzDbObjectId id = makeId(0x40);
    const auto root = WzGsMarkerBranch::createForId(makeId(0x4));
    root->addChild(id);
    const auto own = WzGsMarkerBranch::createForId(id, 5);
    vect.setHighlightBranch(root.get());
    vect.setHighlighted(true);
    HsNode node(true);
    WzGiDrawableDesc desc;
    enter(desc, id);
    try
    {
        WzGsHighlightScope scope(node, vect, own.get());
        EXPECT_EQ(vect.highlightBranch(), own.get());
        EXPECT_FALSE(highlighted());  // its marker decides
        throw std::runtime_error("display failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_TRUE(highlighted());
    EXPECT_EQ(vect.highlightBranch(), root.get());
    EXPECT_EQ(own->referenceCount(), 1u);
    vect.setHighlightBranch(nullptr);
}
}  // namespace
