/*
 * Feeds NaN, infinities and extreme finite numbers to circular and elliptical arcs, a polyline
 * with bulges and a knot vector, and checks that calls come back with bounded, usable results. The
 * tests first install a ScopedReturningHandler, so an error adds a code to a shared list and the
 * call goes on to return. The first test is lenient: a query may either report or give numbers.
 * The later ones are strict about how many codes arrive and about the object or output array
 * staying as it was. Since the code list is shared, a check has to measure it from a known point,
 * through Outcome or by clearing it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeCircArc2dImpl.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeEllipArc2dImpl.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGePolyline2dImpl.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeMatrix3d.h"

namespace ge_arc_hostile_tests
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The large values are finite, yet squaring 1e300 overflows to infinity and squaring 1e-300
// underflows to zero, so arithmetic can go bad part way through even when the input passes a
// finiteness test.
const double kValues[] = {0.0, 1e-300, 1e300, -1e300, kNaN, kInf, -kInf};

// A query on hostile values either reports an error or answers with numbers.
class Outcome
{
public:
    // Takes the current length of the shared code list, so an Outcome has to be made after the
    // handler and just before the query it judges. Clearing the list while one is alive would
    // spoil the comparison.
    Outcome() : m_before(ScopedReturningHandler::codes().size()) {}
    // Compares lengths rather than looking for any code at all: with 3 codes before the query,
    // only a fourth counts, so reports from earlier calls in the same pass don't excuse this one.
    bool reported() const { return ScopedReturningHandler::codes().size() > m_before; }

private:
    std::size_t m_before;
};

bool finite2(const WzGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite3(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The predicate is a parameter so that one loop serves 2D and 3D arrays. An empty array gives
// true, which lets a sampler refuse its input by appending nothing.
template <class Points, class Finite>
bool allFinite(const Points& pts, Finite finite)
{
    for (std::uint32_t i = 0; i < pts.length(); ++i)
        if (!finite(pts[i]))
            return false;
    return true;
}

// Huge, infinite and NaN numbers reach every sampler, walk and query; each call
// returns (with a bounded number of samples, all of them numbers) and either
// reports the input or answers with numbers.
TEST(GeArcHostileInput, SamplersAndWalksStayBounded)
{
    ScopedReturningHandler handler;
    // A run of n segments has n + 1 points, hence the extra one.
    const std::uint32_t cap = std::uint32_t(kWzGeMaxArcSegments) + 1;
    for (double v : kValues)
    {
        // Adds the current value to the message of any failure in this pass; without it the seven
        // passes would look alike.
        SCOPED_TRACE(v);
        const bool finiteV = std::isfinite(v);
        WzArray<WzGePoint3d> p3;
        WzArray<WzGePoint2d> p2;
        WzGeCircArc3dImpl c3(WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, 1, 0, 1);
        c3.setRadius(v);
        c3.appendSamplePoints(0, v, 1e-10, p3, nullptr);
        // Appends to the same array as the call before, which is why the limit below is twice the
        // cap.
        c3.appendSamplePoints(v, 1, v, p3, nullptr);
        EXPECT_LE(p3.length(), 2 * cap);
        // For a finite v only the count is checked, because a radius of 1e300 may lead to overflow
        // in the coordinates. For NaN or infinity the samples that do come out must be numbers.
        EXPECT_TRUE(finiteV || allFinite(p3, finite3));
        {
            Outcome o;
            const double t = c3.paramOf(WzGePoint3d(v, 1, 0), WzGeTolerance());
            EXPECT_TRUE(std::isfinite(t) || o.reported());
        }
        // Nothing reads c3 after this; the call only has to return.
        c3.setAngles(v, -v);

        p3.clear();
        WzGeEllipArc3dImpl e3;
        e3.setMajorRadius(v);
        e3.appendSamplePoints(-v, v, 0.0, p3, nullptr);
        EXPECT_LE(p3.length(), cap);
        EXPECT_TRUE(finiteV || allFinite(p3, finite3));
        {
            Outcome o;
            WzGeExtents3d ext;
            e3.getGeomExtents(ext);
            // A minimum above the maximum marks a box that holds nothing, which is accepted as an
            // answer besides a finite box or a report.
            const bool empty = ext.minPoint().x > ext.maxPoint().x;
            EXPECT_TRUE(empty || (finite3(ext.minPoint()) && finite3(ext.maxPoint())) || o.reported());
        }
        {
            Outcome o;
            const double t = e3.paramOf(WzGePoint3d(1, v, 0), WzGeTolerance());
            EXPECT_TRUE(std::isfinite(t) || o.reported());
        }
        {
            Outcome o;
            const bool on = e3.isOn(WzGePoint3d(v, 0, 0), WzGeTolerance());
            // With a finite v either answer will do, since v is also the major radius. With NaN or
            // infinity a plain yes would be wrong unless an error came with it.
            EXPECT_TRUE(finiteV || !on || o.reported());
        }

        WzGeCircArc2dImpl c2;
        c2.appendSamplePoints(0, v, v, p2, nullptr);
        EXPECT_LE(p2.length(), cap);
        // Unlike the 3D checks there is no exemption for finite v: this arc keeps its default
        // size, and only the parameter range and the tolerance are extreme.
        EXPECT_TRUE(allFinite(p2, finite2));
        c2.set(WzGePoint2d(0, 0), 1, 0, v, WzGeVector2d(1, 0), false);
        {
            Outcome o;
            const bool on = c2.isOn(WzGePoint2d(v, 0), WzGeTolerance());
            // The circle has radius 1 about the origin and none of the values is 1, so (v, 0) is
            // off the curve for each of them, and a yes needs a report.
            EXPECT_TRUE(!on || o.reported());
        }
        {
            Outcome o;
            WzGeExtents2d ext2;
            c2.getGeomExtents(ext2);
            EXPECT_TRUE((finite2(ext2.minPoint()) && finite2(ext2.maxPoint())) || o.reported());
        }

        p2.clear();
        WzGeEllipArc2dImpl e2;
        e2.setAngles(v, 2 * v);
        e2.appendSamplePoints(0, v, v, p2, nullptr);
        EXPECT_LE(p2.length(), cap);
        EXPECT_TRUE(allFinite(p2, finite2));
        {
            Outcome o;
            WzGeExtents2d ext2;
            e2.getGeomExtents(ext2);
            EXPECT_TRUE((finite2(ext2.minPoint()) && finite2(ext2.maxPoint())) || o.reported());
        }

        WzGeSegmentChain2dImpl chain;
        chain.vertices().append(WzGePoint2d(0, 0));
        chain.vertices().append(WzGePoint2d(1, 0));
        chain.vertices().append(WzGePoint2d(1, 1));
        // Only the first segment is curved. A bulge is the tangent of a quarter of the arc's
        // angle, so 1 gives a half circle and 0.5 about 106 degrees.
        chain.bulges().append(v == 0.0 ? 0.5 : 1.0);
        chain.setClosed(true);
        // The absolute value adds the far positive end for -1e300 and minus infinity; for the
        // other values it repeats the same parameter.
        for (double t : {v, std::fabs(v)})
        {
            Outcome o;
            const WzGePoint2d p = chain.evalPoint(t);
            EXPECT_TRUE(finite2(p) || o.reported());
        }
        p2.clear();
        chain.getSamplePoints(0, v, 0.01, p2, nullptr);
        chain.getSamplePoints(0, 0, v, p2, nullptr);
        // Closing the chain adds a third segment from (1, 1) back to (0, 0), so the limit is three
        // segments' worth, and it covers both calls together.
        EXPECT_LE(p2.length(), 3 * cap);
        EXPECT_TRUE(allFinite(p2, finite2));
        {
            Outcome o;
            double area = 0;
            const bool ok = chain.area(0, v, area, WzGeTolerance());
            EXPECT_TRUE(!ok || std::isfinite(area) || o.reported());
        }
    }
}

// Each of these reports code 5 and leaves the object as it was.
TEST(GeArcHostileInput, NonFiniteInputIsReportedAndChangesNothing)
{
    ScopedReturningHandler handler;
    // One bad entry in an otherwise default matrix, so an implementation has to look at the
    // entries one by one to notice it.
    const WzGeMatrix3d nan3 = [] {
        WzGeMatrix3d m;
        m.entry[1][2] = kNaN;
        return m;
    }();
    const WzGeMatrix2d inf2 = [] {
        WzGeMatrix2d m;
        m.entry[0][2] = kInf;
        return m;
    }();

    const WzGeCircArc2dImpl arc2(WzGePoint2d(1, 2), WzGePoint2d(3, 1), 0.4, false);
    const WzGeCircArc3dImpl arc3(WzGePoint3d(1, 2, 3), WzGeVector3d(1, 1, 1).normal(),
                                 WzGeVector3d(1, -1, 0).normal(), 2.0, 0.5, 2.5);
    const WzGeEllipArc3dImpl ell3(WzGePoint3d(0, 1, 2), WzGeVector3d(0, 1, 0), WzGeVector3d(0, 0, 1), 3.0,
                                  1.0, 0.3, 2.0);
    const WzGeEllipArc2dImpl ell2;

    struct Case
    {
        const char* name;
        std::function<bool()> run; // true when the object is unchanged
    };
    // The editing cases work on a copy of a const shape, so no case can affect another. The status
    // case also requires that the preset kStatusOk has been overwritten. The sampling cases expect
    // empty output arrays, and the closest-point case expects a finite point, as a const query has
    // no change to show.
    const Case cases[] = {
        {"2D three points", [&] { WzGeCircArc2dImpl a(arc2); a.set(WzGePoint2d(0, 0), WzGePoint2d(kNaN, 1), WzGePoint2d(2, 0)); return a.isEqualTo(arc2, WzGeTolerance()); }},
        {"2D three points with status", [&] { WzGeCircArc2dImpl a(arc2); WzGeArcStatus st = kStatusOk; a.set(WzGePoint2d(0, kInf), WzGePoint2d(1, 1), WzGePoint2d(2, 0), st); return a.isEqualTo(arc2, WzGeTolerance()) && st != kStatusOk; }},
        {"3D three points", [&] { WzGeCircArc3dImpl a(arc3); a.set(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, kNaN), WzGePoint3d(2, 0, 0)); return a.isEqualTo(arc3, WzGeTolerance()); }},
        {"3D ellipse by a NaN matrix", [&] { WzGeEllipArc3dImpl e(ell3); e.transformBy(nan3); return e.isEqualTo(ell3, WzGeTolerance()); }},
        {"3D arc by a NaN matrix", [&] { WzGeCircArc3dImpl a(arc3); a.transformBy(nan3); return a.isEqualTo(arc3, WzGeTolerance()); }},
        {"2D arc by an infinite matrix", [&] { WzGeCircArc2dImpl a(arc2); a.transformBy(inf2); return a.isEqualTo(arc2, WzGeTolerance()); }},
        {"2D ellipse by an infinite matrix", [&] { WzGeEllipArc2dImpl e(ell2); e.transformBy(inf2); return e.isEqualTo(ell2, WzGeTolerance()); }},
        {"3D arc samples to infinity", [&] { WzArray<WzGePoint3d> pts; WzArray<double> params; arc3.getSamplePoints(0, kInf, 0.01, pts, &params); return pts.isEmpty() && params.isEmpty(); }},
        {"3D ellipse samples from NaN", [&] { WzArray<WzGePoint3d> pts; ell3.appendSamplePoints(kNaN, 1, 0.01, pts, nullptr); return pts.isEmpty(); }},
        {"ellipse closest point to NaN", [&] { return finite3(ell3.closestPointTo(WzGePoint3d(kNaN, 0, 0), WzGeTolerance())); }},
        {"knot range too wide", [&] {
             const double k[] = {0, 0, 1, 3, 3};
             WzGeKnotVector kv(5, k);
             // Both ends are finite, but their distance of 2e308 is beyond the largest double,
             // about 1.8e308, and becomes infinity. The knots must keep their old values 0, 1 and
             // 3.
             kv.setRange(-1e308, 1e308);
             return kv[0] == 0 && kv[2] == 1 && kv[4] == 3;
         }},
    };
    for (const Case& c : cases)
    {
        // Leaves only this case's codes in the list, which the exact comparison below depends on.
        ScopedReturningHandler::codes().clear();
        EXPECT_TRUE(c.run()) << c.name;
        // Demands exactly one code: a case that reports twice, say from an inner call as well,
        // fails just like one that reports nothing.
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput}) << c.name;
    }
}

TEST(GeArcHostileInput, NonFiniteAnglesAreRefused)
{
    ScopedReturningHandler handler;
    WzGeCircArc3dImpl c3;
    // One bad angle is enough to refuse the pair; the valid 1 must not be stored either.
    c3.setAngles(kNaN, 1);
    WzGeEllipArc3dImpl e3;
    e3.setAngles(0, kInf);
    WzGeEllipArc2dImpl e2;
    e2.setAngles(-kInf, 0);
    WzGeCircArc2dImpl c2;
    c2.setAngles(0, kNaN);
    EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{eInvalidInput, eInvalidInput, eInvalidInput, eInvalidInput}));
    // The objects were default-constructed before the refused call, so a fresh default object is
    // the unchanged state to compare with.
    EXPECT_TRUE(c3.isEqualTo(WzGeCircArc3dImpl(), WzGeTolerance()));
    EXPECT_TRUE(e3.isEqualTo(WzGeEllipArc3dImpl(), WzGeTolerance()));
    EXPECT_TRUE(e2.isEqualTo(WzGeEllipArc2dImpl(), WzGeTolerance()));
    EXPECT_TRUE(c2.isEqualTo(WzGeCircArc2dImpl(), WzGeTolerance()));
}

TEST(GeArcHostileInput, DerivativeCountsAreChecked)
{
    ScopedReturningHandler handler;
    WzArray<WzGeVector3d> d3;
    // Asks for 2^30 derivatives. At three doubles each that would take 24 GiB, so the count has to
    // be refused before the array is sized.
    WzGeCircArc3dImpl().evalPoint(0, 1 << 30, d3);
    WzGeEllipArc3dImpl().evalPoint(0, 1 << 30, d3);
    WzArray<WzGeVector2d> d2;
    WzGeCircArc2dImpl().evalPoint(0, 1 << 30, d2);
    EXPECT_TRUE(d3.isEmpty());
    EXPECT_TRUE(d2.isEmpty());
    // One report for each of the three calls; which code it is isn't checked here.
    EXPECT_EQ(ScopedReturningHandler::codes().size(), 3u);
}
} // namespace ge_arc_hostile_tests
