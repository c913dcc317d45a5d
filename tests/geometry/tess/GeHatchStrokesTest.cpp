// Hatch strokes and fill shells by sweep line, and pattern dashes: strokes are
// checked against the intervals computed by hand for each line, shells by
// their area, dashes by their positions along the line.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/tess/WzGeHatchPatternStrokes.h"
#include "geometry/tess/WzGeHatchStrokes.h"
#include "geometry/tess/WzGeHatchWorkLimits.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace
{
const WzGeTolerance kHatchTol(1e-10, 1e-9);

struct Loops
{
    WzArray<WzGeHatchSegment2d> segs;
    WzArray<std::int32_t> ids;
    WzArray<std::int32_t> flags;
    void add(const std::vector<WzGePoint2d>& pts, std::int32_t flag)
    {
        const std::int32_t id = std::int32_t(flags.length());
        flags.append(flag);
        for (std::size_t i = 0; i < pts.size(); ++i)
        {
            segs.append(WzGeHatchSegment2d{pts[i], pts[(i + 1) % pts.size()]});
            ids.append(id);
        }
    }
};
std::vector<WzGePoint2d> rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Strokes of line x (axis 0) as sorted intervals.
std::vector<std::pair<double, double>> strokesAt(const WzArray<WzGeHatchSegment2d>& strokes, double x)
{
    std::vector<std::pair<double, double>> out;
    for (const auto& s : strokes)
        if (std::fabs(s.start.x - x) < 1e-12) out.emplace_back(s.start.y, s.end.y);
    std::sort(out.begin(), out.end());
    return out;
}

using Intervals = std::vector<std::pair<double, double>>;
void expectIntervals(const Intervals& got, const Intervals& want, double x)
{
    ASSERT_EQ(got.size(), want.size()) << "line " << x;
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-12) << "line " << x;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-12) << "line " << x;
    }
}

double shellArea(const WzGeHatchFillShell& sh)
{
    double a = 0;
    for (std::uint32_t f = 0; f < sh.faces.length(); f += 4)
    {
        const auto& p = sh.vertices[std::uint32_t(sh.faces[f + 1])];
        const auto& q = sh.vertices[std::uint32_t(sh.faces[f + 2])];
        const auto& r = sh.vertices[std::uint32_t(sh.faces[f + 3])];
        a += 0.5 * std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
    }
    return a;
}

class CollectDashes : public WzGeHatchDashTaker
{
public:
    bool takeDash(const WzGePoint2d& a, const WzGePoint2d& b) override
    {
        pieces.push_back({a, b});
        return stopAfter == 0 || pieces.size() < stopAfter;
    }
    std::vector<std::pair<WzGePoint2d, WzGePoint2d>> pieces;
    std::size_t stopAfter = 0;
};

WzHatchPatternLine patternLine(double angle, WzGePoint2d base, WzGeVector2d offset, std::vector<double> dashes)
{
    WzHatchPatternLine l;
    l.angle = angle;
    l.basePoint = base;
    l.offset = offset;
    for (double d : dashes) l.dashes.append(d);
    return l;
}
} // namespace

TEST(GeHatchStrokesTest, EqualStepFamilyIsNumbered)
{
    WzGeEqualStepHatchStrokes f(0, 1);
    EXPECT_EQ(f.firstLine(0.5), 1);
    EXPECT_EQ(f.nextLine(1), 2);
    EXPECT_EQ(f.nextLine(2.5), 3);
    EXPECT_EQ(f.firstLine(3), 3);
    WzGeEqualStepHatchStrokes g(0.25, 0.1);
    // Numbered positions do not drift: line 1000 is base + 1000 * step.
    double d = g.firstLine(0.25);
    for (int i = 0; i < 1000; ++i) d = g.nextLine(d);
    EXPECT_DOUBLE_EQ(d, 0.25 + 1000 * 0.1);
    // Far out, where the step is below the spacing of doubles, lines still move.
    WzGeEqualStepHatchStrokes far(1e17, 1e-3);
    double x = 1e17 + 4096;
    for (int i = 0; i < 10; ++i)
    {
        const double n = far.nextLine(x);
        EXPECT_GT(n, x);
        x = n;
    }
    EXPECT_EQ(WzGeEqualStepHatchStrokes(0, 0).firstLine(1), INFINITY);
    EXPECT_EQ(WzGeEqualStepHatchStrokes(0, NAN).nextLine(1), INFINITY);

    WzArray<double> pos;
    for (double p : {1.0, 2.0, 2.5, 7.0}) pos.append(p);
    WzGeNonEqualStepHatchStrokes n(1.0, pos);
    EXPECT_EQ(n.firstLine(2), 2);
    EXPECT_EQ(n.nextLine(2), 2.5);
    // No remembered state: asking again for the line after 1 gives 2.
    EXPECT_EQ(n.nextLine(1), 2);
    EXPECT_EQ(n.nextLine(7), INFINITY);
}

TEST(GeHatchStrokesTest, SquareWithHoleInEveryMode)
{
    // Outer 0..10 x 0..10 (flag 1), hole 3..6 x 2..8 (flags per case), island
    // 4..5 x 4..5 inside the hole (flag 1).
    struct Case
    {
        const char* name;
        int mode;
        int holeFlag;
        bool island;
    } cases[] = {
        {"mode 0", 0, 1, false},
        {"mode 0, hole excluded", 0, 8, false},
        {"mode 0, excluded hole with island", 0, 8, true},
        {"mode 1", 1, 1, false},
        {"mode 2", 2, 1, false},
        {"mode 2, excluded hole with island", 2, 9, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Loops l;
        l.add(rect(0, 0, 10, 10), 1);
        l.add(rect(3, 2, 6, 8), c.holeFlag);
        if (c.island) l.add(rect(4, 4, 5, 5), 1);
        WzGeEqualStepHatchStrokes fam(0.5, 1);
        WzArray<WzGeHatchSegment2d> strokes;
        computeHatchStrokesX(l.segs, l.ids, l.flags, fam, c.mode, WzGeHatchOutput::kStrokes, strokes, kHatchTol);
        for (double x = 0.5; x < 10; x += 1)
        {
            Intervals want = (x > 3 && x < 6) ? Intervals{{0, 2}, {8, 10}} : Intervals{{0, 10}};
            expectIntervals(strokesAt(strokes, x), want, x);
        }
        EXPECT_EQ(strokes.length(), 13u);
    }
    // Mode 1 ignores a loop without flag 1 or 0x10; mode 2 one without flag 1.
    for (int mode : {1, 2})
    {
        Loops l;
        l.add(rect(0, 0, 10, 10), 1);
        l.add(rect(3, 2, 6, 8), mode == 1 ? 2 : 0x10);
        WzGeEqualStepHatchStrokes fam(0.5, 1);
        WzArray<WzGeHatchSegment2d> strokes;
        computeHatchStrokesX(l.segs, l.ids, l.flags, fam, mode, WzGeHatchOutput::kStrokes, strokes, kHatchTol);
        EXPECT_EQ(strokes.length(), 10u) << mode;
    }
}

TEST(GeHatchStrokesTest, AxisOneAndStrokePairs)
{
    Loops l;
    l.add(rect(0, 0, 10, 10), 1);
    l.add(rect(2, 3, 8, 6), 1);
    WzGeEqualStepHatchStrokes fam(0.5, 1);
    WzArray<WzGeHatchSegment2d> strokes;
    WzArray<WzGeHatchStrokePair> pairs;
    computeHatchStrokesY(l.segs, l.ids, l.flags, fam, 0, WzGeHatchOutput::kStrokes, strokes, kHatchTol, &pairs);
    ASSERT_EQ(pairs.length(), strokes.length());
    EXPECT_EQ(strokes.length(), 13u);
    for (std::uint32_t i = 0; i < strokes.length(); ++i)
    {
        const auto& s = strokes[i];
        EXPECT_EQ(s.start.y, s.end.y);
        // The pair names the input segments at the stroke's two ends (both
        // vertical, x = start and x = end).
        const auto& lo = l.segs[std::uint32_t(pairs[i].lower)];
        const auto& hi = l.segs[std::uint32_t(pairs[i].upper)];
        EXPECT_EQ(lo.start.x, s.start.x);
        EXPECT_EQ(hi.start.x, s.end.x);
    }
}

TEST(GeHatchStrokesTest, VerticesParallelEdgesAndShortStrokes)
{
    // A diamond with vertices on the lines x = 0, 2, 4 and a parallel edge:
    // each line through a vertex gives one stroke or none, never two.
    Loops l;
    l.add({{0, 0}, {2, -2}, {4, 0}, {4, 1}, {2, 3}, {0, 1}}, 1);
    WzGeEqualStepHatchStrokes fam(0, 1);
    WzArray<WzGeHatchSegment2d> strokes;
    computeHatchStrokesX(l.segs, l.ids, l.flags, fam, 0, WzGeHatchOutput::kStrokes, strokes, kHatchTol);
    for (double x : {1.0, 2.0, 3.0})
    {
        const double lo = -(2 - std::fabs(x - 2)), hi = 1 + (2 - std::fabs(x - 2));
        expectIntervals(strokesAt(strokes, x), {{lo, hi}}, x);
    }
    // x = 0 and x = 4 lie on the parallel edges: no strokes there, and at
    // x = 0 the band from the first event is empty anyway.
    EXPECT_TRUE(strokesAt(strokes, 4).size() <= 1);
    EXPECT_LE(strokes.length(), 4u);

    // A stroke no longer than the point value is not emitted: a sliver
    // triangle whose width at the line is below it.
    Loops t;
    t.add({{0, 0}, {1, -1e-10}, {1, 1e-10}}, 1);
    WzGeEqualStepHatchStrokes fam2(0.5, 1);
    computeHatchStrokesX(t.segs, t.ids, t.flags, fam2, 0, WzGeHatchOutput::kStrokes, strokes, kHatchTol);
    EXPECT_TRUE(strokes.isEmpty());

    // The band 0.5 .. 3.2 of a base-0, step-1 family has lines 1, 2 and 3.
    Loops b;
    b.add({{0.5, 0}, {3.2, 0.3}, {3.2, 2}, {0.5, 1}}, 1);
    WzGeEqualStepHatchStrokes fam3(0, 1);
    computeHatchStrokesX(b.segs, b.ids, b.flags, fam3, 0, WzGeHatchOutput::kStrokes, strokes, kHatchTol);
    ASSERT_EQ(strokes.length(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(strokes[std::uint32_t(i)].start.x, i + 1.0);
}

TEST(GeHatchStrokesTest, LoopsMeetingOnALineKeepTheirParity)
{
    // Diamonds whose edges overlap or whose vertices touch another loop's
    // edge right on a line: the strokes are the odd-parity stretches of the
    // segments the line meets, whatever the order the loops came in.
    struct Case
    {
        const char* name;
        std::vector<std::vector<WzGePoint2d>> loops;
        double line;
        Intervals want;
    } cases[] = {
        // The first and third diamonds share the edge y = 10 - x over
        // 2 <= x <= 3 (the second's), and cross at x = 3.5 past the line.
        {"collinear overlapping edges",
         {{{0, 6}, {2, 4}, {4, 6}, {2, 8}}, {{-1, 7}, {1, 5}, {3, 7}, {1, 9}}, {{-2, 7}, {1, 4}, {4, 7}, {1, 10}}},
         3.25,
         {{5.25, 6.25}, {6.75, 7.75}}},
        // An island's last vertex (5, 3) lies on the edge of a third diamond,
        // on the line: the island is not met there, the outer loop is.
        {"island vertex on another loop's edge",
         {{{0, 3}, {3, 0}, {6, 3}, {3, 6}}, {{1, 3}, {3, 1}, {5, 3}, {3, 5}}, {{4, 4}, {6, 2}, {8, 4}, {6, 6}}},
         5,
         {{2, 3}, {4, 5}}},
    };
    for (const Case& c : cases)
        for (int axis : {0, 1})
        {
            SCOPED_TRACE(std::string(c.name) + (axis ? ", lines y = const" : ", lines x = const"));
            Loops l;
            for (const auto& loop : c.loops)
            {
                std::vector<WzGePoint2d> pts = loop;
                if (axis == 1)
                    for (WzGePoint2d& p : pts) p = WzGePoint2d(p.y, p.x);
                l.add(pts, 1);
            }
            WzGeEqualStepHatchStrokes fam(c.line, 100);
            WzArray<WzGeHatchSegment2d> strokes;
            computeHatchStrokes(l.segs, l.ids, l.flags, fam, 0, WzGeHatchOutput::kStrokes, strokes, kHatchTol,
                                nullptr, nullptr, axis, false);
            Intervals got;
            for (const auto& s : strokes)
                got.emplace_back(axis ? s.start.x : s.start.y, axis ? s.end.x : s.end.y);
            std::sort(got.begin(), got.end());
            expectIntervals(got, c.want, c.line);
        }
}

TEST(GeHatchStrokesTest, NonEqualStepLinesForEveryPair)
{
    // Two pairs per band (a hole): the second pair sees the same lines.
    Loops l;
    l.add(rect(0, 0, 10, 10), 1);
    l.add(rect(2, 3, 8, 6), 1);
    WzArray<double> pos;
    for (double p : {1.0, 2.5, 4.0, 4.5, 9.0}) pos.append(p);
    WzGeNonEqualStepHatchStrokes fam(1.0, pos);
    WzArray<WzGeHatchSegment2d> strokes;
    computeHatchStrokesX(l.segs, l.ids, l.flags, fam, 0, WzGeHatchOutput::kStrokes, strokes, kHatchTol);
    expectIntervals(strokesAt(strokes, 1), {{0, 10}}, 1);
    expectIntervals(strokesAt(strokes, 2.5), {{0, 3}, {6, 10}}, 2.5);
    expectIntervals(strokesAt(strokes, 4), {{0, 3}, {6, 10}}, 4);
    expectIntervals(strokesAt(strokes, 4.5), {{0, 3}, {6, 10}}, 4.5);
    expectIntervals(strokesAt(strokes, 9), {{0, 10}}, 9);
    EXPECT_EQ(strokes.length(), 8u);
}

TEST(GeHatchStrokesTest, FillShellTrianglesAndVisibility)
{
    WzGeEqualStepHatchStrokes unused(0, 1);
    WzArray<WzGeHatchSegment2d> strokes;
    {
        // A rectangle: one band, two triangles; the sides on the band lines
        // are shown after the completion, the diagonal hidden.
        Loops l;
        l.add(rect(0, 0, 4, 2), 1);
        WzGeHatchFillShell sh;
        computeHatchStrokesX(l.segs, l.ids, l.flags, unused, 0, WzGeHatchOutput::kFillShell, strokes, kHatchTol,
                             nullptr, &sh);
        ASSERT_EQ(sh.faces.length(), 8u);
        EXPECT_EQ(std::vector<std::uint8_t>(sh.edgeVisibility.begin(), sh.edgeVisibility.end()),
                  (std::vector<std::uint8_t>{1, 0, 1, 0, 1, 1}));
        EXPECT_NEAR(shellArea(sh), 8, 1e-12);
        EXPECT_EQ(sh.vertices.physicalLength(), sh.vertices.length());
    }
    {
        // A triangle with its apex on the band's right side: one face, top shown.
        Loops l;
        l.add({{0, 0}, {4, 1}, {0, 2}}, 1);
        WzGeHatchFillShell sh;
        computeHatchStrokesX(l.segs, l.ids, l.flags, unused, 0, WzGeHatchOutput::kFillShell, strokes, kHatchTol,
                             nullptr, &sh);
        ASSERT_EQ(sh.faces.length(), 4u);
        EXPECT_EQ(std::vector<std::uint8_t>(sh.edgeVisibility.begin(), sh.edgeVisibility.end()),
                  (std::vector<std::uint8_t>{1, 1, 1}));
        EXPECT_NEAR(shellArea(sh), 4, 1e-12);
    }
    {
        // A region with a rotated hole: the triangles cover exactly its area.
        Loops l;
        std::vector<WzGePoint2d> outer, hole;
        for (int i = 0; i < 9; ++i)
        {
            const double t = 2 * std::numbers::pi * i / 9 + 0.2;
            outer.emplace_back(10 * std::cos(t), 7 * std::sin(t));
            hole.emplace_back(1 + 3 * std::cos(-t), 2 * std::sin(-t));
        }
        l.add(outer, 1);
        l.add(hole, 1);
        auto shoelace = [](const std::vector<WzGePoint2d>& p) {
            double a = 0;
            for (std::size_t i = 0; i < p.size(); ++i)
                a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
            return std::fabs(a) / 2;
        };
        WzGeHatchFillShell sh;
        computeHatchStrokesX(l.segs, l.ids, l.flags, unused, 0, WzGeHatchOutput::kFillShell, strokes, kHatchTol,
                             nullptr, &sh);
        EXPECT_NEAR(shellArea(sh), shoelace(outer) - shoelace(hole), 1e-9);
        EXPECT_EQ(sh.edgeVisibility.length() * 4, sh.faces.length() * 3);
    }
    {
        // A band thinner than the point value adds nothing.
        Loops l;
        l.add({{0, 0}, {1e-10, 0}, {1e-10, 1}, {0, 1}}, 1);
        WzGeHatchFillShell sh;
        computeHatchStrokesX(l.segs, l.ids, l.flags, unused, 0, WzGeHatchOutput::kFillShell, strokes,
                             WzGeTolerance(1e-10, 1e-9), nullptr, &sh);
        EXPECT_TRUE(sh.faces.isEmpty());
    }
}

TEST(GeHatchStrokesTest, PatternDashesAlongTheLine)
{
    // Vertical lines x = k; one stroke at x = 1 from y = 0.5 to 3.2; dash (1, -1)
    // from y = 0 gives [0.5, 1] and [2, 3].
    Loops l;
    l.add(rect(0.6, 0.5, 1.4, 3.2), 1);
    WzArray<WzHatchPatternLine> pat;
    pat.append(patternLine(std::numbers::pi / 2, {0, 0}, {1, 0}, {1, -1}));
    CollectDashes take;
    EXPECT_EQ(computePatternStrokes(pat, l.segs, l.ids, l.flags, kHatchTol, 0, 1e6, take), 0);
    ASSERT_EQ(take.pieces.size(), 2u);
    const double want[2][2] = {{0.5, 1}, {2, 3}};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(take.pieces[std::size_t(i)].first.x, 1, 1e-12);
        EXPECT_NEAR(take.pieces[std::size_t(i)].first.y, want[i][0], 1e-12);
        EXPECT_NEAR(take.pieces[std::size_t(i)].second.y, want[i][1], 1e-12);
    }
    // Dots: one exactly at the stroke's end (y = 3.25) is drawn, one past it not.
    Loops d;
    d.add(rect(0.6, 0.5, 1.4, 3.25), 1);
    WzArray<WzHatchPatternLine> dots;
    dots.append(patternLine(std::numbers::pi / 2, {0, 2.25}, {1, 0}, {-1, 0, -4}));
    CollectDashes dt;
    EXPECT_EQ(computePatternStrokes(dots, d.segs, d.ids, d.flags, kHatchTol, 0, 1e6, dt), 0);
    ASSERT_EQ(dt.pieces.size(), 1u);
    EXPECT_EQ(dt.pieces[0].first.y, 3.25);
    EXPECT_EQ(dt.pieces[0].second.y, 3.25);
    WzArray<WzHatchPatternLine> dots2;
    dots2.append(patternLine(std::numbers::pi / 2, {0, 2.25 + 1e-6}, {1, 0}, {-1, 0, -4}));
    CollectDashes dt2;
    EXPECT_EQ(computePatternStrokes(dots2, d.segs, d.ids, d.flags, kHatchTol, 0, 1e6, dt2), 0);
    EXPECT_TRUE(dt2.pieces.empty());

    // Angle 0, offset (0, 1): horizontal lines one unit apart, whole strokes
    // for a solid line, across a rotated boundary.
    Loops sq;
    sq.add(rect(0, 0, 4, 4), 1);
    WzArray<WzHatchPatternLine> horiz;
    horiz.append(patternLine(0, {0, 0.5}, {0, 1}, {}));
    CollectDashes ht;
    EXPECT_EQ(computePatternStrokes(horiz, sq.segs, sq.ids, sq.flags, kHatchTol, 0, 1e6, ht), 0);
    ASSERT_EQ(ht.pieces.size(), 4u);
    for (const auto& [a, b] : ht.pieces)
    {
        EXPECT_NEAR(a.y, b.y, 1e-12);
        EXPECT_NEAR(std::fabs(a.y - std::floor(a.y) - 0.5), 0, 1e-12);
        EXPECT_NEAR(std::fabs(b.x - a.x), 4, 1e-12);
    }
    // An offset along the lines has no spacing: skipped without error.
    WzArray<WzHatchPatternLine> flat;
    flat.append(patternLine(0.3, {0, 0}, {std::cos(0.3), std::sin(0.3)}, {1, -1}));
    CollectDashes ft;
    EXPECT_EQ(computePatternStrokes(flat, sq.segs, sq.ids, sq.flags, kHatchTol, 0, 1e6, ft), 0);
    EXPECT_TRUE(ft.pieces.empty());
    // The taker stops the call: 313.
    CollectDashes stop;
    stop.stopAfter = 2;
    EXPECT_EQ(computePatternStrokes(horiz, sq.segs, sq.ids, sq.flags, kHatchTol, 0, 1e6, stop), 313);
    EXPECT_EQ(stop.pieces.size(), 2u);
}

TEST(GeHatchStrokesTest, TooDenseAndHostileFamiliesEndQuickly)
{
    // Each ends at its cap or density test (their times are in the bench notes,
    // not asserted here).
    Loops wide;
    wide.add(rect(0, 0, 1000, 10), 1);
    WzArray<WzHatchPatternLine> dense;
    dense.append(patternLine(std::numbers::pi / 2, {0, 0}, {0.001, 0}, {1, -1}));
    CollectDashes t;
    EXPECT_EQ(computePatternStrokes(dense, wide.segs, wide.ids, wide.flags, kHatchTol, 0, 10000, t), 292);
    EXPECT_TRUE(t.pieces.empty());

    // Spacing 1e-9 over 1e8: at once.
    Loops huge;
    huge.add(rect(0, 0, 1e8, 1), 1);
    WzArray<WzHatchPatternLine> tiny;
    tiny.append(patternLine(std::numbers::pi / 2, {0, 0}, {1e-9, 0}, {}));
    EXPECT_EQ(computePatternStrokes(tiny, huge.segs, huge.ids, huge.flags, kHatchTol, 0, 1e7, t), 292);
    // The same family through the stroke cutter directly hits its line cap.
    WzGeEqualStepHatchStrokes fam(0, 1e-9);
    WzArray<WzGeHatchSegment2d> strokes;
    try
    {
        computeHatchStrokesX(huge.segs, huge.ids, huge.flags, fam, 0, WzGeHatchOutput::kStrokes, strokes, kHatchTol);
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), 292);
    }

    // A family based at 1e17 with step 1 over a boundary there ends.
    Loops far;
    far.add(rect(1e17, 0, 1e17 + 1e5, 1), 1);
    WzGeEqualStepHatchStrokes farFam(1e17, 1);
    computeHatchStrokesX(far.segs, far.ids, far.flags, farFam, 0, WzGeHatchOutput::kStrokes, strokes, kHatchTol);
    EXPECT_GT(strokes.length(), 1000u);
    EXPECT_LE(strokes.length(), 100001u);
    // Bad edge ids are refused.
    Loops bad;
    bad.add(rect(0, 0, 1, 1), 1);
    bad.ids[0] = 7;
    WzGeEqualStepHatchStrokes f1(0.5, 1);
    EXPECT_THROW(computeHatchStrokesX(bad.segs, bad.ids, bad.flags, f1, 0, WzGeHatchOutput::kStrokes, strokes,
                                      kHatchTol),
                 WzError);
}

namespace
{
// A small reader of the pattern line format: "*NAME,..." starts a pattern,
// then "angle, x, y, dx, dy [, dash...]" per line (degrees; the offset in the
// line's own frame).
std::vector<std::pair<std::string, WzArray<WzHatchPatternLine>>> readPatterns(const std::string& path)
{
    std::vector<std::pair<std::string, WzArray<WzHatchPatternLine>>> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (const auto semi = line.find(';'); semi != std::string::npos) line.erase(semi);
        if (line.empty() || line[0] == '\r') continue;
        if (line[0] == '*')
        {
            out.emplace_back(line.substr(1, line.find(',') - 1), WzArray<WzHatchPatternLine>());
            continue;
        }
        if (out.empty()) continue;
        std::vector<double> v;
        std::stringstream ss(line);
        std::string item;
        while (std::getline(ss, item, ','))
        {
            try
            {
                v.push_back(std::stod(item));
            }
            catch (...)
            {
            }
        }
        if (v.size() < 5) continue;
        const double a = v[0] * std::numbers::pi / 180;
        WzHatchPatternLine l;
        l.angle = a;
        l.basePoint = {v[1], v[2]};
        l.offset = {v[3] * std::cos(a) - v[4] * std::sin(a), v[3] * std::sin(a) + v[4] * std::cos(a)};
        for (std::size_t i = 5; i < v.size(); ++i) l.dashes.append(v[i]);
        out.back().second.append(l);
    }
    return out;
}

class InsideChecker : public WzGeHatchDashTaker
{
public:
    explicit InsideChecker(const std::vector<WzGePoint2d>& poly) : m_poly(poly) {}
    bool takeDash(const WzGePoint2d& a, const WzGePoint2d& b) override
    {
        ++count;
        const WzGeTolerance tol(1e-9, 1e-6);
        for (const WzGePoint2d& p : {a, b, WzGePoint2d((a.x + b.x) / 2, (a.y + b.y) / 2)})
            if (pointInPolygon(p, m_poly.data(), std::int64_t(m_poly.size()), tol) == 0) ++outside;
        return true;
    }
    std::size_t count = 0;
    std::size_t outside = 0;

private:
    std::vector<WzGePoint2d> m_poly;
};
} // namespace

TEST(GeHatchStrokesTest, EveryTestPatternStaysInsideASquare)
{
    const std::string dir = std::string(WZ_TESTDATA) + "/patterns";
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    std::vector<WzGePoint2d> square;
    for (const auto& p : rect(0, 0, 100, 100))
    {
        const double c = std::cos(0.4), s = std::sin(0.4);
        square.emplace_back(c * p.x - s * p.y + 17, s * p.x + c * p.y - 5);
    }
    Loops l;
    l.add(square, 1);
    int patterns = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
    {
        if (entry.path().extension() != ".pat") continue;
        for (const auto& [name, lines] : readPatterns(entry.path().string()))
        {
            SCOPED_TRACE(entry.path().filename().string() + " " + name);
            ++patterns;
            InsideChecker check(square);
            const int r = computePatternStrokes(lines, l.segs, l.ids, l.flags, kHatchTol, 0, 1e6, check);
            EXPECT_TRUE(r == 0 || r == 292) << r;
            EXPECT_EQ(check.outside, 0u);
            EXPECT_LE(check.count, 4000000u);
            if (r == 0 && !lines.isEmpty())
            {
                EXPECT_GT(check.count, 0u);
            }
        }
    }
    EXPECT_GT(patterns, 4);
}

// Solid lines near 90 degrees and at an arbitrary angle over a rotated square
// whose boundary has zero-length edges and a collinear run: the pieces stay
// inside and their total length times the spacing is the square's area.
TEST(GeHatchStrokesTest, SolidLinesNearRightAngleOverDegenerateBoundary)
{
    const double rotA = 0.3, side = 10, spacing = 0.01;
    const double c = std::cos(rotA), s = std::sin(rotA);
    auto R = [&](double x, double y) { return WzGePoint2d(c * x - s * y + 5, s * x + c * y - 3); };
    Loops l;
    l.add({R(0, 0), R(0, 0), R(4, 0), R(7, 0), R(10, 0), R(10, 10), R(10, 10), R(10, 10), R(0, 10)}, 1);
    for (double angle : {std::numbers::pi / 2 - 1e-13, std::numbers::pi / 2 + 1e-9, 0.7, -1.2})
    {
        SCOPED_TRACE(angle);
        WzArray<WzHatchPatternLine> pat;
        pat.append(patternLine(angle, {0.123, 0.456}, {-spacing * std::sin(angle), spacing * std::cos(angle)}, {}));
        CollectDashes take;
        ASSERT_EQ(computePatternStrokes(pat, l.segs, l.ids, l.flags, kHatchTol, 0, 1e9, take), 0);
        double len = 0;
        for (const auto& [a, b] : take.pieces)
        {
            len += std::hypot(b.x - a.x, b.y - a.y);
            for (const WzGePoint2d& p : {a, b})
            {
                // Back into the square's own frame.
                const double x = c * (p.x - 5) + s * (p.y + 3), y = -s * (p.x - 5) + c * (p.y + 3);
                EXPECT_GE(x, -1e-9);
                EXPECT_LE(x, side + 1e-9);
                EXPECT_GE(y, -1e-9);
                EXPECT_LE(y, side + 1e-9);
            }
        }
        EXPECT_NEAR(len * spacing, side * side, 0.2);
    }
    // A spacing near zero answers "too dense" at once; below 1e-10 the family
    // has no spacing at all and draws nothing.
    for (auto [step, code] : {std::pair{1e-9, 292}, std::pair{1e-12, 0}})
    {
        WzArray<WzHatchPatternLine> dense;
        dense.append(patternLine(std::numbers::pi / 2 - 1e-13, {0, 0}, {-step, 0}, {}));
        CollectDashes none;
        EXPECT_EQ(computePatternStrokes(dense, l.segs, l.ids, l.flags, kHatchTol, 0, 1e9, none), code) << step;
        EXPECT_TRUE(none.pieces.empty());
    }
}

namespace
{
// Vertex i joined to vertex i + step of n on a circle of radius 50: n * (step - 1)
// proper crossings for 2 * step < n.
std::vector<WzGePoint2d> crossingStarLoop(int n, int step)
{
    std::vector<WzGePoint2d> out;
    for (int i = 0; i < n; ++i)
    {
        const double t = 2 * std::numbers::pi * double((std::int64_t(i) * step) % n) / n + 0.21;
        out.emplace_back(50 * std::cos(t) - 4, 50 * std::sin(t) + 9);
    }
    return out;
}
} // namespace

// Strokes of the vertical line x by the even-odd rule, straight from the
// outline's edges.
Intervals evenOddStrokes(const std::vector<WzGePoint2d>& p, double x)
{
    std::vector<double> ys;
    for (std::size_t i = 0; i < p.size(); ++i)
    {
        const WzGePoint2d& a = p[i];
        const WzGePoint2d& b = p[(i + 1) % p.size()];
        if ((a.x < x) != (b.x < x)) ys.push_back(a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x));
    }
    std::sort(ys.begin(), ys.end());
    Intervals out;
    for (std::size_t i = 0; i + 1 < ys.size(); i += 2)
        if (ys[i + 1] - ys[i] > 1e-10) out.emplace_back(ys[i], ys[i + 1]);
    return out;
}

// A boundary crossing itself more often than the budget allows (lowered to
// 100 crossings) stops its fill with 292 instead of sweeping a quadratic
// number of crossings; its strokes, cut line by line, need no crossing and
// are cut whole: the even-odd intervals of each line. A star just under the
// budget is filled, covering what the even-odd union of the same outline
// covers.
TEST(GeHatchStrokesTest, HeavilyCrossingBoundaryStopsAtTheBudget)
{
    WzGeEqualStepHatchStrokes lines(0.01, 0.5);
    WzArray<WzGeHatchSegment2d> strokes;
    WzGeHatchWorkLimits limits;
    limits.crossings = 100;
    const WzGeHatchWorkLimitsScope low(limits);
    // Stops: one per vertex and one per crossing (n * (step - 1)).
    static_assert(23 + 23 * 5 < 2 * 23 + 100);
    static_assert(23 + 23 * 6 > 2 * 23 + 100);
    struct Case
    {
        int n, step;
        WzGeHatchOutput form;
        bool cut;
    };
    for (const Case& c : {Case{23, 7, WzGeHatchOutput::kStrokes, true}, Case{23, 7, WzGeHatchOutput::kFillShell, false},
                          Case{23, 6, WzGeHatchOutput::kFillShell, true}})
    {
        SCOPED_TRACE(c.step);
        const std::vector<WzGePoint2d> star = crossingStarLoop(c.n, c.step);
        Loops l;
        l.add(star, 1);
        WzGeHatchFillShell sh;
        try
        {
            computeHatchStrokesX(l.segs, l.ids, l.flags, lines, 0, c.form, strokes, kHatchTol, nullptr, &sh);
            EXPECT_TRUE(c.cut) << "swept whole past the budget";
        }
        catch (const WzError& e)
        {
            EXPECT_FALSE(c.cut);
            EXPECT_EQ(e.code(), 292);
        }
        if (!c.cut) continue;
        if (c.form == WzGeHatchOutput::kStrokes)
        {
            for (double x = 0.01 - 54; x < 46; x += 0.5)
                expectIntervals(strokesAt(strokes, x), evenOddStrokes(star, x), x);
            continue;
        }
        WzArray<std::int32_t> faces;
        WzArray<WzGePoint3d> pts;
        ASSERT_GT(triangulateByStrips(star.data(), std::int64_t(star.size()), faces, pts, WzGeMatrix3d()), 0);
        double unionArea = 0;
        for (std::uint32_t f = 0; f + 3 < faces.length(); f += 4)
        {
            const WzGePoint3d& a = pts[std::uint32_t(faces[f + 1])];
            const WzGePoint3d& b = pts[std::uint32_t(faces[f + 2])];
            const WzGePoint3d& d = pts[std::uint32_t(faces[f + 3])];
            unionArea += 0.5 * std::fabs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
        }
        EXPECT_NEAR(shellArea(sh), unionArea, 1e-6 * unionArea);
    }
}

namespace
{
// Even-odd strokes of the vertical line x over several loops at once.
Intervals evenOddStrokesOfLoops(const std::vector<std::vector<WzGePoint2d>>& loops, double x)
{
    std::vector<WzGePoint2d> all;
    std::vector<double> ys;
    for (const auto& p : loops)
        for (std::size_t i = 0; i < p.size(); ++i)
        {
            const WzGePoint2d& a = p[i];
            const WzGePoint2d& b = p[(i + 1) % p.size()];
            if ((a.x < x) != (b.x < x)) ys.push_back(a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x));
        }
    std::sort(ys.begin(), ys.end());
    Intervals out;
    for (std::size_t i = 0; i + 1 < ys.size(); i += 2)
        if (ys[i + 1] - ys[i] > 1e-10) out.emplace_back(ys[i], ys[i + 1]);
    return out;
}
} // namespace

// Loops by the hundred inside one another and side by side, as plans have
// them, tilted: every line's strokes are the even-odd intervals of that line
// over all the loops. The lines may meet exactly as many segments in all as
// the work limits allow, and stop with 292 at one more.
TEST(GeHatchStrokesTest, NestedLoopsAndIslandGridsAreCutLineByLine)
{
    const double c = std::cos(0.37), s = std::sin(0.37);
    auto tilt = [&](double x, double y) { return WzGePoint2d(c * x - s * y + 3.1, s * x + c * y - 1.7); };
    struct Case
    {
        const char* name;
        std::vector<std::vector<WzGePoint2d>> loops;
    };
    Case nested{"400 nested squares", {}}, grid{"a frame around 20 x 20 boxes", {}};
    for (int k = 1; k <= 400; ++k)
    {
        const double a = 0.05 * k + 0.003 * (k % 7);
        nested.loops.push_back({tilt(-a, -a), tilt(a, -a), tilt(a, a), tilt(-a, a)});
    }
    grid.loops.push_back({tilt(-1, -1), tilt(60, -1), tilt(60, 40), tilt(-1, 40)});
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
        {
            const double x = 3.0 * i, y = 2.0 * j;
            grid.loops.push_back({tilt(x, y), tilt(x + 2, y), tilt(x + 2, y + 1), tilt(x, y + 1)});
        }
    for (const Case& cs : {nested, grid})
    {
        SCOPED_TRACE(cs.name);
        Loops l;
        for (const auto& loop : cs.loops) l.add(loop, 1);
        double lo = INFINITY, hi = -INFINITY;
        for (const auto& g : l.segs)
        {
            lo = std::min({lo, g.start.x, g.end.x});
            hi = std::max({hi, g.start.x, g.end.x});
        }
        WzGeEqualStepHatchStrokes lines(0.013, 0.29);
        WzArray<WzGeHatchSegment2d> strokes;
        computeHatchStrokesX(l.segs, l.ids, l.flags, lines, 0, WzGeHatchOutput::kStrokes, strokes, kHatchTol);
        std::uint64_t met = 0, want = 0;
        for (double x = lines.firstLine(lo); x < hi; x = lines.nextLine(x))
        {
            const Intervals expected = evenOddStrokesOfLoops(cs.loops, x);
            want += expected.size();
            expectIntervals(strokesAt(strokes, x), expected, x);
            for (const auto& g : l.segs) met += (std::min(g.start.x, g.end.x) <= x) && (x < std::max(g.start.x, g.end.x));
        }
        EXPECT_EQ(strokes.length(), want);
        EXPECT_GT(want, 3000u);
        for (const std::uint64_t allowed : {met, met - 1})
        {
            WzGeHatchWorkLimits limits;
            limits.lineEntries = allowed;
            const WzGeHatchWorkLimitsScope scope(limits);
            if (allowed == met)
                computeHatchStrokesX(l.segs, l.ids, l.flags, lines, 0, WzGeHatchOutput::kStrokes, strokes, kHatchTol);
            else
                EXPECT_EQ(wztest::thrownCode([&] {
                              computeHatchStrokesX(l.segs, l.ids, l.flags, lines, 0, WzGeHatchOutput::kStrokes,
                                                   strokes, kHatchTol);
                          }),
                          292);
        }
    }
}
