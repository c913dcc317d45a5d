// NURBS faces through the shaded driver: a bicubic patch bounded by its four
// straight domain sides, meshed over the parameter grid and over the NURBS
// trimmed grid (whose coarse limits stay local to the draw: the cache keeps
// the renderer's settings and replays), outlines of a grid face, and a
// hostile step drawn in bounded time and memory. (Many knots with many lines
// per span are bounded in the grid lines' own tests: through the driver
// their edges are sampled past the wires' point limit first, which takes a
// second and draws nothing.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep_render/ShadedTestSupport.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/wrRenderBrepImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"

namespace shaded_nurbs_test
{
using brep_mock::MockBody;
using shaded_test::ShadedDraw;
using shaded_test::Shell;

// A degree (du, dv) patch over nu x nv control points spaced (sx, sy) in x
// and y, the inner points raised by bump; its boundary rows are straight and
// evenly spaced, so its domain sides are the straight edges between its
// corners (0, 0), (W, 0), (W, H), (0, H).
WzGeNurbSurface* patch(int du, int dv, int nu, int nv, double sx, double sy, double bump)
{
    WzArray<WzGePoint3d> points;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
        {
            const bool inner = i > 0 && i < nu - 1 && j > 0 && j < nv - 1;
            points.append(WzGePoint3d(i * sx, j * sy, inner ? bump : 0.0));
        }
    const auto knots = [](int degree, int n) {
        std::vector<double> k;
        for (int i = 0; i <= degree; ++i) k.push_back(0);
        for (int i = 1; i < n - degree; ++i) k.push_back(i);
        for (int i = 0; i <= degree; ++i) k.push_back(n - degree);
        return k;
    };
    const std::vector<double> ku = knots(du, nu), kv = knots(dv, nv);
    return new WzGeNurbSurface(du, dv, 0, 0, nu, nv, points, WzArray<double>(),
                               WzGeKnotVector(int(ku.size()), ku.data()), WzGeKnotVector(int(kv.size()), kv.data()));
}

struct PatchBody
{
    PatchBody(std::function<WzGeSurface*()> make, double w, double h)
    {
        for (const WzGePoint3d& p : {WzGePoint3d(0, 0, 0), WzGePoint3d(w, 0, 0), WzGePoint3d(w, h, 0),
                                     WzGePoint3d(0, h, 0)})
            body.addVertex(p);
        body.addPolygonFace({{0, 1, 2, 3}});
        body.linkPartners();
        body.faceList[0]->makeSurface = std::move(make);
        body.faceList[0]->kindValue = kNurbSurface;
        brep.setImplementation(&body);
        renderer.setBrep(&brep);
        renderer.setSettings(&settings);
        renderer.enableCaching();
    }
    std::vector<Shell> draw()
    {
        ShadedDraw d;
        renderer.draw(&d, WzBrepRendererImpl::kShaded, nullptr);
        return d.geometry_.shells;
    }
    MockBody body;
    WzBrBrep brep;
    wrRenderSettings settings;
    WzBrepRendererImpl renderer;
};

TEST(ShadedNurbsTest, APatchMeshesOnItsSurfaceOnBothPaths)
{
    const std::unique_ptr<WzGeNurbSurface> surface(patch(3, 3, 4, 4, 1.0, 1.0, 1.5));
    for (const std::uint8_t gridSwitch : {std::uint8_t(0), std::uint8_t(1)})
    {
        SCOPED_TRACE(int(gridSwitch));
        PatchBody p([] { return patch(3, 3, 4, 4, 1.0, 1.0, 1.5); }, 3, 3);
        p.settings.nurbsGridSwitch = gridSwitch;
        p.settings.maxNormalAngle = 10;
        const std::vector<Shell> shells = p.draw();
        ASSERT_EQ(shells.size(), 1u);
        EXPECT_GT(shells[0].triangles(), 8u);
        for (const WzGePoint3d& v : shells[0].vertices)
        {
            const WzGePoint3d onSurface = surface->closestPointTo(v);
            EXPECT_LT(onSurface.distanceTo(v), 1e-6) << v.x << " " << v.y << " " << v.z;
            EXPECT_GE(v.x, -1e-9);
            EXPECT_LE(v.x, 3 + 1e-9);
            EXPECT_GE(v.y, -1e-9);
            EXPECT_LE(v.y, 3 + 1e-9);
        }
        // The whole patch: its projection covers the 3 x 3 square.
        double projected = 0;
        for (const shaded_test::Triangle& t : shaded_test::triangles(shells))
            projected += std::fabs((t.p[1].x - t.p[0].x) * (t.p[2].y - t.p[0].y) -
                                   (t.p[2].x - t.p[0].x) * (t.p[1].y - t.p[0].y)) / 2;
        EXPECT_NEAR(projected, 9.0, 1e-6);
        EXPECT_TRUE(p.renderer.cache()->complete);
    }
}

TEST(ShadedNurbsTest, ATrimmedPatchMeshesInsideItsLoopOnItsSurface)
{
    // The loop: straight edges between four points of the surface inside its
    // domain (off the surface between them), traced onto the surface. Points
    // on edges come from the edges themselves.
    const std::unique_ptr<WzGeNurbSurface> surface(patch(3, 3, 6, 6, 1.0, 1.0, 0.8));
    for (const std::uint8_t gridSwitch : {std::uint8_t(0), std::uint8_t(1)})
    {
        SCOPED_TRACE(int(gridSwitch));
        MockBody body;
        int v[4];
        const double uv[4][2] = {{0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}};
        for (int i = 0; i < 4; ++i) v[i] = body.addVertex(surface->evalPoint(WzGePoint2d(uv[i][0], uv[i][1])));
        body.addPolygonFace({{v[0], v[1], v[2], v[3]}});
        body.linkPartners();
        body.faceList[0]->makeSurface = [] { return patch(3, 3, 6, 6, 1.0, 1.0, 0.8); };
        body.faceList[0]->kindValue = kNurbSurface;
        WzBrBrep brep;
        brep.setImplementation(&body);
        wrRenderSettings settings;
        settings.nurbsGridSwitch = gridSwitch;
        settings.maxNormalAngle = 10;
        WzBrepRendererImpl renderer;
        renderer.setBrep(&brep);
        renderer.setSettings(&settings);
        ShadedDraw draw;
        renderer.draw(&draw, WzBrepRendererImpl::kShaded, nullptr);
        ASSERT_EQ(draw.geometry_.shells.size(), 1u);
        const Shell& s = draw.geometry_.shells[0];
        EXPECT_GT(s.triangles(), 4u);
        WzGePoint3d lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
        std::vector<WzGePoint3d> corners;
        for (int i = 0; i < 4; ++i) corners.push_back(surface->evalPoint(WzGePoint2d(uv[i][0], uv[i][1])));
        const auto onAnEdge = [&](const WzGePoint3d& p) {
            for (int i = 0; i < 4; ++i)
            {
                const WzGePoint3d& a = corners[std::size_t(i)];
                const WzGePoint3d& b = corners[std::size_t((i + 1) % 4)];
                const double t = std::clamp((p - a).dotProduct(b - a) / (b - a).lengthSqrd(), 0.0, 1.0);
                if (p.distanceTo(a + (b - a) * t) < 1e-9) return true;
            }
            return false;
        };
        int inner = 0;
        for (const WzGePoint3d& p : s.vertices)
        {
            if (!onAnEdge(p))
            {
                ++inner;
                EXPECT_LT(surface->closestPointTo(p).distanceTo(p), 1e-6);
            }
            lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), 0);
            hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), 0);
        }
        EXPECT_GT(inner, 0);
        // Inside the loop's corners (their x and y within a tenth of the
        // surface's), and reaching them.
        for (int i = 0; i < 4; ++i)
        {
            const WzGePoint3d c = surface->evalPoint(WzGePoint2d(uv[i][0], uv[i][1]));
            bool reached = false;
            for (const WzGePoint3d& p : s.vertices) reached = reached || p.distanceTo(c) < 1e-6;
            EXPECT_TRUE(reached) << i;
        }
        const WzGePoint3d c0 = surface->evalPoint(WzGePoint2d(0.5, 0.5)), c2 = surface->evalPoint(WzGePoint2d(2.5, 2.5));
        EXPECT_GT(lo.x, c0.x - 0.1);
        EXPECT_GT(lo.y, c0.y - 0.1);
        EXPECT_LT(hi.x, c2.x + 0.1);
        EXPECT_LT(hi.y, c2.y + 0.1);
    }
}

TEST(ShadedNurbsTest, TheTrimmedGridsLimitsStayLocalAndTheCacheReplays)
{
    PatchBody p([] { return patch(3, 3, 4, 4, 1.0, 1.0, 1.5); }, 3, 3);
    p.settings.nurbsGridSwitch = 1;
    p.settings.maxNormalAngle = 10;
    const std::vector<Shell> first = p.draw();
    ASSERT_EQ(first.size(), 1u);
    const wrRenderCache* pCache = p.renderer.cache();
    ASSERT_NE(pCache, nullptr);
    EXPECT_EQ(pCache->settings.maxEdgeLength, 0.0);
    EXPECT_EQ(pCache->settings.surfaceDeviation, 0.0);
    EXPECT_TRUE(wrRenderCache::sameSettings(pCache->settings, p.settings));
    EXPECT_EQ(p.settings.maxEdgeLength, 0.0);
    int evaluations = 0;
    p.body.faceList[0]->makeSurface = [&evaluations] {
        ++evaluations;
        return patch(3, 3, 4, 4, 1.0, 1.0, 1.5);
    };
    const std::vector<Shell> second = p.draw();
    EXPECT_EQ(evaluations, 0);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].faces, first[0].faces);

    // The grid face shows its outline: seen edge-on across the bump.
    ShadedDraw view;
    view.view.direction = WzGeVector3d(0, 1, 0);
    EXPECT_TRUE(p.renderer.drawSilhouettes(&view));
    EXPECT_FALSE(view.geometry_.lines.empty());
    const std::unique_ptr<WzGeNurbSurface> surface(patch(3, 3, 4, 4, 1.0, 1.0, 1.5));
    double top = 0;
    for (const shaded_test::Line& l : view.geometry_.lines)
    {
        EXPECT_EQ(l.marker, 5);
        for (const WzGePoint3d& q : {l.a, l.b}) EXPECT_LT(surface->closestPointTo(q).distanceTo(q), 1e-6);
        top = std::max({top, l.a.z, l.b.z});
    }
    // Among them the ridge of the bump.
    EXPECT_GT(top, 0.5);
}

TEST(ShadedNurbsTest, HostileFacesDrawInBoundedTimeAndMemory)
{
    struct Case
    {
        const char* name;
        std::function<WzGeSurface*()> make;
        double w, h;
        std::function<void(wrRenderSettings&)> set;
        bool bothPaths;
    };
    const Case cases[] = {
        {"step 1e-12", [] { return patch(3, 3, 4, 4, 1.0, 1.0, 1.5); }, 3, 3,
         [](wrRenderSettings& s) { s.maxEdgeLength = 1e-12; }, true},
    };
    for (const Case& c : cases)
        for (const std::uint8_t gridSwitch : {std::uint8_t(0), std::uint8_t(1)})
        {
            if (gridSwitch && !c.bothPaths) continue; // the same wires fail first on both
            SCOPED_TRACE(std::string(c.name) + (gridSwitch ? " trimmed grid" : " parameter grid"));
            const std::uint64_t failedBefore = wrRenderBrep::failedDraws.load();
            PatchBody p(c.make, c.w, c.h);
            c.set(p.settings);
            p.settings.nurbsGridSwitch = gridSwitch;
            const std::vector<Shell> shells = p.draw();
            std::size_t triangles = 0;
            for (const Shell& s : shells)
            {
                triangles += s.triangles();
                for (const WzGePoint3d& v : s.vertices)
                    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            }
            EXPECT_LT(triangles, std::size_t(1) << 20);
            EXPECT_TRUE(triangles > 0 || wrRenderBrep::failedDraws.load() > failedBefore);
        }
}
} // namespace shaded_nurbs_test
