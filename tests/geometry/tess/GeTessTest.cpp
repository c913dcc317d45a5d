// Convex decomposition of regions with holes: every fixture is checked against
// closed-form areas and hole samples, not against the tessellator's helpers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/tess/WzGeTess.h"
#include "geometry/tess/WzGeTess2.h"
#include "runtime/errors/WzError.h"

namespace
{
// Kept as an aggregate with no constructor, so the fixtures can spell points as plain brace lists
// such as {3, 0}.
struct P2
{
    double x, y;
};

// A region: loops of points, the first the outer one; every point gets its
// own index in the point array.
struct Region
{
    // The field order matters: the fixtures fill regions by position, and a trailing `true` lands
    // in noPieces.
    std::string name;
    std::vector<std::vector<P2>> loops;
    double area;                 // outer minus holes
    std::vector<P2> holeSamples; // points that no piece may cover
    bool noPieces = false;       // degenerate outer
    // Makes flatten write a z after every x and y. Both front ends are then told of the wider
    // layout through the negated flag passed to create.
    bool stride3 = false;
};

// Takes the points by value, so the caller's list stays as it was. The turn is about the origin
// and the shift comes after it. Neither changes an area, so the closed-form values of the
// unrotated shapes still hold.
std::vector<P2> rotated(std::vector<P2> pts, double angle, P2 shift = {0, 0})
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (P2& p : pts) p = {c * p.x - s * p.y + shift.x, s * p.x + c * p.y + shift.y};
    return pts;
}
// Hole samples must go through the same angle and shift as their loops, otherwise they would no
// longer lie in the hole.
P2 rot(P2 p, double angle, P2 shift = {0, 0}) { return rotated({p}, angle, shift)[0]; }

// The counter-clockwise order starts at (x0, y0). The reversed list starts at (x0, y0 + side), so
// index 0 is a different corner in the two cases.
std::vector<P2> square(double x0, double y0, double side, bool ccw)
{
    std::vector<P2> s{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    if (!ccw) std::reverse(s.begin(), s.end());
    return s;
}

// Flattened point array plus the loop index ranges.
struct Flat
{
    std::vector<double> pts;
    std::vector<std::vector<int>> loops;
    int count = 0;
};
// Indices run on across loops: after an outer loop of 4 points the first hole starts at index 4.
// Points with equal coordinates in different loops therefore still have different indices.
Flat flatten(const Region& r)
{
    Flat f;
    for (const auto& loop : r.loops)
    {
        f.loops.emplace_back();
        for (const P2& p : loop)
        {
            f.pts.push_back(p.x);
            f.pts.push_back(p.y);
            // The value is large and varies from point to point, so a front end that took z for x
            // or y would fail the area check. It must come before the next line, which advances
            // count.
            if (r.stride3) f.pts.push_back(1e6 * (f.count % 7)); // z must be ignored
            f.loops.back().push_back(f.count++);
        }
    }
    return f;
}
// Packs loop and edge into one number: loop 0, edge 0 gives 1001 and loop 2, edge 3 gives 3004.
// The result is never 0, which checkPieces treats as "no input edge". Unpacking needs fewer than
// 1000 points per loop.
int tagOf(int loop, int i) { return 1000 * (loop + 1) + i + 1; }

// idx and tags run in parallel: tags[k] belongs to the edge from idx[k] to the next entry,
// wrapping at the end.
struct Piece
{
    std::vector<int> idx;
    std::vector<int> tags;
    bool unresolved = false;
};

// A template because the two front ends have separate contour types that expose the same flags,
// head and vertex links.
template <class C>
void readPiece(const C* c, std::vector<Piece>& out)
{
    Piece p;
    p.unresolved = (c->flags & 4) != 0;
    if (const auto* v = c->head)
    {
        // The vertices form a ring, so the walk ends on coming back to head rather than on null.
        // The check above keeps a contour without vertices out of the loop.
        do
        {
            p.idx.push_back(v->index);
            p.tags.push_back(v->tag);
            v = v->next;
        } while (v != c->head);
    }
    // A contour without vertices is pushed too, so the list has one entry per result contour.
    out.push_back(p);
}

// Everything is copied into plain vectors before returning, because the contours are created in
// the local holder and must not be used after it is gone.
std::vector<Piece> tess2(const Region& r, const Flat& f, std::vector<double>* pointsOut = nullptr)
{
    WzGeTess2::OptimizedHolder holder(3 * f.count + 4, 8);
    WzGeTess2::Contour* outer = nullptr;
    WzGeTess2::Contour* last = nullptr;
    for (std::size_t l = 0; l < f.loops.size(); ++l)
    {
        auto* c = WzGeTess2::Contour::create(f.pts.data(), f.count, !r.stride3, holder);
        for (std::size_t i = 0; i < f.loops[l].size(); ++i) c->addVertex(f.loops[l][i], tagOf(int(l), int(i)));
        if (!outer)
            outer = c;
        else
            last->addHole(c);
        // Each hole is hooked onto the contour added before it, so the chain keeps the loop order
        // of the region: outer, first hole, second hole.
        last = c;
    }
    std::vector<Piece> pieces;
    const WzGeTess2::Contour* res = outer->tessellate(0, -1);
    if (pointsOut) pointsOut->clear();
    for (const WzGeTess2::Contour* c = res; c; c = c->next)
    {
        // Must run before the points are fetched, since the loop below reads the indices of the
        // piece just pushed. The coordinates of all pieces end up in one flat list, in piece
        // order, which checkPieces walks with a single counter.
        readPiece(c, pieces);
        if (pointsOut)
            for (int i : pieces.back().idx)
            {
                double x, y;
                c->pointAt(i, x, y);
                pointsOut->push_back(x);
                pointsOut->push_back(y);
            }
    }
    return pieces;
}

// Takes the same steps as tess2 with the reference-counted contours, so that the two results can
// be compared entry by entry.
std::vector<Piece> tessCounted(const Region& r, const Flat& f)
{
    WzSmartPtr<WzGeTess::Contour> outer;
    WzSmartPtr<WzGeTess::Contour> last;
    for (std::size_t l = 0; l < f.loops.size(); ++l)
    {
        WzSmartPtr<WzGeTess::Contour> c = WzGeTess::Contour::create(f.pts.data(), f.count, !r.stride3);
        for (std::size_t i = 0; i < f.loops[l].size(); ++i) c->addVertex(f.loops[l][i], tagOf(int(l), int(i)));
        if (!outer)
            outer = c;
        else
            last->insertAfter(c);
        last = c;
    }
    // Drops the extra reference to the last loop; from here on the input chain is held through
    // outer alone.
    last = nullptr;
    WzSmartPtr<WzGeTess::Contour> res;
    outer->tessellate(res, 0, -1);
    // The input is let go before the result is read, so the pieces must stay alive through res and
    // their own links.
    outer = nullptr;
    std::vector<Piece> pieces;
    for (WzSmartPtr<WzGeTess::Contour> c = res; c; c = c->nextContour()) readPiece(c.get(), pieces);
    return pieces;
}

// Twice the signed area of triangle abc: positive when c lies to the left of the line from a to b.
// For (0,0), (1,0), (0,1) it is 1. Inside a clockwise piece it is negative for every edge.
double crossZ(P2 a, P2 b, P2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Checks of one fixture; `pts` gives each piece's points in order.
void checkPieces(const Region& r, const Flat& f, const std::vector<Piece>& pieces, const std::vector<double>& pts)
{
    SCOPED_TRACE(r.name);
    // A degenerate outer loop must give an empty list. The early return skips the checks below,
    // which demand at least one piece.
    if (r.noPieces)
    {
        EXPECT_TRUE(pieces.empty());
        return;
    }
    ASSERT_FALSE(pieces.empty());
    double total = 0;
    // Position in pts, counted over all pieces and not reset for each one.
    std::size_t at = 0;
    // A typical length of the region, at least 1. Distances are compared against multiples of unit
    // and cross products against multiples of its square: an area of 96 gives a unit of about 9.8
    // and a scale of about 9.6e-6.
    const double unit = std::sqrt(std::max(1.0, std::fabs(r.area)));
    const double scale = 1e-7 * unit * unit;
    for (const Piece& p : pieces)
    {
        std::vector<P2> poly;
        // The counter advances here, before short pieces are skipped, so that the next piece still
        // finds its own points.
        for (std::size_t k = 0; k < p.idx.size(); ++k, ++at) poly.push_back({pts[2 * at], pts[2 * at + 1]});
        for (int i : p.idx) EXPECT_GE(i, 0);
        if (poly.size() < 3) continue;
        double a = 0; // clockwise pieces: negated shoelace is positive
        for (std::size_t i = 0; i < poly.size(); ++i)
        {
            // Relative to the first point, so that far regions keep their digits.
            const P2 u{poly[i].x - poly[0].x, poly[i].y - poly[0].y};
            const P2 w{poly[(i + 1) % poly.size()].x - poly[0].x, poly[(i + 1) % poly.size()].y - poly[0].y};
            // For the clockwise triangle (0,0), (0,2), (3,0) only the middle term counts: 2 * 3 -
            // 0 * 0 = 6, which is halved to 3 below.
            a += u.y * w.x - w.y * u.x;
        }
        a *= 0.5;
        EXPECT_GE(a, -1e-9) << "piece not clockwise";
        total += a;
        // Corners of a clockwise piece turn right and give a negative cross product. A left turn
        // beyond the tolerance makes the piece non-convex, while collinear points give about 0 and
        // pass.
        bool convex = true;
        for (std::size_t i = 0; i < poly.size(); ++i)
            if (crossZ(poly[i], poly[(i + 1) % poly.size()], poly[(i + 2) % poly.size()]) > scale) convex = false;
        // A non-convex piece is accepted only when the tessellator itself marked it as unresolved.
        EXPECT_TRUE(convex || p.unresolved) << "non-convex piece not flagged";
        for (const P2& s : r.holeSamples)
        {
            // The half-plane test below is valid for convex outlines only, so non-convex pieces
            // are not tested against the samples. A sample on an edge counts as outside.
            bool inside = convex;
            for (std::size_t i = 0; i < poly.size() && inside; ++i)
                if (crossZ(poly[i], poly[(i + 1) % poly.size()], s) >= -1e-12 * unit * unit) inside = false;
            EXPECT_FALSE(inside) << "piece covers hole sample " << s.x << "," << s.y;
        }
        // A nonzero tag stays on its own input edge: both ends of the piece
        // edge lie on the input segment.
        for (std::size_t k = 0; k < p.idx.size(); ++k)
        {
            const int tag = p.tags[k];
            if (!tag) continue;
            // Undoes tagOf: 2003 gives loop 1 and edge 2.
            const int loop = tag / 1000 - 1, i = tag % 1000 - 1;
            ASSERT_GE(loop, 0);
            ASSERT_LT(std::size_t(loop), r.loops.size());
            const auto& L = r.loops[std::size_t(loop)];
            // Edge i runs from point i to the next one, and the last edge closes the loop back to
            // point 0.
            const P2 a0 = L[std::size_t(i)], a1 = L[(std::size_t(i) + 1) % L.size()];
            const P2 e0 = poly[k], e1 = poly[(k + 1) % poly.size()];
            // Dividing the cross product by this length gives the distance from the line through
            // the input edge. The tiny term avoids 0 / 0 when both ends are the same point, as in
            // the "duplicates" fixture.
            const double len = std::hypot(a1.x - a0.x, a1.y - a0.y) + 1e-300;
            EXPECT_NEAR(crossZ(a0, a1, e0) / len, 0, 1e-7 * unit) << r.name << " tag " << tag;
            EXPECT_NEAR(crossZ(a0, a1, e1) / len, 0, 1e-7 * unit) << r.name << " tag " << tag;
        }
    }
    // The sum exposes a lost piece or an overlap that the checks on single pieces cannot see.
    EXPECT_NEAR(total, r.area, 1e-9 * std::max(1.0, std::fabs(r.area)));
    (void)f;
}

// Each area is worked out by hand from the unrotated shape, so that an error in the tessellator
// cannot leak into the expected value.
std::vector<Region> fixtures()
{
    std::vector<Region> t;
    const double a = 0.37; // arbitrary rotation
    t.push_back({"triangle", {rotated({{0, 0}, {3, 0}, {0, 2}}, a)}, 3, {}});
    {
        std::vector<P2> g;
        for (int i = 0; i < 12; ++i)
            g.push_back({5 * std::cos(i * std::numbers::pi / 6), 5 * std::sin(i * std::numbers::pi / 6)});
        // Twelve triangles from the centre, each 0.5 * 25 * sin(30°) = 6.25, make 75.
        t.push_back({"convex 12-gon", {rotated(g, a, {3, -2})}, 0.5 * 12 * 25 * std::sin(std::numbers::pi / 6), {}});
    }
    // A 4 by 1 foot and a 1 by 2 upright give 4 + 2 = 6.
    t.push_back({"ccw L", {rotated({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}, a)}, 6, {}});
    t.push_back({"square with hole",
                 {rotated(square(0, 0, 10, false), a), rotated(square(3, 4, 2, true), a)},
                 96,
                 {rot({4, 5}, a), rot({3.1, 4.1}, a), rot({4.9, 5.9}, a)}});
    // Both loops are wound the opposite way from the fixture above, yet area and samples must come
    // out the same.
    t.push_back({"hole given clockwise",
                 {rotated(square(0, 0, 10, true), a), rotated(square(3, 4, 2, false), a)},
                 96,
                 {rot({4, 5}, a)}});
    {
        // A comb of 20 teeth of width 1 with gaps of 1, height 5, on a base of height 1.
        std::vector<P2> comb{{0, 0}, {39, 0}};
        // Runs from the right tooth to the left one; tooth k spans x from 2k to 2k + 1. The gap
        // floor is left out for k = 0, where the outline closes back to (0, 0).
        for (int k = 19; k >= 0; --k)
        {
            comb.push_back({2.0 * k + 1, 6});
            comb.push_back({2.0 * k, 6});
            if (k) comb.push_back({2.0 * k, 1}), comb.push_back({2.0 * k - 1, 1});
        }
        // The base gives 39 and the teeth 20 * 5 = 100. The samples lie in the first and the last
        // gap, between neighbouring teeth.
        t.push_back({"comb", {rotated(comb, a)}, 39 + 20 * 5, {rot({1.5, 3}, a), rot({37.5, 5.5}, a)}});
    }
    // The notch comes down to (2, 0), a point on the bottom edge. It takes 2 * 4 / 2 = 4 from the
    // 16 of the square.
    t.push_back({"pinch",
                 {rotated({{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 0}, {1, 4}, {0, 4}}, a)},
                 12,
                 {rot({2, 3}, a)}});
    // Points repeat at the start, within the loop and across its closing edge, and (1, 5) lies in
    // the middle of a straight side.
    t.push_back({"duplicates",
                 {rotated({{0, 0}, {0, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 5}, {1, 5}, {0, 5}, {0, 5}, {0, 0}}, a)},
                 25,
                 {}});
    t.push_back({"zero-area outer", {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, square(1, 1, 0.5, true)}, 0, {}, true});
    {
        Region r{"3D stride", {rotated(square(0, 0, 10, false), a), rotated(square(3, 4, 2, true), a)}, 96,
                 {rot({4, 5}, a)}};
        r.stride3 = true;
        t.push_back(r);
    }
    {
        // Many holes in a row, some close to each other.
        std::vector<std::vector<P2>> loops{square(0, 0, 30, false)};
        double area = 900;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
            {
                // Each square is turned about its own centre before it is moved. Its half diagonal
                // is about 2.12, so at a spacing of 4.5 two neighbours stay apart at any angle,
                // and the outermost ones stay within 0 to 30.
                loops.push_back(rotated(square(-1.5, -1.5, 3, true), 0.1 * (i + j), {3.5 + 4.5 * i, 3.5 + 4.5 * j}));
                area -= 9;
            }
        t.push_back({"36 holes", loops, area, {}});
    }
    // A hole whose corners are corners of the outer contour (other indices):
    // no bridge can reach it, and leaving it out would fill it.
    t.push_back({"unbridgeable hole",
                 {rotated(square(0, 0, 10, false), a), rotated({{0, 0}, {10, 0}, {0, 10}}, a)},
                 50,
                 {rot({2, 2}, a), rot({4.5, 4.5}, a), rot({0.5, 8}, a)}});
    return t;
}
} // namespace

TEST(GeTessTest, FixtureTableKeepsAreaConvexityAndHoles)
{
    // The counter is not reset between tests, so only the difference over this loop means
    // anything.
    const std::uint64_t splitsBefore = wzGeTessUnjoinedHoleSplits();
    for (const Region& r : fixtures())
    {
        const Flat f = flatten(r);
        std::vector<double> pts;
        const auto pieces = tess2(r, f, &pts);
        checkPieces(r, f, pieces, pts);
    }
    // Only the unbridgeable fixture needed a region split.
    EXPECT_EQ(wzGeTessUnjoinedHoleSplits() - splitsBefore, 1u);
}

TEST(GeTessTest, ScaledAndMovedRegionsKeepTheirChecks)
{
    // The same regions far from the origin and at other scales: areas scale
    // with the square of the factor, pieces stay convex and off the holes.
    for (const auto& placement : {std::pair{1e-3, P2{5e2, -3e2}}, std::pair{1e4, P2{-7e6, 2e7}},
                                  std::pair{1.0, P2{1e6, 1e6}}})
        for (Region r : fixtures())
        {
            const double factor = placement.first;
            const P2 shift = placement.second;
            auto move = [&](P2& p) { p = {factor * p.x + shift.x, factor * p.y + shift.y}; };
            for (auto& loop : r.loops)
                for (P2& p : loop) move(p);
            // The samples need the same map as the loops to stay inside their holes.
            for (P2& p : r.holeSamples) move(p);
            r.area *= factor * factor;
            r.name += " x" + std::to_string(factor);
            const Flat f = flatten(r);
            std::vector<double> pts;
            // pts is passed by reference and all arguments are evaluated before the call starts,
            // so checkPieces sees the points that tess2 has filled in.
            checkPieces(r, f, tess2(r, f, &pts), pts);
        }
}

TEST(GeTessTest, CountedFrontEndGivesTheSamePiecesInOrder)
{
    for (const Region& r : fixtures())
    {
        SCOPED_TRACE(r.name);
        const Flat f = flatten(r);
        const auto a = tess2(r, f);
        const auto b = tessCounted(r, f);
        // Stops the test on unequal counts, since the loop below indexes both lists.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ(a[i].idx, b[i].idx);
            EXPECT_EQ(a[i].tags, b[i].tags);
        }
    }
}

TEST(GeTessTest, SmallCasesComeBackAsGiven)
{
    // A triangle and a convex polygon are one piece, reoriented clockwise.
    const double pts[] = {0, 0, 2, 0, 3, 1, 2, 2, 0, 2};
    WzGeTess2::OptimizedHolder holder(16, 4);
    auto* c = WzGeTess2::Contour::create(pts, 5, true, holder);
    for (int i = 0; i < 5; ++i) c->addVertex(i, 10 + i);
    const WzGeTess2::Contour* r = c->tessellate();
    // Without a request for a copy, a convex outline comes back as the very contour that was
    // passed in.
    ASSERT_EQ(r, c);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_TRUE(r->flags & WzGeTess2::Contour::kClockwise);
    std::vector<int> idx, tags;
    const WzGeTess2::Vertex* v = r->head;
    do
    {
        idx.push_back(v->index);
        tags.push_back(v->tag);
        v = v->next;
    } while (v != r->head);
    // Reversed, and each tag stays with its edge: edge 1->0 is edge 0->1.
    EXPECT_EQ(idx, (std::vector<int>{0, 4, 3, 2, 1}));
    // A tag belongs to the edge leaving its vertex. Vertex 0 used to lead to 1 with tag 10; now it
    // leads to 4 and carries 14, the tag of the former edge from 4 to 0.
    EXPECT_EQ(tags, (std::vector<int>{14, 13, 12, 11, 10}));
    // The default tolerance is 1e-9 times the diagonal of the bounding box, here 3 by 2.
    EXPECT_NEAR(r->tolerance, 1e-9 * std::hypot(3, 2), 1e-20);
}

TEST(GeTessTest, ToleranceFollowsTheRelativeValue)
{
    const double pts[] = {0, 0, 4, 0, 4, 3, 0, 3};
    WzGeTess2::OptimizedHolder holder(16, 4);
    auto* c = WzGeTess2::Contour::create(pts, 4, true, holder);
    for (int i = 0; i < 4; ++i) c->addVertex(i, 0);
    // The box is 4 by 3 with a diagonal of 5, so a relative value of 0.01 gives 0.05.
    EXPECT_DOUBLE_EQ(c->tessellate(0, 0.01)->tolerance, 0.05);
}

TEST(GeTessTest, IndexOutsideThePointsIsRefused)
{
    const double pts[] = {0, 0, 1, 0, 1, 1};
    WzGeTess2::OptimizedHolder holder(4, 2);
    auto* c = WzGeTess2::Contour::create(pts, 3, true, holder);
    // One below the range, the first index past the end, and one so large that doubling it to
    // reach an x coordinate would overflow a 32-bit int.
    for (int bad : {-1, 3, 1 << 30})
    {
        try
        {
            c->addVertex(bad, 0);
            // Reached only when nothing was thrown; it reports the index that was wrongly
            // accepted.
            ADD_FAILURE() << bad;
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eInvalidIndex);
        }
    }
    auto counted = WzGeTess::Contour::create(pts, 3, true);
    EXPECT_THROW(counted->addVertex(3, 0), WzError);
}

TEST(GeTessTest, CopyLeavesTheInputChainAlone)
{
    const double pts[] = {0, 0, 0, 4, 4, 4, 4, 0, 1, 1, 2, 1, 2, 2};
    WzGeTess2::OptimizedHolder holder(4, 2); // small blocks: several are added
    auto* outer = WzGeTess2::Contour::create(pts, 7, true, holder);
    for (int i = 0; i < 4; ++i) outer->addVertex(i, 0);
    auto* hole = WzGeTess2::Contour::create(pts, 7, true, holder);
    for (int i = 4; i < 7; ++i) hole->addVertex(i, 0);
    outer->addHole(hole);
    // The argument asks for a copy: the result is a new chain, and the links and vertex counts of
    // the input must stay as they were.
    const WzGeTess2::Contour* r = outer->tessellate(1);
    EXPECT_NE(r, outer);
    EXPECT_EQ(outer->next, hole);
    EXPECT_EQ(outer->numVertices(), 4);
    EXPECT_EQ(hole->numVertices(), 3);
    double total = 0;
    for (; r; r = r->next)
    {
        const WzGeTess2::Vertex* v = r->head;
        if (!v) continue;
        do
        {
            // The indices still refer to the caller's array, so the points can be read straight
            // from pts. The sign is chosen so that clockwise pieces add a positive area.
            total += 0.5 * (pts[2 * v->index + 1] * pts[2 * v->next->index] -
                            pts[2 * v->next->index + 1] * pts[2 * v->index]);
            v = v->next;
        } while (v != r->head);
    }
    // The 4 by 4 square less the triangular hole of area 0.5.
    EXPECT_NEAR(total, 16 - 0.5, 1e-12);
    EXPECT_GT(holder.blockCount(), 2u);
}

TEST(GeTessTest, LongCountedChainReleasesWithoutDeepRecursion)
{
    const double pts[] = {0, 0, 1, 0, 1, 1};
    WzSmartPtr<WzGeTess::Contour> first = WzGeTess::Contour::create(pts, 3, true);
    WzSmartPtr<WzGeTess::Contour> kept;
    // A raw pointer is enough, because every contour in the chain is kept alive by the one before
    // it.
    WzGeTess::Contour* last = first.get();
    for (int i = 0; i < 50000; ++i)
    {
        WzSmartPtr<WzGeTess::Contour> c = WzGeTess::Contour::create(pts, 3, true);
        c->addVertex(i % 3, 0);
        if (i == 40000) kept = c;
        last = last->insertAfter(c.get()).get();
    }
    first = nullptr; // must not overflow the stack
    // The contour still held elsewhere survives, and with it its successors.
    ASSERT_TRUE(kept);
    // The reference from the released predecessor is gone and only kept remains.
    EXPECT_EQ(kept->referenceCount(), 1u);
    int n = 0;
    for (WzSmartPtr<WzGeTess::Contour> c = kept; c; c = c->nextContour()) ++n;
    // Contour 40000 itself and the 9999 made after it, up to 49999.
    EXPECT_EQ(n, 10000);
}

// Hostile regions: holes touching the outer contour or each other, a hole
// equal to the outer contour, collinear runs and double pinches, each rotated
// and at tiny and huge scales.
TEST(GeTessTest, HostileRegionsKeepAreaConvexityAndHoles)
{
    const double a = 1.13;
    std::vector<Region> t;
    // Hole whose corner lies on the middle of the outer bottom edge.
    t.push_back({"hole touching outer edge at a vertex",
                 {rotated(square(0, 0, 10, false), a), rotated({{5, 0}, {7, 3}, {3, 3}}, a)},
                 100 - 6,
                 {rot({5, 2}, a)}});
    // Hole sharing a corner with the outer contour (same coordinates, other index).
    t.push_back({"hole touching outer corner",
                 {rotated(square(0, 0, 10, false), a), rotated({{0, 0}, {4, 1}, {1, 4}}, a)},
                 100 - 7.5,
                 {rot({1.5, 1.5}, a)}});
    // Two holes touching each other at a vertex.
    t.push_back({"holes touching each other",
                 {rotated(square(0, 0, 10, false), a), rotated(square(2, 2, 3, true), a),
                  rotated(square(5, 5, 3, true), a)},
                 100 - 18,
                 {rot({3.5, 3.5}, a), rot({6.5, 6.5}, a)}});
    // Collinear runs on every side and around the hole.
    t.push_back({"collinear runs",
                 {rotated({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {6, 0}, {6, 2}, {6, 4}, {6, 6}, {3, 6}, {0, 6}, {0, 3}}, a),
                  rotated({{2, 2}, {2, 3}, {2, 4}, {3, 4}, {4, 4}, {4, 3}, {4, 2}, {3, 2}}, a)},
                 36 - 4,
                 {rot({3, 3}, a)}});
    // Hole sharing part of an edge with the outer contour.
    t.push_back({"hole along outer edge",
                 {rotated(square(0, 0, 10, false), a), rotated({{3, 0}, {6, 0}, {6, 2}, {3, 2}}, a)},
                 100 - 6,
                 {rot({4.5, 1}, a)}});
    // Two pinches: the outline touches itself twice at the bottom.
    t.push_back({"double pinch",
                 {rotated({{0, 0}, {6, 0}, {6, 4}, {5, 4}, {4, 0}, {3, 4}, {2, 0}, {1, 4}, {0, 4}}, a)},
                 24 - 2 * 4,
                 {rot({2, 3}, a), rot({4, 3}, a)}});
    std::vector<Region> all;
    for (const Region& r : t)
    {
        all.push_back(r);
        for (double s : {1e-9, 1e9, 1e-3})
            for (P2 shift : {P2{0, 0}, P2{3e7 * s, -1e7 * s}})
            {
                // The tiny scales are used at the origin only. Each fixture thus runs five times:
                // as given, at three scales without a shift, and at 1e9 with one.
                if (s < 1 && shift.x != 0) continue;
                Region q = r;
                q.name += " scaled " + std::to_string(s);
                for (auto& loop : q.loops)
                    for (P2& p : loop) p = {p.x * s + shift.x, p.y * s + shift.y};
                for (P2& p : q.holeSamples) p = {p.x * s + shift.x, p.y * s + shift.y};
                q.area *= s * s;
                all.push_back(q);
            }
    }
    for (const Region& r : all)
    {
        const Flat f = flatten(r);
        std::vector<double> pts;
        const auto pieces = tess2(r, f, &pts);
        checkPieces(r, f, pieces, pts);
        std::vector<Piece> counted = tessCounted(r, f);
        // Only the number of pieces is compared here; indices and tags are compared on the fixture
        // table.
        EXPECT_EQ(counted.size(), pieces.size()) << r.name;
    }
}

// Does its own sum instead of calling checkPieces, which insists on at least one piece, while here
// an empty result is just as good.
TEST(GeTessTest, HoleEqualToOuterLeavesNothingCovered)
{
    Region r{"hole equal to outer", {square(0, 0, 10, false), square(0, 0, 10, true)}, 0, {{5, 5}, {1, 9}}};
    const Flat f = flatten(r);
    std::vector<double> pts;
    const auto pieces = tess2(r, f, &pts);
    double total = 0;
    std::size_t at = 0;
    for (const Piece& p : pieces)
    {
        double s = 0;
        for (std::size_t k = 0; k < p.idx.size(); ++k)
        {
            // The neighbour index wraps within the current piece, so the last point pairs with the
            // first of the same piece and not with the next one.
            const std::size_t i = at + k, j = at + (k + 1) % p.idx.size();
            s += pts[2 * i] * pts[2 * j + 1] - pts[2 * j] * pts[2 * i + 1];
        }
        at += p.idx.size();
        // Absolute values keep two pieces of opposite direction from cancelling out to 0.
        total += std::fabs(0.5 * s);
    }
    EXPECT_NEAR(total, 0, 1e-9);
}
