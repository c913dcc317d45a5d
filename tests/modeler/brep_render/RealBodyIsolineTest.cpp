// Isolines of the surfaces of 2004/Surface.dxf, drawn through the renderer
// into a recording context at ISOLINES 4 and at the surfaces' own counts
// (groups 71 and 72 of their surface records): every point lies on the
// surface of the face its marker names, and inside that face's loops in
// (u, v): as plain polygons where the surface is closed in neither direction
// (the lofted spline faces and the plane), and for every face, the cones'
// and tori's too, by the seam-aware test of the B-rep's loops; the lofted
// surface drawn at its own
// counts meets the polylines of its proxy graphics (decoded by ezdxf,
// acis/fixtures/2004_Surface_34D.proxy); the plane surface draws none in
// mode 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepFaceTraverser.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrFaceLoopTraverser.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep_render/BrepRenderFixture.h"
#include "modeler/brep_render/FaceDomainSupport.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"

namespace real_body_isoline_test
{
using namespace acistest;
using brep_render_test::LogDraw;

// Asked for by the suite's set-up, not at start-up: only there does a missing
// folder turn the suite's tests into skips.
std::string drawingPath() { return std::string(WZ_TESTDATA) + "/drawings/2004/Surface.dxf"; }

struct Segment2d
{
    double x0, y0, x1, y1;
};

// One face: its adapter, and its loops in (u, v) as a set of segments
// (edges sampled finely and inverted through the adapter). The even-odd
// test below does not depend on the segments' order or direction.
struct FaceInfo
{
    std::unique_ptr<wrSurface> adapter;
    std::vector<Segment2d> boundary;
    bool open = false; // neither direction periodic: the (u, v) loops are plain polygons
    face_domain::FaceDomain domain; // seam-aware, for every face
};

struct SurfaceModel
{
    std::string type, handle;
    std::int32_t countU = 0, countV = 0;
    std::unique_ptr<ACIS::File> acis;
    std::unique_ptr<WzBrBrep> brep;
    std::vector<FaceInfo> faces;
    double size = 1.0;
};

// Groups 71 and 72 of each surface record's AcDbSurface data, by handle,
// read from the DXF text.
std::map<std::string, std::pair<std::int32_t, std::int32_t>> surfaceCounts(const std::string& path)
{
    std::map<std::string, std::pair<std::int32_t, std::int32_t>> out;
    std::ifstream in(path);
    std::string code, value, handle;
    bool inSurface = false, inEntity = false;
    const auto trim = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
        const auto b = s.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b);
    };
    while (std::getline(in, code) && std::getline(in, value))
    {
        code = trim(code);
        value = trim(value);
        if (code == "0")
        {
            inEntity = value.size() > 7 && value.compare(value.size() - 7, 7, "SURFACE") == 0;
            inSurface = false;
        }
        else if (inEntity && code == "5") handle = value;
        else if (inEntity && code == "100") inSurface = value == "AcDbSurface";
        else if (inSurface && code == "71") out[handle].first = std::stoi(value);
        else if (inSurface && code == "72") out[handle].second = std::stoi(value);
    }
    return out;
}

double distanceToSegment(const WzGePoint3d& p, const WzGePoint3d& a, const WzGePoint3d& b)
{
    const WzGeVector3d ab = b - a;
    const double len2 = ab.dotProduct(ab);
    const double t = len2 > 0 ? std::clamp((p - a).dotProduct(ab) / len2, 0.0, 1.0) : 0.0;
    return p.distanceTo(a + ab * t);
}

bool insideSegments(const std::vector<Segment2d>& segments, double x, double y)
{
    bool in = false;
    for (const Segment2d& s : segments)
        if ((s.y0 > y) != (s.y1 > y) && x < (s.x1 - s.x0) * (y - s.y0) / (s.y1 - s.y0) + s.x0) in = !in;
    return in;
}

void readFaces(SurfaceModel& m)
{
    WzBrBrepFaceTraverser faces;
    ASSERT_EQ(faces.setBrep(*m.brep), kWzBrOk);
    WzGePoint3d lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (; !faces.done(); faces.next())
    {
        WzBrFace face;
        faces.getFace(face);
        FaceInfo info;
        info.adapter.reset(createWrSurface(face));
        if (info.adapter)
        {
            info.adapter->orientToSurface = face.getOrientToSurface();
            const WzGeSurface& s = info.adapter->geSurface();
            info.open = !s.isClosedInU() && !s.isClosedInV();
            info.domain = face_domain::faceDomain(face, *info.adapter);
            WzBrFaceLoopTraverser loops;
            if (loops.setFace(face) == kWzBrOk)
                for (; !loops.done(); loops.next())
                {
                    WzBrLoop loop;
                    loops.getLoop(loop);
                    WzBrLoopEdgeTraverser walk;
                    if (walk.setLoop(loop) != kWzBrOk) continue;
                    for (; !walk.done(); walk.next())
                    {
                        WzBrEdge edge;
                        walk.getEdge(edge);
                        const std::unique_ptr<WzGeCurve3d> curve(edge.getCurve());
                        if (!curve) continue;
                        WzGeInterval range;
                        curve->getInterval(range);
                        if (!range.isBounded()) continue;
                        constexpr int kSamples = 400;
                        WzGePoint2d prev;
                        for (int k = 0; k <= kSamples; ++k)
                        {
                            const WzGePoint3d p =
                                curve->evalPoint(range.lowerBound() + range.length() * k / double(kSamples));
                            lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                            hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
                            const WzGePoint2d uv = info.adapter->paramOfPoint(p, 0.0);
                            if (k > 0) info.boundary.push_back({prev.x, prev.y, uv.x, uv.y});
                            prev = uv;
                        }
                    }
                }
        }
        m.faces.push_back(std::move(info));
    }
    m.size = std::max(lo.distanceTo(hi), 1e-9);
}

// The surfaces of the drawing, read once for the suite.
class RealBodyIsolineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        models = new std::vector<SurfaceModel>;
        const std::string drawing = drawingPath();
        const auto counts = surfaceCounts(drawing);
        for (DxfModel& d : satModelsOfDxf(drawing))
        {
            if (d.type.find("SURFACE") == std::string::npos) continue;
            SurfaceModel m;
            m.type = d.type;
            m.handle = d.handle;
            const auto c = counts.find(d.handle);
            if (c != counts.end()) std::tie(m.countU, m.countV) = c->second;
            m.acis = std::make_unique<ACIS::File>();
            if (!readModel(*m.acis, d.sat)) continue;
            m.brep = std::make_unique<WzBrBrep>();
            m.brep->setImplementation(&m.acis->brepFile());
            readFaces(m);
            models->push_back(std::move(m));
        }
    }
    static void TearDownTestSuite()
    {
        delete models;
        models = nullptr;
    }
    static const SurfaceModel* model(const std::string& type)
    {
        for (const SurfaceModel& m : *models)
            if (m.type == type) return &m;
        return nullptr;
    }
    static std::vector<SurfaceModel>* models;
};
std::vector<SurfaceModel>* RealBodyIsolineTest::models = nullptr;

struct Isoline
{
    std::int64_t marker;
    std::vector<WzGePoint3d> points;
};

// The isolines a mode draws: polylines, arcs and circles through three
// points, and arcs by centre, of which the log keeps the start point only.
std::vector<Isoline> drawIsolines(const SurfaceModel& m, std::uint32_t mode, std::uint32_t isolines,
                                  const std::int32_t* pCounts)
{
    WzBrepRendererImpl renderer;
    renderer.setBrep(m.brep.get());
    LogDraw draw;
    draw.isolines = isolines;
    EXPECT_TRUE(renderer.draw(&draw, mode, pCounts));
    std::vector<Isoline> out;
    for (const auto& c : draw.geometry_.calls)
    {
        if (c.what == "push" || c.what == "pop") continue;
        if (c.what == "arcByCenter")
        {
            out.push_back({c.marker, {c.points.at(1)}});
            continue;
        }
        EXPECT_TRUE(c.what == "polyline" || c.what == "arc" || c.what == "circle3") << c.what;
        out.push_back({c.marker, c.points});
    }
    return out;
}

TEST_F(RealBodyIsolineTest, CurvedSurfacesDrawIsolinesOnTheirFacesAndInsideTheirLoops)
{
    const std::map<std::string, std::size_t> kFaces = {
        {"EXTRUDEDSURFACE", 1}, {"SWEPTSURFACE", 4}, {"REVOLVEDSURFACE", 4}, {"LOFTEDSURFACE", 4}};
    int checked = 0;
    for (const SurfaceModel& m : *models)
    {
        const auto expected = kFaces.find(m.type);
        if (expected == kFaces.end()) continue;
        ++checked;
        ASSERT_EQ(m.faces.size(), expected->second) << m.type;
        EXPECT_EQ(m.countU, 6) << m.type;
        EXPECT_EQ(m.countV, 6) << m.type;
        const std::int32_t own[2] = {m.countU, m.countV};
        struct Draw
        {
            const char* what;
            std::uint32_t mode, isolines;
            const std::int32_t* pCounts;
        };
        for (const Draw& d : {Draw{"ISOLINES 4", 1, 4, nullptr}, Draw{"own counts", 0x10, 4, own}})
        {
            SCOPED_TRACE(m.type + " " + d.what);
            const std::vector<Isoline> lines = drawIsolines(m, d.mode, d.isolines, d.pCounts);
            std::vector<int> perFace(m.faces.size(), 0);
            for (const Isoline& line : lines)
            {
                ASSERT_GE(line.marker, 5);
                ASSERT_EQ((line.marker - 1) % 4, 0);
                const std::size_t face = std::size_t((line.marker - 1) / 4 - 1);
                ASSERT_LT(face, m.faces.size());
                ++perFace[face];
                const FaceInfo& info = m.faces[face];
                ASSERT_TRUE(info.adapter);
                for (const WzGePoint3d& p : line.points)
                {
                    const WzGePoint2d uv = info.adapter->paramOfPoint(p, 0.0);
                    ASSERT_FALSE(isNoParam(uv));
                    EXPECT_LT(info.adapter->geSurface().evalPoint(uv).distanceTo(p), 1e-6 * m.size)
                        << "face " << face;
                    // Inside the face's loops, seams and poles taken as they
                    // are, or on them within the chord of their samples.
                    EXPECT_TRUE(info.domain.classify(uv) >= 0 || info.domain.distanceToEdges(p) < 1e-4 * m.size)
                        << "face " << face << " (" << uv.x << ", " << uv.y << ") at "
                        << info.domain.distanceToEdges(p) / m.size << " of the size from its edges";
                    if (!info.open) continue;
                    // Inside the loops, or on them within a hair of the face.
                    const double e = 1e-6;
                    const bool in = insideSegments(info.boundary, uv.x, uv.y) ||
                                    insideSegments(info.boundary, uv.x + e, uv.y + e) ||
                                    insideSegments(info.boundary, uv.x - e, uv.y - e) ||
                                    insideSegments(info.boundary, uv.x + e, uv.y - e) ||
                                    insideSegments(info.boundary, uv.x - e, uv.y + e);
                    EXPECT_TRUE(in) << "face " << face << " (" << uv.x << ", " << uv.y << ")";
                }
            }
            // Narrow faces may lie between two grid lines; the lofted faces span
            // their whole domain and each get lines in both directions.
            EXPECT_GT(lines.size(), 0u);
            if (m.type == "LOFTEDSURFACE")
            {
                for (std::size_t f = 0; f < perFace.size(); ++f)
                    EXPECT_GE(perFace[f], d.mode == 1 ? 8 : 12) << "face " << f;
            }
        }
    }
    EXPECT_EQ(checked, 4);
}

TEST_F(RealBodyIsolineTest, LoftedSurfaceAtItsOwnCountsMeetsItsProxyGraphics)
{
    const SurfaceModel* pLoft = model("LOFTEDSURFACE");
    ASSERT_NE(pLoft, nullptr);
    ASSERT_EQ(pLoft->handle, "34D");
    std::vector<std::vector<WzGePoint3d>> proxy;
    std::ifstream in(std::string(WZ_SOURCE_DIR) + "/tests/modeler/acis/fixtures/2004_Surface_34D.proxy");
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream values(line);
        std::vector<WzGePoint3d> points;
        for (double x, y, z; values >> x >> y >> z;) points.emplace_back(x, y, z);
        if (points.size() > 1) proxy.push_back(points);
    }
    ASSERT_EQ(proxy.size(), 60u);
    const std::int32_t own[2] = {pLoft->countU, pLoft->countV};
    std::vector<std::vector<WzGePoint3d>> ours;
    for (const Isoline& line : drawIsolines(*pLoft, 0x10, 4, own))
        if (line.points.size() > 1) ours.push_back(line.points);
    ASSERT_FALSE(ours.empty());

    // Both sets sampled evenly along their polylines; a sample counts when it
    // lies within 2 pixels of the other set at 800 pixels across the surface.
    const double tol = 2.0 / 800.0 * pLoft->size;
    const auto samples = [&](const std::vector<std::vector<WzGePoint3d>>& lines) {
        std::vector<WzGePoint3d> out;
        for (const auto& l : lines)
            for (std::size_t i = 1; i < l.size(); ++i)
            {
                const int n = std::max(1, int(std::ceil(l[i - 1].distanceTo(l[i]) / (tol / 2))));
                for (int k = 0; k < n; ++k) out.push_back(l[i - 1] + (l[i] - l[i - 1]) * (double(k) / n));
            }
        return out;
    };
    const auto near = [&](const WzGePoint3d& p, const std::vector<std::vector<WzGePoint3d>>& lines) {
        for (const auto& l : lines)
            for (std::size_t i = 1; i < l.size(); ++i)
                if (distanceToSegment(p, l[i - 1], l[i]) <= tol) return true;
        return false;
    };
    const auto fraction = [&](const std::vector<WzGePoint3d>& points, const std::vector<std::vector<WzGePoint3d>>& to) {
        std::size_t hit = 0;
        for (const WzGePoint3d& p : points) hit += near(p, to);
        return points.empty() ? 0.0 : double(hit) / double(points.size());
    };
    const double precision = fraction(samples(ours), proxy);
    const double recall = fraction(samples(proxy), ours);
    const double f1 = precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0.0;
    EXPECT_GE(f1, 0.9) << "precision " << precision << " recall " << recall;
}

TEST_F(RealBodyIsolineTest, ThePlaneSurfaceDrawsNoneInMode1AndStrokesInsideItsCircle)
{
    const SurfaceModel* pPlane = model("PLANESURFACE");
    ASSERT_NE(pPlane, nullptr);
    EXPECT_TRUE(drawIsolines(*pPlane, 1, 4, nullptr).empty());
    const std::int32_t own[2] = {pPlane->countU, pPlane->countV};
    const std::vector<Isoline> strokes = drawIsolines(*pPlane, 0x10, 4, own);
    ASSERT_FALSE(strokes.empty());
    ASSERT_EQ(pPlane->faces.size(), 1u);
    const FaceInfo& face = pPlane->faces[0];
    ASSERT_TRUE(face.open);
    for (const Isoline& s : strokes)
    {
        EXPECT_EQ(s.marker, 5);
        for (const WzGePoint3d& p : s.points)
        {
            const WzGePoint2d uv = face.adapter->paramOfPoint(p, 0.0);
            const double e = 1e-6 * pPlane->size;
            EXPECT_TRUE(insideSegments(face.boundary, uv.x, uv.y) || insideSegments(face.boundary, uv.x + e, uv.y) ||
                        insideSegments(face.boundary, uv.x - e, uv.y) || insideSegments(face.boundary, uv.x, uv.y + e) ||
                        insideSegments(face.boundary, uv.x, uv.y - e))
                << "(" << uv.x << ", " << uv.y << ")";
        }
    }
}
} // namespace real_body_isoline_test

