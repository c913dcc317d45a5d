/*
 * Checks the arithmetic of axis-aligned boxes kept as a minimum and a maximum corner: growing by
 * points, boxes and sweeps, mapping by a matrix, and classifying how two boxes lie to each other.
 * Mapped boxes are checked in two ways, with a tolerance against their eight mapped corners and
 * bit for bit against sweptImage, which rebuilds the result from plain matrix products. Any change
 * to the order of operations in the mapping can therefore fail a test even when the numbers look
 * equal. The last test covers the halving and cube-making of the spatial index's box.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/spatialindex/WzSiExtent3d.h"

namespace
{
bool sameBox(const WzGeExtents3d& a, const WzGeExtents3d& b, double tol = 1e-12)
{
    const WzGeTolerance t(tol, tol);
    return a.minPoint().isEqualTo(b.minPoint(), t) && a.maxPoint().isEqualTo(b.maxPoint(), t);
}

TEST(GeExtents3d, AddPointsAndBoxes)
{
    WzGeExtents3d e;
    EXPECT_FALSE(e.isValidExtents());
    // The first point replaces the inverted corners of an empty box and becomes both minimum and
    // maximum.
    e.addPoint({1, 2, 3});
    EXPECT_TRUE(sameBox(e, {{1, 2, 3}, {1, 2, 3}}));
    e.addPoint({0, 5, 3});
    EXPECT_TRUE(sameBox(e, {{0, 2, 3}, {1, 5, 3}}));

    // An empty box added to a valid one changes nothing.
    const WzGeExtents3d before = e;
    e.addExtents(WzGeExtents3d({5, 5, 5}, {-5, -5, -5}));
    EXPECT_TRUE(sameBox(e, before));
    // A valid box added to an empty one is copied.
    WzGeExtents3d empty;
    empty.addExtents(before);
    EXPECT_TRUE(sameBox(empty, before));
    e.addExtents(WzGeExtents3d({-1, 0, 0}, {0.5, 9, 4}));
    EXPECT_TRUE(sameBox(e, {{-1, 0, 0}, {1, 9, 4}}));

    WzGeExtents3d s({0, 0, 0}, {1, 1, 1});
    s.addSweep({2, 0, 0});
    EXPECT_TRUE(sameBox(s, {{0, 0, 0}, {3, 1, 1}}));
    // A negative component lowers the minimum and a positive one raises the maximum: y goes from 0
    // down to -2 and z from 1 up to 1.5, while the opposite corners stay.
    s.addSweep({0, -2, 0.5});
    EXPECT_TRUE(sameBox(s, {{0, -2, 0}, {3, 1, 1.5}}));
}

// The box mapped by the corner's image swept along the edges' images, made
// from the matrix's own products: the result a mapped box must give bit for
// bit (a glyph's box measured either way must not move a pixel).
WzGeExtents3d sweptImage(const WzGeExtents3d& box, const WzGeMatrix3d& m)
{
    const WzGePoint3d lo = box.minPoint(), hi = box.maxPoint();
    // The differences keep their sign, so an empty box, whose maximum lies below its minimum,
    // gives negative edges that are swept too.
    const double d[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    const WzGeVector3d axes[3] = {WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, WzGeVector3d::kZAxis};
    const WzGePoint3d p = m.multiplyPoint(lo);
    WzGeExtents3d out(p, p);
    for (int i = 0; i < 3; ++i)
        if (d[i] > 1e-200 || d[i] < -1e-200) out.addSweep(m.multiplyVector(axes[i] * d[i]));
    return out;
}

bool sameBits(const WzGeExtents3d& a, const WzGeExtents3d& b)
{
    const WzGePoint3d pa[2] = {a.minPoint(), a.maxPoint()}, pb[2] = {b.minPoint(), b.maxPoint()};
    // Comparing bytes tells 0.0 from -0.0 and lets a NaN match an identical NaN; the == operator
    // would do the opposite in both cases. It needs points made of nothing but their coordinates,
    // as padding bytes would be compared too.
    return std::memcmp(pa, pb, sizeof(pa)) == 0;
}

TEST(GeExtents3d, TransformedBoxesBoundTheirCorners)
{
    // 45 degrees about Z: the zero Z extent is skipped.
    WzGeExtents3d e({0, 0, 0}, {1, 1, 0});
    e.transformBy(WzGeMatrix3d::rotation(std::numbers::pi / 4, WzGeVector3d::kZAxis));
    const double h = std::sqrt(2.0) / 2;
    // With h about 0.707, (1, 0) goes to (h, h), (0, 1) to (-h, h) and (1, 1) to (0, 2h), which
    // gives these limits.
    EXPECT_TRUE(sameBox(e, {{-h, 0, 0}, {h, 2 * h, 0}}));
    // Corner by corner into an empty box, and into one already there (the union).
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(std::numbers::pi / 4, WzGeVector3d::kZAxis);
    WzGeExtents3d corners;
    corners.addTransformedCorners({{0, 0, 0}, {1, 1, 0}}, turn);
    EXPECT_TRUE(sameBox(corners, {{-h, 0, 0}, {h, 2 * h, 0}}));
    WzGeExtents3d more({5, 5, 5}, {6, 6, 6});
    more.addTransformedCorners({{0, 0, 0}, {1, 1, 0}}, turn);
    EXPECT_TRUE(sameBox(more, {{-h, 0, 0}, {6, 6, 6}}));

    // A fixed seed, so a failing n can be run again.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> d(-5.0, 5.0);
    for (int n = 0; n < 40; ++n)
    {
        WzGeMatrix3d m;
        // Fills the upper three rows only; the bottom row stays as constructed, which keeps the
        // mapping free of a projective part.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                m.entry[i][j] = d(rng);
        WzGePoint3d lo(d(rng), d(rng), d(rng));
        // The absolute values keep hi at or above lo, and every fifth box is flat in Z to take in
        // the skipped edge.
        const WzGePoint3d hi = lo + WzGeVector3d(std::fabs(d(rng)), std::fabs(d(rng)), n % 5 ? 1.0 : 0.0);
        WzGeExtents3d box(lo, hi);
        WzGeExtents3d expected;
        for (int c = 0; c < 8; ++c)
            expected.addPoint(m.multiplyPoint({c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z}));
        box.transformBy(m);
        // The corners add their products in another order than the sweep and round differently,
        // hence the wider tolerance here and the exact check only against sweptImage.
        EXPECT_TRUE(sameBox(box, expected, 1e-9)) << n;
        EXPECT_TRUE(sameBits(box, sweptImage({lo, hi}, m))) << n;
    }
}

TEST(GeExtents3d, MappedBoxIsTheSweptImageBitForBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    WzGeMatrix3d turn = WzGeMatrix3d::rotation(0.7, WzGeVector3d(0.3, -0.5, 0.8).normal(), {2, -1, 4});
    WzGeMatrix3d negativeZeros;  // -0 terms change the sign of a zero sum
    negativeZeros.entry[0][1] = -0.0;
    negativeZeros.entry[1][0] = -0.0;
    negativeZeros.entry[0][0] = -1.0;
    WzGeMatrix3d infinite = turn;
    infinite.entry[1][2] = inf;
    WzGeMatrix3d projective = turn;
    // The bottom row is no longer 0, 0, 0, 1, so the weight of a mapped point varies with x.
    projective.entry[3][0] = 0.25;
    projective.entry[3][3] = 2.0;
    WzGeMatrix3d flat;
    // A zero scale collapses any finite box to a single point.
    flat.setToScaling(0.0);
    // Placements along the axes (a glyph's: scaled and moved), which take
    // a shorter way to the same bits.
    WzGeMatrix3d glyph;
    glyph.entry[0][0] = 0.3125 * 0.8;
    glyph.entry[1][1] = 0.3125;
    glyph.entry[0][3] = 17.1;
    glyph.entry[1][3] = -3.7;
    WzGeMatrix3d mirrored = glyph;
    mirrored.entry[0][0] = -0.25;
    mirrored.entry[1][1] = -1.5;
    mirrored.entry[2][2] = -1.0;
    WzGeMatrix3d unmoved = mirrored;  // zero translations: zero sums keep their signs
    unmoved.entry[0][3] = 0.0;
    unmoved.entry[1][3] = -0.0;
    unmoved.entry[2][3] = -0.0;
    WzGeMatrix3d negativeZeroScale = glyph;
    negativeZeroScale.entry[0][0] = -0.0;
    WzGeMatrix3d huge = glyph;
    // Times the box's 1e10 this gives 1e310, which is beyond a double and becomes infinity.
    huge.entry[0][0] = 1e300;
    WzGeMatrix3d sheared = glyph;  // an oblique glyph: not along the axes
    sheared.entry[0][1] = 0.2;
    struct Case
    {
        const char* what;
        WzGeExtents3d box;
        WzGeMatrix3d m;
    };
    const Case cases[] = {
        {"a flat glyph box turned", {{-0.5, 0.25, 0}, {3.5, 1.75, 0}}, turn},
        {"a solid box turned", {{-2, -3, -4}, {5, 1e-3, 7}}, turn},
        {"an edge below the sweep threshold", {{1, 1, 1}, {1 + 1e-201, 4, 1}}, turn},
        {"a single point", {{1, 2, 3}, {1, 2, 3}}, turn},
        {"negative zero terms", {{0, 0, 0}, {0, 2, 0}}, negativeZeros},
        {"an infinite entry", {{0, 0, 0}, {1, 1, 1}}, infinite},
        {"a projective row", {{1, -2, 0.5}, {3, 4, 0.5}}, projective},
        {"a matrix flattening everything", {{-1, -1, -1}, {1, 1, 1}}, flat},
        {"an infinite box", {{-inf, 0, 0}, {inf, 1, 0}}, turn},
        {"a box with a NaN corner", {{nan, 0, 0}, {1, 1, 1}}, turn},
        {"an empty box", WzGeExtents3d(), turn},
        {"a glyph box placed", {{-0.5, -1.25, 0}, {6, 9, 0}}, glyph},
        {"a glyph box mirrored", {{-0.5, -1.25, -2}, {6, 9, 3}}, mirrored},
        {"negative zero corners unmoved", {{-0.0, -0.0, -0.0}, {0.0, 2, -0.0}}, unmoved},
        {"zero corners mirrored", {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}, unmoved},
        {"a scale of negative zero", {{-1, -1, 0}, {1, 1, 0}}, negativeZeroScale},
        {"a scale that overflows", {{-1e10, 0, 0}, {1e10, 1, 0}}, huge},
        {"an edge below the sweep threshold placed", {{1, 1, 1}, {1 + 1e-201, 4, 1}}, glyph},
        {"an infinite box placed", {{-inf, 0, 0}, {inf, 1, 0}}, glyph},
        {"a NaN corner placed", {{nan, 0, 0}, {1, 1, 1}}, glyph},
        {"an empty box placed", WzGeExtents3d(), mirrored},
        {"a glyph box sheared", {{-0.5, -1.25, 0}, {6, 9, 0}}, sheared},
    };
    for (const Case& c : cases)
    {
        // transformBy works in place, so a copy is mapped and the case's own box stays available
        // for the expected result.
        WzGeExtents3d mapped = c.box;
        mapped.transformBy(c.m);
        EXPECT_TRUE(sameBits(mapped, sweptImage(c.box, c.m))) << c.what;
    }
    // Placements along the axes with signed zeros and flat edges drawn at
    // random, against the full products.
    std::mt19937 random(7);
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.3125, -2.75, 1e-7, 12345.678};
    // Multiplies a listed value by a factor from 1 to 1.999. Zeros stay zero and keep their sign,
    // so both signed zeros turn up often in scales, translations and corners.
    auto pick = [&] { return values[random() % std::size(values)] * (1.0 + double(random() % 1000) * 1e-3); };
    for (int n = 0; n < 300; ++n)
    {
        WzGeMatrix3d m;
        for (int i = 0; i < 3; ++i)
        {
            m.entry[i][i] = pick();
            m.entry[i][3] = pick();
        }
        WzGePoint3d lo(pick(), pick(), pick());
        // A zero drawn here makes a flat edge, and the absolute value rules out an inverted box.
        const WzGePoint3d hi(lo.x + std::fabs(pick()), lo.y + std::fabs(pick()), lo.z + std::fabs(pick()));
        WzGeExtents3d mapped(lo, hi);
        mapped.transformBy(m);
        ASSERT_TRUE(sameBits(mapped, sweptImage({lo, hi}, m))) << n;
    }
}

TEST(GeExtents3d, Relations)
{
    const WzGeExtents3d a({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(a.intersectWith(WzGeExtents3d({1, 0, 0}, {2, 1, 1})), kRelationOverlap); // touching face
    // Boxes a gap of 0.5e-10 apart still count as touching, while 2e-10 on the next line is too
    // far.
    EXPECT_EQ(a.intersectWith(WzGeExtents3d({1 + 0.5e-10, 0, 0}, {2, 1, 1})), kRelationOverlap);
    EXPECT_EQ(a.intersectWith(WzGeExtents3d({1 + 2e-10, 0, 0}, {2, 1, 1})), kRelationDisjoint);
    EXPECT_EQ(a.intersectWith(WzGeExtents3d({0, 0, 0}, {1, 1, 1 + 0.5e-10})), kRelationContains);
    EXPECT_EQ(a.intersectWith(WzGeExtents3d({0.2, 0.2, 0.2}, {0.8, 0.8, 0.8})), kRelationContains);
    // The result is told from the side of the object the method is called on: a lies inside the
    // larger box.
    EXPECT_EQ(a.intersectWith(WzGeExtents3d({-1, -1, -1}, {2, 2, 2})), kRelationInside);
    EXPECT_EQ(a.intersectWith(WzGeExtents3d({0.5, 0.5, 0.5}, {2, 2, 2})), kRelationOverlap);

    WzGeExtents3d r;
    EXPECT_EQ(a.intersectWith(WzGeExtents3d({0.5, -1, 0.5}, {2, 0.5, 2}), &r), kRelationOverlap);
    // The common part, axis by axis: x from 0.5 to 1, y from 0 to 0.5, z from 0.5 to 1.
    EXPECT_TRUE(sameBox(r, {{0.5, 0, 0.5}, {1, 0.5, 1}}));
    // The same pair overlaps when no result box is asked for. With one the answer is
    // kRelationNone, as the common part would run from 1 + 0.5e-10 down to 1 in x.
    EXPECT_EQ(a.intersectWith(WzGeExtents3d({1 + 0.5e-10, 0, 0}, {2, 1, 1}), &r), kRelationNone);
}

TEST(GeExtents2d, RelationsWithoutTolerance)
{
    const WzGeExtents2d a({0, 0}, {1, 1});
    // Equal boxes fit both descriptions, and containing takes precedence over inside.
    EXPECT_EQ(a.intersectWith(a), kRelationContains);
    EXPECT_EQ(a.intersectWith(WzGeExtents2d({1, 0}, {2, 1})), kRelationOverlap);
    // A gap of 1e-15 is a few steps of a double near 1, so it is a real gap, and the 2D test
    // forgives none.
    EXPECT_EQ(a.intersectWith(WzGeExtents2d({1 + 1e-15, 0}, {2, 1})), kRelationDisjoint);
    EXPECT_EQ(a.intersectWith(WzGeExtents2d({-1, -1}, {2, 2})), kRelationInside);
    WzGeExtents2d r;
    EXPECT_EQ(a.intersectWith(WzGeExtents2d({0.5, 0.5}, {3, 3}), &r), kRelationOverlap);
    EXPECT_TRUE(r.minPoint().isEqualTo({0.5, 0.5}) && r.maxPoint().isEqualTo({1, 1}));

    WzGeExtents2d e;
    e.addPoint({1, 1});
    e.addPoint({-1, 3});
    e.addSweep({1, 0});
    // The two points span (-1, 1) to (1, 3), and the sweep moves only the right side, to 2.
    EXPECT_TRUE(e.minPoint().isEqualTo({-1, 1}) && e.maxPoint().isEqualTo({2, 3}));
}

TEST(GeSiExtent3d, HalveAndMakeCubic)
{
    WzSi::Extent3d e(WzGePoint3d(0, 0, 0), WzGePoint3d(4, 4, 4));
    // Axis 1 is y, and true keeps the lower half, from 0 to 2; false below keeps the upper.
    e.halve(1, true);
    EXPECT_EQ(e.maxPoint().y, 2.0);
    WzSi::Extent3d f(WzGePoint3d(0, 0, 0), WzGePoint3d(4, 4, 4));
    f.halve(1, false);
    EXPECT_EQ(f.minPoint().y, 2.0);
    // An axis out of range leaves the box alone, so the result still shows the earlier cut in y.
    f.halve(7, false); // no such axis
    EXPECT_TRUE(sameBox(f, {{0, 2, 0}, {4, 4, 4}}));

    WzSi::Extent3d c(WzGePoint3d(0, 0, 0), WzGePoint3d(4, 2, 1));
    // The minimum corner stays and the edges grow to the longest, here 4; with true, as below, z
    // keeps its length of 1.
    c.makeCubic(false);
    EXPECT_TRUE(sameBox(c, {{0, 0, 0}, {4, 4, 4}}));
    WzSi::Extent3d p(WzGePoint3d(0, 0, 0), WzGePoint3d(4, 2, 1));
    p.makeCubic(true);
    EXPECT_TRUE(sameBox(p, {{0, 0, 0}, {4, 4, 1}}));
    WzSi::Extent3d pt(WzGePoint3d(1, 1, 1), WzGePoint3d(1, 1, 1 + 1e-11));
    pt.makeCubic(false);
    // The longest edge is a mere 1e-11, and the upper z has to come through exactly, hence no
    // tolerance.
    EXPECT_EQ(pt.maxPoint().z, 1 + 1e-11);
}
}
