/*
 * Pins the 2D and 3D vector and point classes to exact numbers: tolerance limits, length,
 * normalisation, direction tests, angles, perpendicular vectors and rotation. Each test builds its
 * own values, so their order does not matter. Errors are observed in two ways: while a
 * ScopedReturningHandler is in scope, codes are recorded and the failing call returns; without
 * one, the call throws WzError. Calls that take a WzGeStatus report through it instead.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/errors/WzError.h"

namespace
{

TEST(GeTolerance, DefaultsAreTheDoubleNearestToOneTenBillionth)
{
    // Comparing bit patterns demands this very double; EXPECT_DOUBLE_EQ would also accept
    // neighbours a few units in the last place away.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(WzGeSettings::defaultTolerance.vectorValue),
              0x3DDB7CDFD9D7BDBBull);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(WzGeSettings::defaultTolerance.pointValue),
              0x3DDB7CDFD9D7BDBBull);
    EXPECT_EQ(WzGeSettings::zeroTolerance.vectorValue, 0.0);
    EXPECT_EQ(WzGeSettings::zeroTolerance.pointValue, 0.0);
}

// A value equal to the tolerance passes every tolerance test; one just beyond fails.
TEST(GeTolerance, ValueEqualToTolerancePasses)
{
    // The first value governs vectors, the second points. Both are powers of two, so the
    // differences below are exact and rounding cannot move a case across its limit.
    const WzGeTolerance tol(0.25, 0.5);
    const double justOverP = std::nextafter(0.5, 1.0);
    const double justOverV = std::nextafter(0.25, 1.0);

    EXPECT_TRUE(WzGePoint3d(0, 0, 0).isEqualTo({0.5, 0, 0}, tol));
    EXPECT_FALSE(WzGePoint3d(0, 0, 0).isEqualTo({justOverP, 0, 0}, tol));
    EXPECT_TRUE(WzGePoint2d(0, 0).isEqualTo({0, 0.5}, tol));
    EXPECT_FALSE(WzGePoint2d(0, 0).isEqualTo({0, justOverP}, tol));

    // 3D vectors compare componentwise: each component may differ by the tolerance.
    EXPECT_TRUE(WzGeVector3d(0, 0, 0).isEqualTo({0.25, -0.25, 0.25}, tol));
    EXPECT_FALSE(WzGeVector3d(0, 0, 0).isEqualTo({0.25, 0, justOverV}, tol));
    // 2D vectors compare by the Euclidean length of the difference.
    EXPECT_TRUE(WzGeVector2d(0, 0).isEqualTo({0.25, 0}, tol));
    // The length is sqrt(0.125), about 0.354, above 0.25, although each component alone is within
    // the tolerance and would pass the 3D rule.
    EXPECT_FALSE(WzGeVector2d(0, 0).isEqualTo({0.25, 0.25}, tol));

    EXPECT_TRUE(WzGeVector3d(0.25, 0, 0).isZeroLength(tol));
    EXPECT_FALSE(WzGeVector3d(justOverV, 0, 0).isZeroLength(tol));
    EXPECT_TRUE(WzGeVector2d(0, 0.25).isZeroLength(tol));
    // The dot product is 3 * 4 + 4 * (-2.9375) = 0.25, exactly the vector tolerance.
    EXPECT_TRUE(WzGeVector2d(3, 4).isPerpendicularTo({4, -3 + 0.25 / 4}, tol));
}

TEST(GeTolerance, ZeroToleranceTreatsOnlyExactZeroAsZero)
{
    // Passes only if the comparison is "not greater than"; a strict "less than" would reject the
    // zero vector here.
    EXPECT_TRUE(WzGeVector3d(0, 0, 0).isZeroLength(WzGeSettings::zeroTolerance));
    EXPECT_FALSE(WzGeVector3d(0, 0, 1e-100).isZeroLength(WzGeSettings::zeroTolerance));
    EXPECT_FALSE(WzGePoint3d(0, 0, 0).isEqualTo({0, 1e-100, 0}, WzGeSettings::zeroTolerance));
}

TEST(GeVector, LengthDoesNotOverflow)
{
    // Squaring 1e300 overflows to infinity, so a plain root of the sum of squares fails. Dividing
    // the result by 1e300 makes the 1e-15 bound meaningful.
    EXPECT_NEAR(WzGeVector3d(1e300, 1e300, 1e300).length() / 1e300, std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(WzGeVector2d(-1e308, 1e308).length() / 1e308, std::sqrt(2.0), 1e-15);
    EXPECT_EQ(WzGeVector3d().length(), 0.0);
    EXPECT_EQ(WzGeVector2d().length(), 0.0);
    EXPECT_DOUBLE_EQ(WzGeVector3d(2, -3, 6).length(), 7.0);
}

TEST(GeVector, NormalizingAZeroVectorReportsInvalidInput)
{
    {
        ScopedReturningHandler h;
        WzGeVector3d v(0, 0, 1e-11);
        v.normalize();
        // The length 1e-11 is under the default tolerance of about 1e-10: the error is reported,
        // the call returns and the vector keeps its value.
        EXPECT_EQ(h.codes(), Codes{eInvalidInput});
        EXPECT_EQ(v.z, 1e-11);
        EXPECT_EQ(WzGeVector3d(0, 0, 1e-11).normal().z, 1e-11);
        WzGeVector2d w(1e-11, 0);
        w.normalize();
        EXPECT_EQ(w.x, 1e-11);
        // Codes accumulate over the handler's life: one each from normalize(), normal() and the 2D
        // normalize().
        EXPECT_EQ(h.codes().size(), 3u);
    }
    // The status form never calls the handler.
    {
        ScopedReturningHandler h;
        WzGeStatus st = kGeOk;
        WzGeVector3d v(0, 0, 1e-11);
        v.normalize(WzGeSettings::defaultTolerance, st);
        EXPECT_EQ(st, kGeThisZero);
        EXPECT_TRUE(h.codes().empty());
        WzGeVector3d u(0, 3, 4);
        // st still holds kGeThisZero from the call above, so success has to write kGeOk and not
        // merely leave the status alone.
        u.normalize(WzGeSettings::defaultTolerance, st);
        EXPECT_EQ(st, kGeOk);
        EXPECT_DOUBLE_EQ(u.y, 0.6);
    }
    // The default handler throws WzError 5.
    try
    {
        WzGeVector3d(0, 0, 0).normal();
        FAIL() << "expected WzError";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidInput);
        EXPECT_TRUE(e.description() == u"Invalid input");
    }
}

TEST(GeVector, NormalizeGetLengthAndSetLength)
{
    WzGeVector3d v(0, 0, 1e-301);
    // At or below the given limit the returned length is 0, not 1e-301, and the vector is left as
    // it was.
    EXPECT_EQ(v.normalizeGetLength(1e-300), 0.0);
    EXPECT_EQ(v.z, 1e-301);
    WzGeVector3d w(3, 0, 4);
    EXPECT_DOUBLE_EQ(w.normalizeGetLength(), 5.0);
    EXPECT_DOUBLE_EQ(w.x, 0.6);
    // w is already (0.6, 0, 0.8) after the call above, so length 10 gives z = 8.
    w.setLength(10.0);
    EXPECT_DOUBLE_EQ(w.z, 8.0);
    // A vector not longer than 1e-300 is only multiplied.
    WzGeVector3d tiny(1e-301, 0, 0);
    tiny.setLength(2.0);
    EXPECT_EQ(tiny.x, 2e-301);
}

// Expected answers for one ordered pair under the default tolerance; status is what the status
// form of isParallelTo sets.
struct DirectionCase
{
    WzGeVector3d a, b;
    bool parallel, codirectional, perpendicular;
    WzGeStatus status;
};

TEST(GeVector, DirectionTests3d)
{
    // In these rows a zero vector is perpendicular to its partner and parallel only to another
    // zero vector. If both are zero, the first one is reported. A sideways part of 1e-11 is
    // ignored, one of 1e-9 is not.
    const DirectionCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}, true, true, true, kGeThisZero},
        {{0, 0, 0}, {1, 0, 0}, false, false, true, kGeThisZero},
        {{1, 0, 0}, {0, 0, 0}, false, false, true, kGeArgZero},
        {{1, 0, 0}, {-1, 0, 0}, true, false, false, kGeOk},
        {{2, 0, 0}, {5, 0, 0}, true, true, false, kGeOk},
        {{1, 1e-11, 0}, {1, 0, 0}, true, true, false, kGeOk},
        {{1, 1e-9, 0}, {1, 0, 0}, false, false, false, kGeOk},
        {{1, 0, 0}, {0, 3, 0}, false, false, true, kGeOk},
        {{1e-9, 1, 0}, {1, 0, 0}, false, false, false, kGeOk},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z << " / " << c.b.x << ","
                                        << c.b.y << "," << c.b.z);
        EXPECT_EQ(c.a.isParallelTo(c.b), c.parallel);
        EXPECT_EQ(c.a.isCodirectionalTo(c.b), c.codirectional);
        EXPECT_EQ(c.a.isPerpendicularTo(c.b), c.perpendicular);
        // No row expects this starting value, so a call that leaves the status unset fails.
        WzGeStatus st = kGeDegenerate;
        EXPECT_EQ(c.a.isParallelTo(c.b, WzGeSettings::defaultTolerance, st), c.parallel);
        EXPECT_EQ(st, c.status);
    }
}

TEST(GeVector, DirectionTests2d)
{
    EXPECT_TRUE(WzGeVector2d(0, 0).isParallelTo({0, 0}));
    EXPECT_TRUE(WzGeVector2d(1, 1).isParallelTo({-2, -2}));
    EXPECT_FALSE(WzGeVector2d(1, 1).isCodirectionalTo({-2, -2}));
    EXPECT_TRUE(WzGeVector2d(1, 1).isCodirectionalTo({2, 2}));
    WzGeStatus st = kGeOk;
    EXPECT_FALSE(WzGeVector2d(0, 0).isParallelTo({1, 0}, WzGeSettings::defaultTolerance, st));
    EXPECT_EQ(st, kGeThisZero);
    EXPECT_FALSE(WzGeVector2d(1, 0).isParallelTo({0, 0}, WzGeSettings::defaultTolerance, st));
    EXPECT_EQ(st, kGeArgZero);
    // A zero and a non-zero vector: the plain test reports invalid input.
    EXPECT_THROW(WzGeVector2d(0, 0).isParallelTo({1, 0}), WzError);
    // Declared only after the EXPECT_THROW above, since errors return instead of throwing while it
    // is in scope.
    ScopedReturningHandler h;
    WzGeVector2d(1, 0).isCodirectionalTo({0, 0});
    EXPECT_EQ(h.codes(), Codes{eInvalidInput});
}

TEST(GeVector, Angles2d)
{
    // Angles run from 0 up to 2 pi, so (1, -1) gives 7 pi / 4. A tiny positive x counts as
    // vertical and, with y not positive, gives 3 pi / 2, as the zero vector does; a tiny negative
    // x still gives pi.
    const struct
    {
        WzGeVector2d v;
        double angle;
    } cases[] = {
        {{1, 0}, 0.0},       {{0, 1}, kPi / 2},          {{-1, 0}, kPi},
        {{0, -1}, 3 * kPi / 2}, {{0, 0}, 3 * kPi / 2}, {{1, -1}, 7 * kPi / 4},
        {{-1e-11, 0}, kPi}, {{1e-11, 0}, 3 * kPi / 2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.v.angle(), c.angle) << c.v.x << "," << c.v.y;

    // The cosine of 1e-20 rounds to 1, so an arc cosine of the dot product would return 0.
    EXPECT_DOUBLE_EQ(WzGeVector2d(1, 0).angleTo({1, 1e-20}), 1e-20);
    EXPECT_EQ(WzGeVector2d(1, 0).angleTo({-3, 0}), kPi);
    // Without a reference axis the angle is unsigned: pi / 2, not 3 pi / 2.
    EXPECT_DOUBLE_EQ(WzGeVector2d(1, 0).angleTo({0, -2}), kPi / 2);
    EXPECT_THROW(WzGeVector2d(1, 0).angleTo({0, 0}), WzError);
    // A tiny but non-zero vector still normalises against the zero tolerance.
    EXPECT_DOUBLE_EQ(WzGeVector2d(1, 0).angleTo({0, 1e-200}), kPi / 2);
    // Small angles and angles near pi keep their relative precision.
    for (double a : {1e-12, 3e-9, 2e-6})
        for (double base : {0.3, 2.0, -1.1})
        {
            const WzGeVector2d u(std::cos(base), std::sin(base));
            const WzGeVector2d v(std::cos(base + a), std::sin(base + a));
            EXPECT_NEAR(u.angleTo(v), a, 4e-16);
            EXPECT_NEAR(u.angleTo(-v), kPi - a, 1e-15);
        }
}

TEST(GeVector, Angles3d)
{
    // Unlike the 2D form, a vector under the default tolerance yields 0 here and no error.
    EXPECT_EQ(WzGeVector3d(1, 0, 0).angleTo({0, 0, 1e-11}), 0.0);
    EXPECT_DOUBLE_EQ(WzGeVector3d(1, 0, 0).angleTo({0, 1, 0}), kPi / 2);
    EXPECT_DOUBLE_EQ(WzGeVector3d(1, 0, 0).angleTo({-1, 1e-20, 0}), kPi);
    // The third vector fixes the turning sense: counter-clockwise about +Z, from +X to -Y is three
    // quarter turns.
    EXPECT_DOUBLE_EQ(WzGeVector3d(1, 0, 0).angleTo({0, -1, 0}, {0, 0, 1}), 3 * kPi / 2);
    EXPECT_DOUBLE_EQ(WzGeVector3d(1, 0, 0).angleTo({0, 1, 0}, {0, 0, 1}), kPi / 2);
}

TEST(GeVector, OrthoVectorRule)
{
    // With x and y of the unit vector both below 1/64 in size, the result is Y cross v, otherwise
    // Z cross v, normalised. For (0.02, 0, 1), x stays near 0.019996, so Z cross v gives (0, 1,
    // 0).
    const struct
    {
        WzGeVector3d v, expected;
    } cases[] = {
        {{0, 0, 5}, {1, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}},
        {{0.02, 0, 1}, {0, 1, 0}},
        // Compared after normalisation: 0.015625 / |v| is below 1/64.
        {{0.015625, 0, 1}, WzGeVector3d(1, 0, -0.015625).normal()},
        {{0.01, 0.01, 1}, WzGeVector3d(1, 0, -0.01).normal()},
    };
    for (const auto& c : cases)
    {
        // Starts with values no case expects, so a component left unwritten shows up.
        WzGeVector3d r(9, 9, 9);
        WzGeSettings::defaultOrthoVector(c.v, r);
        EXPECT_TRUE(r.isEqualTo(c.expected, WzGeTolerance(1e-15, 1e-15)))
            << r.x << "," << r.y << "," << r.z;
        EXPECT_TRUE(c.v.perpVector().isEqualTo(r, WzGeTolerance(1e-15, 1e-15)));
        EXPECT_NEAR(r.dotProduct(c.v), 0.0, 1e-15);
    }
    try
    {
        WzGeVector3d(0, 0, 0).perpVector();
        FAIL() << "expected WzError";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidInput);
    }
}

TEST(GeVector, OrthoProjectAndRotate)
{
    // The normal's length of 7 must not matter: only the part along Z is removed.
    const WzGeVector3d p = WzGeVector3d(1, 2, 3).orthoProject({0, 0, 7});
    EXPECT_TRUE(p.isEqualTo({1, 2, 0}));
    WzGeVector3d v(1, 0, 0);
    v.rotateBy(kPi / 2, {0, 0, 1});
    EXPECT_TRUE(v.isEqualTo({0, 1, 0}));
    WzGePoint3d q(2, 0, 0);
    // The offset from the centre (1, 0, 0) turns from (1, 0, 0) to (-1, 0, 0), which lands on the
    // origin. The comparison uses a tolerance because the sine of kPi is not exactly 0.
    q.rotateBy(kPi, {0, 0, 1}, {1, 0, 0});
    EXPECT_TRUE(q.isEqualTo({0, 0, 0}));
    WzGeVector2d w(1, 0);
    w.rotateBy(kPi / 2);
    EXPECT_TRUE(w.isEqualTo({0, 1}));
    WzGePoint2d r(2, 0);
    r.rotateBy(kPi / 2, {1, 0});
    EXPECT_TRUE(r.isEqualTo({1, 1}));
}
}
