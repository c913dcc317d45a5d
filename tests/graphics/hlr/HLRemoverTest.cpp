// The hidden-line remover: recording, the segment-against-face test, the
// interval lists, and the visible pieces against a brute force.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../conveyor/ConveyorTestSink.h"
#include "../simplifier/SimplifierFixture.h"
#include "gi/hlr/WzGiHLRemoverImpl.h"

using namespace simplifier_test;

namespace
{
using Tri = WzGiHLRemoverImpl::Triangle;
using Intervals = WzGiHLRemoverImpl::Intervals;

// Feeds small scenes of faces and lines through a conveyor entry point into the remover and checks
// which parts of each line survive. Some tests call the static geometry and interval functions
// directly; the others record through the shared entry, run process() and read either the results
// or a recording sink. Depth runs along z: a larger z is nearer to the viewer unless the depth is
// inverted. Points of visible pieces come in pairs, two per piece, and records keep the order in
// which the lines were fed, so tests address them by index.
class HLRemoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pNode = WzRxObjectImpl<WzGiHLRemoverImpl>::createObject();
        m_pNode->input().addSource(m_entry);
        // Shaded: shells give their faces and no edges.
        m_context.view.mode = WzGsView::kFlatShaded;
        m_pNode->setDrawContext(&m_context);
        m_pNode->enable(true);
    }
    void TearDown() override
    {
        // The entry is unhooked while the node still exists; dropping the node first would leave
        // nothing to remove it from.
        m_pNode->input().removeSource(m_entry);
        m_pNode = nullptr;
    }
    WzGiConveyorGeometry& in() { return m_entry.geometry(); }
    void face(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c)
    {
        const WzGePoint3d v[3] = {a, b, c};
        // The face list is a vertex count followed by that many indices, so one triangle takes
        // four entries.
        const std::int32_t list[4] = {3, 0, 1, 2};
        in().shellProc(3, v, 4, list, nullptr, nullptr, nullptr);
    }
    void line(const WzGePoint3d& a, const WzGePoint3d& b)
    {
        const WzGePoint3d v[2] = {a, b};
        // The last argument is the marker; ProcessDrawsPiecesWithTheirTraitsAndResets expects the
        // same -1 on the pieces that reach the sink.
        in().polylineProc(2, v, nullptr, nullptr, -1);
    }
    // Visible pieces of every record after process() without destination.
    std::vector<std::vector<WzGePoint3d>> visiblePieces()
    {
        m_pNode->process();
        std::vector<std::vector<WzGePoint3d>> r;
        WzGiHlrResultsPtr pResults = m_pNode->results();
        // A wholly hidden record still adds an entry, an empty one, so entry i belongs to the i-th
        // recorded polyline.
        while (const HlrPolylineRecord* pRecord = pResults->next())
        {
            r.emplace_back();
            for (std::uint32_t i = 0; i < pRecord->visiblePoints.length(); ++i)
                r.back().push_back(pRecord->visiblePoints[i]);
        }
        return r;
    }

    static Tri tri(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c)
    {
        Tri t;
        t.v[0] = a;
        t.v[1] = b;
        t.v[2] = c;
        return t;
    }

    WzGiConveyorEntryPoint m_entry;
    FakeConveyorContext m_context;
    WzSmartPtr<WzGiHLRemoverImpl> m_pNode;
};
}  // namespace

TEST_F(HLRemoverTest, SegmentAgainstTriangleCases)
{
    // A face over x in [2, 6] at depth z = 1, the segment along y = 1.
    const Tri t = tri({2, 0, 1}, {6, 0, 1}, {4, 4, 1});
    // The result is 0 when the face hides the whole segment, 1 when it hides the part from t0 to
    // t1, and 2 when it hides nothing. At y = 1 the face spans x from 2.5 to 5.5, so a segment
    // from x = 0 to 10 is covered from 0.25 to 0.55. Over x = 0 to 8 the same span gives 0.3125 to
    // 0.6875, which the piercing point at 0.5 then cuts short on one side or the other.
    struct Row
    {
        const char* name;
        WzGePoint3d p, q;
        bool invertZ;
        int result;
        double t0, t1;
    };
    const Row rows[] = {
        {"behind, middle", {0, 1, 0}, {10, 1, 0}, false, 1, 0.25, 0.55},
        {"in front", {0, 1, 2}, {10, 1, 2}, false, 2, 0, 0},
        {"behind, inverted depth", {0, 1, 0}, {10, 1, 0}, true, 2, 0, 0},
        {"in front, inverted depth", {0, 1, 2}, {10, 1, 2}, true, 1, 0.25, 0.55},
        {"coplanar", {0, 1, 1}, {10, 1, 1}, false, 2, 0, 0},
        {"inside wholly", {3, 1, 0}, {4, 1, 0}, false, 0, 0, 0},
        {"beyond the end", {7, 1, 0}, {10, 1, 0}, false, 2, 0, 0},
        // Pierces z = 1 at x = 4 (t = 0.5): the part x < 4 is behind.
        {"pierces", {0, 1, 0}, {8, 1, 2}, false, 1, 0.3125, 0.5},
        {"pierces, inverted depth", {0, 1, 0}, {8, 1, 2}, true, 1, 0.5, 0.6875},
    };
    for (const Row& r : rows)
    {
        // The start value -7 lies outside the range 0 to 1, so an interval left unwritten cannot
        // pass for a result. It is compared only for result 1.
        WzGiHLRemoverImpl::Interval iv{-7, -7};
        const auto c = WzGiHLRemoverImpl::testSegmentAgainstTriangle(r.p, r.q - r.p, t, 1e-9, 1e-9, r.invertZ, iv,
                                                                    nullptr);
        EXPECT_EQ(int(c), r.result) << r.name;
        if (r.result == 1)
        {
            EXPECT_NEAR(iv.start, r.t0, 1e-12) << r.name;
            EXPECT_NEAR(iv.end, r.t1, 1e-12) << r.name;
        }
    }
    // Along an edge: both crossings on the face's corners.
    bool along = false;
    WzGiHLRemoverImpl::Interval iv{};
    // At y = 0 the segment runs through the corners (2, 0) and (6, 0), one unit behind the face.
    // It still counts as partly hidden, and the flag tells this case apart from a crossing through
    // the interior.
    const auto c = WzGiHLRemoverImpl::testSegmentAgainstTriangle({0, 0, 0}, {10, 0, 0}, t, 1e-9, 1e-9, false, iv,
                                                                &along);
    EXPECT_EQ(int(c), 1);
    EXPECT_TRUE(along);
}

TEST_F(HLRemoverTest, IntervalListOperations)
{
    const double e = 1e-9;
    Intervals list;
    // The ranges are added out of order on purpose: the list must come out sorted and, as these
    // three do not touch, unmerged.
    WzGiHLRemoverImpl::unionInterval(list, {0.5, 0.6}, e);
    WzGiHLRemoverImpl::unionInterval(list, {0.1, 0.2}, e);
    WzGiHLRemoverImpl::unionInterval(list, {0.8, 0.9}, e);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].start, 0.1);
    EXPECT_EQ(list[2].end, 0.9);
    // Bridges the last two; a gap below the tolerance closes.
    WzGiHLRemoverImpl::unionInterval(list, {0.55, 0.8 - 0.5 * e}, e);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].start, 0.5);
    EXPECT_EQ(list[1].end, 0.9);
    // The index found is that of the first interval not wholly before the value: 0.15 lies inside
    // the first, 0.3 falls in the gap before the second, and 0.95 is past both, which gives the
    // list size.
    EXPECT_EQ(WzGiHLRemoverImpl::findIntervalFrom(list, 0.15, e), 0u);
    EXPECT_EQ(WzGiHLRemoverImpl::findIntervalFrom(list, 0.3, e), 1u);
    EXPECT_EQ(WzGiHLRemoverImpl::findIntervalFrom(list, 0.95, e), 2u);
    // The complement replaces the list it is given, so it works on a copy.
    Intervals gaps = list;
    WzGiHLRemoverImpl::complementIntervals(gaps, 0.0, 1.0, e);
    ASSERT_EQ(gaps.size(), 3u);
    EXPECT_EQ(gaps[0].start, 0.0);
    EXPECT_EQ(gaps[0].end, 0.1);
    EXPECT_EQ(gaps[1].start, 0.2);
    EXPECT_EQ(gaps[1].end, 0.5);
    EXPECT_EQ(gaps[2].start, 0.9);
    EXPECT_EQ(gaps[2].end, 1.0);
    // Intervals past the range leave no gap beyond it.
    Intervals wide{{-0.5, 0.3}, {0.7, 1.5}};
    WzGiHLRemoverImpl::complementIntervals(wide, 0.0, 1.0, e);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0].start, 0.3);
    EXPECT_EQ(wide[0].end, 0.7);
    Intervals none;
    // With nothing hidden, the whole range is a single gap; an empty result would make an
    // uncovered line vanish.
    WzGiHLRemoverImpl::complementIntervals(none, 0.0, 1.0, e);
    ASSERT_EQ(none.size(), 1u);
}

TEST_F(HLRemoverTest, PiecesOfRecordedLines)
{
    // Nothing near: whole. A face in front of the middle: two pieces.
    face({2, 0, 1}, {6, 0, 1}, {4, 4, 1});
    line({0, 1, 0}, {10, 1, 0});
    line({0, 10, 0}, {10, 10, 0});
    line({0, 1, 1}, {10, 1, 1});          // in the face's plane: not hidden
    line({4, 1, 0}, {4, 1, 0.5});         // a point in the view, under the face
    line({4, 1, 5}, {4, 1, 0.5});         // a point in the view, nearer end in front
    const WzGePoint3d one{1, 1, 1};
    in().polylineProc(1, &one, nullptr, nullptr, -1);  // one point: no piece
    const auto pieces = visiblePieces();
    // Five lines and the single point make six records; the point keeps its record although it
    // yields no piece.
    ASSERT_EQ(pieces.size(), 6u);
    ASSERT_EQ(pieces[0].size(), 4u);
    // The hidden range 0.25 to 0.55 of a line of length 10 ends at x = 2.5 and 5.5, the inner ends
    // of the two pieces.
    EXPECT_TRUE(pieces[0][1].isEqualTo(WzGePoint3d(2.5, 1, 0)));
    EXPECT_TRUE(pieces[0][2].isEqualTo(WzGePoint3d(5.5, 1, 0)));
    EXPECT_EQ(pieces[1].size(), 2u);
    EXPECT_EQ(pieces[2].size(), 2u);
    EXPECT_EQ(pieces[3].size(), 0u);
    // This line meets the view in one point and runs from z = 5 down to 0.5, through the face at z
    // = 1. Its nearer end is in front, so it stays whole, while the one before it, wholly behind,
    // disappears.
    EXPECT_EQ(pieces[4].size(), 2u);
    EXPECT_EQ(pieces[5].size(), 0u);
}

TEST_F(HLRemoverTest, TwoFacesWithATinyGapHideTheWhole)
{
    // Each half is two faces; the halves' hidden ranges are 1e-11 apart.
    face({-1, -1, 1}, {5 - 1e-10, -1, 1}, {5 - 1e-10, 3, 1});
    face({-1, -1, 1}, {5 - 1e-10, 3, 1}, {-1, 3, 1});
    face({5, -1, 1}, {11, -1, 1}, {11, 3, 1});
    face({5, -1, 1}, {11, 3, 1}, {5, 3, 1});
    // The line crosses the diagonals between the faces near x = 0.5 and at x = 6.5, and the tiny
    // gap at x = 5. Ranges must join at all three places, or a sliver would remain visible.
    line({0, 0, 0}, {10, 0, 0});
    EXPECT_TRUE(visiblePieces()[0].empty());
}

TEST_F(HLRemoverTest, ProcessDrawsPiecesWithTheirTraitsAndResets)
{
    RecordingSink sink;
    m_pNode->output().setDestination(sink);
    m_pNode->enable(true);
    face({2, 0, 1}, {6, 0, 1}, {4, 4, 1});
    m_context.traitsObject.weight = 30;
    line({0, 1, 0}, {10, 1, 0});
    line({0, 2, 0}, {10, 2, 0});
    // Lines recorded under equal traits share one key; the change of weight to 50 brings the
    // second.
    EXPECT_EQ(m_pNode->keyCount(), 1u);
    m_context.traitsObject.weight = 50;
    line({0, 9, 0}, {10, 9, 0});
    EXPECT_EQ(m_pNode->keyCount(), 2u);
    EXPECT_TRUE(sink.calls.empty());
    // Off and on again: what was recorded stays.
    m_pNode->enable(false);
    m_pNode->enable(true);
    m_pNode->process();
    // 2 + 2 + 1 pieces, each two points, marker -1.
    ASSERT_EQ(sink.calls.size(), 5u);
    for (const ConveyorCall& c : sink.calls)
    {
        EXPECT_EQ(c.op, "polyline");
        EXPECT_EQ(c.points.size(), 2u);
        EXPECT_EQ(c.arcType, -1);
    }
    EXPECT_EQ(m_context.traitsObject.weight, 50);
    // The count starts at a value other than zero, so the check proves that results() writes it.
    // After drawing to a destination, neither records nor indexed faces remain.
    std::uint32_t count = 7;
    EXPECT_EQ(m_pNode->results(&count)->next(), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(m_pNode->indexedTriangleCount(), 0u);
}

TEST_F(HLRemoverTest, EdgeOnFacesAreNotIndexedAndDisabledPassesOn)
{
    // Both faces lie in the plane y = 0 and have no area when seen along z, so they can cover
    // nothing. They still count as recorded triangles.
    face({0, 0, 0}, {0, 0, 5}, {0, 0, 9});
    face({0, 0, 0}, {4, 0, 0}, {4, 0, 9});
    EXPECT_EQ(m_pNode->triangleCount(), 2u);
    EXPECT_EQ(m_pNode->indexedTriangleCount(), 0u);
    RecordingSink sink;
    m_pNode->output().setDestination(sink);
    m_pNode->enable(false);
    // A disabled node hands the circle on at once, unconverted and without process().
    in().circleProc(WzGePoint3d(), 2, WzGeVector3d::kZAxis);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].op, "circle");
}

TEST_F(HLRemoverTest, HiddenPiecesSkipFacesTheEdgeBounds)
{
    // With this switched on, a record's points hold its hidden pieces, next to the visible ones in
    // visiblePoints.
    m_pNode->setCollectHidden(true);
    // Hidden-line mode: the shell's edges are recorded with its faces.
    m_context.view.mode = WzGsView::kHiddenLine;
    // The context is handed over again after the mode change, in the same order as in SetUp.
    m_pNode->setDrawContext(&m_context);
    // The face's own edge along y = 0 lies on it: not hidden by it.
    face({0, 0, 1}, {10, 0, 1}, {5, 5, 1});
    // This line lies 1e-3 behind the face, so depth alone would hide it; running along the face's
    // edge is what spares it.
    line({0, 0, 1 - 1e-3}, {10, 0, 1 - 1e-3});
    // A line under the face, away from its edges, is hidden there.
    line({-2, 1, 0}, {12, 1, 0});
    m_pNode->process();
    // The shell's own edges come first; the two lines are the last records.
    std::uint32_t count = 0;
    WzGiHlrResultsPtr pResults = m_pNode->results(&count);
    ASSERT_GE(count, 3u);
    std::vector<const HlrPolylineRecord*> records;
    while (const HlrPolylineRecord* pRecord = pResults->next())
        records.push_back(pRecord);
    // Counting from the end avoids relying on how many edge records the shell makes; the assertion
    // on count keeps the subtraction from wrapping below zero.
    const HlrPolylineRecord* pEdge = records[count - 2];
    const HlrPolylineRecord* pUnder = records[count - 1];
    // The face's edges are not hidden by the face they bound.
    for (std::uint32_t i = 0; i + 2 < count; ++i)
        EXPECT_EQ(records[i]->points.length(), 0u);
    EXPECT_EQ(pEdge->points.length(), 0u);
    EXPECT_EQ(pUnder->points.length(), 2u);
    EXPECT_EQ(pUnder->visiblePoints.length(), 4u);
}

// Property: on seeded scenes, a sample point along a segment is in a visible
// piece exactly when no face covers it nearer to the viewer.
TEST_F(HLRemoverTest, VisiblePiecesAgreeWithBruteForce)
{
    for (const bool invert : {false, true})
    {
        std::mt19937 rng(invert ? 162u : 261u);
        std::uniform_real_distribution<double> xy(0.0, 10.0), z(-5.0, 5.0);
        // The fixture's node serves both passes, so the first scene must go before the second is
        // recorded, or the record indices would no longer match the segments.
        m_pNode->clearResults();
        m_pNode->setInvertZ(invert);
        std::vector<Tri> faces;
        for (int i = 0; i < 40; ++i)
        {
            const WzGePoint3d c(xy(rng), xy(rng), z(rng));
            std::uniform_real_distribution<double> off(-2.0, 2.0);
            const Tri t = tri(c, c + WzGeVector3d(off(rng), off(rng), off(rng)),
                              c + WzGeVector3d(off(rng), off(rng), off(rng)));
            faces.push_back(t);
            face(t.v[0], t.v[1], t.v[2]);
        }
        std::vector<std::pair<WzGePoint3d, WzGePoint3d>> segments;
        for (int i = 0; i < 60; ++i)
        {
            segments.emplace_back(WzGePoint3d(xy(rng), xy(rng), z(rng)), WzGePoint3d(xy(rng), xy(rng), z(rng)));
            line(segments.back().first, segments.back().second);
        }
        const auto pieces = visiblePieces();
        ASSERT_EQ(pieces.size(), segments.size());
        int tested = 0, hiddenSamples = 0;
        for (std::size_t s = 0; s < segments.size(); ++s)
        {
            const WzGePoint3d a = segments[s].first;
            const WzGeVector3d d = segments[s].second - a;
            for (int k = 0; k < 200; ++k)
            {
                // Samples sit at the middle of 200 equal steps, from 0.0025 to 0.9975, and so
                // never on an end of the segment.
                const double t = (k + 0.5) / 200.0;
                const WzGePoint3d p = a + d * t;
                bool hidden = false, unsure = false;
                for (const Tri& f : faces)
                {
                    const WzGePoint3d &p0 = f.v[0], &p1 = f.v[1], &p2 = f.v[2];
                    // Weights of the sample in the face's xy projection; the divisor is twice the
                    // signed area, so a value near zero means a face seen edge-on, which hides
                    // nothing.
                    const double den = (p1.y - p2.y) * (p0.x - p2.x) + (p2.x - p1.x) * (p0.y - p2.y);
                    if (std::fabs(den) < 1e-6) continue;
                    const double l0 = ((p1.y - p2.y) * (p.x - p2.x) + (p2.x - p1.x) * (p.y - p2.y)) / den;
                    const double l1 = ((p2.y - p0.y) * (p.x - p2.x) + (p0.x - p2.x) * (p.y - p2.y)) / den;
                    const double l2 = 1.0 - l0 - l1;
                    // The smallest weight is negative outside the face and zero on its outline.
                    // Samples within 1e-6 of the outline, or of the face's depth, are left out
                    // because rounding could decide them either way.
                    const double m = std::min({l0, l1, l2});
                    if (std::fabs(m) < 1e-6) unsure = true;
                    if (m <= 0) continue;
                    const double fz = l0 * p0.z + l1 * p1.z + l2 * p2.z;
                    if (std::fabs(fz - p.z) < 1e-6) unsure = true;
                    if (invert ? fz < p.z : fz > p.z) hidden = true;
                }
                if (unsure) continue;
                // In a visible piece (by parameter along the segment)?
                bool inPiece = false;
                const double len2 = d.dotProduct(d);
                for (std::size_t i = 0; i + 1 < pieces[s].size(); i += 2)
                {
                    // Projecting a piece's end onto the segment gives its parameter, comparable
                    // with t; min and max below make the order of the two ends irrelevant.
                    const double t0 = (pieces[s][i] - a).dotProduct(d) / len2;
                    const double t1 = (pieces[s][i + 1] - a).dotProduct(d) / len2;
                    if (t >= std::min(t0, t1) - 1e-6 && t <= std::max(t0, t1) + 1e-6) inPiece = true;
                }
                ++tested;
                hiddenSamples += hidden ? 1 : 0;
                EXPECT_EQ(inPiece, !hidden) << "segment " << s << " t " << t << " invert " << invert;
            }
        }
        // Of 60 x 200 = 12000 samples, fewer than 2000 may be dropped as unsure, and enough must
        // be hidden for the agreement to mean something.
        EXPECT_GT(tested, 10000);
        EXPECT_GT(hiddenSamples, 500);
    }
}

TEST_F(HLRemoverTest, SeveralWorkersGiveWhatOneGives)
{
    // The same seeded scene recorded anew for each count: every record is
    // cut by exactly one worker, so pieces and candidate counts agree.
    const auto scene = [this](unsigned seed, int segmentCount)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> xy(0.0, 10.0), z(-5.0, 5.0), off(-2.0, 2.0);
        for (int i = 0; i < 60; ++i)
        {
            const WzGePoint3d c(xy(rng), xy(rng), z(rng));
            face(c, c + WzGeVector3d(off(rng), off(rng), off(rng)), c + WzGeVector3d(off(rng), off(rng), off(rng)));
        }
        for (int i = 0; i < segmentCount; ++i)
            line(WzGePoint3d(xy(rng), xy(rng), z(rng)), WzGePoint3d(xy(rng), xy(rng), z(rng)));
    };
    // Two segments are fewer than four or seven workers, so some workers can have no record to
    // cut.
    for (const int segmentCount : {300, 2})
    {
        SCOPED_TRACE(segmentCount);
        // Needed on the second round too, where the inner loop has left the count at 7.
        m_pNode->setThreadCount(1);
        m_pNode->clearResults();
        scene(1620u, segmentCount);
        const auto single = visiblePieces();
        const std::uint64_t singleTested = m_pNode->candidatesTested();
        ASSERT_EQ(single.size(), std::size_t(segmentCount));
        for (const std::uint32_t threads : {2u, 4u, 7u})
        {
            m_pNode->setThreadCount(threads);
            m_pNode->clearResults();
            scene(1620u, segmentCount);
            const auto several = visiblePieces();
            ASSERT_EQ(several.size(), single.size()) << threads;
            for (std::size_t r = 0; r < single.size(); ++r)
            {
                ASSERT_EQ(several[r].size(), single[r].size()) << threads << " record " << r;
                // Coordinates are compared exactly, without tolerance: the number of workers may
                // change who cuts a record, not the arithmetic.
                for (std::size_t i = 0; i < single[r].size(); ++i)
                    EXPECT_TRUE(several[r][i].x == single[r][i].x && several[r][i].y == single[r][i].y &&
                                several[r][i].z == single[r][i].z)
                        << threads << " record " << r;
            }
            // Equality holds only if the counter starts anew for each run and no worker's share is
            // lost or counted twice.
            EXPECT_EQ(m_pNode->candidatesTested(), singleTested) << threads;
        }
    }
    // Without this, counts that stayed at zero would agree as well.
    EXPECT_GT(m_pNode->candidatesTested(), 0u);
}
