// Extents spaces: pre-splitting, insertion into every touched leaf, leaf
// splits, the equality search and the bounds on splitting.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "geometry/spatialindex/WzGiExtentsSpaceTree.h"

namespace SpaceTreeTests
{
namespace
{
// A planar box object.
class Box2 : public WzGiExtentsSpaceObject
{
public:
    Box2(double x0, double y0, double x1, double y1) : lo(x0, y0), hi(x1, y1) {}
    bool intersects2d(const WzGeExtents2d& e) const override
    {
        // The comparisons are closed, so a box that only touches the edge of the extents counts as
        // meeting them. The split-line test below needs this to find its box on both sides of x =
        // 4.
        return lo.x <= e.maxPoint().x && hi.x >= e.minPoint().x && lo.y <= e.maxPoint().y && hi.y >= e.minPoint().y;
    }
    WzGePoint2d lo, hi;
};

// Gathers what one leaf holds under index 0. The tree may hand back null for a leaf without a
// list, which gives an empty set here, and a set hides an object listed twice in the same leaf.
template <class Tree>
std::set<const WzGiExtentsSpaceObject*> leafObjects(const Tree& t, const typename Tree::Node* leaf)
{
    std::set<const WzGiExtentsSpaceObject*> s;
    if (const auto* list = t.objects(*leaf, 0))
        for (const auto* p : *list) s.insert(p);
    return s;
}
}  // namespace

TEST(SpaceTreeTest, PreSplittingGivesFourOrEightPerLevel)
{
    WzGiExtents2dSpaceTree t2;
    const WzGeExtents2d box(WzGePoint2d(0, 0), WzGePoint2d(8, 8));
    for (int levels : {0, 1, 2})
    {
        t2.initialize(box, 1, levels);
        // Each level multiplies the leaves by four, so 0, 1 and 2 levels give 1, 4 and 16. The
        // same tree is initialized again each time, so leaves left over from the round before
        // would show in the count.
        EXPECT_EQ(t2.leaves().size(), std::size_t(1) << (2 * levels)) << levels;
    }
    t2.initialize(box, 1, -3);  // a negative count is none
    EXPECT_EQ(t2.leaves().size(), 1u);
    t2.clear();
    EXPECT_EQ(t2.root(), nullptr);
    WzGiExtents3dSpaceTree t3;
    t3.initialize(WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)), 1, 1);
    EXPECT_EQ(t3.leaves().size(), 8u);
    t3.initialize(WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)), 1, 9);  // at most 5
    // Nine levels are asked for and five are made: eight children per level give 8^5 = 32768
    // leaves, which is 2^15.
    EXPECT_EQ(t3.leaves().size(), std::size_t(1) << 15);
}

TEST(SpaceTreeTest, TheNinthObjectSplitsTheRootIntoFour)
{
    WzGiExtents2dSpaceTree t;
    t.initialize(WzGeExtents2d(WzGePoint2d(0, 0), WzGePoint2d(8, 8)), 1, 0);
    t.m_bSplitting = true;
    t.m_capacity = 8;
    std::vector<Box2> boxes;
    // A three by three grid of half-unit boxes starting at 0.5, 3 and 5.5 on each axis. None
    // touches the split lines at 4, so the quarters get 4, 2, 2 and 1 of them.
    for (int i = 0; i < 9; ++i) boxes.emplace_back(0.5 + (i % 3) * 2.5, 0.5 + (i / 3) * 2.5, 1 + (i % 3) * 2.5, 1 + (i / 3) * 2.5);
    for (int i = 0; i < 8; ++i) t.insert(&boxes[i], 0, false, WzGeTolerance());
    EXPECT_EQ(t.leaves().size(), 1u);
    t.insert(&boxes[8], 0, false, WzGeTolerance());
    ASSERT_EQ(t.leaves().size(), 4u);
    std::set<const WzGiExtentsSpaceObject*> all;
    for (const auto* leaf : t.leaves())
        for (const auto* p : leafObjects(t, leaf)) all.insert(p);
    EXPECT_EQ(all.size(), 9u);
    // Nine in total would also be found if each leaf had simply been given the whole list, so each
    // must hold fewer.
    for (const auto* leaf : t.leaves()) EXPECT_LT(leafObjects(t, leaf).size(), 9u);
}

TEST(SpaceTreeTest, ObjectsOnTheSplitLineAreInBothHalves)
{
    WzGiExtents2dSpaceTree t;
    t.initialize(WzGeExtents2d(WzGePoint2d(0, 0), WzGePoint2d(8, 8)), 1, 1);
    Box2 onLine(3, 3, 4, 5);  // touches x = 4
    t.insert(&onLine, 0, false, WzGeTolerance());
    int n = 0;
    for (const auto* leaf : t.leaves()) n += int(leafObjects(t, leaf).count(&onLine));
    // The box ends exactly on x = 4 and crosses y = 4 (3 to 5), so all four quarters of the
    // pre-split root get it.
    EXPECT_EQ(n, 4);
}

TEST(SpaceTreeTest, EqualPointsAreReportedNotAdded)
{
    WzGiExtents3dSpaceTree t;
    t.initialize(WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(4, 4, 4)), 1, 0);
    WzGiExtents3dSpacePoint a(WzGePoint3d(1, 1, 1));
    WzGiExtents3dSpacePoint b(WzGePoint3d(1 + 5e-7, 1, 1));
    WzGiExtents3dSpacePoint c(WzGePoint3d(2, 2, 2));
    // 1e-10 outside the box still counts as inside.
    WzGiExtents3dSpacePoint edge(WzGePoint3d(4 + 5e-11, 1, 1));
    const WzGeTolerance weld(1e-6, 1e-6);
    EXPECT_EQ(t.insert(&a, 0, true, weld), nullptr);
    // The two points are 5e-7 apart, within the weld distance of 1e-6, so the insertion answers
    // with the one already there and adds nothing. A null answer means the point was added.
    EXPECT_EQ(t.insert(&b, 0, true, weld), &a);
    EXPECT_EQ(t.insert(&c, 0, true, weld), nullptr);
    EXPECT_EQ(t.insert(&edge, 0, true, weld), nullptr);
    EXPECT_EQ(leafObjects(t, t.leaves().front()).size(), 3u);
}

TEST(SpaceTreeTest, StraddlingObjectsDoNotSplitLeavesWithoutEnd)
{
    // Every object covers the whole box: no split separates them.
    WzGiExtents2dSpaceTree t;
    t.initialize(WzGeExtents2d(WzGePoint2d(0, 0), WzGePoint2d(8, 8)), 1, 0);
    t.m_bSplitting = true;
    std::vector<Box2> boxes(200, Box2(-1, -1, 9, 9));
    for (Box2& b : boxes) t.insert(&b, 0, false, WzGeTolerance());
    // A split would hand all 200 boxes to each child and gain nothing, so the root has to stay the
    // only node.
    EXPECT_EQ(t.nodeCount(), 1u);
    // Objects spread out still split, and the node count stays capped.
    std::vector<Box2> spread;
    // Boxes of no size along the diagonal from 0 to 4.999, which halving can separate, unlike the
    // ones above.
    for (int i = 0; i < 5000; ++i) spread.emplace_back(i * 1e-3, i * 1e-3, i * 1e-3, i * 1e-3);
    WzGiExtents2dSpaceTree u;
    u.initialize(WzGeExtents2d(WzGePoint2d(0, 0), WzGePoint2d(8, 8)), 1, 0);
    u.m_bSplitting = true;
    for (Box2& b : spread) u.insert(&b, 0, false, WzGeTolerance());
    EXPECT_GT(u.leaves().size(), 1u);
    EXPECT_LE(u.nodeCount(), WzGiExtents2dSpaceTree::kMaxNodes);
}

TEST(SpaceTreeTest, ASpatialLeafAtLevelFiveDoesNotSplit)
{
    WzGiExtents3dSpaceTree t;
    t.initialize(WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(32, 32, 32)), 1, 5);
    t.m_bSplitting = true;
    const std::size_t before = t.nodeCount();
    std::vector<WzGiExtents3dSpacePoint> pts;
    // The root is 32 wide and split five times, so a leaf is 1 wide and all thirty points (x from
    // 0.1 to 0.39) crowd into the same one.
    for (int i = 0; i < 30; ++i) pts.emplace_back(WzGePoint3d(0.1 + i * 0.01, 0.1, 0.1));
    for (auto& p : pts) t.insert(&p, 0, false, WzGeTolerance());
    EXPECT_EQ(t.nodeCount(), before);
}
}  // namespace SpaceTreeTests
