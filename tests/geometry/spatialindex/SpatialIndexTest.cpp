// The spatial index against its rules (bulk loading, root growth and collapse,
// splitting, removal) and against a brute-force scan over random boxes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/spatialindex/WzSiExtent3d.h"
#include "geometry/spatialindex/WzSiModuleObject.h"
#include "geometry/spatialindex/WzSiShapes.h"
#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/text/WzString.h"

namespace
{
const double kSiNaN = std::numeric_limits<double>::quiet_NaN();
const double kSiInf = std::numeric_limits<double>::infinity();

// An entity whose answer the tests control. Writing to box or hasBox after the insertion changes
// what the index is told later without the index being notified, which the test of changed extents
// relies on.
struct BoxEntity final : WzSiEntity
{
    BoxEntity() = default;
    BoxEntity(WzGePoint3d lo, WzGePoint3d hi) : box(lo, hi) {}
    bool extents(WzGeExtents3d& out) const override
    {
        if (!hasBox) return false;
        out = box;
        return true;
    }
    WzGeExtents3d box;
    bool hasBox = true;
};

// Counts the reports per entity rather than just noting them, so that an entity reported from two
// leaves shows up as 2. The flag kept is that of the latest report.
struct Collector : WzSiVisitor
{
    void visit(WzSiEntity* p, bool inside) override
    {
        ++count[p];
        flags[p] = inside;
    }
    std::map<WzSiEntity*, int> count;
    // Reading a missing entry with [] creates it as false, so a false flag proves nothing until
    // has() or the count has shown that the entity was reported.
    std::map<WzSiEntity*, bool> flags;
    bool has(WzSiEntity* p) const { return count.count(p) != 0; }
};

WzSi::Extent3d siBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return WzSi::Extent3d(WzGePoint3d(x0, y0, z0), WzGePoint3d(x1, y1, z1));
}

bool sameSiBox(const WzGeExtents3d& a, const WzGeExtents3d& b)
{
    return a.minPoint().isEqualTo(b.minPoint()) && a.maxPoint().isEqualTo(b.maxPoint());
}

// Bit 1 of the flags makes the index planar. A leaf takes perNode entities before it may split,
// and depth limits how far splitting goes. The last argument is the tolerance of an index that has
// no root.
WzSiSpatialIndexPtr newIndex(std::uint32_t flags = 6, std::uint8_t depth = 30, std::uint8_t perNode = 20)
{
    return createSpatialIndex(flags, 0, depth, perNode, 1e-10);
}

// Ends bulk-load mode of an empty index.
void readOnce(WzSiSpatialIndex& index)
{
    // The answer is thrown away; it is the query itself that ends collecting. Entities inserted
    // afterwards are placed one by one and have to grow the root, instead of being measured
    // together first.
    Collector c;
    index.query(WzSi::overallSpace(), c);
}

TEST(SpatialIndexTest, EntitiesWithoutUsableExtentsStayAsideAndAreAlwaysReported)
{
    struct Case
    {
        const char* what;
        WzSi::Extent3d box;
        bool hasBox;
    };
    // Each row is refused for a reason of its own. The bounds are part of what is refused: a
    // corner at exactly -1e10 or 1e10 is already too far.
    const Case cases[] = {
        {"no extents", siBox(0, 0, 0, 1, 1, 1), false},
        {"min at -1e10", siBox(-1e10, 0, 0, 1, 1, 1), true},
        {"max at 1e10", siBox(0, 0, 0, 1, 1e10, 1), true},
        {"far beyond", siBox(0, 0, 0, 1, 1, 1e300), true},
        {"NaN", siBox(0, kSiNaN, 0, 1, 1, 1), true},
        {"infinite", siBox(-kSiInf, 0, 0, 1, 1, 1), true},
        {"inverted", siBox(2, 0, 0, 1, 1, 1), true},
        {"empty box", WzSi::Extent3d(), true},
    };
    // Both ways in are tried, since an entity is sorted out at a different moment when it is
    // collected than when it goes straight into a built tree.
    for (const bool built : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (built ? " built" : " bulk"));
            WzSiSpatialIndexPtr index = newIndex();
            if (built) readOnce(*index);
            // The corners are copied as they are, so an inverted or NaN box reaches the index
            // unrepaired.
            BoxEntity bad(c.box.minPoint(), c.box.maxPoint());
            bad.hasBox = c.hasBox;
            BoxEntity good({5, 5, 5}, {6, 6, 6});
            index->insert(&bad);
            index->insert(&good);
            // A shape far from everything still gets the entity set aside.
            Collector far;
            index->query(siBox(100, 100, 100, 101, 101, 101), far);
            EXPECT_EQ(far.count.size(), 1u);
            EXPECT_TRUE(far.has(&bad));
            // An entity set aside has no box that could lie inside the shape, so it must not be
            // flagged as inside.
            EXPECT_FALSE(far.flags[&bad]);
            Collector none;
            // No placed entity can meet this shape, so what the query still reports is exactly the
            // list of those set aside. Later tests use the same query to look at that list.
            index->query(WzSi::noSpace(), none);
            EXPECT_TRUE(none.has(&bad) && none.count.size() == 1);
            // Only the good one shaped the root.
            WzGeExtents3d root;
            ASSERT_TRUE(index->extents(root));
            EXPECT_TRUE(sameSiBox(root, siBox(5, 5, 5, 6, 6, 6)));
            EXPECT_TRUE(index->remove(&bad));
            // The second removal has to fail, which shows that the first one really took the
            // entity out.
            EXPECT_FALSE(index->remove(&bad));
            Collector after;
            index->query(WzSi::noSpace(), after);
            EXPECT_TRUE(after.count.empty());
        }
}

TEST(SpatialIndexTest, FirstEntityOfAnEmptyBuiltIndexMakesTheRootItsCube)
{
    WzSiSpatialIndexPtr index = newIndex();
    WzGeExtents3d root;
    EXPECT_FALSE(index->extents(root));
    BoxEntity e({0, 0, 0}, {4, 1, 2});
    index->insert(&e);
    ASSERT_TRUE(index->extents(root));
    // The longest side, 4, is used for every axis from the low corner, so 4 by 1 by 2 becomes a
    // cube of 4.
    EXPECT_TRUE(sameSiBox(root, siBox(0, 0, 0, 4, 4, 4)));

    WzSiSpatialIndexPtr planar = newIndex(1);
    readOnce(*planar);
    planar->insert(&e);
    ASSERT_TRUE(planar->extents(root));
    // The planar index squares only x and y; z keeps the entity's own span of 2.
    EXPECT_TRUE(sameSiBox(root, siBox(0, 0, 0, 4, 4, 2)));
}

TEST(SpatialIndexTest, RootGrowsByDoublingOnTurningAxesAwayFromItsFarCorner)
{
    struct Case
    {
        WzSi::Extent3d far;
        WzSi::Extent3d root;
    };
    // Root (0,0,0)-(4,4,4); each axis doubles until it holds the entity.
    const Case cases[] = {
        {siBox(100, 100, 100, 101, 101, 101), siBox(0, 0, 0, 128, 128, 128)},
        {siBox(-100, -3, 1, -99, -2, 2), siBox(-124, -124, -124, 4, 4, 4)},
        {siBox(1, 1, 9, 2, 2, 10), siBox(-4, -4, 0, 4, 4, 16)},
        {siBox(1, -5, 1, 2, 1, 2), siBox(-4, -12, -12, 4, 4, 4)},
    };
    for (const Case& c : cases)
    {
        WzSiSpatialIndexPtr index = newIndex();
        // Without this both entities would be collected and the root made from their common box,
        // and no growth would happen.
        readOnce(*index);
        BoxEntity first({0, 0, 0}, {4, 4, 4});
        BoxEntity far(c.far.minPoint(), c.far.maxPoint());
        index->insert(&first);
        index->insert(&far);
        WzGeExtents3d root;
        ASSERT_TRUE(index->extents(root));
        EXPECT_TRUE(sameSiBox(root, c.root)) << root.minPoint().x << " " << root.minPoint().y << " "
                                              << root.minPoint().z << " / " << root.maxPoint().x << " "
                                              << root.maxPoint().y << " " << root.maxPoint().z;
        Collector near;
        index->query(c.far, near);
        EXPECT_TRUE(near.has(&far));
        // Only the last far box, with y from -5 to 1, meets the first entity. In the other rows
        // the query must leave the first one out.
        EXPECT_EQ(near.has(&first), c.far.intersects(first.box, false, WzGeTolerance(0, 0)));
        // Removing the far one drops every empty half the growth added.
        EXPECT_TRUE(index->remove(&far));
        ASSERT_TRUE(index->extents(root));
        EXPECT_TRUE(sameSiBox(root, siBox(0, 0, 0, 4, 4, 4)));
        Collector all;
        index->query(WzSi::overallSpace(), all);
        EXPECT_TRUE(all.has(&first) && all.count.size() == 1);
    }
}

// A leaf fills with `perNode` entities; what the next one does shows in the
// query flags: entities of a split-off child inside the shape come as a
// whole subtree (completelyInside), those of an unsplit leaf one by one.
TEST(SpatialIndexTest, FullLeafSplitsOnlyForAnEntityThatGoesToOneSide)
{
    struct Case
    {
        const char* what;
        std::uint8_t depth;
        WzSi::Extent3d last;
        bool splits;
    };
    // The root is 0 to 8, so x halves at 4. With 20 in the leaf the next one would split it,
    // unless it lies on both sides, as 3 to 5 does, or the depth limit of 0 forbids any child.
    const Case cases[] = {
        {"21st to the low side", 30, siBox(1, 1, 1, 1.5, 1.5, 1.5), true},
        {"21st straddling x = 4", 30, siBox(3, 1, 1, 5, 1.5, 1.5), false},
        {"21st to the low side at the depth limit", 0, siBox(1, 1, 1, 1.5, 1.5, 1.5), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzSiSpatialIndexPtr index = newIndex(6, c.depth, 20);
        readOnce(*index);
        // The big one straddles every split and shapes the root (0..8 cubed).
        std::vector<BoxEntity> ents;
        ents.reserve(21);
        ents.emplace_back(WzGePoint3d(0, 0, 0), WzGePoint3d(8, 8, 8));
        // With the big one these make 20, a full leaf. They all lie below 4 on every axis (y ends
        // at 3.7), so a split sends all of them to the same side.
        for (int i = 0; i < 19; ++i)
            ents.emplace_back(WzGePoint3d(0.5, 0.2 * i, 1), WzGePoint3d(1, 0.2 * i + 0.1, 2));
        ents.emplace_back(c.last.minPoint(), c.last.maxPoint());
        for (BoxEntity& e : ents) index->insert(&e);
        // Holds the low half in x (0..4) but not the whole root.
        Collector got;
        index->query(siBox(-1, -1, -1, 4, 9, 9), got);
        ASSERT_EQ(got.count.size(), 21u);
        // The big entity reaches beyond the shape, so it must be reported as merely met, whether
        // the leaf has split or not.
        EXPECT_FALSE(got.flags[&ents[0]]);
        int inside = 0;
        for (auto& [p, f] : got.flags) inside += f ? 1 : 0;
        // After a split the low half holds the 19 small ones and the last one, 20 in all, and
        // comes as a whole. Without a split each is reported singly and none is flagged.
        EXPECT_EQ(inside, c.splits ? 20 : 0);
    }
}

TEST(SpatialIndexTest, LeafAtMaximumDepthTakesAnyNumber)
{
    WzSiSpatialIndexPtr index = newIndex(6, 2, 1);
    std::vector<BoxEntity> ents;
    for (int i = 0; i < 50; ++i) ents.emplace_back(WzGePoint3d(0.01 * i, 0, 0), WzGePoint3d(0.01 * i, 0, 0));
    BoxEntity corner({100, 100, 100}, {100, 100, 100});
    for (BoxEntity& e : ents) index->insert(&e);
    // The far corner makes the root 100 wide. Two levels of halving leave cells at least 25 wide,
    // so the fifty points with x up to 0.49 end in one leaf although perNode is 1.
    index->insert(&corner);
    Collector all;
    index->query(siBox(-1, -1, -1, 1, 1, 1), all);
    EXPECT_EQ(all.count.size(), 50u);
    // Removal has to find each one in that overfull leaf, and the entity in the corner must
    // survive it.
    for (BoxEntity& e : ents) EXPECT_TRUE(index->remove(&e));
    Collector rest;
    index->query(WzSi::overallSpace(), rest);
    EXPECT_EQ(rest.count.size(), 1u);
}

TEST(SpatialIndexTest, PointSizedRootStaysAPoint)
{
    WzSiSpatialIndexPtr index = newIndex();
    std::vector<BoxEntity> ents(5, BoxEntity({1, 2, 3}, {1, 2, 3}));
    for (BoxEntity& e : ents) index->insert(&e);
    WzGeExtents3d root;
    ASSERT_TRUE(index->extents(root));
    // Five equal points leave a root without any size, and it must not be thickened into a cube.
    EXPECT_TRUE(sameSiBox(root, siBox(1, 2, 3, 1, 2, 3)));
    Collector at;
    index->query(siBox(1, 2, 3, 1, 2, 3), at);
    EXPECT_EQ(at.count.size(), 5u);
    // A later entity elsewhere widens the point root instead of growing it.
    BoxEntity other({5, 2, 3}, {6, 2, 3});
    index->insert(&other);
    ASSERT_TRUE(index->extents(root));
    // Doubling a width of zero gives zero, so growth would never reach the new entity. The common
    // box has a longest side of 5 (x from 1 to 6), and from the low corner that gives 6, 7, 8.
    EXPECT_TRUE(sameSiBox(root, siBox(1, 2, 3, 6, 7, 8)));
    Collector near;
    index->query(siBox(5.5, 1, 2, 7, 3, 4), near);
    EXPECT_TRUE(near.has(&other) && near.count.size() == 1);
}

TEST(SpatialIndexTest, FlatAndThinRootsAreThickenedAtBuild)
{
    // Collected along a line in x: the cube (0..10 cubed) is thick already.
    WzSiSpatialIndexPtr index = newIndex();
    BoxEntity a({0, 0, 0}, {1, 0, 0}), b({9, 0, 0}, {10, 0, 0});
    index->insert(&a);
    index->insert(&b);
    WzGeExtents3d root;
    ASSERT_TRUE(index->extents(root));
    EXPECT_TRUE(sameSiBox(root, siBox(0, 0, 0, 10, 10, 10)));
    // Planar, along y at one x: cubed in x and y; z keeps its own span.
    WzSiSpatialIndexPtr planar = newIndex(1);
    BoxEntity c({2, 0, 5}, {2, 4, 5});
    planar->insert(&c);
    ASSERT_TRUE(planar->extents(root));
    // The span in y is 4, so x widens from 2 to 6, while z stays flat at 5.
    EXPECT_TRUE(sameSiBox(root, siBox(2, 0, 5, 6, 4, 5)));
}

TEST(SpatialIndexTest, RemovingTheLastEntityEmptiesTheRoot)
{
    WzSiSpatialIndexPtr index = newIndex(6, 30, 2);
    std::vector<BoxEntity> ents;
    // With only two entities per leaf the tree has to split, so emptying it must also take down
    // the nodes below the root.
    for (int i = 0; i < 12; ++i) ents.emplace_back(WzGePoint3d(i, i % 3, 0), WzGePoint3d(i + 0.5, i % 3 + 0.5, 0.5));
    for (BoxEntity& e : ents) index->insert(&e);
    WzGeExtents3d root;
    ASSERT_TRUE(index->extents(root));
    for (BoxEntity& e : ents) EXPECT_TRUE(index->remove(&e));
    EXPECT_FALSE(index->extents(root));
    // The tolerance follows the size of the root, so with the root gone it has to be back at the
    // 1e-10 given to newIndex. The margin of 1e-24 allows for rounding only.
    EXPECT_NEAR(index->tolerance().pointValue, 1e-10, 1e-24);
    // Usable again: the next entity makes a new root.
    BoxEntity again({-3, -3, -3}, {-2, -2, -2});
    index->insert(&again);
    ASSERT_TRUE(index->extents(root));
    EXPECT_TRUE(sameSiBox(root, siBox(-3, -3, -3, -2, -2, -2)));
}

TEST(SpatialIndexTest, EntityWhoseExtentsChangedIsRemovedButReportedAsNotFound)
{
    for (const bool toNaN : {false, true})
    {
        WzSiSpatialIndexPtr index = newIndex(6, 30, 1);
        std::vector<BoxEntity> ents;
        for (int i = 0; i < 8; ++i) ents.emplace_back(WzGePoint3d(i, 0, 0), WzGePoint3d(i + 0.25, 0.25, 0.25));
        for (BoxEntity& e : ents) index->insert(&e);
        // The entities have to be placed by their first boxes before one of them changes; while
        // they are only collected, no place could be out of date.
        readOnce(*index);
        // The entity was placed by x from 1 to 1.25 and now answers with 6.1 to 6.2, or with NaN
        // that leads nowhere. Following the present box misses the leaf that holds it, yet the
        // index must not keep the pointer.
        ents[1].box = toNaN ? siBox(kSiNaN, 0, 0, 1, 1, 1) : siBox(6.1, 0, 0, 6.2, 0.1, 0.1);
        // False tells the caller that the entity was not where its extents say. It is gone all the
        // same, as the query below shows.
        EXPECT_FALSE(index->remove(&ents[1]));
        Collector all;
        index->query(WzSi::overallSpace(), all);
        EXPECT_EQ(all.count.size(), 7u);
        EXPECT_FALSE(all.has(&ents[1]));
    }
}

TEST(SpatialIndexTest, BulkRemovalSearchesTheCollectedListsWithoutShrinkingTheRoot)
{
    WzSiSpatialIndexPtr index = newIndex();
    BoxEntity a({0, 0, 0}, {1, 1, 1}), b({10, 0, 0}, {11, 1, 1}), none;
    none.hasBox = false;
    index->insert(&a);
    index->insert(&b);
    index->insert(&none);
    // Nothing has asked for the root or run a query yet, so the index is still collecting and has
    // no tree to follow.
    EXPECT_TRUE(index->remove(&b));
    EXPECT_TRUE(index->remove(&none));
    EXPECT_FALSE(index->remove(&b));
    WzGeExtents3d root;
    ASSERT_TRUE(index->extents(root));
    // The root still reaches to 11, where the removed entity ended: the common box gathered on
    // insertion is not measured again. Its longest side makes the cube.
    EXPECT_TRUE(sameSiBox(root, siBox(0, 0, 0, 11, 11, 11)));
    index->clear();
    EXPECT_FALSE(index->extents(root));
}

TEST(SpatialIndexTest, PlanarIndexNeverSplitsOrTestsZ)
{
    WzSiSpatialIndexPtr index = newIndex(1, 30, 1);
    std::vector<BoxEntity> ents;
    // A four by four grid in x and y, with each entity 100 higher than the one before. A split or
    // a test in z would keep most of them from a query at z = 0.
    for (int i = 0; i < 16; ++i)
        ents.emplace_back(WzGePoint3d(i % 4, i / 4, 100.0 * i), WzGePoint3d(i % 4 + 0.5, i / 4 + 0.5, 100.0 * i));
    for (BoxEntity& e : ents) index->insert(&e);
    Collector got;
    index->query(siBox(0.9, 0.9, 0, 2.1, 1.1, 0), got);
    EXPECT_EQ(got.count.size(), 2u);
    // The shape covers columns 1 and 2 of row 1, which are entities 5 and 6. They lie at z = 500
    // and 600 and are still found.
    EXPECT_TRUE(got.has(&ents[5]) && got.has(&ents[6]));
    // An entity outside the root's z range and far in y grows the root in x
    // and y only, and is found.
    BoxEntity high({1, 50, -1e6}, {1.5, 51, 1e6});
    index->insert(&high);
    Collector there;
    index->query(siBox(0, 49, 0, 2, 52, 0), there);
    EXPECT_TRUE(there.has(&high) && there.count.size() == 1);
}

// A large root has a large tolerance; a box that sticks out of it by less
// must still make it grow, or it sticks out of the small root left once the
// far entity goes, where a query no longer looks.
TEST(SpatialIndexTest, BoxStickingOutWithinTheToleranceStillGrowsTheRoot)
{
    WzSiSpatialIndexPtr index = newIndex();
    readOnce(*index);
    BoxEntity a({0, 0, 0}, {1, 1, 1}), far({0, 0, 0}, {1, 1, 5e9}), out({0.5, 0.5, 0.5}, {1.5, 1.5, 0.6});
    index->insert(&a);
    index->insert(&far);
    // Makes sure the case is the intended one: the tolerance must be larger than the 0.5 by which
    // the third box sticks out of the first.
    ASSERT_GT(index->tolerance().pointValue, 0.5);
    index->insert(&out);
    EXPECT_TRUE(index->remove(&far));
    Collector got;
    // This shape lies inside the third box but wholly outside the first, so it finds something
    // only if the remaining tree reaches that far.
    index->query(siBox(1.2, 1.2, 0.5, 1.4, 1.4, 0.6), got);
    EXPECT_TRUE(got.has(&out));
}

// Splits stay where entities were placed by, though a root that grew far and
// shrank again would halve to slightly different places.
TEST(SpatialIndexTest, RootThatGrewAndShrankStillLeadsToEveryEntity)
{
    WzSiSpatialIndexPtr index = newIndex(6, 30, 1);
    readOnce(*index);
    // The root starts 1e-9 wide and the distant points pull it out on different axes and in both
    // directions, so the halving places worked out from the grown root carry rounding far larger
    // than the smallest entity.
    BoxEntity small({0, 0, 0}, {1e-9, 1e-9, 1e-9}), a({8.5, 8.5, 8.5}, {17, 38, 38}),
        b({0, -14.75, -16.5}, {30, 15.25, 13.5}), far1({-17.75, 1e9, -29.5}, {-17.75, 1e9, -29.5}),
        far2({1e9, 8.5, 8.5}, {1e9, 17, 17}), far3({-3e8, -7e8, -9e8}, {-3e8, -7e8, -9e8});
    for (BoxEntity* e : {&small, &a, &b, &far1, &far2, &far3}) index->insert(e);
    // Taken out in the reverse order of insertion, so the root shrinks step by step back toward
    // the tiny entity.
    for (BoxEntity* e : {&far3, &far2, &far1, &b, &a}) EXPECT_TRUE(index->remove(e));
    Collector got;
    // The shape touches the tiny entity only at the origin, so a split that has moved by even a
    // little would lead the query past it.
    index->query(siBox(-1e-9, -1e-9, -1e-9, 0, 0, 0), got);
    EXPECT_TRUE(got.has(&small));
    EXPECT_TRUE(index->remove(&small));
    WzGeExtents3d root;
    EXPECT_FALSE(index->extents(root));
}

TEST(SpatialIndexTest, TinyRootAndDistantEntityEndWithoutDeepGrowth)
{
    WzSiSpatialIndexPtr index = newIndex();
    readOnce(*index);
    // Reaching 5e9 from a root 1e-9 wide takes about 190 doublings.
    BoxEntity tiny({0, 0, 0}, {1e-9, 1e-9, 1e-9});
    BoxEntity far({5e9, 5e9, 5e9}, {5e9, 5e9, 5e9});
    BoxEntity nearby({1, 1, 1}, {2, 2, 2});
    index->insert(&tiny);
    index->insert(&far);
    index->insert(&nearby);
    Collector got;
    index->query(WzSi::noSpace(), got);
    // A shape that meets nothing reports the distant entity, so it was set aside instead of making
    // the root grow to it.
    EXPECT_TRUE(got.has(&far) && got.count.size() == 1);
    Collector all;
    index->query(WzSi::overallSpace(), all);
    EXPECT_EQ(all.count.size(), 3u);
    WzGeExtents3d root;
    ASSERT_TRUE(index->extents(root));
    EXPECT_TRUE(std::isfinite(root.maxPoint().x) && std::isfinite(root.minPoint().x));
    // Growing to the nearby entity, which ends at 2, needs about 31 doublings per axis and is
    // still done. The root staying below 1000 shows that it never went after the distant one.
    EXPECT_LT(root.maxPoint().x, 1e3);
    index->remove(&far);
    Collector rest;
    index->query(WzSi::overallSpace(), rest);
    EXPECT_EQ(rest.count.size(), 2u);
}

// Random boxes inserted, removed and queried in every mode against a scan:
// every box meeting the shape is reported once; nothing farther than a
// rounding's worth is.
TEST(SpatialIndexTest, RandomOperationsAgreeWithBruteForce)
{
    struct Mode
    {
        std::uint32_t flags;
        std::uint8_t depth, perNode;
    };
    // Spatial and planar indexes with roomy and tight leaves, a shallow tree that has to overfill
    // its leaves, and the extremes of depth 255 with no entity allowed per node.
    const Mode modes[] = {{6, 30, 20}, {0, 30, 2}, {1, 30, 3}, {6, 4, 1}, {1, 255, 0}};
    // The fixed seed repeats the draws from run to run. Which entity a removal picks also depends
    // on the order of the addresses in the set.
    std::mt19937 rng(59);
    for (const Mode& m : modes)
    {
        // Flags times 1000 plus perNode gives every mode a number of its own, such as 6020 for the
        // first and 1003 for the third.
        SCOPED_TRACE(m.flags * 1000 + m.perNode);
        WzSiSpatialIndexPtr index = createSpatialIndex(m.flags, 0, m.depth, m.perNode, 1e-10);
        const bool planar = m.flags & 1;
        // The pool owns every entity until the mode ends, removed ones too. No address is used
        // twice, so a stale pointer reported by the index cannot pass for a newer entity.
        std::vector<std::unique_ptr<BoxEntity>> pool;
        std::set<BoxEntity*> live;
        std::uniform_real_distribution<double> pos(-50, 50), size(0, 8);
        std::uniform_int_distribution<int> op(0, 9);
        auto randomBox = [&](BoxEntity& e)
        {
            // One draw per statement: argument order is the compiler's choice.
            double v[6];
            for (double& d : v) d = pos(rng);
            // The high corner is the low one plus a size of 0 to 8, so no box is inverted and none
            // is set aside on that account.
            for (int i = 3; i < 6; ++i) v[i] = v[i - 3] + size(rng);
            e.box = siBox(v[0], v[1], v[2], v[3], v[4], v[5]);
            // One entity in ten has no box and has to take the path of those set aside.
            e.hasBox = op(rng) != 0;
        };
        for (int step = 0; step < 1500; ++step)
        {
            const int o = op(rng);
            // Half of the steps insert, three in ten remove and two in ten query. An empty set
            // forces an insertion, as live.size() - 1 would otherwise wrap around in the removal.
            if (o < 5 || live.empty())
            {
                pool.push_back(std::make_unique<BoxEntity>());
                randomBox(*pool.back());
                index->insert(pool.back().get());
                live.insert(pool.back().get());
            }
            else if (o < 8)
            {
                auto it = live.begin();
                std::advance(it, std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(rng));
                EXPECT_TRUE(index->remove(*it));
                EXPECT_FALSE(index->remove(*it));
                live.erase(it);
            }
            else
            {
                BoxEntity q;
                randomBox(q);
                // Only the box of the drawn entity is used; whether it was drawn without one does
                // not matter for a shape.
                const WzSi::Extent3d shape(q.box);
                Collector got;
                index->query(shape, got);
                const WzGeTolerance loose(1e-6, 1e-6);
                // Nothing here is far or hostile: nothing is set aside but
                // the entities without boxes.
                Collector aside;
                index->query(WzSi::noSpace(), aside);
                for (auto& [p, n] : aside.count) EXPECT_FALSE(static_cast<BoxEntity*>(p)->hasBox) << step;
                for (BoxEntity* e : live)
                {
                    // What must be reported is measured with no tolerance, and what may be
                    // reported with 1e-6. A box in between may come or not, since the index works
                    // with a tolerance of its own.
                    if (!e->hasBox || shape.intersects(e->box, planar, WzGeTolerance(0, 0)))
                    {
                        EXPECT_TRUE(got.has(e)) << step;
                    }
                }
                for (auto& [p, n] : got.count)
                {
                    BoxEntity* e = static_cast<BoxEntity*>(p);
                    // An assertion, because a pointer that is not in the set may be a removed
                    // entity and the checks after it would make no sense.
                    ASSERT_TRUE(live.count(e)) << step;
                    EXPECT_EQ(n, 1) << step;
                    if (e->hasBox)
                    {
                        EXPECT_TRUE(shape.intersects(e->box, planar, loose)) << step;
                    }
                    if (got.flags[p])
                    {
                        // The flag is a promise that the caller need not test the entity again, so
                        // the box must really be contained. The reverse is not asked for: a
                        // contained entity may come without the flag.
                        EXPECT_TRUE(e->hasBox && shape.contains(e->box, planar, loose)) << step;
                    }
                }
            }
        }
    }
}

TEST(SpatialIndexShapeTest, BoxContainsAndIntersectsWithinTheTolerance)
{
    struct Case
    {
        WzSi::Extent3d box;
        bool planar;
        double tol;
        bool contains, intersects;
    };
    const WzSi::Extent3d shape = siBox(0, 0, 0, 10, 10, 10);
    // The tolerance counts up to and including its limit: a gap of 0.5 is bridged by 0.5 but not
    // by 0.2. Planar drops z from the intersection only, so the box at z from 20 to 30 is met but
    // still not contained. A box around the whole shape is met without being contained.
    const Case cases[] = {
        {siBox(1, 1, 1, 2, 2, 2), false, 0, true, true},
        {siBox(-0.1, 1, 1, 2, 2, 2), false, 0, false, true},
        {siBox(-0.1, 1, 1, 2, 2, 2), false, 0.2, true, true},
        {siBox(10.5, 1, 1, 12, 2, 2), false, 0.2, false, false},
        {siBox(10.5, 1, 1, 12, 2, 2), false, 0.5, false, true},
        {siBox(1, 1, 20, 2, 2, 30), false, 0, false, false},
        {siBox(1, 1, 20, 2, 2, 30), true, 0, false, true},
        {siBox(1, 11, 1, 2, 12, 2), true, 0, false, false},
        {siBox(-5, -5, -5, 15, 15, 15), false, 0, false, true},
    };
    for (const Case& c : cases)
    {
        const WzGeTolerance tol(c.tol, c.tol);
        EXPECT_EQ(shape.contains(c.box, c.planar, tol), c.contains);
        EXPECT_EQ(shape.intersects(c.box, c.planar, tol), c.intersects);
    }
    // A plain box has no copy to offer. Moving it therefore has to end in a shape that holds
    // everything, which is checked at the end of the next test.
    EXPECT_EQ(shape.clone(), nullptr);
}

TEST(SpatialIndexShapeTest, BoundBlockTestsSixCornersAndFollowsTransforms)
{
    // A unit cube turned 45 degrees about z, centred on the origin.
    const double h = std::sqrt(0.5);
    WzSi::BBox block(WzGeBoundBlock3d(WzGePoint3d(0, -h, -0.5), WzGeVector3d(h, h, 0), WzGeVector3d(-h, h, 0),
                                      WzGeVector3d(0, 0, 1)));
    const WzGeTolerance tol(1e-9, 1e-9);
    // Seen from above the block is the diamond |x| + |y| <= 0.707. A corner at (0.3, 0.3) sums to
    // 0.6 and is inside; (0.5, 0.5) sums to 1 and is outside.
    EXPECT_TRUE(block.contains(siBox(-0.3, -0.3, -0.4, 0.3, 0.3, 0.4), false, tol));
    EXPECT_FALSE(block.contains(siBox(-0.5, -0.5, -0.4, 0.5, 0.5, 0.4), false, tol));
    // The nearest corner, (0.6, 0.6), sums to 1.2, so this box misses the diamond, although it
    // would meet the upright box around it, which reaches to 0.707.
    EXPECT_FALSE(block.intersects(siBox(0.6, 0.6, 0, 1, 1, 1), false, tol));
    EXPECT_TRUE(block.intersects(siBox(0.3, 0.3, 0, 1, 1, 1), false, tol));
    // Flat boxes test only four corners.
    EXPECT_TRUE(block.contains(siBox(-0.3, -0.3, 0.2, 0.3, 0.3, 0.2), false, tol));

    WzGeMatrix3d shift;
    shift.setToTranslation(WzGeVector3d(10, 0, 0));
    std::unique_ptr<WzSiShape> holder;
    const WzSiShape* moved = WzSi::transformedShape(block, holder, shift);
    // The moved copy belongs to the holder and the plain pointer only refers to it, so it lives no
    // longer than the holder keeps it.
    ASSERT_EQ(moved, holder.get());
    EXPECT_TRUE(moved->intersects(siBox(9.9, -0.1, 0, 10.1, 0.1, 0.1), false, tol));
    // The block that was moved from must not have changed.
    EXPECT_FALSE(block.intersects(siBox(9.9, -0.1, 0, 10.1, 0.1, 0.1), false, tol));
    // Moving the held shape again replaces it by its own moved copy.
    const WzSiShape* twice = WzSi::transformedShape(*moved, holder, shift);
    EXPECT_TRUE(twice->intersects(siBox(19.9, -0.1, 0, 20.1, 0.1, 0.1), false, tol));
    // Shared shapes pass unchanged; an uncopyable box holds everything.
    EXPECT_EQ(WzSi::transformedShape(WzSi::noSpace(), holder, shift), &WzSi::noSpace());
    const WzSiShape* box = WzSi::transformedShape(siBox(0, 0, 0, 1, 1, 1), holder, shift);
    EXPECT_TRUE(box->contains(siBox(1e9, 1e9, 1e9, 2e9, 2e9, 2e9), false, tol));
}

TEST(SpatialIndexModuleTest, LoadingRegistersTheClassAndUnloadingRemovesIt)
{
    static WzStaticRxObject<RxSystemServicesImpl> services;
    // The runtime has to be up before the module can register its class, and it goes down last,
    // after the module is released.
    ASSERT_TRUE(rxInitialize(&services));
    EXPECT_EQ(WzSiSpatialIndex::desc(), nullptr);
    WzRxModule* pModule = wzSpatialIndexModuleEntry();
    ASSERT_NE(pModule, nullptr);
    ASSERT_NE(WzSiSpatialIndex::desc(), nullptr);
    EXPECT_TRUE(WzSiSpatialIndex::desc()->className() == WzString(u"WzSiSpatialIndex"));
    WzSiSpatialIndexPtr index = newIndex();
    EXPECT_EQ(index->dynamicClass(), WzSiSpatialIndex::desc());
    // Registering a second time has to fail instead of replacing the description in use; the same
    // goes for unregistering once it is gone, below.
    EXPECT_THROW(WzSiSpatialIndex::rxInit(), WzError);
    wzSpatialIndexModuleRelease(pModule);
    EXPECT_EQ(WzSiSpatialIndex::desc(), nullptr);
    EXPECT_THROW(WzSiSpatialIndex::rxUninit(), WzError);
    rxUninitialize();
}
}  // namespace

// Visitors that change the index they are told about: the query goes on over
// what it had, never reports what was taken out meanwhile, and once it ends
// the index holds exactly what the changes leave (against a plain set).
TEST(SpatialIndexTest, VisitorsMayInsertRemoveAndClearDuringTheirQuery)
{
    enum Action
    {
        kRemoveSelf,
        kRemoveOthers,
        kInsertNew,
        kQueryAgainAndRemove,
        kClear,
        kThrowAfterRemoving
    };
    for (const Action action :
         {kRemoveSelf, kRemoveOthers, kInsertNew, kQueryAgainAndRemove, kClear, kThrowAfterRemoving})
    {
        SCOPED_TRACE(action);
        WzSiSpatialIndexPtr index = newIndex(6, 30, 2);
        std::mt19937 rng(61);
        std::uniform_real_distribution<double> pos(-50, 50);
        // Entities are held by pointer so that their addresses stay put when a visitor adds to the
        // pool in the middle of a query.
        std::vector<std::unique_ptr<BoxEntity>> pool;
        std::set<WzSiEntity*> live;
        auto add = [&](bool withBox)
        {
            double v[3];
            for (double& d : v) d = pos(rng);
            pool.push_back(std::make_unique<BoxEntity>(WzGePoint3d(v[0], v[1], v[2]),
                                                       WzGePoint3d(v[0] + 1.5, v[1] + 0.5, v[2] + 2)));
            pool.back()->hasBox = withBox;
            index->insert(pool.back().get());
            live.insert(pool.back().get());
        };
        // Every 37th, nine in all, has no box, so visitors also change the list of those set aside
        // while it is being reported.
        for (int i = 0; i < 300; ++i) add(i % 37 != 0);
        readOnce(*index);
        // Taken out in this order by kRemoveOthers: the last made go first.
        std::vector<WzSiEntity*> victims;
        for (auto it = pool.rbegin(); it != pool.rend(); ++it) victims.push_back(it->get());

        // Checks every report against the plain set, then changes the index and the set together.
        // The two must stay in step within each visit, or the next report would be judged wrongly.
        struct Changer : WzSiVisitor
        {
            Changer(Action a, WzSiSpatialIndex* pIndex, std::set<WzSiEntity*>& l, std::vector<WzSiEntity*>& v,
                    std::function<void(bool)> add)
                : action(a), index(pIndex), live(l), victims(v), addOne(std::move(add))
            {
            }
            void visit(WzSiEntity* p, bool) override
            {
                EXPECT_TRUE(live.count(p)) << "reported after it was taken out";
                // The entity is noted before the action runs, so seen.size() is the number of the
                // current visit, starting at 1.
                EXPECT_TRUE(seen.insert(p).second) << "reported twice";
                switch (action)
                {
                case kRemoveSelf:
                    EXPECT_TRUE(index->remove(p));
                    live.erase(p);
                    break;
                case kRemoveOthers:
                    // Two more go at each visit, and next carries on from where the last visit
                    // stopped. They may be entities already reported, still to come, or the one
                    // being reported now.
                    for (int k = 0; k < 2 && next < victims.size(); ++k, ++next)
                    {
                        WzSiEntity* v = victims[next];
                        if (!live.count(v)) continue;
                        EXPECT_TRUE(index->remove(v));
                        EXPECT_FALSE(index->remove(v));
                        live.erase(v);
                    }
                    break;
                case kInsertNew:
                    // Every third visit adds one, with a box on visits 6, 12 and so on and without
                    // on 3, 9 and so on, so both the tree and the list set aside grow under the
                    // query.
                    if (seen.size() % 3 == 0) addOne(seen.size() % 2 == 0);
                    break;
                case kQueryAgainAndRemove:
                {
                    // A query inside the query sees the present state: what earlier visits took
                    // out must be missing although the outer query is still running, and nothing
                    // else may be.
                    Collector inner;
                    index->query(WzSi::overallSpace(), inner);
                    EXPECT_EQ(inner.count.size(), live.size());
                    EXPECT_TRUE(index->remove(p));
                    live.erase(p);
                    break;
                }
                case kClear:
                    // From here on the set is empty, so a sixth report of any kind would fail the
                    // check at the top of visit.
                    if (seen.size() == 5)
                    {
                        index->clear();
                        live.clear();
                    }
                    break;
                case kThrowAfterRemoving:
                    EXPECT_TRUE(index->remove(p));
                    live.erase(p);
                    // The fortieth visit removes its entity first and then throws, so forty
                    // removals must hold although the query ends by an exception.
                    if (seen.size() == 40) throw std::runtime_error("visitor failed");
                    break;
                }
            }
            Action action;
            WzSiSpatialIndex* index;
            // References to the test's own sets, so the changes made here are the ones the checks
            // after the query compare with.
            std::set<WzSiEntity*>& live;
            std::vector<WzSiEntity*>& victims;
            std::function<void(bool)> addOne;
            std::set<WzSiEntity*> seen;
            std::size_t next = 0;
        } changer(action, index.get(), live, victims, add);

        // 65 by 70 by 60 out of a space 100 cubed is about 27 percent, or some 80 of the 300
        // entities, enough for the throwing visitor to reach its fortieth visit.
        const WzSi::Extent3d shape(WzGePoint3d(-30, -45, -20), WzGePoint3d(35, 25, 40));
        if (action == kThrowAfterRemoving)
        {
            EXPECT_THROW(index->query(shape, changer), std::runtime_error);
        }
        else
        {
            index->query(shape, changer);
        }
        // The index now holds what the visitor left, each once, and every
        // remaining box meeting a shape is found.
        Collector all;
        index->query(WzSi::overallSpace(), all);
        // Equal numbers, every reported entity in the set and each reported once: together these
        // make the two the same.
        EXPECT_EQ(all.count.size(), live.size());
        for (auto& [p, n] : all.count)
        {
            EXPECT_TRUE(live.count(p));
            EXPECT_EQ(n, 1);
        }
        const WzSi::Extent3d probe(WzGePoint3d(-10, -10, -50), WzGePoint3d(20, 5, 50));
        Collector got;
        index->query(probe, got);
        for (WzSiEntity* p : live)
        {
            const BoxEntity* e = static_cast<BoxEntity*>(p);
            // Only missing entities are looked for, as a box just outside the probe may be
            // reported within the index's tolerance.
            if (!e->hasBox || probe.intersects(e->box, false, WzGeTolerance(0, 0)))
            {
                EXPECT_TRUE(got.has(p));
            }
        }
        // Taking out the rest empties the root.
        for (WzSiEntity* p : live) EXPECT_TRUE(index->remove(p));
        WzGeExtents3d root;
        EXPECT_FALSE(index->extents(root));
    }
}
