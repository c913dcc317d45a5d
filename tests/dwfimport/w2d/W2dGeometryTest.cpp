// The geometry opcodes in the drawing pass: which entities they make and
// where, on a stream whose frame fits at scale 0.19 without offsets.

#include <gtest/gtest.h>

#include <cmath>

#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/curves/WzDbPolyline.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchLoop.h"
#include "runtime/values/WzCmEntityColor.h"
#include "tests/dwfimport/w2d/W2dImportFixture.h"

namespace {

using namespace w2dtest;
using dwftest::W2dEventsBuilder;

// The frame of 1000 x 500 on 200 x 100 would fill the paper at 0.2, and the fit uses 95 percent of
// that. A logical 100 therefore lands at 19 on the paper.
constexpr double kGeoScale = 0.19;
constexpr double kGeoPi = 3.14159265358979323846;

std::u16string geoText(const WzString& s) { return std::u16string(s.chars(), std::size_t(s.getLength())); }

// Gives the cases a fixed frame, so that expected positions are simply logical coordinates times
// kGeoScale, whatever the case itself draws inside that frame.
class W2dGeometryTest : public W2dImportTest
{
protected:
    // The stream after a frame of (0, 0)-(1000, 500) on 200 x 100: the
    // entities it made after the frame's line.
    std::vector<WzSmartPtr<WzDbEntity>> made(const W2dEventsBuilder& events, bool processGradients = true)
    {
        // The frame must lie around the case's own points. A single point or a small polygon alone
        // would give the fit another extent, or none, and the expected coordinates would no longer
        // hold.
        W2dEventsBuilder all;
        all.polyline({{0, 0}, {1000, 500}});
        // The events are read from a local copy of the built stream, because next() moves its
        // position. They are then appended after the frame with their operands and nesting
        // unchanged.
        DwfKit::DwfKitEventStream s = *events.build();
        while (const DwfKit::DwfKitEvent* p = s.next()) all.event(p->opcode, p->operands, p->nesting);
        m_db = newDatabase();
        m_reader.setW2dStream(all.build());
        m_importer = newImporter(m_db.get(), "(W2D V06.00)");
        putVariant(*m_importer, u"PaperWidth", doubleVariant(200.0));
        putVariant(*m_importer, u"PaperHeight", doubleVariant(100.0));
        putVariant(*m_importer, u"ProcessGradients", boolVariant(processGradients));
        // EXPECT is needed here: a fatal ASSERT returns without a value and does not compile in a
        // function that returns a vector.
        EXPECT_EQ(m_importer->import(), 0);
        std::vector<WzSmartPtr<WzDbEntity>> entities = modelEntities();
        EXPECT_FALSE(entities.empty());
        // The frame's two points make one line, and it is the first entity because the model keeps
        // the stream order. The guard matters since the failed EXPECT above does not stop, and
        // erasing from an empty vector is undefined.
        if (!entities.empty()) entities.erase(entities.begin());
        return entities;
    }
};

// Operands in the order the ellipse opcodes take them. Angles count 65536 to the full turn, so
// 16384 is a quarter, and equal start and end angles, such as 0 and 0, stand for the whole
// ellipse.
std::vector<DwfKitValue> geoEllipse(DwfKitPoint c, std::int64_t major, std::int64_t minor, std::int64_t rotation,
                                 std::int64_t start, std::int64_t end)
{
    return {points({c}), integer(major), integer(minor), integer(rotation), integer(start), integer(end)};
}

// The number of points picks the entity: none makes nothing, one makes a line that starts and ends
// at the same place, two make a line, and three or more a polyline.
TEST_F(W2dGeometryTest, PointSetsBecomeLinesPolylinesOrNothing)
{
    {
        const auto e = made(W2dEventsBuilder().polyline({{100, 200}}));
        ASSERT_EQ(e.size(), 1u);
        const auto line = checkedCast<WzDbLine>(e[0].get());
        EXPECT_NEAR(line->startPoint().x, 19.0, 1e-9);
        EXPECT_EQ(line->startPoint().distanceTo(line->endPoint()), 0.0) << "one point: a line of no length";
    }
    {
        const auto e = made(W2dEventsBuilder().event(DwfOpcode::kPolyline, pointSet({})));
        EXPECT_TRUE(e.empty());
    }
    {
        const auto e = made(W2dEventsBuilder().polyline({{0, 0}, {100, 0}, {100, 100}}));
        ASSERT_EQ(e.size(), 1u);
        const auto pl = checkedCast<WzDbPolyline>(e[0].get());
        ASSERT_EQ(pl->numVerts(), 3u);
        WzGePoint2d p;
        // Vertex 2 is the last one, (100, 100), which becomes (19, 19). The kPolyline opcode
        // leaves the result open.
        pl->getPointAt(2, p);
        EXPECT_NEAR(p.x, 19.0, 1e-9);
        EXPECT_NEAR(p.y, 19.0, 1e-9);
        EXPECT_FALSE(pl->isClosed());
    }
}

// Repeated points are dropped only for a fill, which needs a boundary that holds area. An outline
// keeps its vertices as they came.
TEST_F(W2dGeometryTest, FilledPolygonsAreHatchesOfTheirDistinctPoints)
{
    const std::vector<DwfKitPoint> same{{40, 40}, {40, 40}, {40, 40}, {40, 40}};
    {
        const auto e = made(W2dEventsBuilder().event(DwfOpcode::kFill, {integer(1)}).event(DwfOpcode::kPolygon, pointSet(same)));
        EXPECT_TRUE(e.empty()) << "a filled polygon of one point makes nothing";
    }
    {
        const auto e = made(W2dEventsBuilder().event(DwfOpcode::kPolygon, pointSet(same)));
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(checkedCast<WzDbPolyline>(e[0].get())->numVerts(), 4u) << "unfilled: the repeated vertices stay";
    }
    {
        // Six points with two repeats leave the four corners of a square. The fill opcode must
        // come before the polygon, as without it the same points would make an outline.
        const auto e = made(W2dEventsBuilder()
                                .event(DwfOpcode::kFill, {integer(1)})
                                .event(DwfOpcode::kFillPattern, {integer(6)})
                                .event(DwfOpcode::kPolygon,
                                       pointSet({{0, 0}, {0, 0}, {100, 0}, {100, 100}, {100, 100}, {0, 100}})));
        ASSERT_EQ(e.size(), 1u);
        const auto hatch = checkedCast<WzDbHatch>(e[0].get());
        // Fill pattern 6 is expected as the ANSI31 pattern turned by a quarter, so the name and
        // the angle have to be checked together.
        EXPECT_EQ(geoText(hatch->patternName()), u"ANSI31");
        EXPECT_NEAR(hatch->patternAngle(), kGeoPi / 2.0, 1e-12);
        EXPECT_FALSE(hatch->associative());
        ASSERT_EQ(hatch->numLoops(), 1u);
        const WzDbHatchLoop loop = hatch->getLoopAt(0);
        ASSERT_EQ(loop.m_vertices.length(), 4u);
        // After the repeats are gone, index 2 is the corner (100, 100) and index 3 the corner (0,
        // 100). With a repeat left in, these indices would hold other corners.
        EXPECT_NEAR(loop.m_vertices[2].x, 19.0, 1e-9);
        EXPECT_NEAR(loop.m_vertices[3].y, 19.0, 1e-9);
    }
}

TEST_F(W2dGeometryTest, ATriangleStripIsFilledByItsOutline)
{
    // The five points form the triangles 0-1-2, 1-2-3 and 2-3-4. The outline goes forward over the
    // even points and back over the odd ones; joining the points in stream order would make a
    // zigzag that crosses itself.
    const auto e = made(W2dEventsBuilder().event(DwfOpcode::kPolytriangle,
                                                  pointSet({{0, 0}, {0, 100}, {100, 0}, {100, 100}, {200, 0}})));
    ASSERT_EQ(e.size(), 1u);
    const WzDbHatchLoop loop = checkedCast<WzDbHatch>(e[0].get())->getLoopAt(0);
    // Points 0, 2, 4, 3, 1.
    const double xs[] = {0, 100, 200, 100, 0};
    const double ys[] = {0, 0, 0, 100, 100};
    ASSERT_EQ(loop.m_vertices.length(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(loop.m_vertices[i].x, xs[i] * kGeoScale, 1e-9) << i;
        EXPECT_NEAR(loop.m_vertices[i].y, ys[i] * kGeoScale, 1e-9) << i;
    }
}

TEST_F(W2dGeometryTest, ContourSetsAreOneHatchWithALoopPerContourThatHoldsArea)
{
    // The operands are the number of contours, the size of each and then all points in one run: 4
    // + 2 + 3 = 9. The middle contour has only two points and gives no loop, but its points must
    // still be stepped over or the third contour would start at the wrong place.
    const auto e = made(W2dEventsBuilder().event(
        DwfOpcode::kContourSet, {integer(3), integer(4), integer(2), integer(3),
                                 points({{0, 0}, {300, 0}, {300, 300}, {0, 300}, {5, 5}, {6, 6}, {100, 100}, {200, 100},
                                         {150, 200}})}));
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(checkedCast<WzDbHatch>(e[0].get())->numLoops(), 2u);
    const auto collapsed = made(W2dEventsBuilder().event(
        DwfOpcode::kContourSet, {integer(1), integer(3), points({{7, 7}, {7, 7}, {7, 7}})}));
    // This differs from a filled polygon of one repeated point, which makes no entity at all.
    ASSERT_EQ(collapsed.size(), 1u) << "a contour set whose contours all collapse keeps its hatch";
    EXPECT_EQ(checkedCast<WzDbHatch>(collapsed[0].get())->numLoops(), 0u);
}

TEST_F(W2dGeometryTest, OutlineEllipsesBecomeCirclesArcsEllipsesOrLines)
{
    {
        const auto e = made(W2dEventsBuilder().event(DwfOpcode::kOutlineEllipse, geoEllipse({500, 250}, 100, 100, 0, 0, 0)));
        ASSERT_EQ(e.size(), 1u);
        // Start and end are both 0 here, which must be taken as a full turn and not as an arc of
        // no length.
        ASSERT_FALSE(tryCast<WzDbArc>(e[0].get()));
        const auto circle = checkedCast<WzDbCircle>(e[0].get());
        EXPECT_NEAR(circle->radius(), 19.0, 1e-9);
        EXPECT_NEAR(circle->center().x, 95.0, 1e-9);
    }
    {
        // A quarter turn from start 0 to 16384, the whole turned by 8192 (an eighth).
        const auto e =
            made(W2dEventsBuilder().event(DwfOpcode::kOutlineEllipse, geoEllipse({500, 250}, 100, 100, 8192, 0, 16384)));
        // The rotation is added to both ends: 0 + 45 degrees gives pi/4 and 90 + 45 degrees gives
        // 3 pi/4.
        ASSERT_EQ(e.size(), 1u);
        const auto arc = checkedCast<WzDbArc>(e[0].get());
        EXPECT_NEAR(arc->startAngle(), kGeoPi / 4.0, 1e-12);
        EXPECT_NEAR(arc->endAngle(), 3.0 * kGeoPi / 4.0, 1e-12);
    }
    {
        const auto e = made(W2dEventsBuilder().event(DwfOpcode::kOutlineEllipse, geoEllipse({500, 250}, 50, 100, 0, 0, 0)));
        ASSERT_EQ(e.size(), 1u);
        // The radii are 50 and 100, so they trade places: the major axis gets length 100 * 0.19 =
        // 19 and points along y, and the ratio becomes 50 / 100 = 0.5, which keeps it at or below
        // 1.
        const auto el = checkedCast<WzDbEllipse>(e[0].get());
        EXPECT_NEAR(el->majorAxis().x, 0.0, 1e-9) << "the larger minor radius turns the major axis";
        EXPECT_NEAR(el->majorAxis().y, 19.0, 1e-9);
        EXPECT_NEAR(el->radiusRatio(), 0.5, 1e-12);
    }
    {
        const auto e = made(W2dEventsBuilder().event(DwfOpcode::kOutlineEllipse, geoEllipse({500, 250}, 100, 0, 16384, 0, 0)));
        ASSERT_EQ(e.size(), 1u);
        // With a minor radius of 0 the ellipse is flat and becomes a line of the major radius to
        // both sides of the centre. The quarter turn puts it along y, from 250 - 100 = 150 to 250
        // + 100 = 350.
        const auto line = checkedCast<WzDbLine>(e[0].get());
        EXPECT_NEAR(line->startPoint().x, 95.0, 1e-9);
        EXPECT_NEAR(line->startPoint().y, 150 * kGeoScale, 1e-9);
        EXPECT_NEAR(line->endPoint().y, 350 * kGeoScale, 1e-9);
    }
    {
        const auto e = made(W2dEventsBuilder().event(DwfOpcode::kOutlineEllipse, geoEllipse({500, 250}, 0, 40, 0, 0, 0)));
        ASSERT_EQ(e.size(), 1u);
        // Only the major radius sets the line's length. It is 0 here, so the line collapses to a
        // point although the minor radius is 40.
        const auto line = checkedCast<WzDbLine>(e[0].get());
        EXPECT_EQ(line->startPoint().distanceTo(line->endPoint()), 0.0);
    }
}

TEST_F(W2dGeometryTest, FilledEllipsesAndMarkers)
{
    const auto e = made(W2dEventsBuilder()
                            .event(DwfOpcode::kFilledEllipse, geoEllipse({500, 250}, 100, 50, 16384, 0, 0))
                            .event(DwfOpcode::kPolymarker, pointSet({{10, 20}, {30, 40}})));
    // One hatch for the filled ellipse, then one point entity for each of the two marker
    // positions, in stream order.
    ASSERT_EQ(e.size(), 3u);
    const WzDbHatchLoop loop = checkedCast<WzDbHatch>(e[0].get())->getLoopAt(0);
    // The ellipse stays a single curved edge and is not broken into vertices. For this edge type
    // m_radius holds the ratio of the radii, 50 / 100, and not a length.
    ASSERT_EQ(loop.m_edges.size(), 1u);
    EXPECT_EQ(loop.m_edges[0].m_type, WzDbHatchEdge::kEllipticalArc);
    EXPECT_NEAR(loop.m_edges[0].m_majorAxis.x, 0.0, 1e-9);
    EXPECT_NEAR(loop.m_edges[0].m_majorAxis.y, 19.0, 1e-9);
    EXPECT_NEAR(loop.m_edges[0].m_radius, 0.5, 1e-12);
    // Index 2 is the second marker, (30, 40), so its y is 40 * 0.19 = 7.6.
    EXPECT_NEAR(checkedCast<WzDbPoint>(e[2].get())->position().y, 40 * kGeoScale, 1e-9);
}

TEST_F(W2dGeometryTest, GouraudOpcodesFollowProcessGradients)
{
    // The same events run under both settings, and each run is expected to give one entity: a 2d
    // polyline with gradients off, a gradient hatch with them on.
    const W2dEventsBuilder events = W2dEventsBuilder()
                                        .event(DwfOpcode::kGouraudPolyline,
                                               {integer(2), points({{0, 0}, {100, 0}}), integer(0xFF0000), integer(0x00FF00)})
                                        .event(DwfOpcode::kGouraudPolytriangle,
                                               {integer(3), points({{0, 0}, {100, 0}, {0, 100}}), integer(0x0000FF),
                                                integer(0x00FF00), integer(0xFF0000)});
    {
        const auto e = made(events, false);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_TRUE(tryCast<WzDb2dPolyline>(e[0].get()));
    }
    {
        const auto e = made(events, true);
        ASSERT_EQ(e.size(), 1u);
        const auto hatch = checkedCast<WzDbHatch>(e[0].get());
        EXPECT_TRUE(hatch->isGradient());
        // Sorted by red, green, blue: blue (0, 0), green (100, 0), red (0, 100);
        // the colour runs up y, from blue (lower along it) to red.
        std::uint32_t rgb[6] = {};
        hatch->gradientColorsRgb(rgb);
        EXPECT_EQ(rgb[0], 0u);
        EXPECT_EQ(rgb[2], 255u);
        EXPECT_EQ(rgb[3], 255u);
        EXPECT_EQ(rgb[5], 0u);
        const WzDbHatchLoop loop = hatch->getLoopAt(0);
        // The three vertices are those of the triangle, so with gradients on the Gouraud polyline
        // in the same stream adds no entity.
        ASSERT_EQ(loop.m_vertices.length(), 3u);
        EXPECT_NEAR(loop.m_vertices[1].x, 100 * kGeoScale, 1e-9) << "moved onto the paper";
        EXPECT_NEAR(loop.m_vertices[2].y, 100 * kGeoScale, 1e-9);
    }
    {
        // Gradients are on by default in made(), so the solid fill comes from the three equal
        // colours alone: there is no colour difference to run a gradient along.
        const auto e = made(W2dEventsBuilder().event(DwfOpcode::kGouraudPolytriangle,
                                                      {integer(3), points({{0, 0}, {100, 0}, {0, 100}}),
                                                       integer(0x123456), integer(0x123456), integer(0x123456)}));
        ASSERT_EQ(e.size(), 1u);
        const auto hatch = checkedCast<WzDbHatch>(e[0].get());
        EXPECT_FALSE(hatch->isGradient());
        EXPECT_TRUE(hatch->isSolidFill());
        EXPECT_EQ(hatch->color().colorMethod(), WzCmEntityColor::kByColor);
        EXPECT_EQ(hatch->color().color() & 0xFFFFFF, 0x123456u);
    }
}

} // namespace
