// Loops with cubic Bezier segments flattened into shells.

#include <cmath>

#include "SimplifierFixture.h"
#include "runtime/errors/WzError.h"

using namespace simplifier_test;

namespace
{
constexpr std::uint8_t kMoveTo = 6, kLineTo = 2, kBezierTo = 4, kClose = 1;

bool samePoints(const std::vector<WzGePoint3d>& a, const std::vector<WzGePoint3d>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].isEqualTo(b[i])) return false;
    return true;
}
}

class SimplifierPolyDrawTest : public SimplifierTest
{
protected:
    void SetUp() override
    {
        attach();
        simplifier.recordShells = true;
        setDeviationAll(0.01);
    }
    const Output& shell()
    {
        EXPECT_EQ(simplifier.outputs.size(), 1u);
        return simplifier.outputs.at(0);
    }
};

TEST_F(SimplifierPolyDrawTest, ClosedBezierLoopWithoutDuplicate)
{
    // A circle-like loop: move-to, then one Bezier back to the start, closed.
    const WzGePoint3d v[4] = {{0, 0, 0}, {0, 5, 0}, {5, 5, 0}, {0, 0, 0}};
    const std::uint8_t kinds[4] = {kMoveTo, kBezierTo, kBezierTo, std::uint8_t(kBezierTo | kClose)};
    const std::int32_t list[5] = {4, 0, 1, 2, 3};
    simplifier.ttfPolyDrawProc(4, v, 5, list, kinds);
    const Output& s = shell();
    const std::size_t n = s.points.size();
    ASSERT_GT(n, 3u);
    EXPECT_FALSE(s.points.back().isEqualTo(s.points.front()));
    EXPECT_EQ(s.faceList[0], std::int32_t(n));
    // Every point on the curve: B(u) for some u, checked against a fine sampling.
    for (const WzGePoint3d& p : s.points)
    {
        double best = 1e9;
        for (int i = 0; i <= 20000; ++i)
        {
            const double u = i / 20000.0, w = 1 - u;
            const WzGePoint3d b(3 * w * u * u * 5, 3 * w * w * u * 5 + 3 * w * u * u * 5, 0);
            best = std::fmin(best, (b - p).length());
        }
        EXPECT_LT(best, 1e-3);
    }
}

TEST_F(SimplifierPolyDrawTest, CollinearBezierTakesTwoSegments)
{
    const WzGeVector3d d = WzGeVector3d(1, 2, 0.5).normal();
    const WzGePoint3d o(1, 1, 1);
    const WzGePoint3d v[5] = {o, o + d * 1, o + d * 2, o + d * 3, o + WzGeVector3d(0, 0, 7)};
    const std::uint8_t kinds[5] = {kMoveTo, kBezierTo, kBezierTo, kBezierTo, kLineTo};
    const std::int32_t list[6] = {5, 0, 1, 2, 3, 4};
    simplifier.ttfPolyDrawProc(5, v, 6, list, kinds);
    const Output& s = shell();
    // Start, B(1/2), the Bezier's end, the line's end.
    ASSERT_EQ(s.points.size(), 4u);
    EXPECT_TRUE(s.points[1].isEqualTo(o + d * 1.5));
    EXPECT_TRUE(s.points[2].isEqualTo(o + d * 3));
}

TEST_F(SimplifierPolyDrawTest, DescendingLoopReversedAndPlainLoopCopied)
{
    const WzGePoint3d v[6] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}, {9, 9, 9}};
    // Listed 3, 2, 1, 0 with line-to kinds and one Bezier-to byte on a vertex
    // that is not in the loop: the loop has no curve flag and is copied.
    const std::uint8_t kinds[6] = {kLineTo, kLineTo, kLineTo, kMoveTo, kLineTo, kBezierTo};
    const std::int32_t plain[6] = {5, 0, 1, 2, 3, 4};
    simplifier.ttfPolyDrawProc(6, v, 6, plain, kinds);
    {
        const Output& s = shell();
        ASSERT_EQ(s.points.size(), 4u);  // the closing duplicate dropped
        EXPECT_EQ(s.faceList, (std::vector<std::int32_t>{4, 0, 1, 2, 3}));
    }
    // A curved loop listed backwards: reversed except its last point.
    simplifier.outputs.clear();
    const WzGePoint3d w[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}};
    // Kinds by vertex: 0 and 1 line-to, 2 Bezier-to, 3 move-to.
    const std::int32_t back[4] = {3, 3, 1, 0};
    const std::uint8_t bk[4] = {kLineTo, kLineTo, kBezierTo, kMoveTo};
    const std::int32_t withCurve[5] = {4, 3, 2, 1, 0};
    simplifier.ttfPolyDrawProc(4, w, 4, back, bk);
    {
        const Output& s = shell();
        // No curve flag (no vertex of the loop is Bezier-only): copied as listed.
        EXPECT_TRUE(samePoints(s.points, {w[3], w[1], w[0]}));
    }
    simplifier.outputs.clear();
    // 3 (move-to), 2 (a lone Bezier byte: collected, never completed), 1, 0.
    simplifier.ttfPolyDrawProc(4, w, 5, withCurve, bk);
    {
        const Output& s = shell();
        // Corners 3, 1, 0 gathered, then reversed except the last: 1, 3, 0.
        EXPECT_TRUE(samePoints(s.points, {w[1], w[3], w[0]}));
    }
}

TEST_F(SimplifierPolyDrawTest, BezierFirstAndBadListsRefused)
{
    const WzGePoint3d v[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    const std::uint8_t kinds[3] = {kBezierTo, kBezierTo, kBezierTo};
    const std::int32_t list[4] = {3, 0, 1, 2};
    auto code = [&](std::uint32_t size, const std::int32_t* l) -> WzResult {
        try
        {
            simplifier.ttfPolyDrawProc(3, v, size, l, kinds);
        }
        catch (const WzError& e)
        {
            return e.code();
        }
        return eOk;
    };
    EXPECT_EQ(code(4, list), eInvalidIndex);  // a Bezier with nothing to start from
    const std::int32_t zero[2] = {0, 0};
    const std::int32_t past[4] = {5, 0, 1, 2};
    const std::int32_t index[4] = {3, 0, 1, 3};
    const std::int32_t negIndex[4] = {3, 0, -1, 2};
    EXPECT_EQ(code(2, zero), eInvalidIndex);
    EXPECT_EQ(code(4, past), eInvalidIndex);
    EXPECT_EQ(code(4, index), eInvalidIndex);
    EXPECT_EQ(code(4, negIndex), eInvalidIndex);
    EXPECT_TRUE(simplifier.outputs.empty());
}

TEST_F(SimplifierPolyDrawTest, SelfCrossingLoopGetsItsCrossings)
{
    // A bow tie: the edges 0-1 and 2-3 cross at (2, 2).
    const WzGePoint3d v[4] = {{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}};
    const std::uint8_t kinds[4] = {kMoveTo, kLineTo, kLineTo, kLineTo};
    const std::int32_t list[5] = {4, 0, 1, 2, 3};
    simplifier.ttfPolyDrawProc(4, v, 5, list, kinds);
    const Output& s = shell();
    ASSERT_EQ(s.points.size(), 6u);
    int crossings = 0;
    for (const WzGePoint3d& p : s.points)
        crossings += p.isEqualTo(WzGePoint3d(2, 2, 0));
    EXPECT_EQ(crossings, 2);
    EXPECT_EQ(s.faceList[0], 6);
}
