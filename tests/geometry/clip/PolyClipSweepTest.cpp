// The sweep-line polygon clipper: path preparation, the four operations on
// small figures with known answers, the result tree, attribute references at
// crossings, and a differential comparison with an independent integer
// clipper on seeded random polygons.

#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "geometry/clip/HvClipContext.h"
#include "geometry/clip/HvClipLog.h"
#include "geometry/clip/polyclip/HvPolyClip.h"
#include "geometry/clip/polyclip/HvPolyTree.h"
#include "runtime/errors/WzError.h"

namespace PolyClipSweepTests
{
using namespace HvClip;

namespace
{
struct Pt
{
    double x, y;
};
using Ring = std::vector<Pt>;

// The chain and its vertices come from the context's pools, with z set to 0. The caller owns the
// chain and must hand it back with clipRelease; the fixture's destructor counts anything left
// behind as a live record.
ClipChain* chainOf(ClipContext& ctx, const Ring& r)
{
    ClipChain* c = ctx.newChain();
    for (const Pt& p : r) c->appendVertex(ctx.newVertex(WzGePoint3d(p.x, p.y, 0)));
    return c;
}

// Signed area: positive for a counterclockwise ring, negative for a clockwise one. The modulo
// pairs the last point with the first, so rings are given without a closing point. For square(0,
// 0, 2, 2) the four terms are 0, 4, 4 and 0, which gives 8 / 2 = 4. An empty ring gives 0 because
// the loop never runs.
double shoelace(const Ring& r)
{
    double a = 0;
    for (std::size_t i = 0; i < r.size(); ++i)
    {
        const Pt& p = r[i];
        const Pt& q = r[(i + 1) % r.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// A plain copy of one result contour, which stays valid after the pooled records behind it have
// been released.
struct Contour
{
    Ring ring;
    // Taken from the chain's flag and not from the winding, so that tests can hold the two against
    // each other.
    bool hole = false;
};

// Runs one operation and returns the collected contours.
struct Fixture
{
    // Must stay declared before clip: the clipper is built with its address, and members are
    // destroyed in reverse order, so the context outlives the clipper.
    ClipContext ctx;
    PolyClip clip{&ctx, PolyClip::kPreserveCollinear};

    // Every record of the runs went back to its pool.
    ~Fixture()
    {
        // The paths added to the clipper are still held after a run, so they have to be dropped
        // before the context is asked for live records.
        clip.clear();
        EXPECT_FALSE(ctx.hasLiveRecords());
    }

    // Returns true as soon as one ring is accepted, so with several rings it doesn't tell which of
    // them were turned down. Each source chain is released right after addPath, before any run, so
    // results can't depend on the chain still being there.
    bool add(const std::vector<Ring>& rings, int type, bool bClosed = true)
    {
        bool bAny = false;
        for (const Ring& r : rings)
        {
            ClipChain* c = chainOf(ctx, r);
            if (clip.addPath(*c, type, bClosed)) bAny = true;
            clipRelease(c);
        }
        return bAny;
    }
    // Runs into a local tree, flattens the tree to a list of chains and copies these to plain
    // vectors. The paths stay in the clipper, so a test may call this again after changing only
    // one side. Success is reported through pOk alone; a caller that passes nothing sees just the
    // contours.
    std::vector<Contour> run(int op, int subjectFill = PolyClip::kEvenOdd, int clipFill = PolyClip::kEvenOdd,
                             bool* pOk = nullptr)
    {
        PolyTree tree(&ctx);
        const bool bOk = clip.execute(op, tree, subjectFill, clipFill);
        if (pOk) *pOk = bOk;
        ClipChainList list;
        treeToChains(tree, list);
        std::vector<Contour> out;
        for (ClipChain* c = list.pFirst; c; c = c->m_pNext)
        {
            Contour k;
            for (ClipVertex* v = c->pFirst; v; v = v->m_pNext) k.ring.push_back({v->point.x, v->point.y});
            k.hole = (c->flags & ClipChain::kHole) != 0;
            out.push_back(k);
        }
        // Everything needed has been copied by now. List and tree both give up their records here,
        // before the fixture's destructor looks for live ones.
        list.releaseAll();
        tree.clear();
        return out;
    }
};

// Hole contours run clockwise and count negative, so a plain sum gives the net area: an outer of
// 16 with a hole of 4 comes to 16 - 4 = 12.
double totalArea(const std::vector<Contour>& cs)
{
    double a = 0;
    for (const Contour& c : cs) a += shoelace(c.ring);
    return a;
}

// Counterclockwise as long as x0 < x1 and y0 < y1. Tests pass the inner squares in this same
// direction too, so under the even-odd rule it is nesting, not winding, that turns them into
// holes.
Ring square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}
}  // namespace

// ------------------------------------------------------------ four operations

TEST(PolyClipSweepTest, OverlappingSquaresUnderTheFourOperations)
{
    struct Case
    {
        int op;
        double area;
        int contours;
    };
    // Each square has area 4 and they share the unit square from (1, 1) to (2, 2): intersection 1,
    // union 4 + 4 - 1 = 7, difference 4 - 1 = 3, exclusive or 7 - 1 = 6. Two contours for the last
    // can be two L shapes that touch at (1, 2) and (2, 1), or the outline of 7 with a hole of 1;
    // the checks accept either.
    const Case cases[] = {
        {PolyClip::kIntersection, 1.0, 1},
        {PolyClip::kUnion, 7.0, 1},
        {PolyClip::kDifference, 3.0, 1},
        {PolyClip::kXor, 6.0, 2},
    };
    for (const Case& c : cases)
    {
        Fixture f;
        f.add({square(0, 0, 2, 2)}, PolyClip::kSubject);
        f.add({square(1, 1, 3, 3)}, PolyClip::kClip);
        bool bOk = false;
        const std::vector<Contour> out = f.run(c.op, PolyClip::kEvenOdd, PolyClip::kEvenOdd, &bOk);
        EXPECT_TRUE(bOk) << c.op;
        EXPECT_NEAR(totalArea(out), c.area, 1e-12) << c.op;
        EXPECT_EQ(int(out.size()), c.contours) << c.op;
        // The hole flag and the direction of the ring must agree: outers counterclockwise, holes
        // clockwise.
        for (const Contour& k : out) EXPECT_EQ(k.hole, shoelace(k.ring) < 0) << c.op;
    }
}

TEST(PolyClipSweepTest, GivenTwiceAsSubjectCancelsUnderEvenOddOnly)
{
    for (int fill : {PolyClip::kEvenOdd, PolyClip::kNonZero})
    {
        Fixture f;
        // Every point inside has winding number 2. That is even, hence outside under even-odd, and
        // not zero, hence inside under non-zero with area 4.
        f.add({square(0, 0, 2, 2), square(0, 0, 2, 2)}, PolyClip::kSubject);
        const double a = totalArea(f.run(PolyClip::kUnion, fill, fill));
        EXPECT_NEAR(a, fill == PolyClip::kEvenOdd ? 0.0 : 4.0, 1e-12) << fill;
    }
}

// ------------------------------------------------------------ preparation

TEST(PolyClipSweepTest, PathPreparationCases)
{
    struct Case
    {
        const char* name;
        Ring ring;
        // What addPath must return. A path that is turned down leaves the clipper empty, and the
        // union that follows must then have area 0.
        bool added;
        double area;
        int vertices;  // of the union of the path alone; -1: not checked
    };
    // In the spike case the path runs out to (3, 0) and back to (2, 0), so the tip encloses
    // nothing and must go, while (1, 0) in the collinear case lies between its neighbours and must
    // stay. The flat path has all its points at y = 1. The clockwise square has a signed area of
    // -4 as input, yet the result must be +4, because outers come out counterclockwise whatever
    // the input direction.
    const Case cases[] = {
        {"plain square", square(0, 0, 2, 2), true, 4.0, 4},
        {"last repeats first", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, true, 4.0, 4},
        {"last repeats first within 1e-10", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {5e-11, -5e-11}}, true, 4.0, 4},
        {"collinear middle kept", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, true, 4.0, 5},
        {"spike removed", {{0, 0}, {3, 0}, {2, 0}, {2, 2}, {0, 2}}, true, 4.0, 4},
        {"triangle with coincident vertices", {{0, 0}, {1, 1}, {1, 1}}, false, 0.0, -1},
        {"flat closed path", {{0, 1}, {2, 1}, {5, 1}}, false, 0.0, -1},
        {"two points", {{0, 0}, {1, 1}}, false, 0.0, -1},
        {"clockwise square", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, true, 4.0, 4},
    };
    for (const Case& c : cases)
    {
        Fixture f;
        EXPECT_EQ(f.add({c.ring}, PolyClip::kSubject), c.added) << c.name;
        const std::vector<Contour> out = f.run(PolyClip::kUnion);
        EXPECT_NEAR(totalArea(out), c.area, 1e-9) << c.name;
        if (c.vertices >= 0)
        {
            // Fatal on purpose of the next line: out[0] may only be read when a contour exists.
            ASSERT_EQ(out.size(), 1u) << c.name;
            EXPECT_EQ(int(out[0].ring.size()), c.vertices) << c.name;
        }
    }
}

TEST(PolyClipSweepTest, HorizontalRectangleHasOneLocalMinimum)
{
    Fixture f;
    ASSERT_TRUE(f.add({square(-3, 1, 5, 4)}, PolyClip::kClip));
    // The whole bottom edge lies at the lowest y and counts as one minimum, not one for each of
    // its ends.
    EXPECT_EQ(f.clip.minimumCount(), 1);
    // A diamond has one minimum too, a zigzag one per valley.
    Fixture g;
    // Valleys at (2, 1) and (4, 1), and the flat closing edge from (6, 0) to (0, 0), make three.
    ASSERT_TRUE(g.add({{{0, 0}, {1, 3}, {2, 1}, {3, 3}, {4, 1}, {5, 3}, {6, 0}}}, PolyClip::kClip));
    EXPECT_EQ(g.clip.minimumCount(), 3);
}

TEST(PolyClipSweepTest, OpenClipPathRaisesTheClipError)
{
    Fixture f;
    ClipChain* c = chainOf(f.ctx, {{0, 0}, {1, 1}});
    try
    {
        f.clip.addPath(*c, PolyClip::kClip, false);
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eExtendedError);
        EXPECT_EQ(e.description(), WzString(u"Open paths must be a subject."));
    }
    // Placed after the try block so that it runs whether or not addPath throws; otherwise the
    // fixture's destructor would find the chain still live.
    clipRelease(c);
}

// The segment runs from x = -1 to x = 3 at y = 1 through a square that covers x from 0 to 2, so
// the part from 0 to 2 must remain. The tree is read directly because the open mark sits on the
// node and run() doesn't copy it.
TEST(PolyClipSweepTest, OpenSubjectIsCutToTheInsidePart)
{
    Fixture f;
    f.add({{{-1, 1}, {3, 1}}}, PolyClip::kSubject, false);
    f.add({square(0, 0, 2, 2)}, PolyClip::kClip);
    // Declared after the fixture and so destroyed before it, which lets the tree give up its
    // records ahead of the fixture's check.
    PolyTree tree(&f.ctx);
    ASSERT_TRUE(f.clip.execute(PolyClip::kIntersection, tree, PolyClip::kEvenOdd, PolyClip::kEvenOdd));
    ASSERT_EQ(tree.children.size(), 1);
    PolyNode* n = tree.children.pFirst->pNode;
    EXPECT_TRUE(n->isOpen);
    ASSERT_EQ(n->contour.vertexCount(), 2);
    // The direction of the resulting open path isn't fixed by the test, so the two ends are
    // compared as smaller and larger x.
    double xs[2] = {n->contour.pFirst->point.x, n->contour.pLast->point.x};
    EXPECT_NEAR(std::min(xs[0], xs[1]), 0.0, 1e-12);
    EXPECT_NEAR(std::max(xs[0], xs[1]), 2.0, 1e-12);
    EXPECT_NEAR(n->contour.pFirst->point.y, 1.0, 1e-12);
}

TEST(PolyClipSweepTest, RemovingTheSubjectKeepsTheBoundaryForTheNextRun)
{
    const Ring boundary = {{0, 0}, {6, 1}, {5, 6}, {1, 5}};
    const Ring a = square(-1, -1, 3, 3);
    const Ring b = {{2, 2}, {8, 3}, {4, 9}};
    Fixture f;
    f.add({boundary}, PolyClip::kClip);
    f.add({a}, PolyClip::kSubject);
    const double areaA = totalArea(f.run(PolyClip::kIntersection));
    // Drops the subject paths only. The clip boundary stays prepared and isn't added again for the
    // second run.
    f.clip.removePaths(PolyClip::kSubject);
    f.add({b}, PolyClip::kSubject);
    const double areaB = totalArea(f.run(PolyClip::kIntersection));

    // A fresh clipper that never saw the first subject gives the reference area for the second.
    Fixture g;
    g.add({boundary}, PolyClip::kClip);
    g.add({b}, PolyClip::kSubject);
    EXPECT_NEAR(areaB, totalArea(g.run(PolyClip::kIntersection)), 1e-12);
    EXPECT_GT(areaA, 0);
    // Without a difference between the two areas, a subject left over from the first run could go
    // unnoticed.
    EXPECT_NE(areaA, areaB);

    // Stashed and restored, the boundary serves a third run.
    PreparedPaths* store = f.ctx.sweepPools().prepared.allocate();
    // The second subject goes first, so that the store receives the boundary alone and the third
    // run can be compared with the first.
    f.clip.removePaths(PolyClip::kSubject);
    f.clip.stashPaths(*store);
    // Stashing moves the paths out of the clipper, and restoring moves them back and leaves the
    // store empty.
    EXPECT_FALSE(f.clip.hasPaths());
    f.clip.restorePaths(*store);
    EXPECT_TRUE(store->empty());
    f.add({a}, PolyClip::kSubject);
    EXPECT_NEAR(totalArea(f.run(PolyClip::kIntersection)), areaA, 1e-12);
    // The store came from the context's pool and must return there before the fixture is
    // destroyed.
    clipRelease(store);
}

namespace
{
// Calls execute() again from inside a running execute(), through the virtual step that does the
// work. The base step runs afterwards, so the outer run still has to produce its result.
class NestingClip : public PolyClip
{
public:
    using PolyClip::PolyClip;
    // -1 means the override never ran, 0 that the nested call was refused, 1 that it was accepted.
    // Expecting 0 therefore also proves that the nested call took place.
    int nestedResult = -1;

protected:
    bool executeInternal() override
    {
        // A tree of its own, so that the nested call isn't handed the one the outer run fills.
        PolyTree inner(context());
        nestedResult = execute(kUnion, inner, kEvenOdd, kEvenOdd) ? 1 : 0;
        return PolyClip::executeInternal();
    }
};
}  // namespace

TEST(PolyClipSweepTest, NestedExecuteIsRefusedWithoutDisturbingTheRun)
{
    ClipContext ctx;
    NestingClip clip(&ctx, PolyClip::kPreserveCollinear);
    ClipChain* c = chainOf(ctx, square(0, 0, 2, 2));
    clip.addPath(*c, PolyClip::kSubject, true);
    clipRelease(c);
    PolyTree tree(&ctx);
    EXPECT_TRUE(clip.execute(PolyClip::kUnion, tree, PolyClip::kEvenOdd, PolyClip::kEvenOdd));
    EXPECT_EQ(clip.nestedResult, 0);
    EXPECT_EQ(tree.nodeCount(), 1);
}

// ------------------------------------------------------------ result tree

TEST(PolyClipSweepTest, SquareWithHoleNestsTheHoleUnderItsOuter)
{
    // Points in the inner square have winding number 2 and fall outside under even-odd, which
    // leaves a ring of net area 16 - 4 = 12.
    Fixture f;
    f.add({square(0, 0, 4, 4), square(1, 1, 3, 3)}, PolyClip::kSubject);
    PolyTree tree(&f.ctx);
    ASSERT_TRUE(f.clip.execute(PolyClip::kUnion, tree, PolyClip::kEvenOdd, PolyClip::kEvenOdd));
    ASSERT_EQ(tree.children.size(), 1);
    PolyNode* outer = tree.children.pFirst->pNode;
    ASSERT_EQ(outer->children.size(), 1);
    PolyNode* hole = outer->children.pFirst->pNode;
    EXPECT_FALSE(outer->isHole());
    EXPECT_TRUE(hole->isHole());
    auto area = [](const ClipChain& c) {
        Ring r;
        for (const ClipVertex* v = c.pFirst; v; v = v->m_pNext) r.push_back({v->point.x, v->point.y});
        return shoelace(r);
    };
    EXPECT_NEAR(area(outer->contour), 16.0, 1e-12);
    EXPECT_NEAR(area(hole->contour), -4.0, 1e-12);
}

// The areas are 10 * 10 = 100, twice 3 * 8 = 24 for the holes and twice 1 * 6 = 6 for the islands.
// Both holes must come before either island; a depth-first walk would give 100, -24, 6, -24, 6
// instead. The twins have equal areas, so their order among themselves isn't pinned down.
TEST(PolyClipSweepTest, TwoHolesWithIslandsCollectOuterHolesThenIslands)
{
    Fixture f;
    f.add({square(0, 0, 10, 10), square(1, 1, 4, 9), square(6, 1, 9, 9), square(2, 2, 3, 8), square(7, 2, 8, 8)},
          PolyClip::kSubject);
    const std::vector<Contour> out = f.run(PolyClip::kUnion);
    ASSERT_EQ(out.size(), 5u);
    const double expected[5] = {100, -24, -24, 6, 6};
    const bool holes[5] = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(shoelace(out[i].ring), expected[i], 1e-12) << i;
        EXPECT_EQ(out[i].hole, holes[i]) << i;
    }
}

// The vertex count is left open, since collinear points at (1, 0) and (1, 1) may remain on the
// outline.
TEST(PolyClipSweepTest, SquaresSharingAnEdgeUniteIntoOneOutline)
{
    Fixture f;
    f.add({square(0, 0, 1, 1), square(1, 0, 2, 1)}, PolyClip::kSubject);
    const std::vector<Contour> out = f.run(PolyClip::kUnion);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(shoelace(out[0].ring), 2.0, 1e-12);
    // The shared edge is gone: no vertex lies strictly inside the outline.
    for (const Pt& p : out[0].ring) EXPECT_TRUE(p.y == 0 || p.y == 1) << p.x << "," << p.y;
}

TEST(PolyClipSweepTest, FigureEightSplitsOnlyWhenStrictlySimple)
{
    // Two triangles of area 1 that meet at (1, 1), a point the ring passes twice. One contour
    // keeps all 6 points with (1, 1) repeated; split there, it becomes two contours of 3 points.
    const Ring eight = {{0, 0}, {1, 1}, {2, 0}, {2, 2}, {1, 1}, {0, 2}};
    for (bool bStrict : {false, true})
    {
        Fixture f;
        f.clip.m_bStrictlySimple = bStrict;
        f.add({eight}, PolyClip::kSubject);
        const std::vector<Contour> out = f.run(PolyClip::kUnion);
        EXPECT_NEAR(totalArea(out), 2.0, 1e-12) << bStrict;
        if (bStrict)
        {
            ASSERT_EQ(out.size(), 2u);
            EXPECT_EQ(out[0].ring.size(), 3u);
            EXPECT_EQ(out[1].ring.size(), 3u);
        }
        else
        {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].ring.size(), 6u);
        }
    }
}

// ------------------------------------------------------------ attributes

TEST(PolyClipSweepTest, CrossingPointsCarryInterpolatedHeightAndData)
{
    // z = 2x + 3y + 1 on both figures, so every result vertex must carry it;
    // crossing vertices are marked and carry vertex data of the subject.
    ClipContext ctx;
    PolyClip clip(&ctx, PolyClip::kPreserveCollinear);
    // Height is linear in x and y, so linear interpolation along any edge must land on the same
    // plane. Halfway from (0, 0) with z = 1 to (4, 0.5) with z = 10.5 lies (2, 0.25), where both
    // ways give 5.75.
    auto plane = [](double x, double y) { return 2 * x + 3 * y + 1; };
    auto add = [&](const Ring& r, int type) {
        ClipChain* c = ctx.newChain();
        for (const Pt& p : r)
        {
            ClipVertex* v = ctx.newVertex(WzGePoint3d(p.x, p.y, plane(p.x, p.y)));
            v->pData = ctx.newVertexData();
            // The same value on both figures, so each result vertex must show 7 whichever figure
            // its data came from.
            v->pData->id1 = 7;
            v->pData->id2 = type;
            c->appendVertex(v);
        }
        clip.addPath(*c, type, true);
        clipRelease(c);
    };
    // Every corner of each figure lies outside the other, so the intersection has no original
    // corners: its outline consists of the 8 points where edges cross.
    add({{0, 0}, {4, 0.5}, {3.5, 4}, {-0.5, 3}}, PolyClip::kSubject);
    add({{2, -1}, {5, 2}, {2, 5}, {-1, 2}}, PolyClip::kClip);
    PolyTree tree(&ctx);
    ASSERT_TRUE(clip.execute(PolyClip::kIntersection, tree, PolyClip::kEvenOdd, PolyClip::kEvenOdd));
    ASSERT_EQ(tree.children.size(), 1);
    const ClipChain& c = tree.children.pFirst->pNode->contour;
    int nCrossings = 0;
    for (const ClipVertex* v = c.pFirst; v; v = v->m_pNext)
    {
        EXPECT_NEAR(v->point.z, plane(v->point.x, v->point.y), 1e-9);
        ASSERT_NE(v->pData, nullptr);
        EXPECT_EQ(v->pData->id1, 7);
        // The link may be null, so it is tested before its flags are read.
        if (v->pLink && (v->pLink->flags & ClipVertexLink::kCrossing)) ++nCrossings;
    }
    EXPECT_EQ(nCrossings, 8);
    // This test has no fixture, so it makes the same check by hand: tree and clipper must let go
    // of their records first.
    tree.clear();
    clip.clear();
    EXPECT_FALSE(ctx.hasLiveRecords());
}

// ------------------------------------------------------------ differential

namespace
{
// 2^40 steps to the unit. Grid coordinates up to 12 become about 1.3e13, which fits a 64-bit
// integer, and rounding a crossing to whole steps moves it by about 1e-12.
constexpr double kScale = double(std::int64_t(1) << 40);

// The conversion cuts off fractions, but the grid coordinates are whole numbers, so their scaled
// values are exact.
ClipperLib::Path toClipper(const Ring& r)
{
    ClipperLib::Path p;
    for (const Pt& q : r) p.push_back(ClipperLib::IntPoint(ClipperLib::cInt(q.x * kScale), ClipperLib::cInt(q.y * kScale)));
    return p;
}

// Even-odd test with a ray towards larger x. A point in a hole crosses the outer ring and the hole
// ring and so toggles twice, back to outside. The strict comparison on y counts a vertex shared by
// two edges once and skips horizontal edges, so the division never has a zero divisor.
bool insideRings(const std::vector<Ring>& rings, double x, double y)
{
    bool bIn = false;
    for (const Ring& r : rings)
        for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
            if ((r[i].y > y) != (r[j].y > y) &&
                x < (r[j].x - r[i].x) * (y - r[i].y) / (r[j].y - r[i].y) + r[i].x)
                bIn = !bIn;
    return bIn;
}

// Shortest distance to any edge. The projection is clamped to the segment, and an edge of length
// zero is treated as a point. With no rings the result is 1e300, so an empty solution never causes
// a sample to be skipped.
double distanceToRings(const std::vector<Ring>& rings, double x, double y)
{
    double best = 1e300;
    for (const Ring& r : rings)
        for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        {
            const double ax = r[j].x, ay = r[j].y, bx = r[i].x, by = r[i].y;
            const double dx = bx - ax, dy = by - ay;
            const double len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
            t = std::max(0.0, std::min(1.0, t));
            best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
        }
    return best;
}

// 3 to 9 whole-number points from 0 to grid inclusive. Rings may cross themselves, repeat points
// or be flat, so callers can't count on each one being accepted by addPath.
Ring randomRing(std::mt19937& rng, int grid)
{
    std::uniform_int_distribution<int> nPts(3, 9);
    std::uniform_int_distribution<int> coord(0, grid);
    Ring r;
    const int n = nPts(rng);
    for (int i = 0; i < n; ++i) r.push_back({double(coord(rng)), double(coord(rng))});
    return r;
}
}  // namespace

namespace
{
// Runs the four operations on the same random figures through both clippers and compares net area
// first, then membership of sample points. Contour counts aren't compared, so results that split
// touching contours differently still agree. It has to return void because the fatal checks leave
// it with a plain return.
void compareWithOracle(std::uint32_t seed, int nCases, int fill, ClipperLib::PolyFillType oracleFill)
{
    std::mt19937 rng(seed);
    // The loop index serves both as this clipper's operation code and as an index here, so the
    // order must match the codes 0 to 3.
    const ClipperLib::ClipType ops[4] = {ClipperLib::ctIntersection, ClipperLib::ctUnion, ClipperLib::ctDifference,
                                         ClipperLib::ctXor};
    // Reaches half a unit beyond the grid on each side, so points outside all figures are sampled
    // as well.
    std::uniform_real_distribution<double> sample(-0.5, 12.5);
    int nCompared = 0;
    for (int iCase = 0; iCase < nCases; ++iCase)
    {
        std::vector<Ring> subj;
        std::vector<Ring> clipRings;
        const int nS = 1 + int(rng() % 2);
        const int nC = 1 + int(rng() % 2);
        for (int i = 0; i < nS; ++i) subj.push_back(randomRing(rng, 12));
        for (int i = 0; i < nC; ++i) clipRings.push_back(randomRing(rng, 12));
        for (int op = 0; op < 4; ++op)
        {
            Fixture f;
            f.add(subj, PolyClip::kSubject);
            f.add(clipRings, PolyClip::kClip);
            bool bOk = false;
            const std::vector<Contour> ours = f.run(op, fill, fill, &bOk);
            ASSERT_TRUE(bOk) << "case " << iCase << " op " << op;

            ClipperLib::Clipper oracle;
            for (const Ring& r : subj) oracle.AddPath(toClipper(r), ClipperLib::ptSubject, true);
            for (const Ring& r : clipRings) oracle.AddPath(toClipper(r), ClipperLib::ptClip, true);
            ClipperLib::Paths solution;
            oracle.Execute(ops[op], solution, oracleFill, oracleFill);
            double theirArea = 0;
            std::vector<Ring> theirRings;
            for (const ClipperLib::Path& p : solution)
            {
                // Both coordinates are scaled, so the area has to be divided by the square of the
                // scale.
                theirArea += ClipperLib::Area(p) / (kScale * kScale);
                Ring r;
                for (const ClipperLib::IntPoint& q : p) r.push_back({double(q.X) / kScale, double(q.Y) / kScale});
                theirRings.push_back(r);
            }
            const double ourArea = totalArea(ours);
            // Relative for areas above 1, absolute below: an area of 100 may differ by 1e-7, one
            // of 0.01 by 1e-9.
            ASSERT_NEAR(ourArea, theirArea, 1e-9 * std::max(1.0, std::abs(theirArea)))
                << "case " << iCase << " op " << op;
            std::vector<Ring> ourRings;
            for (const Contour& c : ours)
            {
                EXPECT_EQ(c.hole, shoelace(c.ring) < 0) << "case " << iCase << " op " << op;
                ourRings.push_back(c.ring);
            }
            for (int k = 0; k < 8; ++k)
            {
                const double x = sample(rng);
                const double y = sample(rng);
                // This close to an outline, rounding alone could put the point on different sides
                // in the two results.
                if (distanceToRings(ourRings, x, y) < 1e-6 || distanceToRings(theirRings, x, y) < 1e-6) continue;
                ASSERT_EQ(insideRings(ourRings, x, y), insideRings(theirRings, x, y))
                    << "case " << iCase << " op " << op << " at " << x << "," << y;
            }
            ++nCompared;
        }
    }
    EXPECT_EQ(nCompared, 4 * nCases);
}
}  // namespace

TEST(PolyClipSweepTest, AgreesWithAnIndependentClipperOnRandomGridPolygons)
{
    compareWithOracle(20261230, 3000, PolyClip::kEvenOdd, ClipperLib::pftEvenOdd);
}

TEST(PolyClipSweepTest, AgreesWithAnIndependentClipperUnderOtherFillRules)
{
    // Random rings wind in both directions, so the positive and negative rules would also show a
    // disagreement about which direction counts as positive. A fatal failure in one call ends only
    // that call; the remaining rules are still compared.
    compareWithOracle(7, 1000, PolyClip::kNonZero, ClipperLib::pftNonZero);
    compareWithOracle(8, 1000, PolyClip::kPositive, ClipperLib::pftPositive);
    compareWithOracle(9, 1000, PolyClip::kNegative, ClipperLib::pftNegative);
}
TEST(PolyClipSweepTest, PointsWithinTheToleranceOfEachOtherDoNotHoldUpTheSweep)
{
    // Rings whose points cluster round a few places within the tolerance
    // (1e-3) of each other: compared within it they have no order, and the
    // sweep took the same scanbeam again and again without end. Now a run
    // that goes on past a few beams for each edge fails, as other engine
    // errors do.
    const std::vector<Ring> subject = {
        {{1.9997343403421879, 2}, {2, 2}, {2, -0.00020636375456956773}, {2, 1.9999320795391675}, {1.9997167058379952, 0}, {0.99922609458795364, 0}, {1, 0}, {3, 2}, {2, 2}, {1.0003897798876544, 0.0008293673282349296}, {3, 2}, {2, 2}, {2.999816707006103, 1.999278950925603}, {0.99952166740118742, 0.00071637364112681762}, {1.9995286337525644, -0.00050491441124457168}, {1.9995819914695694, 2}, {0.99920171565268945, 0.00049758809552481915}, {0.9999104790852309, -0.00019844369693713059}, {1.9996308842787989, 1.9997590440607222}, {3, 2.0008954820042626}, {0.9997898975716919, 0.00090135284115264668}, {1.9991056802578187, 2.0006411258862178}, {3, 2}, {2, 0}, {1, 0.0004791555096129033}, {1, 0.00060956463604438745}, {0.99962237985011604, 0}, {1.0002421666973269, 0}, {0.99986690974794123, -0.00058603316404053389}, {2.0001187683045987, 0}},
        {{2.9998546235000996, 2.0005235858954902}, {0.99969644272258407, 0.00081226700068963019}, {1, 0.00053755886751319609}, {2, 0}, {2, 0}, {1.9997225577090776, 0}, {2, 0.00089677429714866302}, {3, 2}, {1.9994641529744899, 2}, {0.9993470735854878, 0}, {2, 2.0005904785150297}, {0.9992326871872963, -0.00039899111056230705}, {2.9994816230967718, 2.0007268801919706}, {2, 0}, {1.0008219804509104, 0.00076178774394584426}, {2.0007318214937122, 2}, {2, 2}, {2.0003091872778351, 4.3395772865639217e-05}, {2.0004897530186212, 0.00069444052545138872}, {0.99903909114102385, 0}, {3.0002064844310743, 2}, {3, 2}, {1, 0.000340181355785194}, {1.9991589332665298, 0}}};
    const std::vector<Ring> clip = {
        {{2, -0.00025474504181162753}, {1, -0.00072800861221000691}, {2.000141136469562, -0.00055677908180019799}, {3.0008324419223471, 2.0007443705693562}, {2, 2}, {3, 1.9994991940567295}, {2, 0}, {2, 1.9998267201334434}, {1, -0.00067762091787703239}, {3, 2}, {2, 0}, {3.0006993466701184, 2}, {2, 2}, {1.9993000905557454, 2}, {1.0009860702291826, -0.00016934757697762467}}};
    Fixture f;
    // A reference into the clipper, changed before any path is added. The values are kept in
    // proportion to t: t2x is twice and t4x four times as large.
    ToleranceSet& t = f.clip.tolerances();
    t.t = 1e-3;
    t.t2x = 2e-3;
    t.t4x = 4e-3;
    t.product = 8e-3;
    t.productClamped = 1e-3;
    f.add(subject, PolyClip::kSubject);
    f.add(clip, PolyClip::kClip);
    // Neither the contours nor the success flag is looked at. The test passes when the run returns
    // and the fixture's destructor finds no live records.
    f.run(PolyClip::kIntersection);
}
}  // namespace PolyClipSweepTests
