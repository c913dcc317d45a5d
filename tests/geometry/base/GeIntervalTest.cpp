/*
 * Checks WzGeInterval, a range whose lower and upper sides can each be bounded or open and which
 * carries its own tolerance. The tests change the bounds through the setters and read them back
 * with getBounds, because a side can be open and still hold a stored number that equality looks
 * at. Containment and the comparisons at a bound use the tolerance, while operator== does not.
 * Intersection writes to a result argument, whose behaviour on failure and when it is also an
 * operand is checked last.
 */
#include <gtest/gtest.h>

#include "geometry/base/WzGeInterval.h"

namespace
{
TEST(GeInterval, UnboundedFromTolerance)
{
    const WzGeInterval i(1e-12);
    // A lone constructor argument is the tolerance, not a bound. Both sides stay open, and a
    // length of -1 marks that there is no finite length.
    EXPECT_EQ(i.length(), -1.0);
    EXPECT_FALSE(i.isBounded());
    EXPECT_TRUE(i.isUnbounded());
    EXPECT_EQ(i.boundValue(), 0.0);
    for (double x : {-1e300, 0.0, 1e300})
        EXPECT_TRUE(i.contains(x));
    EXPECT_FALSE(i.isSingleton());
}

TEST(GeInterval, ContainsWithinTolerance)
{
    // 0.125 is exact in binary, so 1.125 lies precisely on the widened edge and shows that the
    // comparison is inclusive.
    WzGeInterval i(0.0, 1.0, 0.125);
    EXPECT_TRUE(i.contains(1.125));  // exactly one tolerance beyond
    EXPECT_FALSE(i.contains(1.1250001));
    EXPECT_TRUE(i.contains(-0.125));
    EXPECT_FALSE(i.contains(-0.13));
    // Half-bounded: only the bounded side is checked.
    i.set(true, 5.0);
    EXPECT_TRUE(i.contains(1e300));
    EXPECT_FALSE(i.contains(4.0));
    i.set(false, 5.0);
    EXPECT_TRUE(i.contains(-1e300));
    EXPECT_FALSE(i.contains(6.0));
}

TEST(GeInterval, HalfBoundedSetStoresTheBound)
{
    WzGeInterval i(2.0, 3.0);
    i.set(true, 5.0);
    double lo = 0, hi = 0;
    i.getBounds(lo, hi);
    EXPECT_EQ(lo, 5.0);
    // set(true, v) opens the upper side but also overwrites its stored value, so the old 3.0 is
    // gone.
    EXPECT_EQ(hi, 5.0);
    EXPECT_TRUE(i.isBoundedBelow());
    EXPECT_FALSE(i.isBoundedAbove());
    EXPECT_EQ(i.boundValue(), 5.0);

    WzGeInterval j(2.0, 3.0);
    j.set(false, 5.0);
    j.getBounds(lo, hi);
    EXPECT_EQ(lo, 2.0); // untouched
    EXPECT_EQ(hi, 5.0);
    EXPECT_FALSE(j.isBoundedBelow());
    EXPECT_TRUE(j.isBoundedAbove());

    j.set();
    j.getBounds(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
    EXPECT_TRUE(j.isUnbounded());
    // After set() opens both sides, each setter closes only its own side; the length becomes 1 -
    // (-1) = 2.
    j.setLower(-1.0);
    EXPECT_TRUE(j.isBoundedBelow());
    EXPECT_FALSE(j.isBoundedAbove());
    j.setUpper(1.0);
    EXPECT_EQ(j.length(), 2.0);
}

TEST(GeInterval, Equality)
{
    // Tolerances take no part; stored values of open sides do.
    EXPECT_TRUE(WzGeInterval(0, 1, 1e-12) == WzGeInterval(0, 1 + 5e-11, 0.5));
    // The fixed equality limit lies between the accepted gap of 5e-11 above and this 2e-10.
    EXPECT_FALSE(WzGeInterval(0, 1) == WzGeInterval(0, 1 + 2e-10));
    WzGeInterval a, b;
    a.set(true, 0.0);
    a.setLower(0.0);
    b = a;
    EXPECT_TRUE(a == b);
    WzGeInterval c(1e-12), d(1e-12);
    c.setLower(1.0);
    d.setLower(1.0);
    d.set(1.0, 7.0);
    // Assignment also replaces the stored upper value 7, which would otherwise count in the
    // comparison with c.
    d = WzGeInterval(1e-12);
    d.setLower(1.0);
    EXPECT_TRUE(c == d);
    // Open above with stored upper 0 versus open above with stored upper 7.
    WzGeInterval e(0.0, 7.0);
    e.set(true, 0.0);
    WzGeInterval f(0.0, 7.0);
    f.set(false, 7.0);
    f.set(true, 0.0);
    EXPECT_TRUE(e == f);
    WzGeInterval g(0.0, 7.0);
    WzGeInterval h(0.0, 0.0);
    g.set(true, 0.0);
    g.setUpper(7.0);
    h.set(true, 0.0);
    h.setUpper(0.0);
    EXPECT_TRUE(g != h);
}

TEST(GeInterval, EqualAtBoundsAndSingleton)
{
    WzGeInterval a(1e-12), b(1e-12);
    EXPECT_TRUE(a.isEqualAtUpper(b));
    EXPECT_TRUE(a.isEqualAtLower(b));
    // The larger tolerance applies.
    EXPECT_TRUE(WzGeInterval(0, 1, 1e-12).isEqualAtUpper(WzGeInterval(0, 1 + 1e-6, 1e-5)));
    EXPECT_FALSE(WzGeInterval(0, 1, 1e-12).isEqualAtUpper(WzGeInterval(0, 1 + 1e-6, 1e-7)));
    // A bounded side never matches an open one here, whatever the tolerance, while two open sides
    // match.
    EXPECT_FALSE(WzGeInterval(0, 1).isEqualAtUpper(a));
    EXPECT_FALSE(a.isEqualAtLower(WzGeInterval(0, 1)));
    EXPECT_TRUE(WzGeInterval(0, 1, 0.5).isEqualAtUpper(1.5));
    EXPECT_FALSE(WzGeInterval(0, 1, 0.5).isEqualAtLower(0.75));

    EXPECT_TRUE(WzGeInterval(2, 2.25, 0.25).isSingleton());
    EXPECT_FALSE(WzGeInterval(2, 2.5, 0.25).isSingleton());
    WzGeInterval half;
    half.set(true, 2.0);
    // Both stored values are 2.0 at this point, yet an open side rules out a singleton.
    EXPECT_FALSE(half.isSingleton());
}

TEST(GeInterval, Intersection)
{
    const WzGeInterval sentinel(-9.0, 9.0, 0.5);
    WzGeInterval r = sentinel;
    EXPECT_FALSE(WzGeInterval(0, 1).intersectWith(WzGeInterval(2, 3), r));
    // Disjoint operands return false and leave the result's bounds alone.
    EXPECT_TRUE(r == sentinel);
    EXPECT_FALSE(WzGeInterval(2, 3).intersectWith(WzGeInterval(0, 1), r));
    EXPECT_TRUE(r == sentinel);

    EXPECT_TRUE(WzGeInterval(0, 1).intersectWith(WzGeInterval(1, 3), r));
    EXPECT_TRUE(r == WzGeInterval(1, 1));
    EXPECT_EQ(r.tolerance(), 0.5); // the result keeps its tolerance

    WzGeInterval below, above;
    below.set(true, 0.0);
    above.set(false, 4.0);
    EXPECT_TRUE(below.intersectWith(above, r));
    EXPECT_TRUE(r == WzGeInterval(0, 4));

    WzGeInterval open(1e-12);
    EXPECT_TRUE(open.intersectWith(open, r));
    EXPECT_TRUE(r.isUnbounded() && !r.isBoundedAbove() && !r.isBoundedBelow());

    // The result may be one of the operands.
    WzGeInterval x(0, 10);
    // The result overwrites x, so both operands' bounds must be read before any is stored.
    EXPECT_TRUE(x.intersectWith(WzGeInterval(2, 20), x));
    EXPECT_TRUE(x == WzGeInterval(2, 10));
}
}
