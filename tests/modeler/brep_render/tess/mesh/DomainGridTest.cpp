// The face-domain grid lines: equal steps from the mesh grid with extra
// lines through loops no line reaches (one direction only), lines at the
// knots of NURBS faces with their spans cut and the box's ends trimmed, the
// stroke order, and the crossing budget of hostile grids.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/brep_render/tess/adapters/wrNurbSurfaceImpl.h"
#include "modeler/brep_render/tess/mesh/GridTestSupport.h"
#include "modeler/brep_render/tess/mesh/wrDomainGridImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "runtime/errors/WzError.h"

namespace domain_grid_test
{
using grid_test::GraphFixture;

struct Laid
{
    explicit Laid(GraphFixture& fx) : u(fx.edges, fx.nodes), v(fx.edges, fx.nodes), ends(fx.edges, fx.nodes) {}
    GridLineGroups u, v;
    GridEndList ends;
};

void expectValues(const std::vector<double>& got, const std::vector<double>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-12) << what << " line " << k;
}

TEST(DomainGridTest, TheWidenedGridLeavesTheOutermostLinesOutsideTheBox)
{
    GraphFixture fx;
    fx.adapter.fromSteps = true;
    fx.adapter.stepU = 1.0;
    fx.loop({{0, 0}, {0, 1}, {3, 1}, {3, 0}});
    Laid laid(fx);
    fx.adapter.tessellate(fx.tess, laid.u, laid.v, laid.ends);
    const double step = (3.0 + 2e-9) / 3.0;
    expectValues(GraphFixture::lineValues(laid.u, true), {-1e-9 + step, -1e-9 + 2 * step}, "u");
    EXPECT_EQ(laid.v.lineCount(), 0u);
    // Every stroke end is a grid end with the boundary edge it lies on.
    ASSERT_EQ(laid.ends.ends.length(), 4u);
    for (std::uint32_t k = 0; k < 4; ++k)
    {
        const stEdge* b = laid.ends.boundaryEdges[k];
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(b->start->v, laid.ends.ends[k]->v, 1e-12);
        EXPECT_NEAR(b->end->v, laid.ends.ends[k]->v, 1e-12);
    }
}

TEST(DomainGridTest, HolesNoLineReachesGetAnExtraLineInOneDirectionOnly)
{
    // Lines at 0.5, 1.5, 2.5, 3.5 both ways over a clockwise 4 x 4 square.
    struct Case
    {
        const char* what;
        std::vector<std::vector<WzGePoint2d>> holes;
        std::vector<double> extraU, extraV;
    };
    // The rule looks at the first regular line at or above a loop's middle.
    const std::vector<WzGePoint2d> missesV = {{1.3, 1.6}, {1.6, 1.6}, {1.6, 1.9}, {1.3, 1.9}};  // u 1.5 reaches it
    const std::vector<WzGePoint2d> missesU = {{2.6, 2.3}, {2.9, 2.3}, {2.9, 2.6}, {2.6, 2.6}};  // v 2.5 reaches it
    const std::vector<WzGePoint2d> missesU2 = {{0.6, 3.3}, {0.9, 3.3}, {0.9, 3.6}, {0.6, 3.6}}; // v 3.5 reaches it
    const Case cases[] = {
        {"one hole", {missesV}, {}, {1.75}},
        {"one each: u", {missesV, missesU}, {2.75}, {}},
        {"two u, one v: v", {missesV, missesU, missesU2}, {}, {1.75}},
    };
    for (const Case& c : cases)
    {
        GraphFixture fx;
        fx.adapter.grid = wrParamGrid{0.5, 0.5, 1.0, 1.0};
        fx.loop({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
        for (const auto& h : c.holes)
        {
            stLoop& l = fx.tess.appendLoop();
            for (const WzGePoint2d& p : h) l.nodes.append(fx.node(p.x, p.y));
            l.kind = 1;
        }
        Laid laid(fx);
        fx.adapter.tessellate(fx.tess, laid.u, laid.v, laid.ends);
        std::vector<double> wantU = {0.5, 1.5, 2.5, 3.5}, wantV = wantU;
        for (double x : c.extraU) wantU.insert(std::upper_bound(wantU.begin(), wantU.end(), x), x);
        for (double x : c.extraV) wantV.insert(std::upper_bound(wantV.begin(), wantV.end(), x), x);
        expectValues(GraphFixture::lineValues(laid.u, true), wantU, c.what);
        expectValues(GraphFixture::lineValues(laid.v, false), wantV, c.what);
    }
}

TEST(DomainGridTest, StrokesAreOrderedAlongTheirLinesAndRepeatsAndCrumbsDropped)
{
    WzArray<WzGeHatchSegment2d> s;
    WzArray<WzGeHatchStrokePair> e;
    const auto add = [&](double u0, double v0, double u1, double v1, std::int32_t tag) {
        s.append({WzGePoint2d(u0, v0), WzGePoint2d(u1, v1)});
        e.append(WzGeHatchStrokePair{tag, -tag});
    };
    add(2.0, 5.0, 2.0, 3.0, 1);                 // runs downwards: lower end 3
    add(2.0 + 5e-11, 1.0, 2.0 + 5e-11, 2.0, 2); // the same line within 1e-10
    add(1.0, 0.0, 1.0, 1.0, 3);
    add(1.0 + 4e-7, 4e-7, 1.0, 1.0, 4); // the same stroke within 1e-6
    add(3.0, 0.0, 3.0, 5e-7, 5);        // 5e-7 long
    orderStrokes(s, e, 0);
    ASSERT_EQ(s.length(), 3u);
    EXPECT_EQ(e[0].lower, 3);
    EXPECT_EQ(e[1].lower, 2);
    EXPECT_EQ(e[2].lower, 1);
    EXPECT_EQ(e[2].upper, -1);
    EXPECT_TRUE(strokeLessV({WzGePoint2d(4, 1), WzGePoint2d(3, 1)}, {WzGePoint2d(3.5, 1), WzGePoint2d(5, 1)}));
}

// A bilinear patch over the knots 0, 0, 1, 1 both ways; the grid reads the
// settings' lines per span.
struct PatchFixture : GraphFixture
{
    explicit PatchFixture(int linesPerSpan, const WzArray<double>& uKnots = WzArray<double>())
    {
        WzArray<double> ku = uKnots;
        if (ku.isEmpty())
            for (double k : {0.0, 0.0, 1.0, 1.0}) ku.append(k);
        const int numU = int(ku.length()) - 2;
        WzArray<WzGePoint3d> pts;
        for (int i = 0; i < numU; ++i)
            for (int j = 0; j < 2; ++j) pts.append(WzGePoint3d(0.7 * i, 1.3 * j, 0.2 * i * j));
        const double kv[] = {0, 0, 1, 1};
        nurbs = std::make_unique<wrNurbSurface>(new WzGeNurbSurface(1, 1, 0, 0, numU, 2, pts, WzArray<double>(),
                                                                    WzGeKnotVector(int(ku.length()), ku.asArrayPtr()),
                                                                    WzGeKnotVector(4, kv)));
        settings.linesPerKnotSpan = std::uint16_t(linesPerSpan);
        nurbs->renderSettings = &settings;
        tess.surface = nurbs.get();
    }
    void lay(Laid& laid) { nurbs->tessellate(tess, laid.u, laid.v, laid.ends); }
    wrRenderSettings settings;
    std::unique_ptr<wrNurbSurface> nurbs;
};

TEST(DomainGridTest, KnotSpansAreCutAndTheValuesAtTheBoxDropped)
{
    struct Case
    {
        const char* what;
        int n;
        double umin, umax;
        std::vector<double> want;
    };
    const Case cases[] = {
        // The hole's middle 0.5 is no regular value's neighbour in either
        // direction: one extra value each way, so the u line is added.
        {"n 2", 2, 0.0, 1.0, {1.0 / 3.0, 0.5, 2.0 / 3.0}},
        {"n 0", 0, 0.0, 1.0, {}},
        {"5e-5 above umin", 0, -0.00005, 1.5, {0.5, 1.0}},
        {"2e-4 above umin", 0, -0.0002, 1.5, {0.0, 0.5, 1.0}},
    };
    for (const Case& c : cases)
    {
        PatchFixture fx(c.n);
        fx.loop({{c.umin, 0.0}, {c.umin, 1.0}, {c.umax, 1.0}, {c.umax, 0.0}});
        // A hole asks for extra lines; with every regular u value trimmed
        // the extra one is not handed on either.
        stLoop& hole = fx.tess.appendLoop();
        for (const WzGePoint2d& p : {WzGePoint2d(0.4, 0.4), WzGePoint2d(0.6, 0.4), WzGePoint2d(0.6, 0.6)})
            hole.nodes.append(fx.node(p.x, p.y));
        hole.kind = 1;
        Laid laid(fx);
        fx.lay(laid);
        expectValues(GraphFixture::lineValues(laid.u, true), c.want, c.what);
    }
}

TEST(DomainGridTest, KnotGridHolesAskForExtraLinesByTheNearestValue)
{
    // Lines at 1/3 and 2/3 both ways. Two holes whose nearest v value lies
    // outside them and one whose nearest u value does: only the u line.
    PatchFixture fx(2);
    fx.loop({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const std::vector<std::vector<WzGePoint2d>> holes = {
        {{0.3, 0.1}, {0.4, 0.1}, {0.4, 0.2}, {0.3, 0.2}},
        {{0.6, 0.8}, {0.7, 0.8}, {0.7, 0.9}, {0.6, 0.9}},
        {{0.45, 0.3}, {0.55, 0.3}, {0.55, 0.4}, {0.45, 0.4}},
    };
    for (const auto& h : holes)
    {
        stLoop& l = fx.tess.appendLoop();
        for (const WzGePoint2d& p : h) l.nodes.append(fx.node(p.x, p.y));
        l.kind = 1;
    }
    Laid laid(fx);
    fx.lay(laid);
    expectValues(GraphFixture::lineValues(laid.u, true), {1.0 / 3.0, 0.5, 2.0 / 3.0}, "u");
    expectValues(GraphFixture::lineValues(laid.v, false), {1.0 / 3.0, 2.0 / 3.0}, "v");
}

TEST(DomainGridTest, WithoutCounterClockwiseLoopsNoExtraLineIsLaid)
{
    PatchFixture fx(2);
    fx.loop({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // A clockwise island between the lines: no extra line through it.
    stLoop& l = fx.tess.appendLoop();
    for (const WzGePoint2d& p : {WzGePoint2d(0.4, 0.4), WzGePoint2d(0.4, 0.6), WzGePoint2d(0.6, 0.6)})
        l.nodes.append(fx.node(p.x, p.y));
    l.kind = 2;
    Laid laid(fx);
    fx.lay(laid);
    expectValues(GraphFixture::lineValues(laid.u, true), {1.0 / 3.0, 2.0 / 3.0}, "u");
    expectValues(GraphFixture::lineValues(laid.v, false), {1.0 / 3.0, 2.0 / 3.0}, "v");
}

TEST(DomainGridTest, HostileGridsAreCoarsenedToTheCrossingBudget)
{
    // 10,000 knots with 65,535 lines per span would be 6.5e8 lines.
    WzArray<double> knots;
    knots.append(0.0);
    for (int k = 0; k < 9998; ++k) knots.append(double(k));
    knots.append(9997.0);
    PatchFixture fx(65535, knots);
    fx.loop({{0, 0}, {0, 1}, {9997, 1}, {9997, 0}});
    Laid laid(fx);
    const std::uint64_t before = coarsenedGrids();
    fx.lay(laid);
    EXPECT_EQ(coarsenedGrids(), before + 1);
    const double nu = laid.u.lineCount(), nv = std::max(1u, laid.v.lineCount());
    EXPECT_GT(nu, 1000.0);
    EXPECT_LE(nu * nv, kMaxGridCrossings);

    // A 1e300 x 1e-300 box and a step of 1e-12: finite lines or none.
    GraphFixture wide;
    wide.adapter.fromSteps = true;
    wide.adapter.stepU = wide.adapter.stepV = 1e-3;
    wide.loop({{0, 0}, {0, 1e-300}, {1e300, 1e-300}, {1e300, 0}});
    Laid w(wide);
    wide.adapter.tessellate(wide.tess, w.u, w.v, w.ends);
    EXPECT_LE(double(w.u.lineCount()) * std::max(1u, w.v.lineCount()), kMaxGridCrossings);
    for (double x : GraphFixture::lineValues(w.u, true)) EXPECT_TRUE(std::isfinite(x));

    GraphFixture fine;
    fine.adapter.grid = wrParamGrid{0.0, 0.0, 1e-12, 1e-12};
    fine.loop({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    Laid f(fine);
    fine.adapter.tessellate(fine.tess, f.u, f.v, f.ends);
    EXPECT_EQ(f.u.lineCount() + f.v.lineCount(), 0u);
    EXPECT_EQ(f.ends.ends.length(), 0u);
}
TEST(DomainGridTest, HolesWhoseEdgesRunAlongGridLinesLeaveEveryInnerEdgeToTwoTriangles)
{
    // Lines every 0.25 from 0 over the unit square; the holes' edges lie on
    // lines (a line along a hole's edge must not also cross the hole).
    struct Case
    {
        const char* what;
        std::vector<std::vector<WzGePoint2d>> holes;
        double area;
        std::size_t boundaryEdges;
    };
    const Case cases[] = {
        {"one cell", {{{0.25, 0.25}, {0.5, 0.25}, {0.5, 0.5}, {0.25, 0.5}}}, 0.9375, 20},
        {"two by one cells", {{{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.5}, {0.25, 0.5}}}, 0.875, 22},
        {"two holes on one line",
         {{{0.25, 0.25}, {0.5, 0.25}, {0.5, 0.5}, {0.25, 0.5}},
          {{0.25, 0.75}, {0.5, 0.75}, {0.5, 0.875}, {0.25, 0.875}}},
         0.90625,
         24},
    };
    for (const Case& c : cases)
    {
        GraphFixture fx;
        fx.adapter.grid = wrParamGrid{0.0, 0.0, 0.25, 0.25};
        fx.loop({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        for (const auto& h : c.holes)
        {
            stLoop& l = fx.tess.appendLoop();
            for (const WzGePoint2d& p : h) l.nodes.append(fx.node(p.x, p.y));
            l.kind = 1;
            const std::uint32_t n = l.nodes.length();
            for (std::uint32_t i = 0; i < n; ++i) fx.edges.newEdge(l.nodes[i], l.nodes[(i + 1) % n], 1);
        }
        fx.meshGrid();
        EXPECT_NEAR(fx.triangleArea(), c.area, 1e-12) << c.what;
        std::map<std::pair<const stNode*, const stNode*>, int> uses;
        for (const stLoop& t : fx.triangles)
            for (std::uint32_t k = 0; k < 3; ++k)
            {
                const stNode* a = t.nodes[k];
                const stNode* b = t.nodes[(k + 1) % 3];
                ++uses[a < b ? std::make_pair(a, b) : std::make_pair(b, a)];
            }
        std::size_t once = 0;
        for (const auto& [edge, n] : uses)
        {
            EXPECT_LE(n, 2) << c.what;
            once += n == 1 ? 1 : 0;
        }
        EXPECT_EQ(once, c.boundaryEdges) << c.what;
    }
}

TEST(DomainGridTest, HolesThatLinesOnlyTouchGetAnExtraLineAndStayOpen)
{
    // Lines at 0.75 and 1.75 both ways over a 2 x 2 square; each hole's box
    // ends on a line, which meets the hole at a vertex or along an edge only.
    struct Case
    {
        const char* what;
        std::vector<WzGePoint2d> hole;
        double area;
    };
    const Case cases[] = {
        {"diamond, a vertex on each line", {{0.5, 0.25}, {0.75, 0.5}, {0.5, 0.75}, {0.25, 0.5}}, 0.125},
        {"triangle, a vertex on the crossing", {{0.25, 0.25}, {0.75, 0.75}, {0.25, 0.6}}, 0.0875},
        {"square, an edge on each line", {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}, 0.25},
    };
    for (const Case& c : cases)
    {
        GraphFixture fx;
        fx.adapter.grid = wrParamGrid{0.75, 0.75, 1.0, 1.0};
        fx.loop({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
        stLoop& l = fx.tess.appendLoop();
        for (const WzGePoint2d& p : c.hole) l.nodes.append(fx.node(p.x, p.y));
        l.kind = 1;
        const std::uint32_t n = l.nodes.length();
        for (std::uint32_t i = 0; i < n; ++i) fx.edges.newEdge(l.nodes[i], l.nodes[(i + 1) % n], 1);
        fx.meshGrid();
        EXPECT_NEAR(fx.triangleArea(), 4.0 - c.area, 1e-12) << c.what;
    }
}

TEST(DomainGridTest, EveryHoleNoLineReachesGetsALineOrTheFaceIsSkipped)
{
    // A hole in every cell of a unit grid, off the lines and off the other
    // holes' u and v ranges, so that each needs an extra line of its own:
    // 625 holes fit the extra-line budget in one direction (a hole left
    // without a line would be covered by its cell's triangles), 1600 fit it
    // in neither and the face is skipped.
    struct Case
    {
        int n;
        bool skipped;
    };
    const Case cases[] = {{25, false}, {40, true}};
    for (const Case& c : cases)
    {
        GraphFixture fx;
        fx.adapter.grid = wrParamGrid{0.0, 0.0, 1.0, 1.0};
        const double n = c.n, w = 0.0004;
        fx.loop({{0, 0}, {0, n}, {n, n}, {n, 0}});
        for (int j = 0; j < c.n; ++j)
            for (int i = 0; i < c.n; ++i)
            {
                const double u = i + 0.1 + 0.0005 * j, v = j + 0.1 + 0.0005 * i;
                fx.loop({{u, v}, {u + w, v}, {u + w, v + w}, {u, v + w}}, 1);
            }
        if (c.skipped)
        {
            EXPECT_THROW(fx.meshGrid(), WzError) << c.n;
            continue;
        }
        fx.meshGrid();
        EXPECT_NEAR(fx.triangleArea(), n * n - n * n * w * w, 1e-9) << c.n;
    }
}

TEST(DomainGridTest, ANonFiniteLoopPointLaysNoLinesAndTheGridPathEndsQuietly)
{
    GraphFixture fx;
    fx.adapter.fromSteps = true;
    fx.adapter.stepU = fx.adapter.stepV = 0.25;
    fx.loop({{0, 0}, {0, 1}, {std::nan(""), 1}, {1, 0}});
    fx.meshGrid();
    for (const stLoop& t : fx.triangles)
        for (const stNode* n : t.nodes) EXPECT_TRUE(std::isfinite(n->u) && std::isfinite(n->v));
}
} // namespace domain_grid_test
