// Sweep line over segments: the stops it reports (point, status, entries), the
// records it snaps, and its behaviour on hostile sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "geometry/sweep/WzGeSwLnEventCatcher.h"
#include "geometry/sweep/WzGeSweepLine.h"
#include "geometry/sweep/WzGeSweepLineImpl.h"

namespace
{
using Kind = WzGeSwLnEvent::Kind;
using Entry = WzGeSwLnEvent::Entry;
constexpr Kind S = WzGeSwLnEvent::kSegmentStart;
constexpr Kind E = WzGeSwLnEvent::kSegmentEnd;
constexpr Kind C = WzGeSwLnEvent::kCrossing;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A record as the hatch stroke generator makes it: smaller x first, rise over run.
WzGeSwLnSegment seg(double xa, double ya, double xb, double yb)
{
    if (xb < xa)
    {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    const double slope = xa == xb ? kWzGeSwLnVerticalSlope : (yb - ya) / (xb - xa);
    return WzGeSwLnSegment{xa, ya, xb, yb, slope};
}

WzArray<WzGeSwLnSegment> toArray(const std::vector<WzGeSwLnSegment>& v)
{
    WzArray<WzGeSwLnSegment> a;
    for (const auto& s : v)
        a.append(s);
    return a;
}

struct Stop
{
    WzGePoint2d point;
    std::vector<std::int32_t> status;
    std::vector<Entry> entries; // sorted by segment, then kind
};

std::vector<Entry> sortedEntries(std::vector<Entry> v)
{
    std::sort(v.begin(), v.end(), [](const Entry& a, const Entry& b) {
        return a.segment != b.segment ? a.segment < b.segment : a.kind < b.kind;
    });
    return v;
}

class Recorder : public WzGeSwLnEventCatcher
{
public:
    void processEvent(const WzGePoint2d& point, const WzGeSwLnStatus& status, const WzGeSwLnEvent& event) override
    {
        Stop s{point, std::vector<std::int32_t>(status.begin(), status.end()), {}};
        for (int i = 0; i < event.numEntries(); ++i)
            s.entries.push_back(event.entryAt(i));
        s.entries = sortedEntries(s.entries);
        stops.push_back(std::move(s));
        if (throwAt && stops.size() == throwAt)
            throw std::runtime_error("receiver gave up");
    }
    std::vector<Stop> stops;
    std::size_t throwAt = 0;
};

// The crossing of two segments' lines by Cramer's rule in long double.
WzGePoint2d lineCrossing(const WzGeSwLnSegment& a, const WzGeSwLnSegment& b)
{
    const long double a1 = (long double)a.y1 - a.y0, b1 = (long double)a.x0 - a.x1;
    const long double c1 = a1 * a.x0 + b1 * a.y0;
    const long double a2 = (long double)b.y1 - b.y0, b2 = (long double)b.x0 - b.x1;
    const long double c2 = a2 * b.x0 + b2 * b.y0;
    const long double det = a1 * b2 - a2 * b1;
    return WzGePoint2d(double((c1 * b2 - c2 * b1) / det), double((a1 * c2 - a2 * c1) / det));
}

void expectStops(const std::vector<Stop>& expected, const std::vector<Stop>& got, double pointTol)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE("stop " + std::to_string(i));
        EXPECT_NEAR(got[i].point.x, expected[i].point.x, pointTol);
        EXPECT_NEAR(got[i].point.y, expected[i].point.y, pointTol);
        EXPECT_EQ(got[i].status, expected[i].status);
        EXPECT_EQ(got[i].entries, sortedEntries(expected[i].entries));
    }
}

struct SweepCase
{
    const char* name;
    std::vector<WzGeSwLnSegment> segments;
    std::vector<Stop> stops;
    // Records after the run where they differ from the input: (index, record).
    std::vector<std::pair<int, WzGeSwLnSegment>> snapped;
};

std::vector<SweepCase> edgeCases()
{
    std::vector<SweepCase> cases;
    {
        const auto a = seg(0, 0, 2, 2), b = seg(0, 2, 2, 0);
        cases.push_back({"five events, crossing found when b starts", {a, b},
                         {{{0, 0}, {}, {{S, 0}}},
                          {{0, 2}, {0}, {{S, 1}}},
                          {{1, 1}, {0, 1}, {{C, 0}, {C, 1}}},
                          {{2, 0}, {1, 0}, {{E, 1}}},
                          {{2, 2}, {0}, {{E, 0}}}},
                         {}});
    }
    {
        const auto a = seg(-1.3, 0.7, 2.9, -1.1), b = seg(-0.4, -2.2, 1.7, 3.1);
        cases.push_back({"crossing of arbitrary directions, b starting below a", {a, b},
                         {{{-1.3, 0.7}, {}, {{S, 0}}},
                          {{-0.4, -2.2}, {0}, {{S, 1}}},
                          {lineCrossing(a, b), {1, 0}, {{C, 0}, {C, 1}}},
                          {{1.7, 3.1}, {0, 1}, {{E, 1}}},
                          {{2.9, -1.1}, {0}, {{E, 0}}}},
                         {}});
    }
    {
        // c crosses a's line 0.6e-10 before a's end (inside the point value);
        // d and e share an end point.
        const auto a = seg(0, 0, 1, 0.37);
        const WzGePoint2d p(1 - 0.6e-10, 0.37 - 0.6e-10 * 0.37);
        const auto c = seg(p.x - 0.3, p.y + 0.9, p.x + 0.3, p.y - 0.9);
        const auto d = seg(2, 0, 3, 1.1), e = seg(3, 1.1, 4, 0.2);
        cases.push_back({"touching ends and a meeting within the point value of an end", {a, c, d, e},
                         {{{0, 0}, {}, {{S, 0}}},
                          {{c.x0, c.y0}, {0}, {{S, 1}}},
                          {{1, 0.37}, {1, 0}, {{E, 0}}},
                          {{c.x1, c.y1}, {1}, {{E, 1}}},
                          {{2, 0}, {}, {{S, 2}}},
                          {{3, 1.1}, {2}, {{E, 2}, {S, 3}}},
                          {{4, 0.2}, {3}, {{E, 3}}}},
                         {}});
    }
    {
        // b's end lies 0.5e-11 right of a's: both are reported at x = 2, where
        // b's end now comes first (lower), and b's record holds x1 = 2.
        const auto a = seg(0.3, -0.2, 2, 1.4), b = seg(0.1, 0.9, 2 + 0.5e-11, -0.6);
        auto bSnapped = b;
        bSnapped.x1 = 2;
        cases.push_back({"end abscissae within a tenth of the point value snapped and written back", {a, b},
                         {{{0.1, 0.9}, {}, {{S, 1}}},
                          {{0.3, -0.2}, {1}, {{S, 0}}},
                          {lineCrossing(a, b), {0, 1}, {{C, 0}, {C, 1}}},
                          {{2, -0.6}, {1, 0}, {{E, 1}}},
                          {{2, 1.4}, {0}, {{E, 0}}}},
                         {{1, bSnapped}}});
    }
    {
        // When s ends, a and b meet again as neighbours: their crossing lies
        // behind the sweep and is not reported twice.
        const auto a = seg(0, 0, 4, 2), b = seg(0, 2, 4, 0), s = seg(2.5, 1.0, 3, 1.1);
        cases.push_back({"a crossing already swept is not found again", {a, b, s},
                         {{{0, 0}, {}, {{S, 0}}},
                          {{0, 2}, {0}, {{S, 1}}},
                          {{2, 1}, {0, 1}, {{C, 0}, {C, 1}}},
                          {{2.5, 1}, {1, 0}, {{S, 2}}},
                          {{3, 1.1}, {1, 2, 0}, {{E, 2}}},
                          {{4, 0}, {1, 0}, {{E, 1}}},
                          {{4, 2}, {0}, {{E, 0}}}},
                         {}});
    }
    {
        std::vector<WzGeSwLnSegment> same(13, seg(0.1, 0.2, 1.7, -0.9));
        std::vector<Entry> ends;
        for (int i = 0; i < 13; ++i)
            ends.push_back({E, i});
        cases.push_back({"13 identical segments thinned to one", same,
                         {{{0.1, 0.2}, {}, {{S, 0}}}, {{1.7, -0.9}, {0}, ends}},
                         {}});
        same.pop_back();
        ends.pop_back();
        cases.push_back({"12 identical segments thinned to two", same,
                         {{{0.1, 0.2}, {}, {{S, 0}, {S, 1}}}, {{1.7, -0.9}, {0, 1}, ends}},
                         {}});
    }
    {
        const auto v = seg(0.5, -1, 0.5, 2), b = seg(0, 0, 1, 0.3);
        cases.push_back({"vertical record ignored entirely", {v, b},
                         {{{0, 0}, {}, {{S, 1}}}, {{1, 0.3}, {1}, {{E, 1}}}},
                         {}});
    }
    {
        // a and b lie on y = 0.37 x + 0.2 and overlap on [1, 3]; c crosses both.
        const auto a = seg(0, 0.2, 3, 1.31), b = seg(1, 0.57, 4, 1.68), c = seg(0.5, 2.0, 3.5, -1.0);
        cases.push_back({"collinear overlapping segments crossed by a third", {a, b, c},
                         {{{0, 0.2}, {}, {{S, 0}}},
                          {{0.5, 2}, {0}, {{S, 2}}},
                          {{1, 0.57}, {0, 2}, {{S, 1}}},
                          {lineCrossing(a, c), {0, 1, 2}, {{C, 0}, {C, 1}, {C, 2}}},
                          {{3, 1.31}, {2, 0, 1}, {{E, 0}}},
                          {{3.5, -1}, {2, 1}, {{E, 2}}},
                          {{4, 1.68}, {1}, {{E, 1}}}},
                         {}});
    }
    {
        // a and b cross at (1, 1), where c starts: decreasing slope before the
        // event, increasing slope once it is applied, which puts a next to d
        // (above them all) and so finds their crossing.
        const auto a = seg(0, 0, 2, 2), b = seg(0, 3, 2, -1), c = seg(1, 1, 3, 1.5), d = seg(0.5, 4, 2.5, -2);
        cases.push_back({"meeting-point order", {a, b, c, d},
                         {{{0, 0}, {}, {{S, 0}}},
                          {{0, 3}, {0}, {{S, 1}}},
                          {{0.5, 4}, {0, 1}, {{S, 3}}},
                          {{1, 1}, {0, 1, 3}, {{C, 0}, {C, 1}, {S, 2}}},
                          {lineCrossing(a, d), {1, 2, 0, 3}, {{C, 0}, {C, 3}}},
                          {lineCrossing(c, d), {1, 2, 3, 0}, {{C, 2}, {C, 3}}},
                          {{2, -1}, {1, 3, 2, 0}, {{E, 1}}},
                          {{2, 2}, {3, 2, 0}, {{E, 0}}},
                          {{2.5, -2}, {3, 2}, {{E, 3}}},
                          {{3, 1.5}, {2}, {{E, 2}}}},
                         {}});
    }
    return cases;
}

TEST(GeSweepLineTest, EdgeCasesReportStopsInOrder)
{
    for (const SweepCase& c : edgeCases())
    {
        SCOPED_TRACE(c.name);
        WzArray<WzGeSwLnSegment> segments = toArray(c.segments);
        Recorder rec;
        EXPECT_TRUE(runSweepLine(rec, segments, WzGeTolerance(1e-10, 1e-10)));
        expectStops(c.stops, rec.stops, 1e-12);
        for (int i = 0; i < static_cast<int>(c.segments.size()); ++i)
        {
            WzGeSwLnSegment want = c.segments[static_cast<std::size_t>(i)];
            for (const auto& [index, record] : c.snapped)
                if (index == i)
                    want = record;
            const WzGeSwLnSegment& got = segments[static_cast<WzArray<WzGeSwLnSegment>::size_type>(i)];
            EXPECT_EQ(got.x0, want.x0) << i;
            EXPECT_EQ(got.x1, want.x1) << i;
            EXPECT_EQ(got.y0, want.y0) << i;
            EXPECT_EQ(got.y1, want.y1) << i;
        }
    }
}

TEST(GeSweepLineTest, ProperCrossingNeedsMarginsInsideBothSegments)
{
    const WzGeTolerance tol(1e-10, 1e-10);
    struct Row
    {
        const char* name;
        WzGeSwLnSegment a, b;
        bool crosses;
    };
    const Row rows[] = {
        {"plain crossing", seg(-1.3, 0.7, 2.9, -1.1), seg(-0.4, -2.2, 1.7, 3.1), true},
        {"touching at an end", seg(0, 0, 1, 0.37), seg(1, 0.37, 2, -0.5), false},
        {"parallel", seg(0, 0, 1, 0.37), seg(0, 1, 1, 1.37), false},
        {"nearly parallel within the vector value", seg(0, 0, 1, 1), seg(0, 1e-3, 1, 1 + 1e-3 + 1e-11), false},
        // On b's horizontal line the crossing takes b's height exactly; the
        // product form alone lands an ulp off it here.
        {"horizontal b crossed by a steep segment", seg(0.1, -0.3, 0.7, 0.9), seg(-1, 0.1, 1, 0.1), true},
        {"crossing beyond a's end", seg(0, 0, 1, 1), seg(0, 3, 3, 0), false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        WzGePoint2d x(kNaN, kNaN);
        EXPECT_EQ(intersectSegments(r.a, r.b, tol, x), r.crosses);
        if (r.crosses)
        {
            const WzGePoint2d want = lineCrossing(r.a, r.b);
            EXPECT_NEAR(x.x, want.x, 1e-12);
            EXPECT_NEAR(x.y, want.y, 1e-12);
        }
    }
    WzGePoint2d x;
    ASSERT_TRUE(intersectSegments(rows[4].a, rows[4].b, tol, x));
    EXPECT_EQ(x.y, 0.1);
}

// Height of a segment at an abscissa, from its end points alone.
double heightOf(const WzGeSwLnSegment& s, double x)
{
    const double t = (x - s.x0) / (s.x1 - s.x0);
    return s.y0 + t * (s.y1 - s.y0);
}

// At every stop the status holds the segments active just before it, ordered
// by height at the stop's abscissa (segments meeting there by decreasing slope).
void expectStatusOrdered(const std::vector<WzGeSwLnSegment>& segs, const std::vector<Stop>& stops, double tol)
{
    for (std::size_t k = 0; k < stops.size(); ++k)
    {
        const Stop& st = stops[k];
        for (std::size_t i = 0; i + 1 < st.status.size(); ++i)
        {
            const auto& lo = segs[static_cast<std::size_t>(st.status[i])];
            const auto& hi = segs[static_cast<std::size_t>(st.status[i + 1])];
            const double hl = heightOf(lo, st.point.x);
            const double hh = heightOf(hi, st.point.x);
            ASSERT_LE(hl, hh + tol) << "stop " << k << " entries " << i << ", " << i + 1;
            if (std::fabs(hl - hh) <= tol)
            {
                ASSERT_GE(lo.slope, hi.slope - 1e-12) << "stop " << k << " entries " << i << ", " << i + 1;
            }
        }
    }
}

bool properlyCrossLd(const WzGeSwLnSegment& a, const WzGeSwLnSegment& b)
{
    auto orient = [](long double ax, long double ay, long double bx, long double by, long double cx,
                     long double cy) { return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax); };
    const long double d1 = orient(b.x0, b.y0, b.x1, b.y1, a.x0, a.y0);
    const long double d2 = orient(b.x0, b.y0, b.x1, b.y1, a.x1, a.y1);
    const long double d3 = orient(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0);
    const long double d4 = orient(a.x0, a.y0, a.x1, a.y1, b.x1, b.y1);
    return ((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0));
}

// Random segments whose event abscissae (ends and crossings) lie at least gap
// apart, none near vertical.
bool wellSeparated(const std::vector<WzGeSwLnSegment>& segs, std::set<std::pair<int, int>>& crossings, double gap)
{
    std::vector<double> xs;
    crossings.clear();
    for (const auto& s : segs)
    {
        xs.push_back(s.x0);
        xs.push_back(s.x1);
    }
    for (std::size_t i = 0; i < segs.size(); ++i)
        for (std::size_t j = i + 1; j < segs.size(); ++j)
            if (properlyCrossLd(segs[i], segs[j]))
            {
                crossings.insert({int(i), int(j)});
                xs.push_back(lineCrossing(segs[i], segs[j]).x);
            }
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i + 1 < xs.size(); ++i)
        if (xs[i + 1] - xs[i] < gap)
            return false;
    return true;
}

// Random sets of 120 segments placed at offset + scale * (coordinates in
// [0, 100]), with the tolerance kept at 1e-10 whatever the placement.
void checkRandomSets(double scale, WzGePoint2d offset)
{
    const double mag = scale * 100 + std::fabs(offset.x) + std::fabs(offset.y);
    const double near = 1e-9 * scale + 1e-14 * mag;
    std::mt19937_64 rng(20261217);
    std::uniform_real_distribution<double> pos(0.0, 100.0);
    std::uniform_real_distribution<double> len(2.0, 35.0);
    std::uniform_real_distribution<double> ang(-1.45, 1.45);
    int tried = 0;
    int checked = 0;
    while (checked < 5 && tried < 200)
    {
        ++tried;
        std::vector<WzGeSwLnSegment> segs;
        for (int i = 0; i < 120; ++i)
        {
            const double x = pos(rng), y = pos(rng), l = len(rng), t = ang(rng);
            segs.push_back(seg(offset.x + scale * x, offset.y + scale * y, offset.x + scale * (x + l * std::cos(t)),
                               offset.y + scale * (y + l * std::sin(t))));
        }
        std::set<std::pair<int, int>> expected;
        if (!wellSeparated(segs, expected, 1e-5 * scale))
            continue;
        ++checked;
        WzArray<WzGeSwLnSegment> arr = toArray(segs);
        Recorder rec;
        ASSERT_TRUE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10)));

        std::set<std::pair<int, int>> reported;
        std::size_t crossingStops = 0;
        for (std::size_t k = 0; k < rec.stops.size(); ++k)
        {
            const Stop& st = rec.stops[k];
            if (k)
            {
                ASSERT_GE(st.point.x, rec.stops[k - 1].point.x);
            }
            std::vector<int> crossing;
            for (const Entry& e : st.entries)
                if (e.kind == C)
                    crossing.push_back(e.segment);
            if (!crossing.empty())
            {
                ++crossingStops;
                ASSERT_EQ(crossing.size(), 2u) << "stop " << k;
                reported.insert({crossing[0], crossing[1]});
                const WzGePoint2d want = lineCrossing(segs[std::size_t(crossing[0])], segs[std::size_t(crossing[1])]);
                EXPECT_NEAR(st.point.x, want.x, near);
                EXPECT_NEAR(st.point.y, want.y, near);
            }
            // Exactly the segments started before this stop and not ended before it.
            std::vector<int> active;
            for (std::size_t i = 0; i < segs.size(); ++i)
                if (segs[i].x0 < st.point.x - near && segs[i].x1 > st.point.x - near)
                    active.push_back(int(i));
            std::vector<int> status(st.status.begin(), st.status.end());
            std::sort(status.begin(), status.end());
            ASSERT_EQ(status, active) << "stop " << k;
        }
        EXPECT_EQ(reported, expected);
        EXPECT_EQ(crossingStops, expected.size());
        EXPECT_EQ(rec.stops.size(), 2 * segs.size() + expected.size());
        expectStatusOrdered(segs, rec.stops, near);
    }
    EXPECT_EQ(checked, 5) << "well-separated sets found in " << tried << " tries";
}

TEST(GeSweepLineTest, RandomSegmentsMatchPairwiseCrossingsAndStayOrdered)
{
    checkRandomSets(1.0, WzGePoint2d(0, 0));
}

// Far from the origin the heights of segments meeting at a crossing differ by
// their rounding, more than the point value: that must not reorder them (a
// reordered pair loses the crossings of its new neighbours).
TEST(GeSweepLineTest, RandomSegmentsFarFromTheOriginMatchPairwiseCrossings)
{
    const struct
    {
        double scale;
        WzGePoint2d offset;
    } placements[] = {{1e4, {0, 0}}, {1e6, {0, 0}}, {1.0, {3.7e5, -6.1e5}}, {0.01, {-2.3e7, 4.1e6}}};
    for (const auto& pl : placements)
    {
        SCOPED_TRACE("scale " + std::to_string(pl.scale) + " offset " + std::to_string(pl.offset.x));
        checkRandomSets(pl.scale, pl.offset);
    }
}

// Between two stops the status must be what the hatch cuts: exactly the
// records spanning the middle abscissa, ordered by their heights there
// (computed from the records' end points in long double).
void expectStatusIsTheCut(const std::vector<WzGeSwLnSegment>& segs, const std::vector<Stop>& stops, double gap)
{
    for (std::size_t k = 1; k < stops.size(); ++k)
    {
        const double xa = stops[k - 1].point.x, xb = stops[k].point.x;
        if (!(xb - xa > gap))
            continue;
        const long double xm = ((long double)xa + xb) / 2;
        std::vector<std::pair<long double, std::int32_t>> cut;
        for (std::size_t i = 0; i < segs.size(); ++i)
        {
            const WzGeSwLnSegment& s = segs[i];
            if (s.x0 < xm && s.x1 > xm)
                cut.push_back({s.y0 + (xm - s.x0) * ((long double)s.y1 - s.y0) / ((long double)s.x1 - s.x0),
                               std::int32_t(i)});
        }
        std::sort(cut.begin(), cut.end());
        std::vector<std::int32_t> want;
        for (const auto& c : cut)
            want.push_back(c.second);
        ASSERT_EQ(stops[k].status, want) << "stop " << k << " at x = " << xb;
    }
}

// A hatch boundary: an outer loop and two holes, every vertex shared by two
// edges, one hole with a vertical edge (no record), edges in both directions.
std::vector<WzGeSwLnSegment> hatchBoundary(double scale, WzGePoint2d offset)
{
    const std::vector<std::vector<WzGePoint2d>> loops = {
        {{0, 0}, {3.1, 1.3}, {5.2, -1.1}, {7.9, 0.4}, {9.3, 4.7}, {6.6, 8.2}, {4.4, 5.9}, {1.7, 8.8}, {-1.2, 4.1}},
        {{1.1, 3.3}, {2.6, 2.2}, {3.4, 4.6}},
        {{5.5, 2.5}, {7.3, 2.1}, {7.3, 3.9}, {6.1, 4.4}}};
    std::vector<WzGeSwLnSegment> out;
    for (const auto& loop : loops)
        for (std::size_t i = 0; i < loop.size(); ++i)
        {
            const WzGePoint2d& a = loop[i];
            const WzGePoint2d& b = loop[(i + 1) % loop.size()];
            out.push_back(seg(offset.x + scale * a.x, offset.y + scale * a.y, offset.x + scale * b.x,
                              offset.y + scale * b.y));
        }
    return out;
}

TEST(GeSweepLineTest, HatchBoundaryIsCutWholeAtAnyPlacement)
{
    const struct
    {
        double scale;
        WzGePoint2d offset;
    } placements[] = {{1.0, {0, 0}},       {1e-3, {0, 0}},         {1.0, {2.1e5, 0}},
                      {1.0, {3.7e5, -6.1e5}}, {1e3, {0, 0}},       {1e7, {-4.2e8, 1.3e8}}};
    for (const auto& pl : placements)
    {
        SCOPED_TRACE("scale " + std::to_string(pl.scale) + " offset " + std::to_string(pl.offset.x));
        const std::vector<WzGeSwLnSegment> segs = hatchBoundary(pl.scale, pl.offset);
        WzArray<WzGeSwLnSegment> arr = toArray(segs);
        Recorder rec;
        ASSERT_TRUE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10)));
        // One stop per distinct vertex of the edges that take part.
        std::set<std::pair<double, double>> vertices;
        std::vector<int> starts(segs.size()), ends(segs.size());
        for (const auto& s : segs)
            if (s.slope != kWzGeSwLnVerticalSlope)
            {
                vertices.insert({s.x0, s.y0});
                vertices.insert({s.x1, s.y1});
            }
        EXPECT_EQ(rec.stops.size(), vertices.size());
        for (std::size_t k = 0; k < rec.stops.size(); ++k)
        {
            const Stop& st = rec.stops[k];
            if (k == 0 || st.point.x != rec.stops[k - 1].point.x)
            {
                EXPECT_EQ(st.status.size() % 2, 0u) << "stop " << k;
            }
            for (const Entry& e : st.entries)
            {
                ASSERT_NE(e.kind, C) << "stop " << k;
                ++(e.kind == S ? starts : ends)[std::size_t(e.segment)];
            }
        }
        for (std::size_t i = 0; i < segs.size(); ++i)
        {
            const int want = segs[i].slope == kWzGeSwLnVerticalSlope ? 0 : 1;
            EXPECT_EQ(starts[i], want) << "segment " << i;
            EXPECT_EQ(ends[i], want) << "segment " << i;
        }
        expectStatusIsTheCut(segs, rec.stops, 0.0);
    }
}

// Crossings computed a few ulps off the abscissa of another event (an end, or
// a crossing of two other segments at the same abscissa): events there must
// still come by height, or the status order treats the lower crossing as
// already swept, undoes the upper one and loses later crossings.
TEST(GeSweepLineTest, CrossingsAtOneAbscissaComeByHeight)
{
    const struct
    {
        const char* name;
        std::vector<WzGeSwLnSegment> segs;
    } cases[] = {
        {"two crossings at x = 10/3, a horizontal segment through the lower",
         {seg(3, 7, 5, 1), seg(2, 6, 7, 6), seg(3, 7, 5, 2), seg(0, 7, 4, 6)}},
        {"a crossing above the end of a horizontal segment",
         {seg(1, 7, 5, 0), seg(0, 3, 3, 3), seg(2, 1, 4, 3), seg(2, 6, 4, 1)}},
        {"two crossings at x = 25/7", {seg(1, 3, 4, 4), seg(1, 5, 7, 3), seg(0, 6, 5, 3), seg(0, 7, 5, 3)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzArray<WzGeSwLnSegment> arr = toArray(c.segs);
        Recorder rec;
        ASSERT_TRUE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10)));
        std::set<std::pair<int, int>> expected, reported;
        for (std::size_t i = 0; i < c.segs.size(); ++i)
            for (std::size_t j = i + 1; j < c.segs.size(); ++j)
                if (properlyCrossLd(c.segs[i], c.segs[j]))
                    expected.insert({int(i), int(j)});
        for (std::size_t k = 0; k < rec.stops.size(); ++k)
        {
            std::vector<int> crossing;
            for (const Entry& e : rec.stops[k].entries)
                if (e.kind == C)
                    crossing.push_back(e.segment);
            if (crossing.size() == 2)
                reported.insert({crossing[0], crossing[1]});
            if (k)
            {
                EXPECT_TRUE(rec.stops[k].point.x > rec.stops[k - 1].point.x ||
                            (rec.stops[k].point.x == rec.stops[k - 1].point.x &&
                             rec.stops[k].point.y > rec.stops[k - 1].point.y))
                    << "stop " << k;
            }
        }
        EXPECT_EQ(reported, expected);
        expectStatusIsTheCut(c.segs, rec.stops, 1e-9);
    }
}

TEST(GeSweepLineTest, RecordsThatCannotTakePartAreLeftOut)
{
    const auto a = seg(0, 0, 2, 2), b = seg(0, 2, 2, 0);
    std::vector<WzGeSwLnSegment> segs = {
        WzGeSwLnSegment{kNaN, 0.5, 1, 1, 0.5},          // NaN coordinate
        a,
        WzGeSwLnSegment{0.2, 0.3, kInf, 1, 0.0},        // infinite end
        WzGeSwLnSegment{0.4, 0.1, 1.5, 1.2, kNaN},      // NaN slope
        b,
        WzGeSwLnSegment{0.6, 0.2, 1.6, 0.9, -kInf},     // infinite slope
        WzGeSwLnSegment{1.5, 0.4, 0.5, 1.4, -1.0},      // ends not ordered
        WzGeSwLnSegment{0.7, 0.5, 0.7 + 1e-12, 0.5, 0}, // both ends on one event point
        WzGeSwLnSegment{0.9, 0.1, 0.9, 1.9, 3.0},       // x0 == x1 with a finite slope
    };
    WzArray<WzGeSwLnSegment> arr = toArray(segs);
    Recorder rec;
    EXPECT_TRUE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10)));
    expectStops({{{0, 0}, {}, {{S, 1}}},
                 {{0, 2}, {1}, {{S, 4}}},
                 {{1, 1}, {1, 4}, {{C, 1}, {C, 4}}},
                 {{2, 0}, {4, 1}, {{E, 4}}},
                 {{2, 2}, {1}, {{E, 1}}}},
                rec.stops, 1e-12);

    for (const double bad : {kNaN, kInf, -1.0})
    {
        Recorder none;
        WzArray<WzGeSwLnSegment> again = toArray({a, b});
        EXPECT_FALSE(runSweepLine(none, again, WzGeTolerance(bad, 1e-10)));
        EXPECT_FALSE(runSweepLine(none, again, WzGeTolerance(1e-10, bad)));
        EXPECT_TRUE(none.stops.empty());
    }
}

TEST(GeSweepLineTest, HostileSetsEndWithinTheLimits)
{
    {
        SCOPED_TRACE("coordinates near 1e300");
        const double k = 1e300;
        const auto a = seg(0, 0, 2 * k, 2 * k), b = seg(0, 2 * k, 2 * k, 0), c = seg(-k, 0.9 * k, 1.5 * k, 1.2 * k);
        WzArray<WzGeSwLnSegment> arr = toArray({a, b, c});
        Recorder rec;
        EXPECT_TRUE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10)));
        ASSERT_EQ(rec.stops.size(), 6u + 3u);
        int crossings = 0;
        for (const Stop& st : rec.stops)
        {
            ASSERT_TRUE(std::isfinite(st.point.x) && std::isfinite(st.point.y));
            std::vector<int> pair;
            for (const Entry& e : st.entries)
                if (e.kind == C)
                    pair.push_back(e.segment);
            if (pair.empty())
                continue;
            ASSERT_EQ(pair.size(), 2u);
            ++crossings;
            const std::vector<WzGeSwLnSegment> all = {a, b, c};
            const WzGePoint2d want = lineCrossing(all[std::size_t(pair[0])], all[std::size_t(pair[1])]);
            EXPECT_NEAR(st.point.x / k, want.x / k, 1e-12);
            EXPECT_NEAR(st.point.y / k, want.y / k, 1e-12);
        }
        EXPECT_EQ(crossings, 3);
        expectStatusOrdered({a, b, c}, rec.stops, 1e288);
    }
    {
        SCOPED_TRACE("10,000 identical segments");
        std::vector<WzGeSwLnSegment> same(10000, seg(-0.3, 0.8, 1.9, -0.25));
        WzArray<WzGeSwLnSegment> arr = toArray(same);
        Recorder rec;
        EXPECT_TRUE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10)));
        ASSERT_EQ(rec.stops.size(), 2u);
        EXPECT_EQ(rec.stops[0].entries, (std::vector<Entry>{{S, 0}, {S, 1}}));
        EXPECT_EQ(rec.stops[1].status, (std::vector<std::int32_t>{0, 1}));
        EXPECT_EQ(rec.stops[1].entries.size(), 10000u);
    }
    {
        SCOPED_TRACE("1,000 segments through one point");
        const WzGePoint2d p(0.3, -0.7);
        std::vector<WzGeSwLnSegment> star;
        for (int i = 0; i < 1000; ++i)
        {
            const double t = std::numbers::pi * (i + 0.37) / 1000.0 - std::numbers::pi / 2;
            const double l0 = 1.0 + 0.37 * std::fmod(i * 0.618, 1.0), l1 = 1.0 + 0.41 * std::fmod(i * 0.377, 1.0);
            star.push_back(seg(p.x - l0 * std::cos(t), p.y - l0 * std::sin(t), p.x + l1 * std::cos(t),
                               p.y + l1 * std::sin(t)));
        }
        WzArray<WzGeSwLnSegment> arr = toArray(star);
        Recorder rec;
        EXPECT_TRUE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10)));
        // Every crossing merges into one stop at the point, naming all of them.
        std::size_t crossingStops = 0;
        for (const Stop& st : rec.stops)
            if (std::any_of(st.entries.begin(), st.entries.end(), [](const Entry& e) { return e.kind == C; }))
            {
                ++crossingStops;
                EXPECT_NEAR(st.point.x, p.x, 1e-9);
                EXPECT_NEAR(st.point.y, p.y, 1e-9);
                EXPECT_EQ(st.entries.size(), 1000u);
                EXPECT_EQ(st.status.size(), 1000u);
            }
        EXPECT_EQ(crossingStops, 1u);
        EXPECT_EQ(rec.stops.size(), 2001u);
        expectStatusOrdered(star, rec.stops, 1e-9);
    }
}

TEST(GeSweepLineTest, LimitsStopTheSweepWithFalse)
{
    // A 30 x 30 grid of crossing segments: 900 crossings.
    std::vector<WzGeSwLnSegment> grid;
    for (int i = 0; i < 30; ++i)
    {
        grid.push_back(seg(0, i + 0.13, 40, i + 0.5));
        grid.push_back(seg(i + 2.1, -5, i + 4.3, 40));
    }
    for (const WzGeSwLnLimits limits : {WzGeSwLnLimits{200, kWzGeSwLnMaxSteps}, WzGeSwLnLimits{kWzGeSwLnMaxEvents, 5000}})
    {
        WzArray<WzGeSwLnSegment> arr = toArray(grid);
        Recorder rec;
        EXPECT_FALSE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10), limits));
        EXPECT_LT(rec.stops.size(), 200u);
    }
    WzArray<WzGeSwLnSegment> arr = toArray(grid);
    Recorder rec;
    EXPECT_TRUE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10)));
    EXPECT_EQ(rec.stops.size(), 120u + 900u);
}

// 2,000 long segments whose slopes differ by less than 2e-9 cross one another
// about a million times, each crossing re-sorting a status of about a thousand:
// the budget, scaled to the record count, stops it early with false instead of
// letting it run for a minute.
TEST(GeSweepLineTest, SegmentsCrossingAtTinyAnglesStopEarly)
{
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> start(0.0, 10.0), length(1.0, 10.0), slope(-1e-9, 1e-9);
    std::vector<WzGeSwLnSegment> segs;
    for (int i = 0; i < 2000; ++i)
    {
        const double x = start(rng), m = 0.3 + slope(rng);
        segs.push_back(seg(x, m * x, x + length(rng), m * (x + 5)));
    }
    struct Counter : WzGeSwLnEventCatcher
    {
        void processEvent(const WzGePoint2d&, const WzGeSwLnStatus&, const WzGeSwLnEvent&) override { ++stops; }
        std::size_t stops = 0;
    } counter;
    WzArray<WzGeSwLnSegment> arr = toArray(segs);
    EXPECT_FALSE(runSweepLine(counter, arr, WzGeTolerance(1e-10, 1e-10)));
    EXPECT_LT(counter.stops, 100000u);
}

// The step budget grows with the records, not with the records times the
// status: 600 nested squares (a status of up to 1,200 records at each of their
// 2,400 events) stop early once the floor is taken away, and sweep through
// under it; a ring of 20,000 records, a status of two, sweeps through on its
// records' share alone.
TEST(GeSweepLineTest, TheStepBudgetGrowsWithTheRecords)
{
    std::vector<WzGeSwLnSegment> nested;
    for (int k = 1; k <= 600; ++k)
    {
        // Top and bottom sides, tilted a little; the upright sides take no part.
        const double h = 0.01 * k;
        nested.push_back(seg(-h, -h, h, -h + 1e-7 * k));
        nested.push_back(seg(-h, h, h, h - 1e-7 * k));
    }
    std::vector<WzGeSwLnSegment> ring;
    for (int i = 0; i < 20000; ++i)
    {
        const double a0 = 2 * std::numbers::pi * i / 20000, a1 = 2 * std::numbers::pi * (i + 1) / 20000;
        ring.push_back(seg(std::cos(a0 + 0.1), std::sin(a0 + 0.1), std::cos(a1 + 0.1), std::sin(a1 + 0.1)));
    }
    const WzGeSwLnLimits noFloor{kWzGeSwLnMaxEvents, kWzGeSwLnMaxSteps, 0};
    {
        WzArray<WzGeSwLnSegment> arr = toArray(nested);
        Recorder rec;
        EXPECT_FALSE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10), noFloor));
        EXPECT_LT(rec.stops.size(), 1200u);
    }
    {
        WzArray<WzGeSwLnSegment> arr = toArray(nested);
        Recorder rec;
        EXPECT_TRUE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10)));
        EXPECT_EQ(rec.stops.size(), 2400u);
    }
    WzArray<WzGeSwLnSegment> arr = toArray(ring);
    Recorder rec;
    EXPECT_TRUE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10), noFloor));
    EXPECT_EQ(rec.stops.size(), 20000u);
}

// 20,000 records ending at abscissae that differ by their rounding alone (all
// within the event tolerance of 0): each end looks at every abscissa there
// while the queue is built. The budget holds there too: false before any stop.
TEST(GeSweepLineTest, BuildingTheQueueSpendsTheBudget)
{
    std::vector<WzGeSwLnSegment> fan;
    for (int i = 0; i < 20000; ++i) fan.push_back(seg(-1.0 - 1e-4 * i, 0.37 * i, 1e-18 * i, 0.37 * i + 0.1));
    WzArray<WzGeSwLnSegment> arr = toArray(fan);
    Recorder rec;
    EXPECT_FALSE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10)));
    EXPECT_TRUE(rec.stops.empty());
}

TEST(GeSweepLineTest, CrossingsFoundInOneEventCountAgainstTheLimit)
{
    // Two bundles of 20 level segments from two points, meeting at one point:
    // the second start event finds all 400 pairs.
    std::vector<WzGeSwLnSegment> bundles;
    for (int i = 0; i < 20; ++i)
    {
        const double x = 10 + 0.01 * i;
        bundles.push_back(seg(0.1, 0.03, x, 0.3 * x));
        bundles.push_back(seg(0.1, 1.97, x, 2 - 0.3 * x));
    }
    {
        WzArray<WzGeSwLnSegment> arr = toArray(bundles);
        Recorder rec;
        EXPECT_FALSE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10), WzGeSwLnLimits{200, kWzGeSwLnMaxSteps}));
        EXPECT_EQ(rec.stops.size(), 2u);
    }
    WzArray<WzGeSwLnSegment> arr = toArray(bundles);
    Recorder rec;
    EXPECT_TRUE(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10)));
    ASSERT_EQ(rec.stops.size(), 3u + 40u);
    EXPECT_NEAR(rec.stops[2].point.x, 10.0 / 3, 1e-9);
    EXPECT_NEAR(rec.stops[2].point.y, 1.0, 1e-9);
    EXPECT_EQ(rec.stops[2].entries.size(), 40u);
}

TEST(GeSweepLineTest, ThrowingReceiverEndsTheRun)
{
    WzArray<WzGeSwLnSegment> arr = toArray({seg(0, 0, 2, 2), seg(0, 2, 2, 0), seg(0.5, -1, 1.6, 3.2)});
    Recorder rec;
    rec.throwAt = 3;
    EXPECT_THROW(runSweepLine(rec, arr, WzGeTolerance(1e-10, 1e-10)), std::runtime_error);
    EXPECT_EQ(rec.stops.size(), 3u);
    // Nothing of the broken run remains: the next run reports everything.
    Recorder again;
    EXPECT_TRUE(runSweepLine(again, arr, WzGeTolerance(1e-10, 1e-10)));
    EXPECT_EQ(again.stops.size(), 6u + 3u);
}
} // namespace
