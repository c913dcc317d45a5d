// The highlight marker tree: sorted markers and children with persistent and
// transient keys, the reactor's notices, removal of strangers, sharing by
// counting, and the descriptor match that the display uses.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "graphics/gs/cache/WzGsMarkerBranch.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"

namespace
{
// Writes each notice down as a short string in call order, so a test can compare the whole
// sequence at once. References are only counted: the tests keep the reactor on the stack, so a
// count of zero must not delete it.
class MbReactor : public WzGsMarkerBranchReactor
{
public:
    void addReference() override { ++refs; }
    void releaseReference() override { --refs; }
    void onChildAdded(WzGsMarkerBranch*, WzGsMarkerBranch*) override { heard.push_back("child+"); }
    void onChildRemoved(WzGsMarkerBranch*, WzGsMarkerBranch*) override { heard.push_back("child-"); }
    // The number follows the sign directly, so adding -2 is heard as "m+-2" and removing it as
    // "m--2".
    void onMarkerAdded(WzGsMarkerBranch*, std::int64_t m) override { heard.push_back("m+" + std::to_string(m)); }
    void onMarkerRemoved(WzGsMarkerBranch*, std::int64_t m) override { heard.push_back("m-" + std::to_string(m)); }
    int refs = 0;
    std::vector<std::string> heard;
};

class MarkerBranchTest : public ::testing::Test
{
protected:
    // Each id wraps the address of a stub that the fixture owns. Holding the stubs by unique_ptr
    // keeps those addresses fixed while the vector grows, and they live until the fixture goes,
    // after the test body's own branches.
    WzDbObjectId makeId(std::uint64_t handle)
    {
        stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(handle)));
        return WzDbObjectId(stubs.back().get());
    }
    std::vector<std::unique_ptr<WzDbStub>> stubs;
};

TEST_F(MarkerBranchTest, CreationSkipsNullKeysAndMarkerZero)
{
    // A null key of either kind gives an empty pointer, even with a marker that could be stored.
    EXPECT_FALSE(WzGsMarkerBranch::createForId(WzDbObjectId(), 5));
    EXPECT_FALSE(WzGsMarkerBranch::createForDrawable(nullptr, 5));
    const WzDbObjectId id = makeId(0x21);
    // Marker 0 stands for no marker: the branch is still created, but its marker list stays empty.
    const auto plain = WzGsMarkerBranch::createForId(id, 0);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isPersistent());
    EXPECT_EQ(plain->id(), id);
    EXPECT_FALSE(plain->hasMarkers());
    EXPECT_EQ(plain->referenceCount(), 1u);
    const int drawableStandIn = 0;
    // The address of a local int serves as the key. This works only while the branch stores and
    // compares the pointer without looking behind it.
    const auto* pDrawable = reinterpret_cast<const WzGiDrawable*>(&drawableStandIn);
    const auto marked = WzGsMarkerBranch::createForDrawable(pDrawable, -7);
    ASSERT_TRUE(marked);
    EXPECT_FALSE(marked->isPersistent());
    EXPECT_EQ(marked->drawable(), pDrawable);
    EXPECT_EQ(marked->markers(), std::vector<std::int64_t>{-7});
}

TEST_F(MarkerBranchTest, MarkersStaySortedAndDuplicatesAreNotReported)
{
    MbReactor reactor;
    const auto branch = WzGsMarkerBranch::createForId(makeId(0x30));
    branch->setReactor(&reactor);
    EXPECT_EQ(reactor.refs, 1);
    // Six calls bring four different values, as 7 and 3 come twice. The value 1 << 40 does not fit
    // in 32 bits, so a narrowed marker would show.
    for (const std::int64_t m : std::vector<std::int64_t>{7, -2, 3, 7, std::int64_t(1) << 40, 3}) branch->addMarker(m);
    EXPECT_EQ(branch->markers(), (std::vector<std::int64_t>{-2, 3, 7, 1LL << 40}));
    EXPECT_TRUE(branch->hasMarker(7));
    EXPECT_FALSE(branch->hasMarker(5));
    EXPECT_FALSE(branch->removeMarker(5));
    EXPECT_TRUE(branch->removeMarker(-2));
    // Notices come in the order of the calls, not in sorted order. The repeated 7 and 3 and the
    // failed removal of 5 leave no entry.
    EXPECT_EQ(reactor.heard,
              (std::vector<std::string>{"m+7", "m+-2", "m+3", "m+1099511627776", "m--2"}));
    branch->setReactor(nullptr);
    EXPECT_EQ(reactor.refs, 0);
}

TEST_F(MarkerBranchTest, ChildrenKeepTransientBeforePersistentEachSorted)
{
    const auto root = WzGsMarkerBranch::createForId(makeId(1));
    // Ids made out of order so their stubs' addresses are not the order of
    // creation in the list.
    std::vector<WzDbObjectId> ids;
    for (std::uint64_t h : {0x50, 0x10, 0x90, 0x30}) ids.push_back(makeId(h));
    // Elements of one array have a known address order, so adding d2, d0, d1 must end up as d0,
    // d1, d2.
    int cells[3] = {};
    const auto* d2 = reinterpret_cast<const WzGiDrawable*>(&cells[2]);
    const auto* d0 = reinterpret_cast<const WzGiDrawable*>(&cells[0]);
    const auto* d1 = reinterpret_cast<const WzGiDrawable*>(&cells[1]);
    root->addChild(ids[0]);
    root->addChild(d2);
    root->addChild(ids[1]);
    root->addChild(d0);
    root->addChild(ids[2]);
    root->addChild(d1);
    root->addChild(ids[3]);
    // Adding a key that is already there returns the stored child, so the count stays at three
    // transient plus four persistent.
    EXPECT_EQ(root->addChild(ids[1]), root->findChild(ids[1]));
    ASSERT_EQ(root->children().size(), 7u);
    const auto& kids = root->children();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(kids[i]->isPersistent()) << i;
    for (std::size_t i = 3; i < 7; ++i) EXPECT_TRUE(kids[i]->isPersistent()) << i;
    EXPECT_EQ(kids[0]->drawable(), d0);
    EXPECT_EQ(kids[1]->drawable(), d1);
    EXPECT_EQ(kids[2]->drawable(), d2);
    // Starts at 4 because index 3 is the first persistent child and has no persistent neighbour
    // before it. The order is that of the stub addresses, not of the handles.
    for (std::size_t i = 4; i < 7; ++i) EXPECT_LT(kids[i - 1]->id().stub(), kids[i]->id().stub());
    for (const WzDbObjectId& id : ids) ASSERT_NE(root->findChild(id), nullptr);
    EXPECT_EQ(root->findChild(makeId(0x77)), nullptr);
}

TEST_F(MarkerBranchTest, SameNumericKeyPersistentAndTransientAreDifferentChildren)
{
    const WzDbObjectId id = makeId(0x42);
    int self = 0;
    const auto root = WzGsMarkerBranch::createForDrawable(reinterpret_cast<const WzGiDrawable*>(&self));
    // Both keys hold the same address, so only the kind of key can tell the two children apart.
    const auto* pSameAddress = reinterpret_cast<const WzGiDrawable*>(id.stub());
    WzGsMarkerBranch* pById = root->addChild(id);
    WzGsMarkerBranch* pByPtr = root->addChild(pSameAddress);
    EXPECT_NE(pById, pByPtr);
    EXPECT_EQ(root->findChild(id), pById);
    EXPECT_EQ(root->findChild(pSameAddress), pByPtr);
    EXPECT_EQ(root->children().size(), 2u);
}

TEST_F(MarkerBranchTest, RemoveChildRemovesOnlyTheStoredBranch)
{
    MbReactor reactor;
    const WzDbObjectId id = makeId(0x11);
    const auto root = WzGsMarkerBranch::createForId(makeId(0x10));
    root->setReactor(&reactor);
    WzGsMarkerBranch* pChild = root->addChild(id);
    // A stranger with the same key is not the stored child.
    const auto stranger = WzGsMarkerBranch::createForId(id);
    // Removal goes by the branch object itself, not by its key. Neither refused call leaves a
    // notice in the list compared below.
    EXPECT_FALSE(root->removeChild(stranger.get()));
    EXPECT_FALSE(root->removeChild(nullptr));
    EXPECT_EQ(root->children().size(), 1u);
    EXPECT_TRUE(root->removeChild(pChild));
    EXPECT_TRUE(root->children().empty());
    EXPECT_EQ(reactor.heard, (std::vector<std::string>{"child+", "child-"}));
    root->setReactor(nullptr);
}

TEST_F(MarkerBranchTest, SharedChildOutlivesItsParent)
{
    WzGsMarkerBranch::Ptr kept;
    {
        auto root = WzGsMarkerBranch::createForId(makeId(0x1));
        WzGsMarkerBranch* pChild = root->addChild(makeId(0x2));
        pChild->addChild(makeId(0x3))->addMarker(9);
        kept = pChild;
        // One reference is the parent's, the other is held by kept. When root leaves the scope
        // only the second remains, and the grandchild survives through its own parent.
        EXPECT_EQ(pChild->referenceCount(), 2u);
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->referenceCount(), 1u);
    ASSERT_EQ(kept->children().size(), 1u);
    EXPECT_TRUE(kept->children()[0]->hasMarker(9));
}

TEST_F(MarkerBranchTest, DeepPathIsReleasedWithoutRecursion)
{
    // A path far deeper than any drawing nests; releasing it must not
    // recurse once per level.
    auto root = WzGsMarkerBranch::createForId(makeId(0x1));
    const WzDbObjectId id = makeId(0x2);
    WzGsMarkerBranch* p = root.get();
    // The same id can serve at every level because a key is only looked up among the children of
    // one branch. Here p merely borrows; each branch is held by the one above it.
    for (int i = 0; i < 100000; ++i) p = p->addChild(id);
    // Drops the only outside reference, which releases the whole chain of 100000 descendants. The
    // check is that the test gets past this line without exhausting the stack.
    root = nullptr;
    SUCCEED();
}

TEST_F(MarkerBranchTest, MatchesDescriptorByDrawableOrParent)
{
    const WzDbObjectId ref = makeId(0x60);
    const WzDbObjectId inner = makeId(0x61);
    const WzDbObjectId other = makeId(0x62);
    const auto branch = WzGsMarkerBranch::createForId(ref);
    WzGiDrawableDesc top;
    top.m_id = ref;
    WzGiDrawableDesc nested;
    nested.m_id = inner;
    nested.m_pParent = &top;
    WzGiDrawableDesc stray;
    stray.m_id = other;
    WzGiDrawableDesc strayNested;
    strayNested.m_id = inner;
    strayNested.m_pParent = &stray;
    // No descriptor at all counts as a match.
    EXPECT_TRUE(branch->matchesDescriptor(nullptr));
    EXPECT_TRUE(branch->matchesDescriptor(&top));
    // The nested descriptor's own id differs from the branch's; it matches through its parent,
    // top, which carries ref.
    EXPECT_TRUE(branch->matchesDescriptor(&nested));
    EXPECT_FALSE(branch->matchesDescriptor(&stray));
    // Having a parent is not enough: neither inner nor the parent's id, other, equals ref.
    EXPECT_FALSE(branch->matchesDescriptor(&strayNested));

    // A transient branch compares drawables, never ids.
    int cell = 0;
    auto* pDrawable = reinterpret_cast<WzGiDrawable*>(&cell);
    const auto transient = WzGsMarkerBranch::createForDrawable(pDrawable);
    WzGiDrawableDesc byPtr;
    byPtr.m_pDrawable = pDrawable;
    EXPECT_TRUE(transient->matchesDescriptor(&byPtr));
    EXPECT_FALSE(transient->matchesDescriptor(&top));
}
}  // namespace
