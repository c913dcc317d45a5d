// Order of positions along a chain, the range intersection built on it, and
// the mark of a chain clipped alone.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/clip/HvClipIntervals.h"
#include "geometry/clip/HvClipPositions.h"

using namespace HvClip;

TEST(ClipPositionsTest, OrderTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        int segA;
        double tA;
        int segB;
        double tB;
        bool before, after;
    };
    const Row rows[] = {
        {2, 0.9, 3, 0.1, true, false},   // the index decides
        {3, 0.1, 2, 0.9, false, true},
        {-1, 0.5, 0, 0.0, true, false},  // indexes compare signed
        {1, 1.0, 2, 0.0, true, false},   // end of one segment before the start of the next
        {4, 0.25, 4, 0.25, false, false},
        {4, 0.2, 4, 0.3, true, false},
        {4, 0.3, 4, 0.2, false, true},
        {4, nan, 4, 0.5, false, true},   // not a number: after, either side
        {4, 0.5, 4, nan, false, true},
        {4, nan, 4, nan, false, true},
        {5, nan, 4, 0.5, false, true},   // the index still decides first
    };
    for (const Row& r : rows)
    {
        ClipParam a, b;
        a.segment = r.segA;
        a.t = r.tA;
        b.segment = r.segB;
        b.t = r.tB;
        EXPECT_EQ(isPositionBefore(a, b), r.before) << r.segA << " " << r.tA << " / " << r.segB << " " << r.tB;
        EXPECT_EQ(isPositionAfter(a, b), r.after) << r.segA << " " << r.tA << " / " << r.segB << " " << r.tB;
    }
}

TEST(ClipPositionsTest, MarkChainChecked)
{
    for (auto [from, to] : {std::pair{0, 24}, std::pair{6, 30}, std::pair{24, 24}, std::pair{0x401, 0x419}})
    {
        ClipChain chain;
        chain.flags = from;
        markChainChecked(chain);
        EXPECT_EQ(chain.flags, to) << from;
    }
}

// Ranges that only touch meet in one position; disjoint ones give none.
TEST(ClipPositionsTest, RangeIntersection)
{
    struct Row
    {
        double bStartT;
        int bEndSeg;
        double bEndT;
        bool expectPiece;
    };
    for (const Row& r : {Row{0.8, 1, 0.5, true}, Row{0.9, 1, 0.0, false}})
    {
        ClipContext ctx;
        ClipParam* aStart = ctx.newParam(0.2, 0, true);
        ClipParam* aEnd = ctx.newParam(0.8, 0, false);
        ClipParam* bStart = ctx.newParam(r.bStartT, 0, true);
        ClipParam* bEnd = ctx.newParam(r.bEndT, r.bEndSeg, false);
        ClipIntervalList list;
        ClipInterval* range = ctx.newInterval();
        setIntervalStart(*range, aStart);
        setIntervalEnd(*range, aEnd);
        appendInterval(list, range);
        ClipParamList none;
        splitInterval(ctx, list, range, none, bStart, bEnd);
        if (r.expectPiece)
        {
            ASSERT_EQ(list.size(), 1);
            EXPECT_EQ(list.pFirst->pStart, bStart);
            EXPECT_EQ(list.pFirst->pEnd, aEnd);
            EXPECT_EQ(list.pFirst->pStart->segment, 0);
            EXPECT_DOUBLE_EQ(list.pFirst->pEnd->t, 0.8);
        }
        else
            EXPECT_EQ(list.size(), 0);
        list.releaseAll();
        for (ClipParam* p : {aStart, aEnd, bStart, bEnd})
            clipRelease(p);
        EXPECT_FALSE(ctx.hasLiveRecords());
    }
}
