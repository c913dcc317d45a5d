// Hatch pattern fills of shells and of edge boundaries: dashes in the loop's
// plane, continuous across coplanar faces, holes filled too, the pattern
// turned by the fill direction, curved boundaries sampled.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "SimplifierFixture.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiFill.h"
#include "gi/texture/WzGiMapperItemEntry.h"

namespace hatch_fill_test
{
using namespace simplifier_test;

// Traits that also carry a fill object.
class FillTraits : public KeepingTraits
{
public:
    // Only the raw pointer is kept, so the fill must outlive its use; the fixture's smart pointer
    // does that for the hatch pattern.
    void setFill(const WzGiFill* p) override { fillObject = p; }
    const WzGiFill* fill() const override { return fillObject; }
    const WzGiFill* fillObject = nullptr;
};

class FillContext : public FakeConveyorContext
{
public:
    // Only this accessor is redirected. The inherited effectiveTraits() still reads traitsObject,
    // so a test sets the fill object on fillTraits but the fill type on traitsObject.
    WzGiSubEntityTraits& subEntityTraits() const override { return fillTraits; }
    mutable WzStaticRxObject<FillTraits> fillTraits;
};

class SimplifierHatchFillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        simplifier.pContext = &context;
        simplifier.setDrawContext(&context);
        context.traitsObject.fill = 1;  // faces filled: no edges among the polylines
        pattern = WzRxObjectImpl<WzGiHatchPattern>::createObject();
        // A tight default for sampling curves; the arc test loosens it.
        pattern->setDeviation(1e-6);
        traits().setFill(pattern.get());
    }
    FillTraits& traits() { return context.fillTraits; }
    void shell(std::uint32_t count, const WzGePoint3d* pVertices, std::int32_t size, const std::int32_t* pList,
               const WzGiFaceData* pFaceData = nullptr)
    {
        // recordShells stays false, so the call runs the base class's handling: faces arrive as
        // triangles and hatch strokes as polylines.
        simplifier.shellProc(count, pVertices, size, pList, nullptr, pFaceData, nullptr);
    }
    // Replaces the whole pattern with one family of parallel lines. The angle is in radians, the
    // offset leads from one line to the next, and an empty dash list means unbroken lines.
    void setLine(double angle, WzGeVector2d offset, std::vector<double> dashes = {}, WzGePoint2d base = {0, 0})
    {
        WzHatchPatternLine line;
        line.angle = angle;
        line.basePoint = base;
        line.offset = offset;
        for (const double d : dashes) line.dashes.append(d);
        WzArray<WzHatchPatternLine> lines;
        lines.append(line);
        pattern->setPatternLines(lines);
    }
    // Polylines can be taken for hatch strokes only because SetUp chose a fill type that draws no
    // edges.
    std::vector<Output> dashes() const
    {
        std::vector<Output> out;
        for (const Output& o : simplifier.outputs)
            if (o.kind == Output::kPolyline) out.push_back(o);
        return out;
    }
    FillContext context;
    RecordingSimplifier simplifier;
    WzGiHatchPatternPtr pattern;
};

TEST_F(SimplifierHatchFillTest, CoplanarFacesGetContinuousLines)
{
    // The lines are y = x + 0.3 + 0.6k, since each offset of (-0.3, 0.3) raises y - x by 0.6. On
    // the shared edge x = 1 they pass y = 0.1 and y = 0.7, the two crossings expected below.
    setLine(std::numbers::pi / 4, WzGeVector2d(-0.3, 0.3), {}, WzGePoint2d(0.0, 0.3));
    // Two unit squares side by side in z = 5, one shell each.
    const WzGePoint3d left[4] = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
    const WzGePoint3d right[4] = {{1, 0, 5}, {2, 0, 5}, {2, 1, 5}, {1, 1, 5}};
    const std::int32_t face[5] = {4, 0, 1, 2, 3};
    const auto onSharedEdge = [&](const WzGePoint3d* pVertices) {
        simplifier.outputs.clear();
        shell(4, pVertices, 5, face);
        std::set<long long> ys;
        for (const Output& o : dashes())
        {
            EXPECT_EQ(o.points.size(), 2u);
            for (const WzGePoint3d& p : o.points)
            {
                EXPECT_NEAR(p.z, 5.0, 1e-9);
                // Rounding to millionths lets the two sets be compared exactly in spite of
                // floating-point noise. Strokes of the left square end on this edge and those of
                // the right one begin there, so equal sets mean unbroken lines.
                if (std::fabs(p.x - 1.0) < 1e-9) ys.insert(std::llround(p.y * 1e6));
            }
        }
        return ys;
    };
    const std::set<long long> fromLeft = onSharedEdge(left);
    const std::set<long long> fromRight = onSharedEdge(right);
    EXPECT_EQ(fromLeft.size(), 2u);
    EXPECT_EQ(fromLeft, fromRight);
}

TEST_F(SimplifierHatchFillTest, HolesAreHatchedTooAndOtherFillsDrawNoStrokes)
{
    setLine(0.0, WzGeVector2d(0.0, 0.5), {}, WzGePoint2d(0.0, 0.25));
    const WzGePoint3d v[8] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};
    // A negative count opens a hole: -4 is followed by the inner square, wound opposite to the
    // outer one.
    const std::int32_t list[10] = {4, 0, 1, 2, 3, -4, 7, 6, 5, 4};
    shell(8, v, 10, list);
    int inHole = 0;
    for (const Output& o : dashes())
    {
        bool inside = true;
        // A stroke counts as lying in the hole only if all its points have x from 1 to 3. One that
        // touches the outer edge at x = 0 or x = 4 fails.
        for (const WzGePoint3d& p : o.points) inside = inside && p.x > 1 - 1e-9 && p.x < 3 + 1e-9;
        if (inside) ++inHole;
    }
    EXPECT_EQ(inHole, 4);  // rows 1.25 to 2.75 across the hole, besides those across the face

    simplifier.outputs.clear();
    const WzGiFillPtr plain = WzRxObjectImpl<WzGiFill>::createObject();
    // A fill object that is not a hatch pattern. The traits keep a bare pointer, so the local
    // smart pointer has to live until the shell is drawn.
    traits().setFill(plain.get());
    shell(8, v, 10, list);
    EXPECT_TRUE(dashes().empty());
    EXPECT_FALSE(simplifier.outputs.empty());  // the faces all the same
}

TEST_F(SimplifierHatchFillTest, FillDirectionTurnsThePatternAndRebuildsItsOffset)
{
    setLine(0.0, WzGeVector2d(0.0, 1.0));
    // The square runs from 0.5 to 4.5 so that no line falls on its border: lines one apart cross
    // it at 1, 2, 3 and 4.
    const WzGePoint3d v[4] = {{0.5, 0.5, 0}, {4.5, 0.5, 0}, {4.5, 4.5, 0}, {0.5, 4.5, 0}};
    const std::int32_t face[5] = {4, 0, 1, 2, 3};
    const WzGePoint3d origins[1] = {{0, 0, 0}};
    // Turns the pattern's x axis onto the world's y axis. The offset (0, 1) then becomes (-1, 0),
    // so the horizontal rows y = k turn into the columns x = k.
    const WzGeVector3d directions[1] = {{0, 1, 0}};
    WzGiFaceData data;
    data.setFillOrigins(origins);
    data.setFillDirections(directions);
    shell(4, v, 5, face, &data);
    std::set<long long> xs;
    for (const Output& o : dashes())
    {
        EXPECT_NEAR(o.points[0].x, o.points[1].x, 1e-9);  // vertical now
        // A set, so neither the order of the strokes nor several strokes on one line matter.
        xs.insert(std::llround(o.points[0].x * 1e6));
    }
    EXPECT_EQ(xs, (std::set<long long>{1000000, 2000000, 3000000, 4000000}));  // one apart
}

TEST_F(SimplifierHatchFillTest, EdgeBoundaryWithAnArc)
{
    // The base of 0.1 keeps a row from running along the straight edge at y = 0, and the row after
    // 0.85 would be 1.1, above the top of the unit arc.
    setLine(0.0, WzGeVector2d(0.0, 0.25), {}, WzGePoint2d(0.0, 0.1));
    pattern->setDeviation(1e-4);
    WzGeLineSeg2d base(WzGePoint2d(0, 0), WzGePoint2d(2, 0));
    // Runs from (2, 0) over the top to (0, 0) and so closes the loop that the segment begins.
    WzGeCircArc2d top(WzGePoint2d(1, 0), 1.0, 0.0, std::numbers::pi);
    WzArray<WzGeCurve2d*> curves;
    // The array holds bare pointers to curves on the stack, which must live through both edgeProc
    // calls.
    curves.append(&base);
    curves.append(nullptr);  // left out
    curves.append(&top);
    WzGeMatrix3d lift;
    lift.setToTranslation(WzGeVector3d(0, 0, 2));
    simplifier.edgeProc(curves, &lift);
    const std::vector<Output> out = dashes();
    ASSERT_EQ(out.size(), 4u);  // rows 0.1, 0.35, 0.6, 0.85
    for (const Output& o : out)
        for (const WzGePoint3d& p : o.points)
        {
            EXPECT_NEAR(p.z, 2.0, 1e-12);
            // Stroke ends lie on chords of the arc, slightly inside it. The pattern's deviation is
            // 1e-4, so 1e-3 leaves room for sampling yet still catches a coarse polygon.
            EXPECT_NEAR(std::hypot(p.x - 1.0, p.y), 1.0, 1e-3);  // on the sampled arc
        }
    // No fill object: nothing.
    simplifier.outputs.clear();
    traits().setFill(nullptr);
    simplifier.edgeProc(curves, nullptr);
    EXPECT_TRUE(simplifier.outputs.empty());
}

TEST_F(SimplifierHatchFillTest, HostilePatternsAndLoops)
{
    const WzGePoint3d v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::int32_t face[5] = {4, 0, 1, 2, 3};
    // Far too dense: refused, nothing more drawn, no failure.
    setLine(0.3, WzGeVector2d(0.0, 1e-9), {1e-9, -1e-9});
    // Lines about 1e-9 apart across a unit square would be on the order of a billion strokes, so
    // this would not finish in useful time if they were generated.
    EXPECT_NO_THROW(shell(4, v, 5, face));
    EXPECT_TRUE(dashes().empty());
    // Degenerate loops (collinear first edges) and non-finite vertices draw nothing.
    setLine(0.0, WzGeVector2d(0.0, 0.1));
    // All four points lie on one line, so the cross product of the first edges is zero and gives
    // no plane to lay the pattern in.
    const WzGePoint3d line[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_NO_THROW(shell(4, line, 5, face));
    const double inf = HUGE_VAL;
    const WzGePoint3d bad[4] = {{0, 0, 0}, {inf, 0, 0}, {1, std::nan(""), 0}, {0, 1, 0}};
    EXPECT_NO_THROW(shell(4, bad, 5, face));
    // The outputs have not been cleared since the start of the test, so this covers the collinear
    // and the non-finite loop together.
    EXPECT_TRUE(dashes().empty());
    // Lines of the pattern that the stroke generator cannot use are skipped.
    setLine(std::nan(""), WzGeVector2d(0.0, 0.1));
    // Only the absence of an exception is checked for an angle that is not a number.
    EXPECT_NO_THROW(shell(4, v, 5, face));
}
TEST_F(SimplifierHatchFillTest, CurvedTextureMappersBendTheDashesAndOtherMappersLeaveThem)
{
    setLine(0.0, WzGeVector2d(0.0, 0.25));
    // A unit square standing in the plane x = 2: its pattern plane is
    // anchored at (2, 0, 0).
    const WzGePoint3d v[4] = {{2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 1}};
    const std::int32_t face[5] = {4, 0, 1, 2, 3};
    WzGePoint3d origin;
    WzGeVector3d u, w;
    // The plane's own axes are fetched rather than assumed, because the expected points below are
    // worked out in them.
    WzGePlane(WzGePoint3d(2, 0, 0), WzGeVector3d(1, 0, 0)).getCoordSystem(origin, u, w);

    const auto fill = [&](WzGiMapperItemEntry* pEntry) {
        simplifier.outputs.clear();
        // Calls the fill step directly instead of going through shellProc, so that the mapper
        // entry can be chosen for each run.
        simplifier.generateShellFill(pattern.get(), v, 5, face, nullptr, pEntry);
        return dashes();
    };
    const auto entryWith = [](std::int32_t projection) {
        WzGiMapperItemEntryPtr p(dynamic_cast<WzGiMapperItemEntry*>(wzGiCreateMapperItemEntry().get()));
        WzGiMapperRecord record;
        record.m_projection = projection;
        p->setMapper(record);
        return p;
    };
    const std::vector<Output> plain = fill(nullptr);
    // Without strokes the loops below would compare nothing and pass.
    ASSERT_FALSE(plain.empty());
    for (const std::int32_t projection : {WzGiMapperItemEntry::kCylinder, WzGiMapperItemEntry::kSphere})
    {
        SCOPED_TRACE(projection);
        WzGiMapperItemEntryPtr pEntry = entryWith(projection);
        // The plane's origin and axes in texture coordinates, as a second
        // entry of the same mapper gives them.
        const WzGePoint3d corners[3] = {origin, origin + u, origin + w};
        double m[6];
        // Fills m with three coordinate pairs: the origin in m[0] and m[1], the tip of u in m[2]
        // and m[3], the tip of w in m[4] and m[5].
        ASSERT_EQ(entryWith(projection)->mapTriangle(corners, m), eOk);
        const std::vector<Output> bent = fill(pEntry.get());
        // The strokes are compared by position in the list, so both runs must give the same
        // number.
        ASSERT_EQ(bent.size(), plain.size());
        bool moved = false;
        for (std::size_t i = 0; i < plain.size(); ++i)
            for (std::size_t k = 0; k < 2; ++k)
            {
                const WzGeVector3d rel = plain[i].points[k] - origin;
                const double x = rel.dotProduct(u), y = rel.dotProduct(w);
                // Taking off the origin's pair leaves only the linear part, so the plane's origin
                // stays where it is. The image of u supplies the factors for x2 and that of w
                // those for y2: a point at x = 1, y = 0 goes to (m[2] - m[0], m[4] - m[0]).
                const double x2 = (m[2] - m[0]) * x + (m[3] - m[1]) * y;
                const double y2 = (m[4] - m[0]) * x + (m[5] - m[1]) * y;
                const WzGePoint3d want = origin + u * x2 + w * y2;
                EXPECT_NEAR(bent[i].points[k].distanceTo(want), 0.0, 1e-9);
                moved = moved || bent[i].points[k].distanceTo(plain[i].points[k]) > 1e-6;
            }
        // Guards against a mapping that happens to be the identity, which would satisfy the
        // comparison above without bending anything.
        EXPECT_TRUE(moved);
    }
    // A planar mapper, and a curved one whose chain is singular, leave the
    // dashes where they were.
    WzGiMapperItemEntryPtr pSingular = entryWith(WzGiMapperItemEntry::kCylinder);
    // Scaling by zero collapses space to a point, so the transform has no inverse.
    pSingular->setModelTransform(WzGeMatrix3d().setToScaling(0.0));
    WzGiMapperItemEntryPtr pPlanar = entryWith(WzGiMapperItemEntry::kPlanar);
    for (WzGiMapperItemEntry* pEntry : {pPlanar.get(), pSingular.get()})
    {
        const std::vector<Output> same = fill(pEntry);
        ASSERT_EQ(same.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(same[i].points[k].distanceTo(plain[i].points[k]), 0.0, 1e-12);
    }
}
} // namespace hatch_fill_test
