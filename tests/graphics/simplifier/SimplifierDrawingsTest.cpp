// Curves of real drawings drawn through the base vectorizer into a
// simplifier that records what reaches its outputs, at deviations 0.5 and
// 0.01: every output point lies on the curve and every point of the curve
// between two neighbouring output points lies within the deviation of the
// chord joining them. The curves are taken from the property dumps beside
// the drawings (centre, radius, angles, axes, vertices) and, for the
// spline, from the curve the loader made.

#include "../vectorizer/DrawingsFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/entities/WzDbEntity.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

namespace simplifier_drawings_test
{
constexpr double kPi = 3.14159265358979323846;

// The numbers of the dump line ";   Name = value" or ";   Name (RO) = value",
// as far as the dump lists them.
std::vector<double> dumped(const std::string& path, const std::string& name)
{
    std::ifstream in(path);
    std::string line;
    const std::string a = ";   " + name + " = ", b = ";   " + name + " (RO) = ";
    while (std::getline(in, line))
    {
        const std::size_t at = line.rfind(a, 0) == 0 ? a.size() : (line.rfind(b, 0) == 0 ? b.size() : std::string::npos);
        if (at == std::string::npos) continue;
        std::string rest = line.substr(at);
        for (char& c : rest)
            if (c == '(' || c == ')') c = ' ';
        std::istringstream words(rest);
        std::vector<double> out;
        std::string w;
        while (words >> w && w != "...")
            out.push_back(std::stod(w));
        return out;
    }
    return {};
}

WzGePoint3d xyz(const std::vector<double>& v, std::size_t at = 0)
{
    return WzGePoint3d(v.at(at), v.at(at + 1), v.at(at + 2));
}

// What reached the outputs: each polyline or polygon with its points.
class DrawingRecorder : public WzGiGeometrySimplifier
{
public:
    struct Piece
    {
        bool polygon = false;
        std::vector<WzGePoint3d> points;
    };
    std::vector<Piece> pieces;
    int triangles = 0;

    void polylineOut(std::uint32_t n, const WzGePoint3d* p) override
    {
        pieces.push_back({false, std::vector<WzGePoint3d>(p, p + n)});
    }
    void polygonOut(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*) override
    {
        pieces.push_back({true, std::vector<WzGePoint3d>(p, p + n)});
    }
    void triangleOut(const std::int32_t[3], const WzGeVector3d*) override { ++triangles; }
};

double distanceToSegment(const WzGePoint3d& q, const WzGePoint3d& a, const WzGePoint3d& b)
{
    const WzGeVector3d ab = b - a;
    const double len2 = ab.dotProduct(ab);
    const double t = len2 > 0 ? std::clamp((q - a).dotProduct(ab) / len2, 0.0, 1.0) : 0.0;
    return (q - (a + ab * t)).length();
}

// A curve given by its points at a parameter, the parameter of a point on
// it and the distance of any point from it.
struct TrueCurve
{
    std::function<WzGePoint3d(double)> at;
    std::function<double(const WzGePoint3d&)> param;
    std::function<double(const WzGePoint3d&)> distance;
    // The parameter runs round (angles): a smaller parameter further on
    // is the next turn.
    bool periodic = false;
};

// Checks points drawn for curve between parameters from and to; answers
// the parameter span they cover.
double expectAlongCurve(const std::vector<WzGePoint3d>& pts, const TrueCurve& curve, double dev, double onTol,
                        const std::string& where)
{
    double covered = 0;
    double prev = 0;
    for (std::size_t i = 0; i < pts.size(); ++i)
    {
        EXPECT_LE(curve.distance(pts[i]), onTol) << where << " point " << i;
        const double p = curve.param(pts[i]);
        if (i == 0)
        {
            prev = p;
            continue;
        }
        double next = p;
        if (curve.periodic)
            while (next < prev - 1e-12) next += 2 * kPi;
        EXPECT_GE(next, prev - 1e-9) << where << " goes back at " << i;
        // The curve between the two points against their chord.
        double worst = 0;
        for (int k = 1; k < 16; ++k)
            worst = std::max(worst, distanceToSegment(curve.at(prev + (next - prev) * k / 16), pts[i - 1], pts[i]));
        EXPECT_LE(worst, dev + onTol) << where << " chord " << i;
        covered += next - prev;
        prev = next;
    }
    return covered;
}

TrueCurve circleOf(const WzGePoint3d& c, double r)
{
    TrueCurve t;
    t.at = [c, r](double a) { return c + WzGeVector3d(r * std::cos(a), r * std::sin(a), 0); };
    t.param = [c](const WzGePoint3d& p) { return std::atan2(p.y - c.y, p.x - c.x); };
    t.distance = [c, r](const WzGePoint3d& p) { return std::fabs((p - c).length() - r); };
    t.periodic = true;
    return t;
}

// The ellipse of the dump: centre, major axis (its length the major
// radius) and ratio, in the XY plane.
TrueCurve ellipseOf(const WzGePoint3d& c, const WzGeVector3d& major, double ratio)
{
    const double a = major.length(), b = a * ratio;
    const WzGeVector3d u = major / a;
    const WzGeVector3d v = WzGeVector3d::kZAxis.crossProduct(u);
    TrueCurve t;
    t.at = [=](double p) { return c + u * (a * std::cos(p)) + v * (b * std::sin(p)); };
    t.param = [=](const WzGePoint3d& q) {
        const WzGeVector3d w = q - c;
        return std::atan2(w.dotProduct(v) / b, w.dotProduct(u) / a);
    };
    // Distance to the nearest of dense samples refined by a local search.
    t.distance = [=](const WzGePoint3d& q) {
        const WzGeVector3d w = q - c;
        double best = std::atan2(w.dotProduct(v) / b, w.dotProduct(u) / a);
        double step = 0.01;
        auto d = [&](double p) { return ((c + u * (a * std::cos(p)) + v * (b * std::sin(p))) - q).length(); };
        for (int it = 0; it < 60; ++it, step *= 0.5)
            for (double s : {-step, step})
                if (d(best + s) < d(best)) best += s;
        return d(best);
    };
    t.periodic = true;
    return t;
}

// A curve known only by its points at a parameter: the parameter of a
// point is found on a dense table of the curve and refined by a golden
// section search between the neighbouring entries.
TrueCurve sampledCurve(const WzGeCurve3d& curve, const WzGeInterval& range)
{
    constexpr int kEntries = 4096;
    auto table = std::make_shared<std::vector<WzGePoint3d>>();
    const double lo = range.lowerBound(), step = range.length() / kEntries;
    for (int i = 0; i <= kEntries; ++i)
        table->push_back(curve.evalPoint(lo + step * i));
    auto nearest = [&curve, table, lo, step](const WzGePoint3d& q, double& param) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < table->size(); ++i)
            if ((*table)[i].distanceTo(q) < (*table)[best].distanceTo(q)) best = i;
        double a = lo + step * (double(best) - 1), b = lo + step * (double(best) + 1);
        a = std::max(a, lo);
        b = std::min(b, lo + step * kEntries);
        const double g = (std::sqrt(5.0) - 1) / 2;
        for (int it = 0; it < 80; ++it)
        {
            const double c = b - g * (b - a), d = a + g * (b - a);
            if (curve.evalPoint(c).distanceTo(q) < curve.evalPoint(d).distanceTo(q))
                b = d;
            else
                a = c;
        }
        param = (a + b) / 2;
        return curve.evalPoint(param).distanceTo(q);
    };
    TrueCurve t;
    t.at = [&curve](double p) { return curve.evalPoint(p); };
    t.param = [nearest](const WzGePoint3d& q) {
        double p = 0;
        nearest(q, p);
        return p;
    };
    t.distance = [nearest](const WzGePoint3d& q) {
        double p = 0;
        return nearest(q, p);
    };
    return t;
}

class SimplifierDrawingsTest : public DrawingsTestBase
{
protected:
    // Draws the one entity of the drawing's model space into the recorder
    // at the deviation; answers the entity (kept open).
    WzDbObjectPtr drawAt(const std::string& dwg, double dev, DrawingRecorder& out)
    {
        m_pDb = read(dwg);
        if (!m_pDb) return WzDbObjectPtr();
        m_context.pDb = m_pDb.get();
        m_pVect = std::make_unique<WzGiBaseVectorizer>();
        m_pVect->setContext(&m_context);
        out.setDrawContext(m_pVect.get());
        WzArray<double> devs;
        for (int k = 0; k < 5; ++k)
            devs.append(dev);
        out.setDeviation(devs);
        m_pVect->output().setDestination(out);
        m_pVect->beginViewVectorization();
        WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        WzDbObjectPtr pFound;
        int entities = 0;
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr p = it->entity();
            auto* pEntity = dynamic_cast<WzDbEntity*>(p.get());
            if (!pEntity) continue;
            ++entities;
            m_pVect->draw(pEntity);
            pFound = p;
        }
        m_pVect->endViewVectorization();
        EXPECT_EQ(entities, 1) << dwg;
        out.setDrawContext(nullptr);
        return pFound;
    }

    WzDbDatabasePtr m_pDb;
    WzStaticRxObject<DrawingsDatabaseContext> m_context;
    std::unique_ptr<WzGiBaseVectorizer> m_pVect;
};

const char* const kReleases[] = {"2000", "2013", "2018"};
const double kDeviations[] = {0.5, 0.01};

std::string drawingPath(const char* release, const char* name)
{
    return std::string(WZ_TESTDATA) + "/drawings/" + release + "/" + name;
}

// Tolerance of a value printed by the dumps (six digits) for coordinates
// of these drawings (below 100).
constexpr double kDumpTol = 5e-4;

// The signed area of a closed ring in the XY plane.
double ringArea(const std::vector<WzGePoint3d>& ring)
{
    double twice = 0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        twice += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return twice / 2;
}

double pathLength(const std::vector<WzGePoint3d>& pts)
{
    double length = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        length += (pts[i + 1] - pts[i]).length();
    return length;
}

// The one polyline the drawing's entity gave at the deviation.
std::vector<WzGePoint3d> onlyPolyline(const DrawingRecorder& rec, const std::string& where)
{
    EXPECT_EQ(rec.pieces.size(), 1u) << where;
    EXPECT_EQ(rec.triangles, 0) << where;
    if (rec.pieces.size() != 1) return {};
    EXPECT_FALSE(rec.pieces[0].polygon) << where;
    EXPECT_GE(rec.pieces[0].points.size(), 2u) << where;
    return rec.pieces[0].points;
}

TEST_F(SimplifierDrawingsTest, CirclesAndArcsWithinTheDeviation)
{
    for (const char* release : kReleases)
    {
        std::size_t counts[2] = {0, 0};
        for (int k = 0; k < 2; ++k)
        {
            const double dev = kDeviations[k];
            const std::string where = std::string(release) + " at " + std::to_string(dev);
            // The circle: a closed ring round the dumped circle, its area
            // short of the circle's by at most the deviation along the
            // circumference.
            {
                const std::string path = drawingPath(release, "circle");
                const WzGePoint3d c = xyz(dumped(path + ".txt", "Center"));
                const double r = dumped(path + ".txt", "Radius").at(0);
                DrawingRecorder rec;
                drawAt(path + ".dwg", dev, rec);
                const std::vector<WzGePoint3d> ring = onlyPolyline(rec, where);
                ASSERT_GE(ring.size(), 4u) << where;
                EXPECT_TRUE(ring.front().isEqualTo(ring.back())) << where;
                const double covered = expectAlongCurve(ring, circleOf(c, r), dev, kDumpTol, "circle " + where);
                EXPECT_NEAR(covered, 2 * kPi, 1e-6) << where;
                const double area = std::fabs(ringArea(ring));
                const double dumpedArea = dumped(path + ".txt", "Area").at(0);
                EXPECT_LE(area, dumpedArea + 1e-2) << where;
                EXPECT_GE(area, dumpedArea - dev * dumped(path + ".txt", "Circumference").at(0)) << where;
                counts[k] = ring.size();
            }
            // The arc: from the dumped start point to the end point, round
            // the dumped total angle.
            {
                const std::string path = drawingPath(release, "Arc");
                const WzGePoint3d c = xyz(dumped(path + ".txt", "Center"));
                const double r = dumped(path + ".txt", "Radius").at(0);
                DrawingRecorder rec;
                drawAt(path + ".dwg", dev, rec);
                const std::vector<WzGePoint3d> arc = onlyPolyline(rec, where);
                ASSERT_GE(arc.size(), 2u) << where;
                EXPECT_LE(arc.front().distanceTo(xyz(dumped(path + ".txt", "StartPoint"))), kDumpTol) << where;
                EXPECT_LE(arc.back().distanceTo(xyz(dumped(path + ".txt", "EndPoint"))), kDumpTol) << where;
                const double covered = expectAlongCurve(arc, circleOf(c, r), dev, kDumpTol, "arc " + where);
                EXPECT_NEAR(covered, dumped(path + ".txt", "TotalAngle").at(0), 1e-4) << where;
                const double length = pathLength(arc), arcLength = dumped(path + ".txt", "ArcLength").at(0);
                EXPECT_LE(length, arcLength + 1e-3) << where;
                // Each chord is shorter than its arc by at most 8d/3 x its share of the angle.
                EXPECT_GE(length, arcLength * (1 - 8 * dev / (3 * r))) << where;
            }
        }
        // A finer deviation takes more points.
        EXPECT_GT(counts[1], counts[0]) << release;
    }
}

TEST_F(SimplifierDrawingsTest, EllipsesWithinTheDeviation)
{
    for (const char* release : kReleases)
        for (double dev : kDeviations)
        {
            const std::string where = std::string(release) + " at " + std::to_string(dev);
            const std::string path = drawingPath(release, "Ellipse");
            const WzGePoint3d c = xyz(dumped(path + ".txt", "Center"));
            const WzGeVector3d major = xyz(dumped(path + ".txt", "MajorAxis")) - WzGePoint3d::kOrigin;
            const double ratio = dumped(path + ".txt", "RadiusRatio").at(0);
            // The dump's minor axis is the major turned a quarter to the left.
            const WzGeVector3d minor = xyz(dumped(path + ".txt", "MinorAxis")) - WzGePoint3d::kOrigin;
            ASSERT_NEAR(WzGeVector3d::kZAxis.crossProduct(major).normal().dotProduct(minor.normal()), 1.0, 1e-5);
            DrawingRecorder rec;
            drawAt(path + ".dwg", dev, rec);
            const std::vector<WzGePoint3d> pts = onlyPolyline(rec, where);
            ASSERT_GE(pts.size(), 4u) << where;
            EXPECT_LE(pts.front().distanceTo(xyz(dumped(path + ".txt", "StartPoint"))), kDumpTol) << where;
            EXPECT_LE(pts.back().distanceTo(xyz(dumped(path + ".txt", "EndPoint"))), kDumpTol) << where;
            const double covered = expectAlongCurve(pts, ellipseOf(c, major, ratio), dev, kDumpTol, "ellipse " + where);
            EXPECT_NEAR(covered,
                        dumped(path + ".txt", "EndParameter").at(0) - dumped(path + ".txt", "StartParameter").at(0),
                        1e-4)
                << where;
            // The whole ellipse: area short of pi a b by at most the
            // deviation along the perimeter (below 4 (a + b)).
            const double area = std::fabs(ringArea(pts)), dumpedArea = dumped(path + ".txt", "Area").at(0);
            const double a = dumped(path + ".txt", "MajorRadius").at(0), b = dumped(path + ".txt", "MinorRadius").at(0);
            EXPECT_LE(area, dumpedArea + 1e-2) << where;
            EXPECT_GE(area, dumpedArea - dev * 4 * (a + b)) << where;
        }
}

TEST_F(SimplifierDrawingsTest, SplinesWithinTheDeviationOfTheirLoadedCurve)
{
    for (const char* release : kReleases)
    {
        std::size_t counts[2] = {0, 0};
        for (int k = 0; k < 2; ++k)
        {
            const double dev = kDeviations[k];
            const std::string where = std::string(release) + " at " + std::to_string(dev);
            const std::string path = drawingPath(release, "Spline");
            DrawingRecorder rec;
            WzDbObjectPtr pObject = drawAt(path + ".dwg", dev, rec);
            auto* pSpline = dynamic_cast<WzDbSpline*>(pObject.get());
            ASSERT_NE(pSpline, nullptr) << where;
            WzGeCurve3d* pRaw = nullptr;
            ASSERT_EQ(pSpline->getGeCurve(pRaw), eOk) << where;
            std::unique_ptr<WzGeCurve3d> pCurve(pRaw);
            // The loaded curve is the dumped one: its control points and
            // its ends at the first fit point.
            const std::vector<double> control = dumped(path + ".txt", "ControlPoints");
            int degree = 0;
            bool rational = false, closed = false, periodic = false;
            WzArray<WzGePoint3d> points;
            WzArray<double> knots, weights;
            double controlTol = 0, knotTol = 0;
            pSpline->getNurbsData(degree, rational, closed, periodic, points, knots, weights, controlTol, knotTol);
            ASSERT_GE(points.length() * 3, control.size()) << where;
            for (std::size_t i = 0; i + 2 < control.size(); i += 3)
                EXPECT_LE(points[std::uint32_t(i / 3)].distanceTo(xyz(control, i)), kDumpTol) << where;
            WzGeInterval range;
            WzGePoint3d start, end;
            pCurve->getInterval(range, start, end);
            EXPECT_LE(start.distanceTo(xyz(dumped(path + ".txt", "FitPoints"))), kDumpTol) << where;

            const std::vector<WzGePoint3d> pts = onlyPolyline(rec, where);
            ASSERT_GE(pts.size(), 2u) << where;
            EXPECT_LE(pts.front().distanceTo(start), 1e-9) << where;
            EXPECT_LE(pts.back().distanceTo(end), 1e-9) << where;
            const TrueCurve t = sampledCurve(*pCurve, range);
            const double covered = expectAlongCurve(pts, t, dev, 1e-7, "spline " + where);
            // The library's own point inversion agrees with the search above.
            for (std::size_t i = 0; i < pts.size(); ++i)
            {
                EXPECT_NEAR(pCurve->paramOf(pts[i]), t.param(pts[i]), 1e-6) << where << " point " << i;
            }
            EXPECT_NEAR(covered, range.length(), 1e-9 * std::max(1.0, range.length())) << where;
            counts[k] = pts.size();
        }
        EXPECT_GE(counts[1], counts[0]) << release;
    }
}

TEST_F(SimplifierDrawingsTest, PolylinesAndPolygonsKeepTheirVertices)
{
    for (const char* release : kReleases)
        for (const char* name : {"Polyline", "Polygon"})
            for (double dev : kDeviations)
            {
                const std::string where = std::string(release) + " " + name + " at " + std::to_string(dev);
                const std::string path = drawingPath(release, name);
                DrawingRecorder rec;
                WzDbObjectPtr pObject = drawAt(path + ".dwg", dev, rec);
                auto* pPline = dynamic_cast<WzDbPolyline*>(pObject.get());
                ASSERT_NE(pPline, nullptr) << where;
                const std::vector<WzGePoint3d> pts = onlyPolyline(rec, where);
                // Straight segments: exactly the vertices, the first again
                // at the end of a closed one.
                const std::uint32_t n = pPline->numVerts();
                const bool closed = dumped(path + ".txt", "Closed").at(0) != 0;
                ASSERT_EQ(pts.size(), n + (closed ? 1u : 0u)) << where;
                for (std::uint32_t i = 0; i < n; ++i)
                {
                    EXPECT_EQ(pPline->getBulgeAt(i), 0.0) << where;
                    WzGePoint2d q;
                    pPline->getPointAt(i, q);
                    EXPECT_EQ(pts[i].distanceTo(WzGePoint3d(q.x, q.y, 0)), 0.0) << where << " vertex " << i;
                }
                if (closed)
                {
                    EXPECT_EQ(pts.back().distanceTo(pts.front()), 0.0) << where;
                }
                const std::vector<double> listed = dumped(path + ".txt", "Coordinates");
                for (std::size_t i = 0; i + 1 < listed.size(); i += 2)
                    EXPECT_LE(pts[i / 2].distanceTo(WzGePoint3d(listed[i], listed[i + 1], 0)), kDumpTol) << where;
                // The dumped length and, closed, the dumped area.
                EXPECT_NEAR(pathLength(pts), dumped(path + ".txt", "Length").at(0), kDumpTol * 10) << where;
                if (closed)
                {
                    EXPECT_NEAR(std::fabs(ringArea(pts)), dumped(path + ".txt", "Area").at(0), kDumpTol * 10) << where;
                }
            }
}

TEST_F(SimplifierDrawingsTest, DonutsWithinTheDeviationOfTheirBand)
{
    for (const char* release : kReleases)
        for (double dev : kDeviations)
        {
            const std::string where = std::string(release) + " at " + std::to_string(dev);
            const std::string path = drawingPath(release, "Donut");
            const std::vector<double> xy = dumped(path + ".txt", "Coordinates");
            ASSERT_EQ(xy.size(), 4u) << where;
            const WzGePoint3d c((xy[0] + xy[2]) / 2, (xy[1] + xy[3]) / 2, 0);
            const double r = std::hypot(xy[2] - xy[0], xy[3] - xy[1]) / 2;
            DrawingRecorder rec;
            WzDbObjectPtr pObject = drawAt(path + ".dwg", dev, rec);
            auto* pPline = dynamic_cast<WzDbPolyline*>(pObject.get());
            ASSERT_NE(pPline, nullptr) << where;
            ASSERT_EQ(pPline->numVerts(), 2u) << where;
            // The band's edges lie half the width either side of the
            // centre line; these donuts were made with no width.
            double w0 = 0, w1 = 0;
            pPline->getWidthsAt(0, w0, w1);
            const double half = std::max(pPline->constantWidth(), w0) / 2;
            ASSERT_EQ(half, 0.0) << where;
            const std::vector<WzGePoint3d> ring = onlyPolyline(rec, where);
            ASSERT_GE(ring.size(), 4u) << where;
            EXPECT_TRUE(ring.front().isEqualTo(ring.back())) << where;
            const double covered = expectAlongCurve(ring, circleOf(c, r + half), dev, kDumpTol, "donut " + where);
            EXPECT_NEAR(covered, 2 * kPi, 1e-6) << where;
            EXPECT_NEAR(2 * kPi * r, dumped(path + ".txt", "Length").at(0), 1e-3) << where;
            const double area = std::fabs(ringArea(ring)), dumpedArea = dumped(path + ".txt", "Area").at(0);
            EXPECT_LE(area, dumpedArea + 1e-2) << where;
            EXPECT_GE(area, dumpedArea - dev * 2 * kPi * r) << where;
        }
}
}  // namespace simplifier_drawings_test
