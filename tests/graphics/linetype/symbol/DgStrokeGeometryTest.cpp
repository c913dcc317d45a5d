// Wide strokes and offsets: corner directions, polyline and arc offsets,
// the outline of a wide stroke with its caps.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/linetype/symbol/WzGiDgLinetypeStroke.h"
#include "gi/linetype/symbol/WzGiDgStrokeGeometry.h"

namespace
{
using StrokeG = WzGiDgStrokeGeometry;
constexpr double kStrokeTestPi = 3.14159265358979323846;

// A plane normal and two directions in its plane, not the axes.
const WzGeVector3d kStrokeN = WzGeVector3d(1, 2, 2) / 3.0;
const WzGeVector3d kStrokeU = WzGeVector3d(2, -2, 1) / 3.0;
const WzGeVector3d kStrokeV = kStrokeN.crossProduct(kStrokeU);

TEST(DgStrokeGeometryTest, PerpendicularsAndMitres)
{
    const WzGePoint3d o(3, -1, 2);
    // Left of the travel, unit.
    const WzGeVector3d p = StrokeG::perpendicularDir(o, o + kStrokeU * 4.0, kStrokeN);
    EXPECT_NEAR((p - kStrokeV).length(), 0.0, 1e-12);
    // Along the normal: perpVector(n) x n.
    const WzGeVector3d q = StrokeG::perpendicularDir(o, o + kStrokeN * 2.0, kStrokeN);
    EXPECT_NEAR((q - kStrokeN.perpVector().crossProduct(kStrokeN).normal()).length(), 0.0, 1e-12);
    EXPECT_NEAR(StrokeG::perpendicularDir(o, o, kStrokeN).dotProduct(kStrokeN.perpVector().normal()), 1.0, 1e-12);

    // A right-angle left turn: along the bisector, length sqrt 2.
    const WzGeVector3d a = kStrokeV, b = -kStrokeU;  // perpendiculars of +u then +v travel
    const WzGeVector3d m = StrokeG::mitreDir(a, b, kStrokeN, kStrokeU * 3.0);
    EXPECT_NEAR(m.length(), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(m.normal().dotProduct((a + b).normal()), 1.0, 1e-12);
    // Beyond 174.3 degrees the vertex does not move; just below it does.
    for (double turn : {174.5, 179.0, 180.0})
    {
        WzGeVector3d out = kStrokeU;
        out.rotateBy(turn * kStrokeTestPi / 180.0, kStrokeN);
        const WzGeVector3d pa = StrokeG::perpendicularDir(WzGePoint3d(), WzGePoint3d() + kStrokeU, kStrokeN);
        const WzGeVector3d pb = StrokeG::perpendicularDir(WzGePoint3d(), WzGePoint3d() + out, kStrokeN);
        EXPECT_TRUE(StrokeG::mitreDir(pa, pb, kStrokeN, kStrokeU).isZeroLength()) << turn;
    }
    WzGeVector3d out = kStrokeU;
    out.rotateBy(174.0 * kStrokeTestPi / 180.0, kStrokeN);
    EXPECT_GT(StrokeG::mitreDir(kStrokeV, StrokeG::perpendicularDir(WzGePoint3d(), WzGePoint3d() + out, kStrokeN), kStrokeN, kStrokeU).length(), 19.0);
    EXPECT_TRUE(StrokeG::mitreDir(kStrokeV, kStrokeV, kStrokeN, WzGeVector3d()).isZeroLength());
}

TEST(DgStrokeGeometryTest, BisectorsIncludingATurnBack)
{
    WzGeVector3d out;
    EXPECT_FALSE(StrokeG::bisectorDir(out, WzGeVector3d(), WzGeVector3d(), kStrokeN));
    ASSERT_TRUE(StrokeG::bisectorDir(out, WzGeVector3d(), kStrokeU * 5.0, kStrokeN));
    EXPECT_NEAR((out - kStrokeU).length(), 0.0, 1e-12);
    ASSERT_TRUE(StrokeG::bisectorDir(out, kStrokeU * 2.0, kStrokeV * 7.0, kStrokeN));
    EXPECT_NEAR((out - (kStrokeU + kStrokeV).normal()).length(), 0.0, 1e-12);
    // Opposite directions: across them in the normal's plane, not an error.
    ASSERT_TRUE(StrokeG::bisectorDir(out, kStrokeU, -kStrokeU * 3.0, kStrokeN));
    EXPECT_NEAR(out.length(), 1.0, 1e-12);
    EXPECT_NEAR(out.dotProduct(kStrokeU), 0.0, 1e-12);
    EXPECT_NEAR(out.dotProduct(kStrokeN), 0.0, 1e-12);
}

TEST(DgStrokeGeometryTest, OffsetPolylinesKeepDuplicatesTogether)
{
    const WzGePoint3d o(1, 1, 1);
    WzArray<WzGePoint3d> v, out;
    for (int i = 0; i < 3; ++i) v.append(o);
    StrokeG::offsetPolyline(v, out, kStrokeN, 2.0);
    ASSERT_EQ(out.length(), 3u);
    for (const WzGePoint3d& p : out) EXPECT_TRUE(p.isEqualTo(o));

    // Along u, a duplicate corner, then along v: the corner moves by the
    // mitre, its duplicate with it.
    v.setLogicalLength(0);
    v.append(o);
    v.append(o + kStrokeU * 4.0);
    v.append(o + kStrokeU * 4.0);
    v.append(o + kStrokeU * 4.0 + kStrokeV * 3.0);
    StrokeG::offsetPolyline(v, out, kStrokeN, 0.5);
    ASSERT_EQ(out.length(), 4u);
    EXPECT_NEAR(out[0].distanceTo(o + kStrokeV * 0.5), 0.0, 1e-12);
    const WzGePoint3d corner = o + kStrokeU * 4.0 + (kStrokeV - kStrokeU) * 0.5;
    EXPECT_NEAR(out[1].distanceTo(corner), 0.0, 1e-12);
    EXPECT_NEAR(out[2].distanceTo(corner), 0.0, 1e-12);
    EXPECT_NEAR(out[3].distanceTo(o + kStrokeU * 4.0 + kStrokeV * 3.0 - kStrokeU * 0.5), 0.0, 1e-12);
}

TEST(DgStrokeGeometryTest, ArcOffsetsMoveLeftOfTravelAndDropPastTheCentre)
{
    const WzGeCircArc3d ccw(WzGePoint3d(2, 3, 4), kStrokeN, kStrokeU, 3.0, 0.2, 2.5);
    WzSharedPtr<WzGeCurve3d> out;
    ASSERT_TRUE(StrokeG::offsetArc(ccw, out, kStrokeN, 1.0));
    EXPECT_NEAR(static_cast<const WzGeCircArc3d&>(*out).radius(), 2.0, 1e-12);
    ASSERT_TRUE(StrokeG::offsetArc(ccw, out, -kStrokeN, 1.0));  // seen from the other side: clockwise
    EXPECT_NEAR(static_cast<const WzGeCircArc3d&>(*out).radius(), 4.0, 1e-12);
    EXPECT_FALSE(StrokeG::offsetArc(ccw, out, kStrokeN, 3.0));
    EXPECT_TRUE(out.isNull());
    const WzGeEllipArc3d e(WzGePoint3d(0, 0, 0), kStrokeU, kStrokeV, 5.0, 2.0);
    EXPECT_FALSE(StrokeG::offsetArc(e, out, kStrokeN, 2.5));
    ASSERT_TRUE(StrokeG::offsetArc(e, out, kStrokeN, -1.0));
    EXPECT_NEAR(static_cast<const WzGeEllipArc3d&>(*out).minorRadius(), 3.0, 1e-12);
}

TEST(DgStrokeGeometryTest, OutlineCapsAndWidthRules)
{
    struct Case
    {
        const char* name;
        std::int32_t cap;
        std::uint32_t widthMode;
        std::uint32_t expectedPoints;
    };
    // A straight centre line of three points: 3 right + 3 left, plus the
    // inner points of two caps.
    const Case cases[] = {
        {"butt", 0, 3, 6},        {"two sides", 1, 3, 6},  {"square", 2, 3, 10}, {"round 16", 3, 3, 6 + 2 * 14},
        {"round 8", 4, 3, 6 + 2 * 6}, {"round 10", 5, 3, 6 + 2 * 8}, {"unknown", 77, 3, 6},
        // One side: a quarter circle, its end point on the collapsed side added.
        {"round 8 left only", 4, 1, 6 + 2 * 7},
    };
    for (const Case& c : cases)
    {
        WzGiDgLinetypeStroke s;
        s.m_flags = 1;
        s.m_capMode = c.cap;
        s.m_widthMode = c.widthMode;
        WzArray<WzGePoint3d> pts;
        WzArray<double> params;
        const WzGePoint3d o(1, 2, 3);
        for (int i = 0; i < 3; ++i)
        {
            pts.append(o + kStrokeU * double(i));
            params.append(double(i));
        }
        StrokeG::OutlineInput in;
        in.pStroke = &s;
        in.startHalfWidth = in.endHalfWidth = 0.5;
        in.normal = kStrokeN;
        StrokeG::wideStrokeOutline(pts, params, in);
        EXPECT_EQ(pts.length(), c.expectedPoints) << c.name;
        // Every cap point lies within the half width of an end point.
        for (const WzGePoint3d& p : pts)
        {
            const double d = std::min(p.distanceTo(o), p.distanceTo(o + kStrokeU * 2.0));
            EXPECT_LE(std::min(d, std::fabs((p - o).dotProduct(kStrokeV))), 0.5 * std::sqrt(2.0) + 1e-12) << c.name;
        }
    }
    // Widening only with its flag; the modifiers' taper ignores the rule.
    for (std::uint32_t flags : {0x01u, 0x21u})
    {
        WzGiDgLinetypeStroke s;
        s.m_flags = flags;
        s.m_widthMode = 3;
        WzArray<WzGePoint3d> pts;
        WzArray<double> params;
        pts.append(WzGePoint3d(0, 0, 0));
        pts.append(WzGePoint3d(0, 0, 0) + kStrokeU * 4.0);
        params.append(0.0);
        params.append(4.0);
        StrokeG::OutlineInput in;
        in.pStroke = &s;
        in.startHalfWidth = 0.5;
        in.endHalfWidth = 1.5;
        in.normal = kStrokeN;
        StrokeG::wideStrokeOutline(pts, params, in);
        ASSERT_EQ(pts.length(), 4u);
        const double endWidth = pts[1].distanceTo(pts[2]);
        EXPECT_NEAR(endWidth, flags & 0x20 ? 3.0 : 1.0, 1e-12) << flags;
        EXPECT_NEAR(pts[0].distanceTo(pts[3]), 1.0, 1e-12);
        // The right side comes first.
        EXPECT_LT((pts[0] - WzGePoint3d(0, 0, 0)).dotProduct(kStrokeV), 0.0);
    }
}

TEST(DgStrokeGeometryTest, DuplicatesAndChordParameters)
{
    WzArray<WzGePoint3d> pts;
    WzArray<double> params;
    const WzGePoint3d o(0, 1, 2);
    for (double t : {0.0, 0.0, 1.0, 1.0, 1.0, 3.0})
    {
        pts.append(o + kStrokeU * t);
        params.append(t * 10.0);
    }
    StrokeG::removeDuplicatePoints(pts, params);
    ASSERT_EQ(pts.length(), 3u);
    ASSERT_EQ(params.length(), 3u);
    EXPECT_EQ(params[1], 10.0);
    EXPECT_EQ(params[2], 30.0);
    StrokeG::reparameterizeByChord(pts, params);
    EXPECT_NEAR(params[0], 0.0, 1e-12);
    EXPECT_NEAR(params[1], 1.0, 1e-12);
    EXPECT_NEAR(params[2], 3.0, 1e-12);
}
}  // namespace
