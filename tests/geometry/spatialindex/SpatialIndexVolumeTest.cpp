// The plane-bounded query volume: a frustum against boxes in closed form, in an
// odd placement, degenerate frusta, transformation and copies, and spatial-index
// queries through volumes against a brute-force scan.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/spatialindex/WzSiExtent3d.h"
#include "geometry/spatialindex/WzSiShapes.h"
#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "geometry/spatialindex/WzSiVolume.h"

namespace
{
const WzGeTolerance kExact(0, 0);

WzGeExtents3d vBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return WzGeExtents3d(WzGePoint3d(x0, y0, z0), WzGePoint3d(x1, y1, z1));
}

// The square pyramid from the origin along +z whose sides are x = +-z and
// y = +-z (half-angle 45 degrees), through the corners at z = 1.
WzSi::Volume squarePyramid()
{
    WzSi::Volume v;
    const WzGePoint3d corners[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    EXPECT_TRUE(v.setPyramid(WzGePoint3d(0, 0, 0), corners));
    return v;
}

// A rigid motion in no special direction.
WzGeMatrix3d oddMotion()
{
    WzGeMatrix3d r, t;
    WzGeVector3d axis(0.3, -0.8, 0.52);
    axis.normalizeGetLength();
    r.setToRotation(1.137, axis);
    t.setToTranslation(WzGeVector3d(12.5, -7.25, 3.0));
    return t * r;
}

// A small box around a point.
WzGeExtents3d around(const WzGePoint3d& p, double h)
{
    return WzGeExtents3d(p + WzGeVector3d(-h, -h, -h), p + WzGeVector3d(h, h, h));
}

TEST(SpatialIndexVolumeTest, PyramidAgainstBoxesInClosedForm)
{
    const WzSi::Volume v = squarePyramid();
    ASSERT_EQ(v.planes().size(), 4u);
    ASSERT_TRUE(v.isExact());
    struct Case
    {
        const char* what;
        WzGeExtents3d box;
        bool contains, intersects;
    };
    const Case cases[] = {
        {"on the axis, well inside", vBox(-1, -1, 5, 1, 1, 6), true, true},
        {"across the side x = z", vBox(4, -1, 5, 6, 1, 6), false, true},
        {"beside the side x = z by 0.5", vBox(5.5, 0, 5, 6, 0.1, 5), false, false},
        {"in the corner beyond two sides only", vBox(5.2, 5.2, 5, 6, 6, 5), false, false},
        // Every side plane alone has part of this box inside, yet it lies
        // behind the apex: only the solid's own extent tells it apart.
        {"behind the apex, wider than it", vBox(-10, -10, -5, 10, 10, -4), false, false},
        {"holding the apex", vBox(-0.1, -0.1, -0.1, 0.1, 0.1, 0.1), false, true},
        {"a point on an edge ray", vBox(3, 3, 3, 3, 3, 3), true, true},
        {"a point just off that ray", vBox(3, 3.001, 3, 3, 3.001, 3), false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(v.contains(c.box, false, kExact), c.contains) << c.what;
        EXPECT_EQ(v.intersects(c.box, false, kExact), c.intersects) << c.what;
    }
    // A box outside by 0.5 / sqrt(2) from the side plane: met within a larger
    // tolerance, missed within a smaller one.
    const WzGeExtents3d off = vBox(5.5, 0, 5, 6, 0.1, 5);
    EXPECT_TRUE(v.intersects(off, false, WzGeTolerance(0.36, 0.36)));
    EXPECT_FALSE(v.intersects(off, false, WzGeTolerance(0.35, 0.35)));
    // Planar: z is without bound, so what lies behind the apex is met.
    EXPECT_TRUE(v.intersects(vBox(-10, -10, -5, 10, 10, -4), true, kExact));
    EXPECT_FALSE(v.contains(vBox(-10, -10, -5, 10, 10, -4), true, kExact));
}

TEST(SpatialIndexVolumeTest, FrustumInAnOddPlacementAgreesWithItsPointTests)
{
    // A rectangular frustum (aspect 2, not square) moved and turned, with a
    // near and a far cut across its axis, against points placed by the
    // motion: inside points inside, points past each boundary outside.
    const WzGeMatrix3d m = oddMotion();
    const WzGePoint3d apex = m.multiplyPoint(WzGePoint3d(0, 0, 0));
    const WzGeVector3d axis = m.multiplyVector(WzGeVector3d(0, 0, 1));
    WzGePoint3d corners[4] = {{-2, -1, 4}, {2, -1, 4}, {2, 1, 4}, {-2, 1, 4}};
    for (WzGePoint3d& c : corners) c = m.multiplyPoint(c);
    WzSi::Volume f;
    ASSERT_TRUE(f.setPyramid(apex, corners));
    ASSERT_TRUE(f.addPlane(apex + axis * 2.0, axis));
    ASSERT_TRUE(f.addPlane(apex + axis * 10.0, -axis));
    EXPECT_EQ(f.corners().size(), 8u);
    // In the frustum's own frame: at depth z the half-width is z / 2 and the
    // half-height z / 4.
    struct Probe
    {
        WzGePoint3d local;
        bool inside;
    };
    const Probe probes[] = {
        {{0, 0, 6}, true},     {{2.9, 1.4, 6}, true},   {{3.1, 0, 6}, false},   {{0, 1.6, 6}, false},
        {{0, 0, 1.9}, false},  {{0, 0, 2.1}, true},     {{0, 0, 9.9}, true},    {{0, 0, 10.1}, false},
        {{-4.9, -2.4, 9.9}, true}, {{0, 0, -3}, false}, {{-5.1, 0, 10}, false},
    };
    for (const Probe& p : probes)
    {
        const WzGeExtents3d b = around(m.multiplyPoint(p.local), 1e-4);
        EXPECT_EQ(f.intersects(b, false, kExact), p.inside) << p.local.x << " " << p.local.y << " " << p.local.z;
        EXPECT_EQ(f.contains(b, false, kExact), p.inside) << p.local.x << " " << p.local.y << " " << p.local.z;
    }
    // The same frustum built at the origin and moved afterwards answers alike.
    WzGePoint3d local[4] = {{-2, -1, 4}, {2, -1, 4}, {2, 1, 4}, {-2, 1, 4}};
    WzSi::Volume g;
    ASSERT_TRUE(g.setPyramid(WzGePoint3d(0, 0, 0), local));
    ASSERT_TRUE(g.addPlane(WzGePoint3d(0, 0, 2), WzGeVector3d(0, 0, 1)));
    ASSERT_TRUE(g.addPlane(WzGePoint3d(0, 0, 10), WzGeVector3d(0, 0, -1)));
    g.transformBy(m);
    ASSERT_TRUE(g.isExact());
    for (const Probe& p : probes)
    {
        const WzGeExtents3d b = around(m.multiplyPoint(p.local), 1e-4);
        EXPECT_EQ(g.intersects(b, false, kExact), p.inside);
    }
    // A mirror turns the solid over without turning it inside out.
    WzGeMatrix3d mirror;
    mirror.setToMirroring(WzGePoint3d(1, 2, 3));
    std::unique_ptr<WzSiShape> h(f.clone());
    h->transformBy(mirror);
    for (const Probe& p : probes)
    {
        const WzGeExtents3d b = around(mirror.multiplyPoint(m.multiplyPoint(p.local)), 1e-4);
        EXPECT_EQ(h->intersects(b, false, kExact), p.inside);
    }
    // The copy keeps its own planes: the original still answers as before.
    EXPECT_TRUE(f.intersects(around(m.multiplyPoint(WzGePoint3d(0, 0, 6)), 1e-4), false, kExact));
}

TEST(SpatialIndexVolumeTest, DegenerateFrustaMeetEverythingAndContainNothing)
{
    // Corners that give no solid, and non-finite values: the volume must not
    // hide anything from a query.
    const WzGePoint3d apex(0, 0, 0);
    const double nan = std::nan("");
    struct Case
    {
        const char* what;
        WzGePoint3d corners[4];
    };
    const Case cases[] = {
        {"no width", {{1, -1, 4}, {1, -1, 4}, {1, 1, 4}, {1, 1, 4}}},
        {"apex in the corners' plane", {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}},
        {"corners crossed over", {{-1, -1, 4}, {1, 1, 4}, {1, -1, 4}, {-1, 1, 4}}},
        {"not convex", {{-1, -1, 4}, {1, -1, 4}, {0, -0.5, 4}, {-1, 1, 4}}},
        {"a corner at the apex", {{0, 0, 0}, {1, -1, 4}, {1, 1, 4}, {-1, 1, 4}}},
        {"not a number", {{-1, -1, nan}, {1, -1, 4}, {1, 1, 4}, {-1, 1, 4}}},
    };
    const WzGeExtents3d far = vBox(1000, 1000, -1000, 1001, 1001, -999);
    for (const Case& c : cases)
    {
        WzSi::Volume v;
        EXPECT_FALSE(v.setPyramid(apex, c.corners)) << c.what;
        EXPECT_FALSE(v.isExact()) << c.what;
        EXPECT_TRUE(v.intersects(far, false, kExact)) << c.what;
        EXPECT_FALSE(v.contains(vBox(0, 0, 1, 0, 0, 1), false, kExact)) << c.what;
    }
    // A frustum cut to no depth (near and far at one plane) is a flat
    // window: what crosses that plane is met, what lies before it is not.
    WzSi::Volume flat = squarePyramid();
    ASSERT_TRUE(flat.addPlane(WzGePoint3d(0, 0, 5), WzGeVector3d(0, 0, 1)));
    ASSERT_TRUE(flat.addPlane(WzGePoint3d(0, 0, 5), WzGeVector3d(0, 0, -1)));
    EXPECT_TRUE(flat.intersects(vBox(-1, -1, 4, 1, 1, 6), false, kExact));
    EXPECT_FALSE(flat.intersects(vBox(-1, -1, 4, 1, 1, 4.9), false, kExact));
    EXPECT_TRUE(flat.contains(vBox(-1, -1, 5, 1, 1, 5), false, kExact));
    // A far cut before the near one encloses nothing; no box is contained.
    WzSi::Volume none = squarePyramid();
    ASSERT_TRUE(none.addPlane(WzGePoint3d(0, 0, 6), WzGeVector3d(0, 0, 1)));
    ASSERT_TRUE(none.addPlane(WzGePoint3d(0, 0, 5), WzGeVector3d(0, 0, -1)));
    EXPECT_FALSE(none.contains(vBox(-1, -1, 5.5, 1, 1, 5.5), false, kExact));
    EXPECT_FALSE(none.intersects(vBox(-1, -1, 5.4, 1, 1, 5.6), false, kExact));
    // Planes that cannot be added leave the volume as it was.
    WzSi::Volume v = squarePyramid();
    EXPECT_FALSE(v.addPlane(WzGePoint3d(0, 0, 1), WzGeVector3d(0, 0, 0)));
    EXPECT_FALSE(v.addPlane(WzGePoint3d(0, nan, 1), WzGeVector3d(0, 0, 1)));
    EXPECT_EQ(v.planes().size(), 4u);
    // Matrices that cannot be followed plane by plane: meet everything.
    WzGeMatrix3d flatten;
    flatten.setToScaling(WzGeScale3d(1, 1, 0));
    WzGeMatrix3d persp;
    persp(3, 2) = -0.1;
    for (const WzGeMatrix3d& m : {flatten, persp})
    {
        WzSi::Volume w = squarePyramid();
        w.transformBy(m);
        EXPECT_FALSE(w.isExact());
        EXPECT_TRUE(w.intersects(far, false, kExact));
    }
    // No planes at all is all of space.
    const WzSi::Volume all;
    EXPECT_TRUE(all.contains(far, false, kExact));
    EXPECT_TRUE(all.intersects(far, false, kExact));
}

struct VolumeEntity final : WzSiEntity
{
    bool extents(WzGeExtents3d& out) const override
    {
        out = box;
        return true;
    }
    WzGeExtents3d box;
};

struct VolumeCollector : WzSiVisitor
{
    void visit(WzSiEntity* p, bool inside) override { seen[p] += inside ? 1000 : 1; }
    std::map<WzSiEntity*, int> seen;
};

TEST(SpatialIndexVolumeTest, VolumeQueriesAgreeWithBruteForce)
{
    std::mt19937 rng(1459);
    std::uniform_real_distribution<double> pos(-60, 60), size(0, 6), unit(-1, 1), spread(0.05, 1.5);
    for (const std::uint32_t flags : {6u, 0u, 1u})
    {
        SCOPED_TRACE(flags);
        const bool planar = flags & 1;
        WzSiSpatialIndexPtr index = createSpatialIndex(flags, 0, 30, 4, 1e-10);
        std::vector<std::unique_ptr<VolumeEntity>> pool;
        for (int i = 0; i < 600; ++i)
        {
            pool.push_back(std::make_unique<VolumeEntity>());
            double v[6];
            for (double& d : v) d = pos(rng);
            for (int k = 3; k < 6; ++k) v[k] = v[k - 3] + size(rng);
            pool.back()->box = vBox(v[0], v[1], v[2], v[3], v[4], v[5]);
            index->insert(pool.back().get());
        }
        for (int q = 0; q < 60; ++q)
        {
            // A frustum from a random apex in a random direction, cut or not.
            double a[3], d[3], u[3];
            for (double& x : a) x = pos(rng);
            for (double& x : d) x = unit(rng);
            for (double& x : u) x = unit(rng);
            const WzGePoint3d apex(a[0], a[1], a[2]);
            WzGeVector3d dir(d[0], d[1], d[2]), up(u[0], u[1], u[2]);
            if (dir.normalizeGetLength() < 1e-3) continue;
            WzGeVector3d side = dir.crossProduct(up);
            if (side.normalizeGetLength() < 1e-3) continue;
            up = side.crossProduct(dir);
            const double w = spread(rng), h = spread(rng);
            const WzGePoint3d corners[4] = {apex + dir + side * -w + up * -h, apex + dir + side * w + up * -h,
                                            apex + dir + side * w + up * h, apex + dir + side * -w + up * h};
            WzSi::Volume shape;
            ASSERT_TRUE(shape.setPyramid(apex, corners));
            if (q % 3 != 0) shape.addPlane(apex + dir * (5 + 10 * spread(rng)), dir);
            if (q % 2 != 0) shape.addPlane(apex + dir * (40 + 40 * spread(rng)), -dir);
            VolumeCollector got;
            index->query(shape, got);
            const WzGeTolerance loose(1e-6, 1e-6);
            for (const auto& e : pool)
            {
                const auto it = got.seen.find(e.get());
                if (shape.intersects(e->box, planar, kExact))
                {
                    EXPECT_TRUE(it != got.seen.end()) << q;
                }
                if (it == got.seen.end()) continue;
                EXPECT_TRUE(it->second == 1 || it->second == 1000) << q;
                EXPECT_TRUE(shape.intersects(e->box, planar, loose)) << q;
                if (it->second == 1000)
                {
                    EXPECT_TRUE(shape.contains(e->box, planar, loose)) << q;
                }
            }
        }
    }
}

// A view from the origin down -z, up +y, right +x: with openings of 90
// degrees the sides are x = +-z and y = +-z (closed forms of the boxes below).
TEST(SpatialIndexVolumeTest, ViewVolumesFromTheirOpeningsAndPlanes)
{
    const double quarter = 2.0 * std::atan(1.0);
    const WzGePoint3d eye(0, 0, 0);
    const WzGeVector3d down(0, 0, -2), up(0, 3, 0), right(0.5, 0, 0);
    struct Case
    {
        const char* what;
        double a, b;
        bool aAspect, bAspect, front, back;
        double frontAt, backAt;
        std::size_t planes;
        WzGeExtents3d box;
        bool contains, intersects;
    } cases[] = {
        {"inside", quarter, quarter, false, false, false, false, 0, 0, 4, vBox(-1, -1, -5.5, 1, 1, -4.5), true, true},
        {"across a side", quarter, quarter, false, false, false, false, 0, 0, 4, vBox(4, -0.5, -5.5, 6, 0.5, -4.5),
         false, true},
        {"behind the eye", quarter, quarter, false, false, false, false, 0, 0, 4, vBox(-0.5, -0.5, 4, 0.5, 0.5, 5),
         false, false},
        {"front at 0 keeps what is ahead", quarter, quarter, false, false, true, false, 0, 0, 5,
         vBox(-0.1, -0.1, -0.5, 0.1, 0.1, -0.2), true, true},
        {"beyond the back plane", quarter, quarter, false, false, false, true, 0, 10, 5,
         vBox(-1, -1, -12, 1, 1, -11), false, false},
        {"between front and back", quarter, quarter, false, false, true, true, 2, 10, 6,
         vBox(-1, -1, -6, 1, 1, -5), true, true},
        // Width 2 over height: the height is 2 tan 45 at the unit distance, so x reaches 2 z.
        {"aspect across, inside", 2.0, quarter, true, false, false, false, 0, 0, 4,
         vBox(1.85, -0.1, -1.0, 1.95, 0.1, -1.0), true, true},
        {"aspect across, outside", 2.0, quarter, true, false, false, false, 0, 0, 4,
         vBox(2.05, -0.1, -1.0, 2.15, 0.1, -1.0), false, false},
        // No width: the sides across have no edge and are left out; the two
        // others hold only the plane x = 0.
        {"no opening across", 0.0, quarter, false, false, false, false, 0, 0, 2,
         vBox(-0.5, -0.1, -5, 0.5, 0.1, -5), false, true},
    };
    for (const Case& c : cases)
    {
        WzSi::Volume v;
        ASSERT_TRUE(v.setView(eye, down, up, right, c.a, c.b, c.aAspect, c.bAspect, c.front, c.frontAt, c.back,
                              c.backAt))
            << c.what;
        EXPECT_EQ(v.planes().size(), c.planes) << c.what;
        EXPECT_EQ(v.contains(c.box, false, kExact), c.contains) << c.what;
        EXPECT_EQ(v.contains(c.box, true, kExact), c.contains) << c.what;
        EXPECT_EQ(v.intersects(c.box, false, kExact), c.intersects) << c.what;
    }

    // Values that are not numbers, or a direction without length, cull nothing.
    const double nan = std::nan("");
    WzSi::Volume v;
    EXPECT_FALSE(v.setView(eye, down, up, right, nan, quarter, false, false, false, 0, false, 0));
    EXPECT_TRUE(v.planes().empty());
    EXPECT_TRUE(v.intersects(vBox(100, 100, 100, 101, 101, 101), false, kExact));
    EXPECT_FALSE(v.setView(eye, WzGeVector3d(0, 0, 0), up, right, quarter, quarter, false, false, false, 0, false, 0));
    EXPECT_TRUE(v.intersects(vBox(100, 100, 100, 101, 101, 101), false, kExact));
}
}  // namespace
