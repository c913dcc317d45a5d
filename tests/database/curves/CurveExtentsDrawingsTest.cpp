// The curve entities of the per-entity drawings of 2000 and 2018, loaded
// through the host services and drawn into the fast extents calculator, give
// the geometric extents computed here in closed form from their property
// dumps (lines, circles, arcs, ellipses), from their vertices and bulges
// (lightweight polylines) or from dense samples of the curve (splines).

#include "fileio/DwgLoadFixture.h"

#include <algorithm>
#include <cmath>

#include "../DwgDrawingFixture.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiFastExtCalc.h"

namespace curve_extents_drawings
{
constexpr double kPi = 3.14159265358979323846;

struct Box
{
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    void add(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        for (int i = 0; i < 3; ++i)
        {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
};

// Whether the angle lies on the counter-clockwise sweep from start.
bool onSweep(double angle, double start, double sweep)
{
    double d = std::fmod(angle - start, 2 * kPi);
    if (d < 0) d += 2 * kPi;
    return d <= sweep + 1e-12;
}

// A circular arc in a plane parallel to XY: its ends and the axis points
// the sweep passes.
void addArc(Box& box, double cx, double cy, double z, double r, double start, double sweep)
{
    box.add(cx + r * std::cos(start), cy + r * std::sin(start), z);
    box.add(cx + r * std::cos(start + sweep), cy + r * std::sin(start + sweep), z);
    for (int k = 0; k < 4; ++k)
        if (onSweep(k * kPi / 2, start, sweep)) box.add(cx + r * std::cos(k * kPi / 2), cy + r * std::sin(k * kPi / 2), z);
}

// An elliptical arc C + cos t A + sin t B for t in [t0, t1]: its ends and,
// per coordinate, the two stationary parameters atan2(B, A) and + pi.
void addEllipse(Box& box, const std::vector<double>& c, const std::vector<double>& a, const std::vector<double>& b,
                double t0, double t1)
{
    auto at = [&](double t) {
        box.add(c[0] + std::cos(t) * a[0] + std::sin(t) * b[0], c[1] + std::cos(t) * a[1] + std::sin(t) * b[1],
                c[2] + std::cos(t) * a[2] + std::sin(t) * b[2]);
    };
    at(t0);
    at(t1);
    for (int i = 0; i < 3; ++i)
    {
        const double t = std::atan2(b[i], a[i]);
        for (double s : {t, t + kPi, t - kPi, t + 2 * kPi})
            if (onSweep(s, t0, t1 - t0)) at(s);
    }
}

class CurveExtentsDrawingsTest : public DwgLoadFixture
{
protected:
    // The entity of the dump's handle, loaded from the drawing.
    WzDbObjectPtr entityOf(const WzDbDatabasePtr& pDb, const std::string& handle)
    {
        const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(std::stoull(handle, nullptr, 16)));
        return id.open(WzDb::kForRead);
    }
};

TEST_F(CurveExtentsDrawingsTest, FastExtentsOfEveryCurveEqualTheirClosedForm)
{
    const char* const names[] = {"Line", "circle", "Arc", "Ellipse", "Polyline", "Spline"};
    int checked = 0;
    for (const char* release : {"2000", "2018"})
        for (const char* name : names)
        {
            const std::string base = testdata() + "/drawings/" + release + "/" + name;
            SCOPED_TRACE(base);
            WzDbDatabasePtr pDb = read(base + ".dwg");
            ASSERT_TRUE(pDb);
            for (const auto& d : wztest::readDump(base + ".txt"))
            {
                if (!d.count("Handle") || !d.count("ObjectName")) continue;
                WzDbObjectPtr pObject = entityOf(pDb, d.at("Handle"));
                ASSERT_TRUE(pObject) << d.at("Handle");
                auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get());
                ASSERT_TRUE(pEntity);
                const std::string& kind = d.at("ObjectName");
                Box expected;
                // The dump prints six significant digits; what is computed
                // from several printed values gets a few of their steps.
                double tolerance = -1;
                if (kind == "AcDbLine")
                {
                    const auto s = wztest::dumpNumbers(d.at("StartPoint")), e = wztest::dumpNumbers(d.at("EndPoint"));
                    expected.add(s[0], s[1], s[2]);
                    expected.add(e[0], e[1], e[2]);
                }
                else if (kind == "AcDbCircle" || kind == "AcDbArc")
                {
                    const auto c = wztest::dumpNumbers(d.at("Center"));
                    const double r = std::stod(d.at("Radius"));
                    const double start = kind == "AcDbArc" ? std::stod(d.at("StartAngle")) : 0.0;
                    const double sweep = kind == "AcDbArc" ? std::stod(d.at("TotalAngle")) : 2 * kPi;
                    addArc(expected, c[0], c[1], c[2], r, start, sweep);
                }
                else if (kind == "AcDbEllipse")
                {
                    const auto c = wztest::dumpNumbers(d.at("Center"));
                    const auto a = wztest::dumpNumbers(d.at("MajorAxis")), b = wztest::dumpNumbers(d.at("MinorAxis"));
                    addEllipse(expected, c, a, b, std::stod(d.at("StartParameter")), std::stod(d.at("EndParameter")));
                }
                else if (const auto* pPoly = dynamic_cast<const WzDbPolyline*>(pEntity))
                {
                    // The loaded vertices, checked against the dump's first ones.
                    const auto listed = wztest::dumpNumbers(d.at("Coordinates"));
                    const std::uint32_t n = pPoly->numVerts();
                    ASSERT_GE(n, 2u);
                    for (std::size_t i = 0; i + 1 < listed.size() && i / 2 < n; i += 2)
                    {
                        WzGePoint2d p;
                        pPoly->getPointAt(std::uint32_t(i / 2), p);
                        EXPECT_NEAR(p.x, listed[i], 1e-4);
                        EXPECT_NEAR(p.y, listed[i + 1], 1e-4);
                    }
                    ASSERT_EQ(pPoly->normal().z, 1.0);
                    const double z = pPoly->elevation();
                    const std::uint32_t segments = pPoly->isClosed() ? n : n - 1;
                    for (std::uint32_t i = 0; i < segments; ++i)
                    {
                        WzGePoint2d p, q;
                        pPoly->getPointAt(i, p);
                        pPoly->getPointAt((i + 1) % n, q);
                        expected.add(p.x, p.y, z);
                        expected.add(q.x, q.y, z);
                        const double bulge = pPoly->getBulgeAt(i);
                        if (bulge == 0) continue;
                        // Centre and radius of the arc with included angle 4 atan(bulge).
                        const double theta = 4 * std::atan(bulge);
                        const double dx = q.x - p.x, dy = q.y - p.y, chord = std::hypot(dx, dy);
                        const double r = chord / (2 * std::sin(theta / 2));
                        const double h = r * std::cos(theta / 2);
                        const double cx = (p.x + q.x) / 2 - h * dy / chord, cy = (p.y + q.y) / 2 + h * dx / chord;
                        const double a0 = std::atan2(p.y - cy, p.x - cx);
                        if (theta > 0)
                            addArc(expected, cx, cy, z, std::fabs(r), a0, theta);
                        else
                            addArc(expected, cx, cy, z, std::fabs(r), a0 + theta, -theta);
                    }
                    tolerance = 1e-9;
                }
                else if (const auto* pSpline = dynamic_cast<const WzDbSpline*>(pEntity))
                {
                    double t0 = 0, t1 = 0;
                    ASSERT_EQ(pSpline->getStartParam(t0), eOk);
                    ASSERT_EQ(pSpline->getEndParam(t1), eOk);
                    const int samples = 20000;
                    for (int k = 0; k <= samples; ++k)
                    {
                        WzGePoint3d p;
                        ASSERT_EQ(pSpline->getPointAtParam(t0 + (t1 - t0) * k / samples, p), eOk);
                        expected.add(p.x, p.y, p.z);
                    }
                    // Dense samples fall short of the true extremes by at
                    // most the curve's bend over one step.
                    tolerance = 1e-4;
                }
                else
                    continue;

                if (tolerance < 0)
                {
                    double scale = 1;
                    for (int i = 0; i < 3; ++i) scale = std::max({scale, std::fabs(expected.lo[i]), std::fabs(expected.hi[i])});
                    tolerance = 6e-5 * scale;
                }
                WzStaticRxObject<WzGiFastExtCalc> calc;
                calc.drawDrawable(pEntity);
                const WzGeExtents3d& box = calc.extents();
                ASSERT_TRUE(box.isValidExtents()) << kind;
                const WzGePoint3d lo = box.minPoint(), hi = box.maxPoint();
                const double got[2][3] = {{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}};
                for (int i = 0; i < 3; ++i)
                {
                    EXPECT_NEAR(got[0][i], expected.lo[i], tolerance) << kind << " min " << i;
                    EXPECT_NEAR(got[1][i], expected.hi[i], tolerance) << kind << " max " << i;
                }
                // The entity's own geometric extents are the same box.
                WzGeExtents3d own;
                ASSERT_EQ(pEntity->getGeomExtents(own), eOk) << kind;
                EXPECT_LE(own.minPoint().distanceTo(lo), 1e-12) << kind;
                EXPECT_LE(own.maxPoint().distanceTo(hi), 1e-12) << kind;
                ++checked;
            }
        }
    EXPECT_GE(checked, 12);
}
} // namespace curve_extents_drawings
