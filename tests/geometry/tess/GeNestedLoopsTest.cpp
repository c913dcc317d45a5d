// Loop nesting into face lists: outer loops followed by their holes, islands
// as new outer loops, for the three styles.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/tess/WzGeNestedLoops.h"

namespace
{
const WzGeTolerance kNestTol(1e-10, 1e-9);

WzArray<WzGePoint2d> sq(double c, double half, double angle = 0.3)
{
    WzArray<WzGePoint2d> a;
    const double co = std::cos(angle), si = std::sin(angle);
    for (auto [x, y] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}})
        a.append(WzGePoint2d(c + half * (co * x - si * y), 2 * c + half * (si * x + co * y)));
    return a;
}

// The face list as (count) per face, ignoring the indices.
std::vector<int> counts(const WzArray<std::int32_t>& faces)
{
    std::vector<int> out;
    for (std::uint32_t i = 0; i < faces.length();)
    {
        out.push_back(faces[i]);
        i += std::uint32_t(std::abs(faces[i])) + 1;
    }
    return out;
}
// First index of each face: tells which loop (4 points each) it is.
std::vector<int> loopsOf(const WzArray<std::int32_t>& faces)
{
    std::vector<int> out;
    for (std::uint32_t i = 0; i < faces.length();)
    {
        out.push_back(faces[i + 1] / 4);
        i += std::uint32_t(std::abs(faces[i])) + 1;
    }
    return out;
}
} // namespace

TEST(GeNestedLoopsTest, FaceListsByStyle)
{
    struct Case
    {
        const char* name;
        std::vector<WzArray<WzGePoint2d>> loops;
        int style;
        std::vector<int> counts;
        std::vector<int> loopOrder;
    } cases[] = {
        {"one loop", {sq(0, 1)}, 0, {4}, {0}},
        {"hole after outer", {sq(0, 4), sq(0, 1)}, 0, {4, -4}, {0, 1}},
        {"outer after hole", {sq(0, 1), sq(0, 4)}, 0, {4, -4}, {1, 0}},
        {"three concentric, style 0", {sq(0, 9), sq(0, 5), sq(0, 1)}, 0, {4, -4, 4}, {0, 1, 2}},
        {"three concentric, style 1", {sq(0, 9), sq(0, 5), sq(0, 1)}, 1, {4, -4}, {0, 1}},
        {"three concentric, style 2", {sq(0, 9), sq(0, 5), sq(0, 1)}, 2, {4}, {0}},
        {"two disjoint", {sq(0, 1), sq(10, 1)}, 0, {4, 4}, {0, 1}},
        {"late container takes both", {sq(-2, 1), sq(3, 1), sq(0, 20)}, 0, {4, -4, -4}, {2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzArray<WzArray<WzGePoint2d>> loops;
        for (const auto& l : c.loops) loops.append(l);
        WzArray<WzGePoint2d> pts;
        WzArray<std::int32_t> faces;
        pts.append(WzGePoint2d(99, 99)); // cleared first
        faces.append(77);
        EXPECT_EQ(buildNestedFaceList(loops, c.style, pts, faces, kNestTol), 0);
        EXPECT_EQ(pts.length(), 4 * c.loops.size());
        EXPECT_EQ(counts(faces), c.counts);
        EXPECT_EQ(loopsOf(faces), c.loopOrder);
    }
    // One loop: its count and indices 0..n-1.
    WzArray<WzArray<WzGePoint2d>> one;
    one.append(sq(0, 1));
    WzArray<WzGePoint2d> pts;
    WzArray<std::int32_t> faces;
    buildNestedFaceList(one, 0, pts, faces, kNestTol);
    EXPECT_EQ(std::vector<int>(faces.begin(), faces.end()), (std::vector<int>{4, 0, 1, 2, 3}));
}

TEST(GeNestedLoopsTest, PointInIndexedLoopAndRelation)
{
    WzArray<WzGePoint2d> pts;
    for (auto p : {WzGePoint2d(0, 0), WzGePoint2d(4, 0), WzGePoint2d(4, 4), WzGePoint2d(0, 4), WzGePoint2d(1, 0),
                   WzGePoint2d(3, 0), WzGePoint2d(2, 2)})
        pts.append(p);
    WzArray<std::int32_t> square;
    for (int i : {0, 1, 2, 3}) square.append(i);
    EXPECT_EQ(pointInIndexedLoop({2, 1}, square, pts, kNestTol), 1);
    EXPECT_EQ(pointInIndexedLoop({2, 0}, square, pts, kNestTol), 2);
    EXPECT_EQ(pointInIndexedLoop({4, 2 + 1e-10}, square, pts, kNestTol), 2);
    EXPECT_EQ(pointInIndexedLoop({5, 2}, square, pts, kNestTol), 0);
    EXPECT_EQ(pointInIndexedLoop({2, 2}, WzArray<std::int32_t>(), pts, kNestTol), 0);
    // A triangle sharing its base vertices with the square's boundary is
    // decided by its apex.
    WzSmartPtr<ShellNode> a = ShellNode::create(), b = ShellNode::create();
    for (int i : {4, 5, 6}) a->indices.append(i);
    b->indices = square;
    EXPECT_EQ(loopRelation(pts, *a, *b, kNestTol), 2);
    EXPECT_EQ(loopRelation(pts, *b, *a, kNestTol), 1);
    WzArray<std::int32_t> bad;
    bad.append(0);
    bad.append(40);
    EXPECT_ANY_THROW(pointInIndexedLoop({2, 1}, bad, pts, kNestTol));
}

TEST(GeNestedLoopsTest, TwoThousandConcentricSquares)
{
    for (bool outsideIn : {true, false})
    {
        WzArray<WzArray<WzGePoint2d>> loops;
        const int n = 2000;
        for (int i = 0; i < n; ++i) loops.append(sq(0, outsideIn ? n - i : i + 1, 0));
        WzArray<WzGePoint2d> pts;
        WzArray<std::int32_t> faces;
        buildNestedFaceList(loops, 0, pts, faces, kNestTol);
        const auto c = counts(faces);
        ASSERT_EQ(c.size(), std::size_t(n));
        // Alternating outer and hole from the outside in.
        for (int i = 0; i < n; ++i) EXPECT_EQ(c[std::size_t(i)], i % 2 ? -4 : 4) << i;
        const auto order = loopsOf(faces);
        EXPECT_EQ(order.front(), outsideIn ? 0 : n - 1);
        EXPECT_EQ(order.back(), outsideIn ? n - 1 : 0);
    }
}
