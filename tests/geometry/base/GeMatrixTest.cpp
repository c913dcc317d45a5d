/*
 * Checks the 3D and 2D transformation matrices: inversion, rotation, scaling, frames, products,
 * comparison and finiteness. Matrices act on column vectors, with the translation in the last
 * column, so the right factor of a product is applied first. Invalid input is tested along two
 * paths: while a ScopedReturningHandler is alive the call returns identity and its error code is
 * recorded, and without one the call throws WzError. That makes the scope of each handler part of
 * what a test means.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "runtime/errors/WzError.h"

namespace
{
const WzGeTolerance kTight(1e-12, 1e-12);

// Fills only the top three rows. The bottom row keeps the identity's 0, 0, 0, 1 from the default
// constructor, so the result is affine.
WzGeMatrix3d randomAffine(std::mt19937& rng)
{
    std::uniform_real_distribution<double> d(-10.0, 10.0);
    WzGeMatrix3d m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m.entry[i][j] = d(rng);
    return m;
}

TEST(GeMatrix3d, InverseOfAffineMatricesGivesIdentity)
{
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int n = 0; n < 50; ++n)
    {
        const WzGeMatrix3d m = randomAffine(rng);
        // Inverse entries grow with 1/det, so a nearly singular matrix would lose too many digits
        // for the 1e-9 comparisons below.
        if (std::fabs(m.det()) < 1e-3)
            continue;
        EXPECT_TRUE((m * m.inverse()).isEqualTo(WzGeMatrix3d::kIdentity, WzGeTolerance(1e-9, 1e-9)));
        // Both product orders are checked, as a wrong translation part could otherwise slip
        // through on one side.
        EXPECT_TRUE((m.inverse() * m).isEqualTo(WzGeMatrix3d::kIdentity, WzGeTolerance(1e-9, 1e-9)));
        WzGeMatrix3d inPlace = m;
        inPlace.invert();
        EXPECT_TRUE(inPlace.isEqualTo(m.inverse(), kTight));
        // A point goes there and back.
        const WzGePoint3d p(1.5, -2.0, 3.25);
        EXPECT_TRUE(m.inverse().multiplyPoint(m.multiplyPoint(p)).isEqualTo(p, WzGeTolerance(1e-9, 1e-9)));
    }
}

TEST(GeMatrix3d, SingularMatrices)
{
    // Determinant 1e-301 is below the limit; exactly 1e-300 is inverted.
    WzGeMatrix3d m;
    // The other two diagonal entries are 1, so the determinant equals this entry.
    m.entry[0][0] = 1e-301;
    m.entry[0][3] = 5.0;
    {
        ScopedReturningHandler h;
        EXPECT_TRUE(m.inverse().isEqualTo(WzGeMatrix3d::kIdentity, WzGeSettings::zeroTolerance));
        WzGeMatrix3d inPlace = m;
        inPlace.invert();
        EXPECT_TRUE(inPlace.isEqualTo(WzGeMatrix3d::kIdentity, WzGeSettings::zeroTolerance));
        // One code for inverse() and one for invert(): each failing call reports exactly once.
        EXPECT_EQ(h.codes(), (Codes{eDegenerateGeometry, eDegenerateGeometry}));
    }
    // The handler went out of scope with the block above, so the same call now throws.
    try
    {
        m.inverse();
        FAIL() << "expected WzError";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eDegenerateGeometry);
        EXPECT_TRUE(e.description() == u"Degenerate geometry");
    }
    m.entry[0][0] = 1e-300;
    const WzGeMatrix3d inv = m.inverse();
    EXPECT_DOUBLE_EQ(inv.entry[0][0], 1e300);
    // The inverse translation is -(1e300 * 5), which still fits in a double, whose largest value
    // is about 1.8e308.
    EXPECT_DOUBLE_EQ(inv.entry[0][3], -5e300);

    // Two equal columns: singular; a NaN entry is reported as invalid input.
    WzGeMatrix3d s;
    s.entry[0][1] = 1.0;
    // Column 1 becomes (1, 0, 0), the same as column 0, so the determinant is exactly 0.
    s.entry[1][1] = 0.0;
    EXPECT_TRUE(s.isSingular());
    WzGeMatrix3d bad;
    // Comparisons with NaN are false, so a test of the form |det| < limit alone would let this
    // matrix through.
    bad.entry[1][1] = std::nan("");
    ScopedReturningHandler h;
    EXPECT_TRUE(bad.inverse().isEqualTo(WzGeMatrix3d::kIdentity, WzGeSettings::zeroTolerance));
    EXPECT_EQ(h.codes(), Codes{eInvalidInput});
}

TEST(GeMatrix3d, InverseIgnoresPerspectiveRow)
{
    WzGeMatrix3d m;
    m.entry[3][0] = 0.5;
    m.entry[3][3] = 2.0;
    m.entry[0][3] = 1.0;
    EXPECT_TRUE(m.isPerspective());
    const WzGeMatrix3d inv = m.inverse();
    // The bottom row is replaced by 0, 0, 0, 1 instead of being inverted, so for a perspective
    // matrix the result is not a true inverse.
    EXPECT_EQ(inv.entry[3][0], 0.0);
    EXPECT_EQ(inv.entry[3][3], 1.0);
    EXPECT_EQ(inv.entry[0][3], -1.0);
    // The perspective division of a point transform.
    WzGeMatrix3d half;
    half.entry[3][3] = 2.0;
    // The homogeneous coordinate comes out as 2, and dividing (2, 4, 6) by it gives (1, 2, 3).
    EXPECT_TRUE(half.multiplyPoint({2, 4, 6}).isEqualTo({1, 2, 3}));
}

TEST(GeMatrix3d, Rotation)
{
    // An angle of 5e-11 counts as zero. Its sine is not zero, so without that rule the
    // off-diagonal entries would fail the comparison at zeroTolerance.
    const WzGeMatrix3d tiny = WzGeMatrix3d::rotation(5e-11, {1, 2, 3}, {4, 5, 6});
    EXPECT_TRUE(tiny.isEqualTo(WzGeMatrix3d::kIdentity, WzGeSettings::zeroTolerance));
    {
        ScopedReturningHandler h;
        // A finite angle can be refused too: near 2e10 neighbouring doubles are about 4e-6 apart,
        // so little of the direction within a turn is left.
        EXPECT_TRUE(WzGeMatrix3d::rotation(2e10, {0, 0, 1}).isEqualTo(WzGeMatrix3d::kIdentity));
        EXPECT_TRUE(WzGeMatrix3d::rotation(std::nan(""), {0, 0, 1}).isEqualTo(WzGeMatrix3d::kIdentity));
        EXPECT_TRUE(WzGeMatrix3d::rotation(INFINITY, {0, 0, 1}).isEqualTo(WzGeMatrix3d::kIdentity));
        EXPECT_EQ(h.codes(), (Codes{eInvalidInput, eInvalidInput, eInvalidInput}));
    }
    EXPECT_THROW(WzGeMatrix3d::rotation(2e10, {0, 0, 1}), WzError);

    // A third of a turn about (1, 1, 1) cycles the axes; about Z around a centre.
    const WzGeMatrix3d r = WzGeMatrix3d::rotation(2 * kPi / 3, {1, 1, 1});
    EXPECT_TRUE(r.multiplyPoint({1, 0, 0}).isEqualTo({0, 1, 0}, kTight));
    EXPECT_TRUE(r.multiplyPoint({0, 0, 1}).isEqualTo({1, 0, 0}, kTight));
    // Relative to the centre the point is (1, 0, 5). The quarter turn makes it (0, 1, 5), and
    // adding the centre back gives (1, 1, 5). The axis has length 2, so it must be normalised
    // first.
    EXPECT_TRUE(WzGeMatrix3d::rotation(kPi / 2, {0, 0, 2}, {1, 0, 0}).multiplyPoint({2, 0, 5})
                    .isEqualTo({1, 1, 5}, kTight));
    // Counter-clockwise seen from the tip of the axis, also for a negative axis.
    EXPECT_TRUE(WzGeMatrix3d::rotation(kPi / 2, {0, 0, -1}).multiplyPoint({1, 0, 0})
                    .isEqualTo({0, -1, 0}, kTight));
    EXPECT_TRUE(WzGeMatrix3d::rotation(0.7, {3, -1, 2}, {1, 2, 3}).isUniScaledOrtho());
    EXPECT_NEAR(WzGeMatrix3d::rotation(0.7, {3, -1, 2}).det(), 1.0, 1e-14);
}

TEST(GeMatrix3d, OrthonormalFrames)
{
    // Several normals are not unit length, and some lie close to the Z axis or point against it;
    // the frame must come out orthonormal for each.
    const WzGeVector3d normals[] = {{0, 0, 1}, {0, 0, -3}, {1, 0, 0}, {0.01, 0.01, 1},
                                    {0.02, 0, 1}, {1, 2, 3}, {-5, 0.5, -0.1}};
    for (const auto& n : normals)
    {
        SCOPED_TRACE(testing::Message() << n.x << "," << n.y << "," << n.z);
        const WzGeMatrix3d p = WzGeMatrix3d::planeToWorld(n);
        const WzGeVector3d x = p.getCsXAxis(), y = p.getCsYAxis(), z = p.getCsZAxis();
        EXPECT_NEAR(x.length(), 1.0, 1e-15);
        EXPECT_NEAR(y.length(), 1.0, 1e-15);
        EXPECT_TRUE(z.isEqualTo(n.normal(), kTight));
        EXPECT_NEAR(x.dotProduct(y), 0.0, 1e-15);
        EXPECT_NEAR(x.dotProduct(z), 0.0, 1e-15);
        EXPECT_TRUE(x.crossProduct(y).isEqualTo(z, kTight)); // right-handed
        // With z fixed by the normal and x by perpVector(), right-handedness leaves only one
        // possible y. Code that relies on perpVector() agreeing with this frame depends on this
        // check.
        EXPECT_TRUE(x.isEqualTo(n.perpVector(), kTight));
        EXPECT_TRUE(p.isUniScaledOrtho());
        EXPECT_FALSE(p.isSingular());
        EXPECT_TRUE((WzGeMatrix3d::worldToPlane(n) * p).isEqualTo(WzGeMatrix3d::kIdentity, kTight));
    }
    // A zero normal has no direction to build a frame from, and no handler is active, so the call
    // throws.
    EXPECT_THROW(WzGeMatrix3d::planeToWorld({0, 0, 0}), WzError);
}

TEST(GeMatrix3d, CoordinateSystemsScalingAndMirroring)
{
    const WzGePoint3d o(1, 2, 3);
    // The world axes turned a quarter about Z, so swapped rows and columns would show up.
    const WzGeVector3d x(0, 1, 0), y(-1, 0, 0), z(0, 0, 1);
    WzGeMatrix3d cs;
    cs.setCoordSystem(o, x, y, z);
    WzGePoint3d o2;
    WzGeVector3d x2, y2, z2;
    cs.getCoordSystem(o2, x2, y2, z2);
    EXPECT_TRUE(o2.isEqualTo(o) && x2.isEqualTo(x) && y2.isEqualTo(y) && z2.isEqualTo(z));
    EXPECT_TRUE(cs.translation().isEqualTo({1, 2, 3}));

    // Aligning the world frame onto cs is cs itself; the reverse is its inverse.
    const WzGeMatrix3d a = WzGeMatrix3d::alignCoordSys(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis,
                                                       WzGeVector3d::kYAxis, WzGeVector3d::kZAxis, o, x, y, z);
    EXPECT_TRUE(a.isEqualTo(cs, kTight));
    const WzGeMatrix3d b = WzGeMatrix3d::alignCoordSys(o, x, y, z, WzGePoint3d::kOrigin, WzGeVector3d::kXAxis,
                                                       WzGeVector3d::kYAxis, WzGeVector3d::kZAxis);
    // (1, 3, 3) is the origin o plus one step along x, so in the target frame it becomes (1, 0,
    // 0).
    EXPECT_TRUE(b.multiplyPoint({1, 3, 3}).isEqualTo({1, 0, 0}, kTight));

    WzGeMatrix3d s;
    s.setToScaling(2.0, {1, 1, 1});
    EXPECT_TRUE(s.multiplyPoint({2, 2, 2}).isEqualTo({3, 3, 3}));
    s.setToScaling(WzGeScale3d(1, 2, 3), {1, 1, 1});
    // Each offset from the centre is 1, so the factors 1, 2, 3 give 1+1, 1+2 and 1+3.
    EXPECT_TRUE(s.multiplyPoint({2, 2, 2}).isEqualTo({2, 3, 4}));
    // With unequal axes scale() reports the largest factor.
    EXPECT_DOUBLE_EQ(s.scale(), 3.0);
    EXPECT_TRUE(s.isScaledOrtho());
    EXPECT_FALSE(s.isUniScaledOrtho());

    // Mirroring through a point maps p to 2c - p: 2*1 - 3 = -1 in x, and 0 - 1 = -1 in y and z.
    EXPECT_TRUE(WzGeMatrix3d::mirroring(WzGePoint3d(1, 0, 0)).multiplyPoint({3, 1, 1}).isEqualTo({-1, -1, -1}));

    WzGeMatrix3d t;
    t.setToTranslation({1, 2, 3});
    EXPECT_TRUE(t.multiplyPoint({0, 0, 0}).isEqualTo({1, 2, 3}));
    // Vectors are directions, so the translation column must not affect them.
    EXPECT_TRUE(t.multiplyVector({1, 0, 0}).isEqualTo({1, 0, 0}));
    EXPECT_TRUE(WzGeMatrix3d::translation(WzGeVector3d(1, 2, 3)).isEqualTo(t));
}

TEST(GeMatrix3d, ProductOrderTransposeAndSnap)
{
    WzGeMatrix3d t, r;
    t.setToTranslation({1, 0, 0});
    r.setToRotation(kPi / 2, WzGeVector3d::kZAxis);
    // a b applies b first.
    EXPECT_TRUE((t * r).multiplyPoint({1, 0, 0}).isEqualTo({1, 1, 0}, kTight));
    WzGeMatrix3d m = r;
    m.preMultBy(t);
    EXPECT_TRUE(m.isEqualTo(t * r));
    m = r;
    m.postMultBy(t);
    EXPECT_TRUE(m.isEqualTo(r * t));
    m = t;
    // The destination is also both factors, so the product must be complete before any entry is
    // overwritten. The two shifts add up to 2.
    m.setToProduct(m, m);
    EXPECT_TRUE(m.translation().isEqualTo({2, 0, 0}));

    WzGeMatrix3d tr = t.transpose();
    // Transposing moves the translation from the last column to the bottom row.
    EXPECT_EQ(tr.entry[3][0], 1.0);
    tr.transposeIt();
    EXPECT_TRUE(tr.isEqualTo(t, WzGeSettings::zeroTolerance));

    WzGeMatrix3d snap;
    snap.entry[0][1] = 1e-10;
    snap.entry[0][2] = 2e-10;
    snap.snapToZero();
    EXPECT_EQ(snap.entry[0][1], 0.0);
    // The snapping limit lies between the two values: 1e-10 is cleared and 2e-10 is kept.
    EXPECT_EQ(snap.entry[0][2], 2e-10);
}

TEST(GeMatrix3d, FiniteOnlyWithEveryEntryFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double max = std::numeric_limits<double>::max();
    WzGeMatrix3d big;
    // Adding just two of these entries overflows to -infinity, so a finiteness check that sums the
    // entries would wrongly reject this matrix.
    for (auto& row : big.entry)
        for (double& v : row) v = -max;  // differences of the largest values stay 0
    big.entry[2][3] = -0.0;
    big.entry[1][1] = std::numeric_limits<double>::denorm_min();
    EXPECT_TRUE(WzGeMatrix3d().isFinite());
    EXPECT_TRUE(big.isFinite());
    for (const double bad : {inf, -inf, nan})
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                // Starting from a fresh copy leaves one bad entry at a time, so a check that skips
                // any of the 16 positions fails.
                WzGeMatrix3d m = big;
                m.entry[i][j] = bad;
                EXPECT_FALSE(m.isFinite()) << bad << " at " << i << "," << j;
            }
}

TEST(GeMatrix2d, Transforms)
{
    WzGeMatrix2d m;
    m.setToRotation(kPi / 2, {1, 0});
    // About (1, 0) the offset (1, 0) turns into (0, 1), and adding the centre gives (1, 1).
    EXPECT_TRUE(m.multiplyPoint({2, 0}).isEqualTo({1, 1}));
    EXPECT_TRUE(m.multiplyVector({1, 0}).isEqualTo({0, 1}));
    EXPECT_TRUE(m.isUniScaledOrtho());
    m.setToScaling(2.0, {1, 1});
    EXPECT_TRUE(m.multiplyPoint({2, 2}).isEqualTo({3, 3}));
    m.setToTranslation({1, -1});
    WzGePoint2d p(0, 0);
    p.transformBy(m);
    EXPECT_TRUE(p.isEqualTo({1, -1}));

    // The axes are stored with their lengths 3 and 4, not normalised, so scale() returns 4 and the
    // scaling is not uniform.
    m.setCoordSystem({5, 6}, {3, 0}, {0, 4});
    EXPECT_DOUBLE_EQ(m.scale(), 4.0);
    EXPECT_FALSE(m.isUniScaledOrtho());
    WzGePoint2d o;
    WzGeVector2d x, y;
    m.getCoordSystem(o, x, y);
    EXPECT_TRUE(o.isEqualTo({5, 6}) && x.isEqualTo({3, 0}) && y.isEqualTo({0, 4}));

    WzGeMatrix2d r, t;
    r.setToRotation(kPi / 2, {0, 0});
    t.setToTranslation({1, 0});
    EXPECT_TRUE((t * r).multiplyPoint({1, 0}).isEqualTo({1, 1}));

    ScopedReturningHandler h;
    // m still holds the frame set above, so the comparison proves that a refused angle resets it
    // to identity.
    m.setToRotation(std::nan(""), {0, 0});
    EXPECT_TRUE(m.isEqualTo(WzGeMatrix2d::kIdentity, WzGeSettings::zeroTolerance));
    EXPECT_EQ(h.codes(), Codes{eInvalidInput});
}

TEST(GeMatrix2d, InverseAndSingular)
{
    WzGeMatrix2d m;
    // The determinant is 1*0.5 - (-3)*2 = 6.5, well away from singular.
    m.setCoordSystem({5, -2}, {1, 2}, {-3, 0.5});
    const WzGeMatrix2d inv = m.inverse();
    EXPECT_TRUE((m * inv).isEqualTo(WzGeMatrix2d::kIdentity, kTight));
    EXPECT_TRUE((inv * m).isEqualTo(WzGeMatrix2d::kIdentity, kTight));

    WzGeMatrix2d s;
    // The second axis is twice the first, so the determinant is 1*4 - 2*2 = 0. The 2D inverse
    // reports eInvalidInput here, whereas the 3D one reports eDegenerateGeometry.
    s.setCoordSystem({1, 1}, {1, 2}, {2, 4});
    {
        ScopedReturningHandler h;
        EXPECT_TRUE(s.inverse().isEqualTo(WzGeMatrix2d::kIdentity, WzGeSettings::zeroTolerance));
        EXPECT_EQ(h.codes(), Codes{eInvalidInput});
    }
    EXPECT_THROW(s.inverse(), WzError);
}

TEST(GeMatrix2d, EqualityComparesTranslationWithVectorTolerance)
{
    WzGeMatrix2d a, b;
    b.setToTranslation({0.5, 0});
    // The first tolerance value governs the translation, and a difference equal to it still
    // passes. The second has no effect on this shift: 0.0 does not reject it and 1.0 does not
    // rescue it.
    EXPECT_TRUE(a.isEqualTo(b, WzGeTolerance(0.5, 0.0)));
    EXPECT_FALSE(a.isEqualTo(b, WzGeTolerance(0.49, 1.0)));
}
}
