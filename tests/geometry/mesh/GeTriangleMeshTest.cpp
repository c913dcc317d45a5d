#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/mesh/WzGeTriangleMesh.h"

namespace
{
using Points = WzArray<WzGePoint3d>;

void addTriangle(Points& list, const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c)
{
    list.append(a);
    list.append(b);
    list.append(c);
}

// A tetrahedron in a general position whose triangles run counter-clockwise
// seen from outside; every triangle stores its own copies of the corners.
struct Tetrahedron
{
    WzGePoint3d a{0.3, -1.2, 0.7}, b{2.9, 0.4, 0.1}, c{0.8, 2.6, -0.5}, d{1.1, 0.5, 3.3};
    Points outward(int leaveOut = -1) const
    {
        Points list;
        // Outward orientation: the fourth corner lies on the negative side.
        const WzGePoint3d faces[4][3] = {{a, c, b}, {a, b, d}, {b, c, d}, {c, a, d}};
        for (int f = 0; f < 4; ++f)
            if (f != leaveOut) addTriangle(list, faces[f][0], faces[f][1], faces[f][2]);
        return list;
    }
    double volume() const
    {
        const WzGeVector3d u = b - a, v = c - a, w = d - a;
        const double triple = u.x * (v.y * w.z - v.z * w.y) - u.y * (v.x * w.z - v.z * w.x) + u.z * (v.x * w.y - v.y * w.x);
        return std::fabs(triple) / 6.0;
    }
};

Points reversed(const Points& list)
{
    Points out;
    for (Points::size_type i = 0; i < list.length(); i += 3) addTriangle(out, list[i], list[i + 2], list[i + 1]);
    return out;
}
} // namespace

TEST(GeTriangleMeshTest, VolumeOfTetrahedronMatchesTripleProductAndIgnoresReference)
{
    const Tetrahedron t;
    double v = 0.0;
    ASSERT_EQ(geTriangleMeshVolume(t.outward(), v), kGeOk);
    EXPECT_NEAR(v, t.volume(), 1e-12);
    ASSERT_EQ(geTriangleMeshVolume(reversed(t.outward()), v), kGeOk);
    EXPECT_NEAR(v, -t.volume(), 1e-12);
    ASSERT_EQ(geTriangleMeshVolume(t.outward(), v, WzGePoint3d(-40.0, 17.5, 3.25)), kGeOk);
    EXPECT_NEAR(v, t.volume(), 1e-10);
    EXPECT_NEAR(geTetrahedronVolume(WzGePoint3d(1, 0, 0), WzGePoint3d(0, 1, 0), WzGePoint3d(0, 0, 1)), 1.0 / 6.0,
                1e-15);
}

TEST(GeTriangleMeshTest, ClosureOfTetrahedronAndOpenLists)
{
    const Tetrahedron t;
    const WzGeTolerance tol(1e-6, 1e-6);
    bool closed = false;
    ASSERT_EQ(geIsClosedTriangleMesh(t.outward(), closed, tol), kGeOk);
    EXPECT_TRUE(closed);
    // Inverted faces do not change closure.
    ASSERT_EQ(geIsClosedTriangleMesh(reversed(t.outward()), closed, tol), kGeOk);
    EXPECT_TRUE(closed);
    for (int f = 0; f < 4; ++f)
    {
        closed = true;
        ASSERT_EQ(geIsClosedTriangleMesh(t.outward(f), closed, tol), kGeOk);
        EXPECT_FALSE(closed) << f;
    }
    Points two;
    addTriangle(two, t.a, t.b, t.c);
    addTriangle(two, t.c, t.b, t.d);
    closed = true;
    ASSERT_EQ(geIsClosedTriangleMesh(two, closed, tol), kGeOk);
    EXPECT_FALSE(closed);
}

TEST(GeTriangleMeshTest, WeldingRespectsTheTolerance)
{
    const double tp = 1e-3;
    const WzGeTolerance tol(tp, tp);
    const Tetrahedron t;
    // Move the copy of corner d in one triangle by 0.5 tp (welded) and 2 tp
    // (not welded) along an arbitrary direction.
    const WzGeVector3d dir = WzGeVector3d(0.48, -0.6, 0.64); // unit length
    for (const double k : {0.5, 2.0})
    {
        Points list = t.outward();
        list[5] = list[5] + dir * (k * tp); // triangle 1's copy of d
        bool closed = k > 1.0;
        ASSERT_EQ(geIsClosedTriangleMesh(list, closed, tol), kGeOk);
        EXPECT_EQ(closed, k < 1.0) << k;
    }
}

TEST(GeTriangleMeshTest, LargeClosedMeshAcrossManySlabs)
{
    // A closed grid torus-like tube: a triangulated prism band closed into
    // a ring gives several hundred points and so several slabs.
    const int n = 40, m = 6;
    auto at = [&](int i, int j) {
        const double u = 2.0 * 3.14159265358979 * (i % n) / n, w = 2.0 * 3.14159265358979 * (j % m) / m;
        const double r = 5.0 + std::cos(w);
        return WzGePoint3d(r * std::cos(u), r * std::sin(u), std::sin(w));
    };
    Points list;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            addTriangle(list, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            addTriangle(list, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    bool closed = false;
    ASSERT_EQ(geIsClosedTriangleMesh(list, closed, WzGeTolerance(1e-6, 1e-6)), kGeOk);
    EXPECT_TRUE(closed);
    double v = 0.0;
    ASSERT_EQ(geTriangleMeshVolume(list, v), kGeOk);
    EXPECT_GT(std::fabs(v), 1.0);
    // Drop one triangle: open.
    Points open;
    for (Points::size_type i = 3; i < list.length(); ++i) open.append(list[i]);
    ASSERT_EQ(geIsClosedTriangleMesh(open, closed, WzGeTolerance(1e-6, 1e-6)), kGeOk);
    EXPECT_FALSE(closed);
}

TEST(GeTriangleMeshTest, DegenerateLists)
{
    const Tetrahedron t;
    Points seven = t.outward();
    seven.setLogicalLength(7);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Points withNan = t.outward();
    withNan[4] = WzGePoint3d(nan, 0.0, 0.0);
    Points withInf = t.outward();
    withInf[0] = WzGePoint3d(0.0, std::numeric_limits<double>::infinity(), 0.0);
    // All points within 2 tp along the longest axis and tp above the slab width.
    Points tiny;
    addTriangle(tiny, WzGePoint3d(0, 0, 0), WzGePoint3d(1e-4, 0, 0), WzGePoint3d(0, 1e-4, 0));
    const Points* lists[] = {&seven, &withNan, &withInf, nullptr};
    for (const Points* list : lists)
    {
        const Points empty;
        const Points& l = list ? *list : empty;
        double v = 42.0;
        bool closed = true;
        EXPECT_EQ(geTriangleMeshVolume(l, v), kGeDegenerate);
        EXPECT_EQ(v, 42.0);
        EXPECT_EQ(geIsClosedTriangleMesh(l, closed, WzGeTolerance()), kGeDegenerate);
        EXPECT_TRUE(closed);
    }
    bool closed = false;
    EXPECT_EQ(geIsClosedTriangleMesh(tiny, closed, WzGeTolerance(1e-3, 1e-3)), kGeDegenerate);
    EXPECT_FALSE(closed);
}
