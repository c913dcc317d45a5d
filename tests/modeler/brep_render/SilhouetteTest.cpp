// Silhouettes from the render cache: a cylinder band seen from the side
// shows its two outline generators, seen along its axis none; planar solids
// none; an element without colour keeps the traits' colour; without caching
// the cache is made for the call and dropped; an existing cache is used as
// it is.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep_render/ShadedTestSupport.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "modeler/brep_render/wrSilhouettesImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace silhouette_test
{
using brep_mock::MockBody;
using shaded_test::ShadedDraw;
constexpr double kPi = 3.141592653589793;

// A one-face cylinder body with a renderer ready to draw it, caching on. The brep, the settings
// and the renderer are handed raw pointers to sibling members, so a Band must stay where it was
// built. The renderer is declared last and so is destroyed before what it points to.
struct Band
{
    // Both vectors must be unit length and square to each other: points are placed at origin + ref
    // * r and origin + axis * h without normalising, and the radius checks rely on that.
    Band(const WzGeVector3d& axis, const WzGeVector3d& ref)
    {
        const WzGeVector3d y = axis.crossProduct(ref).normal();
        const int bottom = body.addVertex(origin + ref * r);
        const int top = body.addVertex(origin + ref * r + axis * h);
        auto circle = [&](double z) {
            return std::make_shared<WzGeEllipArc3d>(origin + axis * z, ref, y, r, r);
        };
        const int e0 = body.addEdge(bottom, bottom, kEllipArc3d, circle(0));
        const int seam = body.addEdge(bottom, top);
        const int e1 = body.addEdge(top, top, kEllipArc3d, circle(h));
        const int face = body.addFace();
        // The loop closes on the bottom vertex: round the bottom circle, up the seam, round the
        // top circle backwards, down the seam. The seam is one edge used twice with opposite
        // senses, which bounds the full turn of the surface.
        body.addLoop(face, {{e0, true}, {seam, true}, {e1, false}, {seam, false}});
        body.linkPartners();
        const WzGePoint3d o = origin;
        const double rr = r, hh = h;
        // Captures by value, since axis and ref are references that may be gone when a draw asks
        // for the surface. The local copies o, rr and hh keep the lambda from capturing this
        // through the members.
        body.faceList[0]->makeSurface = [=] {
            return new WzGeCylinder(rr, o, axis, ref, WzGeInterval(0, hh), 0, 2 * kPi);
        };
        body.faceList[0]->kindValue = kCylinder;
        brep.setImplementation(&body);
        // In degrees. The side view test takes its tolerance, the sine of 10 degrees, from this
        // value, so change both together.
        settings.maxNormalAngle = 10;
        renderer.setBrep(&brep);
        renderer.setSettings(&settings);
        renderer.enableCaching();
    }
    const WzGePoint3d origin{1.5, -2, 0.25};
    const double r = 1.25, h = 3.0;
    MockBody body;
    WzBrBrep brep;
    wrRenderSettings settings;
    WzBrepRendererImpl renderer;
};

TEST(SilhouetteTest, ACylinderShowsTwoOutlinesFromTheSideAndNoneAlongItsAxis)
{
    const WzGeVector3d axis = WzGeVector3d(0.3, -0.2, 1).normal();
    // The part of the x axis square to the cylinder's axis: for a unit axis, (x cross axis) cross
    // axis is that part negated, and the factor -1 turns it back.
    const WzGeVector3d ref = WzGeVector3d(1, 0, 0).crossProduct(axis).crossProduct(axis).normal() * -1.0;
    Band band(axis, ref);
    // Seen across the axis (along the direction of the seam, so that the
    // outline lies away from it): the outline is where the surface normal is
    // square to the view, on both sides.
    const WzGeVector3d view = ref;
    const WzGeVector3d side1 = axis.crossProduct(ref).normal();
    ShadedDraw side;
    side.view.direction = view;
    EXPECT_TRUE(band.renderer.drawSilhouettes(&side));
    ASSERT_FALSE(side.geometry_.lines.empty());
    // A side is drawn from each of its two triangles: count each once.
    std::vector<std::pair<WzGePoint3d, WzGePoint3d>> distinct;
    // Summed length of the distinct outline pieces, one total for each side of the plane through
    // the axis along the view. An outline may come in several pieces, so the sums are compared
    // with the height, not the number of lines.
    double length[2] = {0, 0};
    for (const shaded_test::Line& l : side.geometry_.lines)
    {
        EXPECT_EQ(l.marker, 5);
        for (const WzGePoint3d& p : {l.a, l.b})
        {
            const WzGeVector3d d = p - band.origin;
            const WzGeVector3d radial = d - axis * d.dotProduct(axis);
            // The ends of a drawn line are mesh vertices on the cylinder itself, not points on a
            // chord, so the radius holds to rounding.
            EXPECT_NEAR(radial.length(), band.r, 1e-9);
            // On the outline within the angle of one triangle.
            EXPECT_LT(std::fabs(radial.normal().dotProduct(view)), std::sin(10 * kPi / 180));
        }
        bool seen = false;
        // Compares both directions, as the two triangles sharing a side may run along it opposite
        // ways. Counting both would give 6 instead of 3 for a side's length.
        for (const auto& [a, b] : distinct)
            seen = seen || (a.isEqualTo(l.a) && b.isEqualTo(l.b)) || (a.isEqualTo(l.b) && b.isEqualTo(l.a));
        if (seen) continue;
        distinct.emplace_back(l.a, l.b);
        const WzGeVector3d d = l.a - band.origin;
        length[d.dotProduct(side1) > 0 ? 0 : 1] += l.a.distanceTo(l.b);
    }
    // Two whole generators, one on each side.
    EXPECT_NEAR(length[0], band.h, 1e-9);
    EXPECT_NEAR(length[1], band.h, 1e-9);

    ShadedDraw along;
    // Along the axis each surface normal is square to the view, so the view products are zero but
    // for rounding from the tilted axis. The outline rule must not take that noise for a change of
    // sign.
    along.view.direction = -axis;
    EXPECT_TRUE(band.renderer.drawSilhouettes(&along));
    EXPECT_TRUE(along.geometry_.lines.empty());
}

TEST(SilhouetteTest, PlanarSolidsHaveNone)
{
    MockBody body;
    brep_mock::buildBox(body, 1, 2, 3);
    shaded_test::givePlanes(body);
    WzBrBrep brep;
    brep.setImplementation(&body);
    WzBrepRendererImpl renderer;
    renderer.setBrep(&brep);
    ShadedDraw draw;
    // Square to none of the box's faces and along none, so some box edges part a face turned
    // towards the view from one turned away. Even these must give no line.
    draw.view.direction = WzGeVector3d(0.3, -0.5, 0.8).normal();
    EXPECT_TRUE(renderer.drawSilhouettes(&draw));
    EXPECT_TRUE(draw.geometry_.lines.empty());
}

TEST(SilhouetteTest, WithoutCachingTheCacheLivesForTheCallOnly)
{
    Band band(WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0));
    band.renderer.disableCaching(true);
    ShadedDraw draw;
    // Seen along y the outlines lie at x = +r and x = -r, and the first is the seam itself. Hence
    // the check for some lines, not for two whole generators.
    draw.view.direction = WzGeVector3d(0, 1, 0);
    EXPECT_TRUE(band.renderer.drawSilhouettes(&draw));
    EXPECT_FALSE(draw.geometry_.lines.empty());
    EXPECT_EQ(band.renderer.cache(), nullptr);
    // Pushes and pops balance.
    EXPECT_EQ(draw.geometry_.pushes, draw.geometry_.pops);
}

TEST(SilhouetteTest, AnExistingCacheIsUsedAsItIsWithItsColours)
{
    Band band(WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0));
    // Set before the shaded draw, because the colour reaches the silhouettes through the cache
    // which that draw fills.
    band.body.faceList[0]->colorIndexValue = 1;
    ShadedDraw shaded;
    band.renderer.draw(&shaded, WzBrepRendererImpl::kShaded, nullptr);
    ASSERT_NE(band.renderer.cache(), nullptr);
    // Other settings now: silhouettes still come from the cache as it is.
    band.settings.maxNormalAngle = 45;
    // A rebuild at 45 degrees would need far fewer steps round the circle than at 10 (8 against
    // 36), so an unchanged count shows that the mesh was kept.
    const std::size_t triangles = band.renderer.cache()->elements.front().triangleCount();
    ShadedDraw coloured;
    coloured.view.direction = WzGeVector3d(0, 1, 0);
    const WzCmEntityColor before = coloured.traits.color;
    band.renderer.drawSilhouettes(&coloured);
    EXPECT_EQ(band.renderer.cache()->elements.front().triangleCount(), triangles);
    ASSERT_FALSE(coloured.geometry_.lines.empty());
    WzCmEntityColor red;
    red.setColorIndex(1);
    for (const shaded_test::Line& l : coloured.geometry_.lines) EXPECT_EQ(l.color, red.color());
    EXPECT_EQ(coloured.traits.color.color(), before.color()); // put back

    // An element without colour draws in the traits' colour.
    band.renderer.cache()->elements.front().color.setColorMethod(WzCmEntityColor::kNone);
    ShadedDraw plain;
    plain.view.direction = WzGeVector3d(0, 1, 0);
    WzCmEntityColor green;
    green.setColorIndex(3);
    // Set before the call, since each line records the colour the traits hold at the moment it is
    // drawn.
    plain.traits.color = green;
    band.renderer.drawSilhouettes(&plain);
    ASSERT_FALSE(plain.geometry_.lines.empty());
    for (const shaded_test::Line& l : plain.geometry_.lines) EXPECT_EQ(l.color, green.color());
}

TEST(SilhouetteTest, ACacheLeftIncompleteKeepsTheBodysTransform)
{
    // Two cylinder bands, the second failing; the body moved away from the
    // origin. The first band's outlines stand where the body is drawn.
    MockBody body;
    const WzGeVector3d axis(0, 0, 1), ref(1, 0, 0), y(0, 1, 0);
    const double r = 1.25, h = 3.0;
    for (const double x : {0.0, 5.0})
    {
        const WzGePoint3d o(x, 0, 0);
        const int bottom = body.addVertex(o + ref * r);
        const int top = body.addVertex(o + ref * r + axis * h);
        const int e0 = body.addEdge(bottom, bottom, kEllipArc3d, std::make_shared<WzGeEllipArc3d>(o, ref, y, r, r));
        const int seam = body.addEdge(bottom, top);
        const int e1 =
            body.addEdge(top, top, kEllipArc3d, std::make_shared<WzGeEllipArc3d>(o + axis * h, ref, y, r, r));
        const int face = body.addFace();
        body.addLoop(face, {{e0, true}, {seam, true}, {e1, false}, {seam, false}});
        body.faceList.back()->makeSurface = [=] {
            return new WzGeCylinder(r, o, axis, ref, WzGeInterval(0, h), 0, 2 * kPi);
        };
        body.faceList.back()->kindValue = kCylinder;
    }
    body.linkPartners();
    // Throws while the second face is being prepared, so the cache keeps the first band's element
    // but is never marked complete.
    body.faceList[1]->colorIndexHook = [] { throw WzError(WzString(u"bad face")); };
    const WzGeVector3d shift(10, -4, 2);
    body.brep.transform = WzGeMatrix3d::translation(shift);
    WzBrBrep brep;
    brep.setImplementation(&body);
    wrRenderSettings settings;
    settings.maxNormalAngle = 10;
    // The two ways to reach an incomplete cache. Each case gets a fresh renderer, so nothing
    // carries over from the case before.
    struct Case
    {
        const char* name;
        bool shadedFirst;
    };
    for (const Case c : {Case{"made by the silhouettes", false}, Case{"left by a shaded draw", true}})
    {
        WzBrepRendererImpl renderer;
        renderer.setBrep(&brep);
        renderer.setSettings(&settings);
        renderer.enableCaching();
        if (c.shadedFirst)
        {
            ShadedDraw shaded;
            renderer.draw(&shaded, WzBrepRendererImpl::kShaded, nullptr);
        }
        ShadedDraw draw;
        draw.view.direction = y;
        // The failing face does not make the call fail: it still returns true and draws what the
        // cache holds.
        EXPECT_TRUE(renderer.drawSilhouettes(&draw));
        ASSERT_NE(renderer.cache(), nullptr);
        EXPECT_FALSE(renderer.cache()->complete) << c.name;
        ASSERT_FALSE(draw.geometry_.lines.empty()) << c.name;
        for (const shaded_test::Line& l : draw.geometry_.lines)
            for (const WzGePoint3d& p : {l.a, l.b})
            {
                // Taking the shift off puts the first band's axis back on z. A point at (1.25, 0)
                // drawn without the transform would end up about 9.6 from the axis, and one with
                // the shift applied twice about 11.9, so both mistakes fail the radius check. So
                // would lines of the second band, whose axis is at x = 5.
                const WzGeVector3d d = p - (WzGePoint3d::kOrigin + shift);
                EXPECT_NEAR(std::hypot(d.x, d.y), r, 1e-9) << c.name;
                EXPECT_GE(d.z, -1e-9) << c.name;
                EXPECT_LE(d.z, h + 1e-9) << c.name;
            }
        EXPECT_EQ(draw.geometry_.pushes, draw.geometry_.pops);
    }
}

TEST(SilhouetteTest, TheOutlineRuleOfTwoViewProducts)
{
    struct Case
    {
        double da, db;
        bool outline;
    };
    // The cases fit one rule: a product within 1e-8 of zero counts as positive, and an outline
    // needs one of each sign. Take neighbouring triangles with products 0.5, 0 and -0.5: the first
    // pair gives no outline and the second does, so a triangle seen edge-on yields one line, not
    // two or none.
    const Case cases[] = {{0.5, -0.5, true},  {-0.2, 0.7, true},  {0.5, 0.5, false}, {-0.5, -0.1, false},
                          {0.0, -0.5, true},  {5e-9, -0.5, true}, {0.0, 0.5, false}, {-0.5, 0.0, true},
                          {0.5, -5e-9, false}, {0.0, 0.0, false}, {1e-8, -1e-8, false}};
    for (const Case& c : cases) EXPECT_EQ(wrSilhouettes::isSilhouette(c.da, c.db), c.outline) << c.da << " " << c.db;
}
} // namespace silhouette_test
