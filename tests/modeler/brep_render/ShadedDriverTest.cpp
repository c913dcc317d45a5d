// The shaded draw of bodies through the renderer: closed meshes of planar
// solids (volume, area, shared sides, outward windings), face markers with
// a skipped face, the body transform, the render cache (replayed call for
// call, remade after an abort or a failing face, filled without a draw
// context), and the NURBS grid's limits that stay local to the draw.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep_render/ShadedTestSupport.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/wrRenderBrepImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "runtime/errors/WzError.h"

namespace shaded_driver_test
{
using brep_mock::MockBody;
using shaded_test::ShadedDraw;
using shaded_test::Shell;

struct Rendered
{
    explicit Rendered(MockBody& body)
    {
        brep.setImplementation(&body);
        renderer.setBrep(&brep);
        renderer.setSettings(&settings);
        renderer.enableCaching();
    }
    bool draw(ShadedDraw& d) { return renderer.draw(&d, WzBrepRendererImpl::kShaded, nullptr); }
    WzBrBrep brep;
    wrRenderSettings settings;
    WzBrepRendererImpl renderer;
};

void expectSameShells(const std::vector<Shell>& a, const std::vector<Shell>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].marker, b[i].marker);
        EXPECT_EQ(a[i].faces, b[i].faces);
        EXPECT_EQ(a[i].edgeVisibility, b[i].edgeVisibility);
        ASSERT_EQ(a[i].vertices.size(), b[i].vertices.size());
        for (std::size_t k = 0; k < a[i].vertices.size(); ++k) EXPECT_TRUE(a[i].vertices[k].isEqualTo(b[i].vertices[k]));
        EXPECT_EQ(a[i].faceNormals.size(), b[i].faceNormals.size());
    }
}

TEST(ShadedDriverTest, PlanarSolidsCloseWithOutwardNormals)
{
    struct Case
    {
        const char* name;
        void (*build)(MockBody&);
        double volume, area;
        std::size_t faces;
    };
    // The prism: outer triangle area 15, hole area 2, height 1.5; sides
    // 1.5 x (6 + sqrt(41) + sqrt(29)) outside and 1.5 x (sqrt(4.25) + sqrt(6.25 + 4) ... ) inside.
    const double outerPerimeter = 6 + std::sqrt(16.0 + 25.0) + std::sqrt(4.0 + 25.0);
    const double innerPerimeter = std::sqrt(0.25 + 4.0) + std::sqrt(2.25 + 4.0) + 2.0;
    const Case cases[] = {
        {"box", [](MockBody& b) { brep_mock::buildBox(b, 2.0, 3.5, 0.75); }, 2.0 * 3.5 * 0.75,
         2 * (2.0 * 3.5 + 2.0 * 0.75 + 3.5 * 0.75), 6},
        {"prism with hole",
         [](MockBody& b) {
             brep_mock::buildPrismWithHole(b, 1.5);
             // The builder's walls of the hole run their loops the way the
             // caps' hole loops do: turned, they face into the hole.
             for (const std::size_t f : {3, 5, 7}) shaded_test::reverseLoops(*b.faceList[f]);
         },
         (15.0 - 2.0) * 1.5,
         2 * 13.0 + 1.5 * (outerPerimeter + innerPerimeter), 8},
    };
    for (const Case& c : cases)
    {
        MockBody body;
        c.build(body);
        shaded_test::givePlanes(body);
        Rendered r(body);
        ShadedDraw draw;
        EXPECT_TRUE(r.draw(draw));
        const std::vector<Shell>& shells = draw.geometry_.shells;
        ASSERT_EQ(shells.size(), c.faces) << c.name;
        for (std::size_t i = 0; i < shells.size(); ++i)
        {
            EXPECT_EQ(shells[i].marker, std::int64_t(4 * i + 5)) << c.name;
            // The planar path: one normal per triangle from the plane, no vertex data.
            EXPECT_FALSE(shells[i].hadVertexData) << c.name;
            EXPECT_EQ(shells[i].faceNormals.size(), shells[i].triangles()) << c.name;
        }
        const std::vector<shaded_test::Triangle> ts = shaded_test::triangles(shells);
        EXPECT_NEAR(shaded_test::signedVolume(ts), c.volume, 1e-9 * c.volume) << c.name;
        EXPECT_NEAR(shaded_test::area(ts), c.area, 1e-9 * c.area) << c.name;
        EXPECT_EQ(shaded_test::openSides(ts, 1e-9), 0u) << c.name;
        // Each face's drawn normal points the way its windings do.
        for (const Shell& s : shells)
            for (std::uint32_t t = 0; t < s.triangles(); ++t)
            {
                const WzGePoint3d& p0 = s.vertices[std::size_t(s.faces[4 * t + 1])];
                const WzGePoint3d& p1 = s.vertices[std::size_t(s.faces[4 * t + 2])];
                const WzGePoint3d& p2 = s.vertices[std::size_t(s.faces[4 * t + 3])];
                EXPECT_GT((p1 - p0).crossProduct(p2 - p0).dotProduct(s.faceNormals[t]), 0) << c.name;
            }
        ASSERT_NE(r.renderer.cache(), nullptr);
        EXPECT_TRUE(r.renderer.cache()->complete);
        EXPECT_EQ(r.renderer.cache()->elements.size(), c.faces);
    }
}

TEST(ShadedDriverTest, MarkersKeepTheFaceTableNumbersAcrossASkippedFace)
{
    MockBody body;
    brep_mock::buildBox(body, 1, 1, 1);
    shaded_test::givePlanes(body);
    body.faceList[1]->makeSurface = nullptr; // no adapter: not in the face table
    Rendered r(body);
    ShadedDraw draw;
    r.draw(draw);
    std::vector<std::int64_t> markers;
    for (const Shell& s : draw.geometry_.shells) markers.push_back(s.marker);
    EXPECT_EQ(markers, (std::vector<std::int64_t>{5, 13, 17, 21, 25}));
    // A face that is given up for good does not keep the cache from replaying.
    EXPECT_TRUE(r.renderer.cache()->complete);
}

// Each face of the table ends by clearing the traits' reference object,
// a face that fails too; a face outside the table never began.
TEST(ShadedDriverTest, EachFaceClearsTheReferenceObjectOnce)
{
    MockBody body;
    brep_mock::buildBox(body, 1, 2, 3);
    shaded_test::givePlanes(body);
    body.faceList[1]->makeSurface = nullptr; // not in the face table
    body.faceList[3]->colorIndexHook = [] { throw WzError(WzString(u"bad face")); };
    Rendered r(body);
    ShadedDraw draw;
    r.draw(draw);
    std::vector<std::int64_t> shellMarkers;
    for (const Shell& s : draw.geometry_.shells) shellMarkers.push_back(s.marker);
    EXPECT_EQ(shellMarkers, (std::vector<std::int64_t>{5, 13, 21, 25}));
    const auto& references = draw.traits.references;
    ASSERT_EQ(references.size(), 5u);
    const std::int64_t faceMarkers[] = {5, 13, 17, 21, 25};
    for (std::size_t i = 0; i < references.size(); ++i)
    {
        EXPECT_EQ(references[i].first, faceMarkers[i]) << i;
        EXPECT_EQ(references[i].second, nullptr) << i;
    }
}

TEST(ShadedDriverTest, ASecondDrawReplaysTheCacheCallForCall)
{
    MockBody body;
    brep_mock::buildPrismWithHole(body, 2.0);
    for (const std::size_t f : {3, 5, 7}) shaded_test::reverseLoops(*body.faceList[f]);
    shaded_test::givePlanes(body);
    body.brep.transform = WzGeMatrix3d::translation(WzGeVector3d(10, -4, 2));
    Rendered r(body);
    ShadedDraw first, second;
    r.draw(first);
    int evaluations = 0;
    for (brep_mock::MockFace* f : body.faceList)
    {
        const auto make = f->makeSurface;
        f->makeSurface = [make, &evaluations] {
            ++evaluations;
            return make();
        };
    }
    r.draw(second);
    EXPECT_EQ(evaluations, 0); // nothing tessellated again
    expectSameShells(first.geometry_.shells, second.geometry_.shells);
    // Both under the body's transform, pushed once and popped.
    EXPECT_EQ(first.geometry_.pushes, 1);
    EXPECT_EQ(first.geometry_.pops, 1);
    EXPECT_EQ(second.geometry_.pushes, 1);
    EXPECT_EQ(second.geometry_.pops, 1);
    EXPECT_TRUE(r.renderer.cache()->transform.isEqualTo(*body.brep.transform));
    EXPECT_NEAR(shaded_test::signedVolume(shaded_test::triangles(second.geometry_.shells)), 13.0 * 2.0, 1e-9);
}

TEST(ShadedDriverTest, AnAbortOrAFailingFaceLeavesTheCacheToBeMadeAgain)
{
    // Abort after two faces.
    {
        MockBody body;
        brep_mock::buildBox(body, 1, 2, 3);
        shaded_test::givePlanes(body);
        Rendered r(body);
        ShadedDraw aborted;
        aborted.abortAfter = 2;
        r.draw(aborted);
        EXPECT_EQ(aborted.geometry_.shells.size(), 2u);
        EXPECT_FALSE(r.renderer.cache()->complete);
        ShadedDraw again;
        r.draw(again);
        EXPECT_EQ(again.geometry_.shells.size(), 6u);
        EXPECT_EQ(r.renderer.cache()->elements.size(), 6u);
        EXPECT_TRUE(r.renderer.cache()->complete);
    }
    // Face 2 fails with an engine error in its tessellation.
    {
        MockBody body;
        brep_mock::buildBox(body, 1, 2, 3);
        shaded_test::givePlanes(body);
        Rendered r(body);
        bool failing = true;
        brep_mock::MockFace* pFace = body.faceList[2];
        pFace->colorIndexHook = [&failing]() {
            if (failing) throw WzError(WzString(u"bad face"));
        };
        const std::uint64_t before = wrRenderBrep::skippedFaces.load();
        ShadedDraw draw;
        r.draw(draw);
        EXPECT_EQ(wrRenderBrep::skippedFaces.load(), before + 1);
        std::vector<std::int64_t> markers;
        for (const Shell& s : draw.geometry_.shells) markers.push_back(s.marker);
        EXPECT_EQ(markers, (std::vector<std::int64_t>{5, 9, 17, 21, 25}));
        EXPECT_FALSE(r.renderer.cache()->complete);
        failing = false;
        ShadedDraw again;
        r.draw(again);
        EXPECT_EQ(again.geometry_.shells.size(), 6u);
        EXPECT_TRUE(r.renderer.cache()->complete);
    }
}

TEST(ShadedDriverTest, WithoutADrawContextOnlyTheCacheIsFilled)
{
    MockBody body;
    brep_mock::buildBox(body, 1, 1, 1);
    shaded_test::givePlanes(body);
    Rendered r(body);
    EXPECT_TRUE(r.renderer.draw(nullptr, WzBrepRendererImpl::kShaded, nullptr));
    ASSERT_NE(r.renderer.cache(), nullptr);
    EXPECT_EQ(r.renderer.cache()->elements.size(), 6u);
    for (const wrRenderCacheElement& e : r.renderer.cache()->elements)
    {
        EXPECT_FALSE(e.mapper);
        EXPECT_TRUE(e.material.isNull());
    }
    // Without caching a draw keeps nothing.
    Rendered bare(body);
    bare.renderer.disableCaching(true);
    ShadedDraw draw;
    bare.draw(draw);
    EXPECT_EQ(draw.geometry_.shells.size(), 6u);
    EXPECT_EQ(bare.renderer.cache(), nullptr);
    EXPECT_EQ(draw.geometry_.pushes, 0); // identity: nothing pushed
}

TEST(ShadedDriverTest, HostileBodiesEndQuietlyOrDrawFinitely)
{
    // A surface that cannot be made ends the draw before any face: counted,
    // nothing thrown to the caller, the cache left to be made again.
    {
        MockBody body;
        brep_mock::buildBox(body, 1, 1, 1);
        shaded_test::givePlanes(body);
        body.faceList[3]->makeSurface = []() -> WzGeSurface* { throw WzError(WzString(u"no surface")); };
        Rendered r(body);
        const std::uint64_t before = wrRenderBrep::failedDraws.load();
        ShadedDraw draw;
        EXPECT_NO_THROW(r.draw(draw));
        EXPECT_EQ(wrRenderBrep::failedDraws.load(), before + 1);
        EXPECT_TRUE(draw.geometry_.shells.empty());
        EXPECT_EQ(draw.geometry_.pushes, draw.geometry_.pops);
        EXPECT_FALSE(r.renderer.cache()->complete);
    }
    // A box of 1e300 by 1e-300 by 1: whatever is drawn is finite.
    {
        MockBody body;
        brep_mock::buildBox(body, 1e300, 1e-300, 1);
        shaded_test::givePlanes(body);
        Rendered r(body);
        ShadedDraw draw;
        EXPECT_NO_THROW(r.draw(draw));
        for (const Shell& s : draw.geometry_.shells)
            for (const WzGePoint3d& p : s.vertices) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST(ShadedDriverTest, FaceMaterialsAndMappersLastForTheirFaceOnly)
{
    MockBody body;
    brep_mock::buildBox(body, 1, 1, 1);
    shaded_test::givePlanes(body);
    body.faceList[0]->mapperValue = {WzGeMatrix3d::translation(WzGeVector3d(1, 2, 3)), 2, 3, 1};
    Rendered r(body);
    ShadedDraw draw;
    r.draw(draw);
    EXPECT_FALSE(draw.traits.hasMapper); // put back after the face
    const wrRenderCacheElement& first = r.renderer.cache()->elements.front();
    ASSERT_TRUE(first.mapper);
    EXPECT_EQ(first.mapper->m_projection, 2);
    EXPECT_EQ(first.mapper->m_uTiling, 3);
    EXPECT_EQ(first.mapper->m_vTiling, 3);
    EXPECT_FALSE(std::next(r.renderer.cache()->elements.begin())->mapper);
}
} // namespace shaded_driver_test
