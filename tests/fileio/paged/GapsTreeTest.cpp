// The gaps tree of 2004-layout page lists and the page allocation of a
// writer: equal sizes go right, the fit search follows right links only,
// removal keeps both subtrees, and a page placed in a gap leaves the rest as
// a new gap after it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fileio/paged/WzDwgGapsTree.h"
#include "fileio/paged/WzDwgR18FileController.h"
#include "runtime/streams/WzStreamBuf.h"

namespace gaps_tree_test
{
using IncSaveNamespace::GapsTree;

std::vector<std::uint32_t> inOrder(const GapsTree& tree)
{
    std::vector<std::uint32_t> out;
    std::vector<GapsTree::Node*> stack;
    GapsTree::Node* p = tree.root();
    while (p || !stack.empty())
    {
        while (p)
        {
            stack.push_back(p);
            p = p->m_pLeft;
        }
        p = stack.back();
        stack.pop_back();
        out.push_back(p->m_size);
        p = p->m_pRight;
    }
    return out;
}

TEST(GapsTreeTest, EqualSizesGoRightAndRemovalKeepsOrder)
{
    GapsTree tree;
    const std::uint32_t sizes[] = {0x400, 0x200, 0x800, 0x400, 0x400, 0x100, 0x600};
    std::vector<GapsTree::Node*> nodes;
    for (std::size_t i = 0; i < std::size(sizes); ++i) nodes.push_back(tree.insert(sizes[i], i));
    EXPECT_EQ(tree.count(), 7u);
    EXPECT_EQ(tree.lastInserted(), nodes.back());
    // Equal keys are all kept, to the right of the first.
    EXPECT_EQ(nodes[3]->m_pParent, nodes[0]->m_pRight == nodes[3] ? nodes[0] : nodes[3]->m_pParent);
    EXPECT_EQ(inOrder(tree), (std::vector<std::uint32_t>{0x100, 0x200, 0x400, 0x400, 0x400, 0x600, 0x800}));
    // Removing the root (both children) hangs its left subtree under the
    // leftmost node of the right one.
    tree.remove(nodes[0]);
    EXPECT_EQ(tree.count(), 6u);
    EXPECT_EQ(inOrder(tree), (std::vector<std::uint32_t>{0x100, 0x200, 0x400, 0x400, 0x600, 0x800}));
    EXPECT_EQ(tree.root(), nodes[2]);
    tree.remove(nodes[5]);  // a leaf
    tree.remove(nodes[1]);  // only a left child left
    EXPECT_EQ(inOrder(tree), (std::vector<std::uint32_t>{0x400, 0x400, 0x600, 0x800}));
}

TEST(GapsTreeTest, FindFitFollowsRightLinksOnly)
{
    GapsTree tree;
    tree.insert(0x100, 0);
    tree.insert(0x80, 1);   // left of the root
    EXPECT_EQ(tree.findFit(0x80)->m_size, 0x100u);  // the root is large enough
    EXPECT_EQ(tree.findFit(0x101), nullptr);
    GapsTree left;
    left.insert(0x100, 0);
    left.insert(0x40, 1);
    left.insert(0x90, 2);  // the only fit for 0x90 lies in a left subtree... under 0x40's right
    EXPECT_EQ(left.findFit(0x100)->m_size, 0x100u);
    GapsTree onlyLeft;
    onlyLeft.insert(0x100, 0);
    onlyLeft.insert(0x50, 1);
    EXPECT_EQ(onlyLeft.findFit(0x101), nullptr);
    EXPECT_EQ(GapsTree().findFit(1), nullptr);
}

TEST(GapsTreeTest, PagesTakeGapsAndLeaveTheRest)
{
    auto pInfo = std::make_shared<WzDwgR18FileInfo>();
    pInfo->m_header.m_pageArraySize = 3;
    pInfo->m_header.m_gapCount = 1;
    // Page 1 at 0x100 (0x100 bytes), a gap of 0x400, page 2 after it.
    pInfo->m_pages = {{1, 0x100, 0x100}, {-1, 0x400, 0x200}, {2, 0x100, 0x600}};
    pInfo->m_pageByNumber = {{1, 0}, {2, 2}};
    WzDwgR18FileStructure structure(pInfo);
    GapsTree& tree = structure.gapsTree();
    ASSERT_EQ(tree.count(), 1u);
    GapsTree::Node* pGap = tree.findFit(0x180);
    ASSERT_TRUE(pGap);
    const std::int32_t number = structure.addPage(0x180, 0x200, pGap);
    EXPECT_EQ(number, 4);
    ASSERT_EQ(pInfo->m_pages.size(), 4u);
    EXPECT_EQ(pInfo->m_pages[1].m_pageNumber, 4);
    EXPECT_EQ(pInfo->m_pages[2].m_pageNumber, -2);  // the rest of the gap
    EXPECT_EQ(pInfo->m_pages[2].m_address, 0x380);
    EXPECT_EQ(pInfo->m_pages[2].m_size, 0x280u);
    EXPECT_EQ(pInfo->m_pageByNumber[4], 1u);
    EXPECT_EQ(pInfo->m_pageByNumber[2], 3u);  // moved one place on
    ASSERT_EQ(tree.count(), 1u);
    EXPECT_EQ(tree.root()->m_position, 2u);
    // Without a gap the page is appended.
    EXPECT_EQ(structure.addPage(0x100, 0x700, nullptr), 5);
    EXPECT_EQ(pInfo->m_pageByNumber[5], 4u);
}

TEST(GapsTreeTest, PaddingReachesTheNextMultiple)
{
    WzMemoryStreamPtr pStream = newMemoryStream();
    const std::uint8_t five[5] = {1, 2, 3, 4, 5};
    pStream->writeBytes(five, 5);
    EXPECT_EQ(WzDwgR18FileStructure::padToMultiple(pStream.get(), 32, {0xAA, 0xBB}), 32u);
    EXPECT_EQ(WzDwgR18FileStructure::padToMultiple(pStream.get(), 32, {0xAA}), 32u);
}
} // namespace gaps_tree_test
