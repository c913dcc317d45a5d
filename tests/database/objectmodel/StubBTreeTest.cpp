/*
 * Checks a B-tree of database stubs keyed by unsigned 64-bit handle: lookup, insertion with root
 * splits, in-order iteration, the next-handle seed and the freeing of stubs. The fixture builds a
 * new tree per test on a counting factory, so a test adds handles through the tree and then reads
 * the factory's counters to see what was made and freed. Structural tests also descend the raw
 * nodes from the root and compare the iterator's order with a sorted copy of the input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "database/objectmodel/WzStubBTree.h"
#include "database/objectmodel/WzDbStub.h"
#include "runtime/errors/WzError.h"

namespace stub_btree_test
{
// Makes plain stubs and counts what it makes and frees, so that leaks and
// double frees show up.
class CountingStubFactory : public WzDbStubFactory
{
public:
    // The stub goes to the caller as a raw owning pointer; it has to come back through freeStub
    // for made and freed to match up.
    WzDbStub* newStub(WzDbDatabase* pDatabase, WzDbHandle handle) override
    {
        ++made;
        return new WzDbStub(pDatabase, handle);
    }
    void freeStub(WzDbStub* pStub) noexcept override
    {
        ++freed;
        // The handle is noted before the delete, as the stub can't be read afterwards.
        freedHandles.insert(pStub->handle().value());
        delete pStub;
    }
    // Counts each stub created, including one whose insertion is then refused.
    int made = 0;
    int freed = 0;
    // A multiset keeps repeats, so a handle freed twice shows up as two entries instead of
    // vanishing into one.
    std::multiset<std::uint64_t> freedHandles;
};

class StubBTreeTest : public testing::Test
{
protected:
    // Declared before the tree because the tree's initializer uses it; members are destroyed in
    // reverse order, so the tree goes first.
    std::shared_ptr<CountingStubFactory> m_pFactory = std::make_shared<CountingStubFactory>();
    std::unique_ptr<WzStubBTree> m_pTree = std::make_unique<WzStubBTree>(m_pFactory);

    std::vector<std::uint64_t> walk() const
    {
        std::vector<std::uint64_t> handles;
        WzStubBTree::Iterator it;
        for (it.start(*m_pTree); !it.done(); it.step())
        {
            handles.push_back(it.current()->handle().value());
            // A cap well above what the tests insert, so that an iterator that never finishes
            // fails the comparison rather than hanging the run.
            if (handles.size() > 1000000)
                break;
        }
        return handles;
    }

    // Checks the node invariants: strictly increasing keys within bounds,
    // 11 to 22 keys below the root, all leaves at one depth.
    void checkNode(const WzStubBTree::Node* pNode, bool isRoot, std::uint64_t low, std::uint64_t high,
                   bool hasLow, bool hasHigh, int depth, int& leafDepth) const
    {
        // A fatal assertion leaves only the current call of this recursive function; the callers
        // go on with their remaining children, so one fault can report more than once.
        ASSERT_LE(pNode->n, WzStubBTree::kMaxKeys);
        if (!isRoot)
        {
            ASSERT_GE(pNode->n, WzStubBTree::kHalfKeys);
        }
        // Keys are numbered from 1 and children from 0: child i holds the handles between keys[i]
        // and keys[i + 1].
        for (int i = 1; i <= pNode->n; ++i)
        {
            const std::uint64_t h = pNode->keys[i]->handle().value();
            // Separate flags say whether a bound exists, because every 64-bit value can be a
            // handle and none is left over to mean "no bound".
            if (hasLow)
            {
                ASSERT_GT(h, low);
            }
            if (hasHigh)
            {
                ASSERT_LT(h, high);
            }
            if (i > 1)
            {
                ASSERT_GT(h, pNode->keys[i - 1]->handle().value());
            }
        }
        const bool leaf = pNode->children[0] == nullptr;
        if (leaf)
        {
            // The first leaf reached sets the depth, passed by reference through the whole
            // recursion; every later leaf must match it.
            if (leafDepth < 0)
                leafDepth = depth;
            ASSERT_EQ(depth, leafDepth);
        }
        for (int i = 0; i <= pNode->n; ++i)
        {
            // Children are either all null or all set: a node that is a leaf at child 0 must be
            // one at every position up to n.
            ASSERT_EQ(pNode->children[i] == nullptr, leaf);
            if (!pNode->children[i])
                continue;
            // The outer children inherit the parent's bound on their outer side. Under a root with
            // the single key 12, child 0 gets only the upper bound 12 and child 1 only the lower
            // bound 12.
            const bool childHasLow = i > 0 || hasLow;
            const std::uint64_t childLow = i > 0 ? pNode->keys[i]->handle().value() : low;
            const bool childHasHigh = i < pNode->n || hasHigh;
            const std::uint64_t childHigh = i < pNode->n ? pNode->keys[i + 1]->handle().value() : high;
            checkNode(pNode->children[i], false, childLow, childHigh, childHasLow, childHasHigh, depth + 1,
                      leafDepth);
        }
    }

    void checkTree() const
    {
        if (!m_pTree->root())
            return;
        int leafDepth = -1;
        checkNode(m_pTree->root(), true, 0, 0, false, false, 0, leafDepth);
    }
};

TEST_F(StubBTreeTest, EmptyTreeFindsNothingAndIteratesSafely)
{
    EXPECT_EQ(m_pTree->find(1), nullptr);
    EXPECT_EQ(m_pTree->find(0), nullptr);
    WzStubBTree::Iterator it;
    it.start(*m_pTree);
    EXPECT_TRUE(it.done());
    EXPECT_EQ(it.current(), nullptr);
    // Stepping an iterator that is already done must change nothing.
    it.step();
    EXPECT_TRUE(it.done());
    EXPECT_EQ(m_pTree->count(), 0u);
    // A new tree starts its seed at 1, so handle 0 is not offered as the next one.
    EXPECT_EQ(m_pTree->handseed(), 1u);
}

TEST_F(StubBTreeTest, TwentyThirdStubSplitsTheRootInTheMiddle)
{
    for (std::uint64_t h = 1; h <= 22; ++h)
        m_pTree->addStub(nullptr, h);
    // 22 keys are the most one node holds, so the root is still a leaf here.
    ASSERT_EQ(m_pTree->root()->n, 22);
    EXPECT_EQ(m_pTree->root()->children[0], nullptr);

    m_pTree->addStub(nullptr, 23);
    const WzStubBTree::Node* pRoot = m_pTree->root();
    ASSERT_EQ(pRoot->n, 1);
    // Of the 23 handles the middle one, 12, moves up; 1 to 11 stay left and 13 to 23 go right,
    // which gives both halves the minimum of 11.
    EXPECT_EQ(pRoot->keys[1]->handle().value(), 12u);
    const WzStubBTree::Node* pLeft = pRoot->children[0];
    const WzStubBTree::Node* pRight = pRoot->children[1];
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pRight, nullptr);
    ASSERT_EQ(pLeft->n, 11);
    ASSERT_EQ(pRight->n, 11);
    for (int i = 1; i <= 11; ++i)
    {
        EXPECT_EQ(pLeft->keys[i]->handle().value(), std::uint64_t(i));
        EXPECT_EQ(pRight->keys[i]->handle().value(), std::uint64_t(12 + i));
    }
    EXPECT_EQ(m_pTree->count(), 23u);
    // The seed is one past the largest handle added.
    EXPECT_EQ(m_pTree->handseed(), 24u);
}

TEST_F(StubBTreeTest, FindAnswersOnlyStoredHandles)
{
    for (std::uint64_t h = 10; h <= 1000; h += 10)
        m_pTree->addStub(nullptr, h);
    for (std::uint64_t h = 10; h <= 1000; h += 10)
    {
        WzDbStub* pStub = m_pTree->find(h);
        ASSERT_NE(pStub, nullptr);
        EXPECT_EQ(pStub->handle().value(), h);
        // The stored handles are ten apart, so h + 5 falls in a gap, and for h = 1000 past the
        // largest.
        EXPECT_EQ(m_pTree->find(h + 5), nullptr);
    }
    EXPECT_EQ(m_pTree->find(0), nullptr);
    EXPECT_EQ(m_pTree->find(std::numeric_limits<std::uint64_t>::max()), nullptr);
}

TEST_F(StubBTreeTest, DuplicateHandleThrowsAndChangesNothing)
{
    m_pTree->addStub(nullptr, 0x40);
    m_pTree->addStub(nullptr, 0x10);
    WzDbStub* pFirst = m_pTree->find(0x40);
    try
    {
        m_pTree->addStub(nullptr, 0x40);
        FAIL() << "no error for a handle that exists";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eHandleAlreadyExists);
    }
    EXPECT_EQ(m_pTree->count(), 2u);
    // The largest handle is 0x40, so the seed is still 0x41 after the refused insertion.
    EXPECT_EQ(m_pTree->handseed(), 0x41u);
    EXPECT_EQ(m_pTree->find(0x40), pFirst);
    // The refused call had already made its stub: three were made, and the surplus one went back
    // to the factory.
    EXPECT_EQ(m_pFactory->made, 3);
    EXPECT_EQ(m_pFactory->freed, 1);

    // insert answers false for a present handle and leaves the stub to the caller.
    WzDbStub other(nullptr, WzDbHandle(0x10));
    // This stub lives on the stack, so the tree must not keep or free it.
    EXPECT_FALSE(m_pTree->insert(&other));
    EXPECT_NE(m_pTree->find(0x10), &other);
}

TEST_F(StubBTreeTest, SeedOnlyGrowsAndStopsAtTheLargestHandle)
{
    m_pTree->setHandseed(0x20);
    // A handle below the seed leaves it alone; 0x20 itself then pushes it to 0x21.
    m_pTree->addStub(nullptr, 0x10);
    EXPECT_EQ(m_pTree->handseed(), 0x20u);
    m_pTree->addStub(nullptr, 0x20);
    EXPECT_EQ(m_pTree->handseed(), 0x21u);
    m_pTree->addStub(nullptr, std::numeric_limits<std::uint64_t>::max());
    // One past the largest value would wrap to 0, so the seed stays at the maximum, also after the
    // smaller 0x30.
    EXPECT_EQ(m_pTree->handseed(), std::numeric_limits<std::uint64_t>::max());
    m_pTree->addStub(nullptr, 0x30);
    EXPECT_EQ(m_pTree->handseed(), std::numeric_limits<std::uint64_t>::max());
}

// Handles above 2^63 sort after every smaller one (unsigned order), and the
// iteration yields every handle once in increasing order.
TEST_F(StubBTreeTest, RandomOrderIncludingHandlesNearTwoToThe64)
{
    const std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::vector<std::uint64_t> handles;
    for (std::uint64_t i = 0; i < 3000; ++i)
        handles.push_back(i * 7 + 1);
    // Three runs that don't overlap: down from the maximum in steps of three, up from 2^63, and
    // down from just below it. With the 3000 small handles that makes 4500, all different, as a
    // repeat would throw in addStub.
    for (std::uint64_t i = 0; i < 500; ++i)
    {
        handles.push_back(kMax - i * 3);
        handles.push_back((std::uint64_t(1) << 63) + i);
        handles.push_back((std::uint64_t(1) << 63) - 1 - i);
    }
    std::mt19937_64 rng(12345);
    std::shuffle(handles.begin(), handles.end(), rng);
    for (std::uint64_t h : handles)
        m_pTree->addStub(nullptr, h);
    checkTree();

    std::vector<std::uint64_t> sorted = handles;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(walk(), sorted);
    for (std::uint64_t h : handles)
        ASSERT_NE(m_pTree->find(h), nullptr) << h;
    EXPECT_EQ(m_pTree->count(), handles.size());

    // Past the last stub the iterator stays done.
    WzStubBTree::Iterator it;
    it.start(*m_pTree);
    // start already stands on the first stub, so as many steps as there are stubs lead just past
    // the last.
    for (std::size_t i = 0; i < sorted.size(); ++i)
        it.step();
    EXPECT_TRUE(it.done());
    EXPECT_EQ(it.current(), nullptr);
    it.step();
    EXPECT_TRUE(it.done());
}

TEST_F(StubBTreeTest, AscendingAndDescendingInsertionKeepTheTreeBalanced)
{
    for (std::uint64_t h = 1; h <= 5000; ++h)
        m_pTree->addStub(nullptr, h);
    // The second run counts down from 100000 to 95001, so new keys keep arriving in the same gap
    // above 5000, at the low end of that run.
    for (std::uint64_t h = 100000; h > 95000; --h)
        m_pTree->addStub(nullptr, h);
    checkTree();
    const std::vector<std::uint64_t> order = walk();
    ASSERT_EQ(order.size(), 10000u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

// Finds repeat the same handles (owners, layers) between many others: every
// answer is the stored stub, never one of a handle that shares its place in
// the finds remembered, and a handle between or past the stored ones finds
// nothing. After destroyAll nothing found before is answered again.
TEST_F(StubBTreeTest, RepeatedFindsAnswerTheStoredStubAlsoAfterDestroyAll)
{
    std::mt19937_64 rng(777);
    std::vector<std::uint64_t> handles;
    // Each i yields 3i or 3i + 1, so no two are equal and no handle of the form 3i + 2 is stored
    // by this loop.
    for (std::uint64_t i = 1; i <= 4000; ++i)
        handles.push_back(i * 3 + (rng() % 2));
    // One below the maximum, so that its successor is a valid handle that isn't stored.
    handles.push_back(std::numeric_limits<std::uint64_t>::max() - 1);
    std::shuffle(handles.begin(), handles.end(), rng);
    std::vector<WzDbStub*> stubs;
    for (std::uint64_t h : handles)
        stubs.push_back(m_pTree->addStub(nullptr, h));
    const std::set<std::uint64_t> stored(handles.begin(), handles.end());
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < handles.size(); ++i)
        {
            ASSERT_EQ(m_pTree->find(handles[i]), stubs[i]) << handles[i];
            ASSERT_EQ(m_pTree->find(handles[0]), stubs[0]);
            // Adding 512 or flipping bit 0x200 keeps the low nine bits the same. The sum may wrap,
            // as the maximum minus 1 plus 512 gives 510; the check against stored skips candidates
            // that happen to be present.
            for (const std::uint64_t near : {handles[i] - 1, handles[i] + 1, handles[i] + 512, handles[i] ^ 0x200})
                if (!stored.count(near))
                {
                    ASSERT_EQ(m_pTree->find(near), nullptr) << near;
                }
        }
    EXPECT_EQ(m_pTree->find(std::numeric_limits<std::uint64_t>::max()), nullptr);

    // From here on the pointers in stubs are no longer used, only the handles.
    m_pTree->destroyAll(m_pFactory.get());
    for (std::uint64_t h : handles)
        EXPECT_EQ(m_pTree->find(h), nullptr) << h;
    // Smaller handles again: the largest of the destroyed tree no longer counts.
    WzDbStub* pAgain = m_pTree->addStub(nullptr, handles[1]);
    EXPECT_EQ(m_pTree->find(handles[1]), pAgain);
    EXPECT_EQ(m_pTree->find(handles[2]), nullptr);
    checkTree();
}

TEST_F(StubBTreeTest, DestroyingTheTreeFreesEveryStubOnceThroughTheFactory)
{
    for (std::uint64_t h = 1; h <= 700; ++h)
        m_pTree->addStub(nullptr, h * 13);
    m_pTree.reset();
    EXPECT_EQ(m_pFactory->freed, 700);
    EXPECT_EQ(m_pFactory->freedHandles.size(), 700u);
    // As many distinct handles as entries means that none was freed twice.
    EXPECT_EQ(std::set<std::uint64_t>(m_pFactory->freedHandles.begin(), m_pFactory->freedHandles.end()).size(),
              700u);
    // The tree dropped its reference to the factory.
    EXPECT_EQ(m_pFactory.use_count(), 1);
}
} // namespace stub_btree_test
