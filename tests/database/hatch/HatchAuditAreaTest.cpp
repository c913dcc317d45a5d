// The hatch's area, audit, selection markers and the marking of repeated
// loops of old solid hatches.

#include "../annotation/PerClassDataFixture.h"

#include <cmath>
#include <numbers>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbLine.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "runtime/versions/WzDwgVersion.h"

namespace hatch_audit_area_test
{
using per_class_data_test::PerClassDataTest;

constexpr double kAreaPi = std::numbers::pi;

WzArray<WzGePoint2d> points(std::initializer_list<WzGePoint2d> list)
{
    WzArray<WzGePoint2d> out;
    for (const WzGePoint2d& p : list) out.append(p);
    return out;
}

// Corners run counter-clockwise from the lower left for a positive size, and the first one is not
// repeated at the end. square(3, 5, 2) gives (3,5), (5,5), (5,7), (3,7).
WzArray<WzGePoint2d> square(double x0, double y0, double size)
{
    return points({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
}

// Builds hatches through the public interface and reaches behind it with rec(), so that a test can
// damage stored fields or read flags and caches directly.
class HatchAuditAreaTest : public PerClassDataTest
{
protected:
    // Takes a const hatch but hands back a writable record. The cast is unchecked, so the object
    // has to be a hatch.
    static WzDbHatchImpl* rec(const WzDbHatch* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }
    WzSmartPtr<WzDbHatch> hatch(const char16_t* pattern)
    {
        WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        p->setPattern(WzDbHatch::kPreDefined, WzString(pattern));
        // Not associative unless a test gives it boundary objects.
        rec(p.get())->m_associative = 0;
        return p;
    }
    // m_type keeps its default here, so this helper depends on a new edge being a line.
    static WzDbHatchEdge line(WzGePoint2d a, WzGePoint2d b)
    {
        WzDbHatchEdge e;
        e.m_start = a;
        e.m_end = b;
        return e;
    }
    // The centre goes into m_start, the field that holds the start point of a line edge. Angles
    // are in radians.
    static WzDbHatchEdge arc(WzGePoint2d centre, double radius, double from, double to, bool ccw)
    {
        WzDbHatchEdge e;
        e.m_type = WzDbHatchEdge::kCircularArc;
        e.m_start = centre;
        e.m_radius = radius;
        e.m_startAngle = from;
        e.m_endAngle = to;
        e.m_ccw = ccw;
        return e;
    }
};

TEST_F(HatchAuditAreaTest, AreasAgainstClosedForms)
{
    const WzArray<double> none;
    {
        // A square of 10 with a hole of 2: 96, for a pattern and a solid.
        for (const char16_t* pattern : {u"SOLID", u"ANSI31"})
        {
            WzSmartPtr<WzDbHatch> p = hatch(pattern);
            p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, square(0, 0, 10), none);
            // The hole spans 3 to 5 by 5 to 7, wholly inside the outer square. Both loops turn the
            // same way, so the hole cannot be told by its direction: 100 - 4 = 96.
            p->appendLoop(WzDbHatchLoop::kPolyline, square(3, 5, 2), none);
            double area = 0;
            EXPECT_EQ(p->getArea(area), eOk);
            EXPECT_NEAR(area, 96.0, 1e-9);
        }
    }
    {
        // A bulged polyline (a half disc of radius 5 on a 10 x 4 rectangle)
        // and the same outline as edges, walked the other way round.
        WzArray<double> bulges;
        // A bulge belongs to the segment that starts at its vertex, so the 1 bends the side from
        // (10,4) to (0,4). A bulge is the tangent of a quarter of the arc's angle, so 1 is a half
        // circle. Over a chord of 10 the radius is 5, and a positive bulge turns
        // counter-clockwise, which here swells outward and adds area.
        for (double b : {0.0, 0.0, 1.0, 0.0}) bulges.append(b);
        WzSmartPtr<WzDbHatch> p = hatch(u"SOLID");
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, points({{0, 0}, {10, 0}, {10, 4}, {0, 4}}),
                      bulges);
        const double expected = 40.0 + kAreaPi * 25.0 / 2.0;
        double area = 0;
        EXPECT_EQ(p->getArea(area), eOk);
        EXPECT_NEAR(area, expected, 1e-9);
        WzSmartPtr<WzDbHatch> q = hatch(u"ANSI31");
        // Each edge starts where the one before it ends. The arc about (5,4) leaves (10,4) at
        // angle 0, passes (5,9) and closes the outline at (0,4).
        std::vector<WzDbHatchEdge> edges{line({0, 4}, {0, 0}), line({0, 0}, {10, 0}), line({10, 0}, {10, 4}),
                                         arc({5, 4}, 5, 0, kAreaPi, true)};
        edges.back().m_ccw = true;
        q->appendLoop(WzDbHatchLoop::kExternal, edges);
        EXPECT_EQ(q->getArea(area), eOk);
        EXPECT_NEAR(area, expected, 1e-9);
    }
    {
        // Two loops that cross: the area of the union under odd parity,
        // from the fill mesh (two squares of 4 overlapping by 2 x 2).
        WzSmartPtr<WzDbHatch> p = hatch(u"SOLID");
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, square(0, 0, 4), none);
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, square(2, 2, 4), none);
        double area = 0;
        EXPECT_EQ(p->getArea(area), eOk);
        // The shared 2 x 2 patch lies inside both loops, an even count, so it is not filled. It
        // has to come off once for each square: 32 - 8 = 24.
        EXPECT_NEAR(area, 16.0 + 16.0 - 2 * 4.0, 1e-9);
    }
    {
        // A loop that crosses itself is refused.
        WzSmartPtr<WzDbHatch> p = hatch(u"SOLID");
        // The sides (0,0)-(4,4) and (4,0)-(0,4) cross at (2,2). The two lobes turn opposite ways,
        // so a plain signed sum would give 0 and look like a valid result; an error status is
        // expected instead.
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, points({{0, 0}, {4, 4}, {4, 0}, {0, 4}}),
                      none);
        double area = -1;
        EXPECT_EQ(p->getArea(area), eInvalidInput);
    }
}

TEST_F(HatchAuditAreaTest, MarkersNameDashes)
{
    WzSmartPtr<WzDbHatch> p = hatch(u"ANSI31");
    p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, square(0, 0, 3), WzArray<double>());
    const std::int64_t count = p->strokeCount();
    // With no strokes, the last marker used below would be 0, which is itself an invalid one, so
    // the test stops here.
    ASSERT_GT(count, 0);
    WzDbSubentityPathArray paths;
    const WzGePoint3d pick;
    const WzGeMatrix3d view;
    // Markers count from 1 to strokeCount(), so 0 and count + 1 are the nearest values outside the
    // range.
    EXPECT_EQ(p->getSubentPathsAtGsMarker(WzDbSubentityId::kEdge, 0, pick, view, paths), eInvalidIndex);
    EXPECT_EQ(p->getSubentPathsAtGsMarker(WzDbSubentityId::kEdge, count + 1, pick, view, paths), eInvalidIndex);
    // Marker 1 is valid for an edge, so only the subentity type can cause this failure.
    EXPECT_EQ(p->getSubentPathsAtGsMarker(WzDbSubentityId::kFace, 1, pick, view, paths), eWrongSubentityType);
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_EQ(p->getSubentPathsAtGsMarker(WzDbSubentityId::kEdge, count, pick, view, paths), eOk);
    ASSERT_EQ(paths.length(), 1u);
    EXPECT_EQ(paths[0].subentId().index(), count);
    WzSmartPtr<WzDbHatch> solid = hatch(u"SOLID");
    EXPECT_EQ(solid->getSubentPathsAtGsMarker(WzDbSubentityId::kEdge, 1, pick, view, paths), eInvalidInput);
}

TEST_F(HatchAuditAreaTest, AuditFindsAndMends)
{
    {
        // A, A, B, C: the second A stays with its bulge; reported once.
        WzSmartPtr<WzDbHatch> p = hatch(u"SOLID");
        WzArray<double> bulges;
        // Four different bulges show which of the two equal vertices survived: 0.1 goes with the
        // first, 0.2 stays with the second.
        for (double b : {0.1, 0.2, 0.3, 0.4}) bulges.append(b);
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, points({{0, 0}, {0, 0}, {5, 0}, {5, 5}}),
                      bulges);
        // The order matters because both passes use the same hatch. The report-only pass must
        // leave all four vertices in place, so the fixing pass still finds the same error and cuts
        // them to three.
        for (const bool fix : {false, true})
        {
            WzDbAuditInfo audit;
            audit.setFixErrors(fix);
            p->audit(&audit);
            EXPECT_EQ(audit.errorCount(), 1);
            EXPECT_EQ(audit.fixCount(), fix ? 1 : 0);
            ASSERT_EQ(audit.reportLines().size(), 1u);
            EXPECT_EQ(wztest::narrow(audit.reportLines()[0].value), "Hatch has invalid boundary data");
            const WzDbHatchLoop& loop = rec(p.get())->m_loops[0];
            ASSERT_EQ(loop.m_vertices.length(), fix ? 3u : 4u);
            if (fix)
            {
                EXPECT_EQ(std::vector<double>(loop.m_bulges.begin(), loop.m_bulges.end()),
                          (std::vector<double>{0.2, 0.3, 0.4}));
            }
        }
        // A second fixing audit finds nothing, which shows that the repair leaves a loop the audit
        // itself accepts.
        WzDbAuditInfo again;
        again.setFixErrors(true);
        p->audit(&again);
        EXPECT_EQ(again.errorCount(), 0);
    }
    {
        // Boundary objects all erased: one report each, then the flag.
        WzSmartPtr<WzDbHatch> p = hatch(u"SOLID");
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, square(0, 0, 2), WzArray<double>());
        WzSmartPtr<WzDbLine> a = resident<WzDbLine>(), b = resident<WzDbLine>();
        // hatch() cleared this flag, so it is set by hand together with the source ids to imitate
        // an associative hatch.
        rec(p.get())->m_associative = 1;
        rec(p.get())->m_loops[0].m_sourceIds.append(a->objectId());
        rec(p.get())->m_loops[0].m_sourceIds.append(b->objectId());
        a->erase();
        b->erase();
        a = nullptr;
        b = nullptr;
        WzDbAuditInfo audit;
        audit.setFixErrors(true);
        p->audit(&audit);
        // Two erased sources give one line each and the flag gives the third, at index 2.
        ASSERT_EQ(audit.reportLines().size(), 3u);
        EXPECT_EQ(wztest::narrow(audit.reportLines()[0].defaultValue), "Associativity removed");
        EXPECT_EQ(wztest::narrow(audit.reportLines()[2].value),
                  "Associative flag is true but associative entities are missing");
        EXPECT_EQ(audit.fixCount(), 3);
        EXPECT_FALSE(p->associative());
        EXPECT_TRUE(rec(p.get())->m_loops[0].m_sourceIds.isEmpty());
    }
    {
        // Missing pattern lines are made again from the definition; a
        // pattern that gives none goes, like a hatch without loops.
        WzSmartPtr<WzDbHatch> p = hatch(u"ANSI31");
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, square(0, 0, 2), WzArray<double>());
        // The pattern name stays, so the audit still has a definition from which to rebuild the
        // lines.
        rec(p.get())->m_patternLines.clear();
        WzDbAuditInfo audit;
        audit.setFixErrors(true);
        p->audit(&audit);
        ASSERT_EQ(audit.reportLines().size(), 1u);
        EXPECT_EQ(wztest::narrow(audit.reportLines()[0].defaultValue), "Created");
        EXPECT_EQ(rec(p.get())->m_patternLines.size(), 1u);
        EXPECT_FALSE(p->isErased());

        rec(p.get())->m_patternLines.clear();
        // The same hatch is used again, now with a name for which no lines can be made, so the
        // audit erases it instead of mending it.
        rec(p.get())->m_patternName = WzString(u"NOSUCHPATTERN");
        WzDbAuditInfo gone;
        gone.setFixErrors(true);
        p->audit(&gone);
        EXPECT_EQ(wztest::narrow(gone.reportLines()[0].defaultValue), "Removed");
        EXPECT_TRUE(p->objectId().isErased());

        WzSmartPtr<WzDbHatch> q = hatch(u"SOLID");
        WzDbAuditInfo empty;
        empty.setFixErrors(true);
        q->audit(&empty);
        EXPECT_EQ(wztest::narrow(empty.reportLines().back().value), "No Closed Hatch Boundary Loops");
        EXPECT_TRUE(q->objectId().isErased());
    }
}

TEST_F(HatchAuditAreaTest, RepeatedLoopsOfOldSolidHatchesAreExcluded)
{
    const WzArray<WzGePoint2d> outline = points({{0, 0}, {6, 0}, {7, 3}, {2, 5}});
    // Lists the same four corners from another start, backwards if asked. Adding 4 before
    // subtracting i keeps the unsigned index from wrapping: turned(true, 2) takes corners 2, 1, 0,
    // 3 and turned(false, 3) takes 3, 0, 1, 2.
    auto turned = [&](bool reversed, std::uint32_t start) {
        WzArray<WzGePoint2d> out;
        for (std::uint32_t i = 0; i < 4; ++i)
            out.append(outline[(reversed ? start + 4 - i : start + i) % 4]);
        return out;
    };
    struct Case
    {
        const char* what;
        std::vector<WzArray<WzGePoint2d>> loops;
        // Only the number of entries counts: each one adds a full circle, whatever its value.
        std::vector<bool> circles;
        int version;
        bool solid;
        // One entry for each loop, in the order in which they are appended.
        std::vector<bool> excluded;
    };
    // Differs from the outline in its last corner alone, so a comparison that stops after the
    // first sides would wrongly take it for a copy.
    const WzArray<WzGePoint2d> other = points({{0, 0}, {6, 0}, {7, 3}, {2, 6}});
    // The first loop of a repeated set stays and later copies are excluded. The version and
    // pattern rows reuse the loops of the first row, so a different result there comes from that
    // one changed condition.
    const Case cases[] = {
        {"reversed", {outline, turned(true, 2)}, {}, int(WzDwgVersion::AC1015), true, {false, true}},
        {"another start", {outline, turned(false, 3)}, {}, int(WzDwgVersion::AC1015), true, {false, true}},
        {"three copies", {outline, turned(false, 1), turned(true, 0)}, {}, int(WzDwgVersion::AC1015), true,
         {false, true, true}},
        {"first segment shared only", {outline, other}, {}, int(WzDwgVersion::AC1015), true, {false, false}},
        {"version code 24", {outline, turned(true, 2)}, {}, 24, true, {false, false}},
        {"a pattern", {outline, turned(true, 2)}, {}, int(WzDwgVersion::AC1015), false, {false, false}},
        {"circles", {}, {true, true}, int(WzDwgVersion::AC1015), true, {false, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzSmartPtr<WzDbHatch> p = hatch(c.solid ? u"SOLID" : u"ANSI31");
        for (const WzArray<WzGePoint2d>& loop : c.loops)
            p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, loop, WzArray<double>());
        for (std::size_t i = 0; i < c.circles.size(); ++i)
            p->appendLoop(WzDbHatchLoop::kExternal, {arc({1, 1}, 3, 0, 2 * kAreaPi, true)});
        // These hatches are built in memory, so the step that follows loading is called by hand
        // with the version of the row. It must come after the loops are appended.
        rec(p.get())->restoreAfterLoad(p.get(), 0, c.version);
        for (std::size_t i = 0; i < c.excluded.size(); ++i)
            EXPECT_EQ((rec(p.get())->m_loops[i].m_loopType & WzDbHatchLoop::kExcluded) != 0, c.excluded[i]) << i;
        // Converting to std::string compares the text; two char pointers would be compared by
        // address.
        if (c.solid && c.what == std::string("reversed"))
        {
            // The fill covers the outline once (the copies would cancel).
            double shoelace = 0;
            // Sums the cross products of neighbouring corners, which is twice the signed area: 0 +
            // 18 + 29 + 0 = 47, so the outline covers 23.5.
            for (std::uint32_t i = 0; i < 4; ++i)
                shoelace += outline[i].x * outline[(i + 1) % 4].y - outline[(i + 1) % 4].x * outline[i].y;
            WzDbHatchImpl& r = *rec(p.get());
            // Has to run before m_cachedFill is read, since the mesh checked below is taken from
            // that cache.
            EXPECT_EQ(r.evaluateHatch(1000, 0.0, false), 0);
            ASSERT_TRUE(r.m_cachedFill);
            double area = 0;
            const WzDbHatchFillMesh& m = *r.m_cachedFill;
            // Faces are stored in groups of four numbers, of which the last three are the vertex
            // indices of a triangle. The f + 3 bound keeps an incomplete last group from being
            // read.
            for (std::uint32_t f = 0; f + 3 < m.faces.length(); f += 4)
            {
                const WzGePoint3d &a = m.vertices[std::uint32_t(m.faces[f + 1])], &b = m.vertices[std::uint32_t(m.faces[f + 2])],
                                  &d = m.vertices[std::uint32_t(m.faces[f + 3])];
                // Half the absolute cross product, so triangles add up whatever their direction.
                // Covering the outline twice would give 47, and cancelled copies 0, so 23.5 proves
                // a single cover.
                area += std::fabs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) / 2;
            }
            EXPECT_NEAR(area, std::fabs(shoelace) / 2, 1e-9);
        }
    }
}
} // namespace hatch_audit_area_test
