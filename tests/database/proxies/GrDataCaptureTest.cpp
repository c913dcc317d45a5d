// Drawings recorded as proxy graphics and replayed: the replay makes the
// calls the direct drawing made, for meshes, shells, styled text, elliptical
// arcs, clip boundaries, images and lightweight polylines.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "database/curves/WzDbPolyline.h"
#include "database/entities/WzGrDataSaver.h"
#include "database/proxies/WzGrDataDrawer.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiImageBGRA32.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiRasterImage.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiContext.h"
#include "runtime/versions/WzDwgVersion.h"

namespace grdata_capture_test
{
std::string n6(double v)
{
    std::ostringstream s;
    s.precision(10);
    s << (std::fabs(v) < 1e-12 ? 0.0 : v);
    return s.str();
}
std::string pt(const WzGePoint3d& p) { return "(" + n6(p.x) + "," + n6(p.y) + "," + n6(p.z) + ")"; }
std::string vec(const WzGeVector3d& v) { return "(" + n6(v.x) + "," + n6(v.y) + "," + n6(v.z) + ")"; }
std::string utf8(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i) out += char(s.chars()[i] < 128 ? s.chars()[i] : '?');
    return out;
}

// Writes every call as a line of text, arrays and styles whole.
class CallLog : public WzGiDummySubEntityTraits,
                public WzGiDummyCommonDraw<WzGiWorldDraw>,
                public WzGiDummyGeometry<WzGiWorldGeometry>
{
public:
    using WzGiSubEntityTraits::addReference;
    using WzGiSubEntityTraits::releaseReference;
    using WzGiSubEntityTraits::referenceCount;

    WzGiRegenType regenType() const override { return kWzGiStandardDisplay; }
    // One object serves as traits, geometry and draw. The accessors are const but hand out mutable
    // access, hence the const_cast; direct() and replayed() create the log non-const, so writing
    // through it is well defined.
    WzGiSubEntityTraits& subEntityTraits() const override { return *const_cast<CallLog*>(this); }
    WzGiGeometry* rawGeometry() const override { return const_cast<CallLog*>(this); }
    WzGiWorldGeometry& geometry() const override { return *const_cast<CallLog*>(this); }
    WzGiContext* context() override { return &m_context; }

    // The normal and marker do not enter the line. Its form, a word and then (x,y,z) groups, is
    // parsed again by the NURBS test and matched by prefix in the lightweight polyline test, so a
    // change here must be carried there.
    void polyline(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, std::int64_t) override
    {
        std::string s = "polyline";
        for (std::uint32_t i = 0; i < n; ++i) s += " " + pt(p[i]);
        calls.push_back(s);
    }
    // The start vector is written as passed, so a replay that normalised a drawn (1,1,0) would
    // show as a difference. The sign of the sweep is kept too.
    void circularArc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d& start, double sweep,
                     std::int32_t type) override
    {
        calls.push_back("arc " + pt(c) + " " + n6(r) + " " + vec(n) + " " + vec(start) + " " + n6(sweep) + " " +
                        std::to_string(type));
    }
    // Writes the vertices of the whole polyline, whatever range from and count ask for; the range
    // itself goes in front.
    void pline(const WzGiPolyline& pl, std::uint32_t from, std::uint32_t count) override
    {
        std::string s = "pline " + std::to_string(from) + "/" + std::to_string(count) + (pl.isClosed() ? " closed" : "");
        s += " n" + vec(pl.normal()) + " e" + n6(pl.elevation()) + " w" + n6(pl.constantWidth());
        for (std::uint32_t i = 0; i < pl.numVerts(); ++i)
        {
            WzGePoint2d p;
            pl.getPointAt(i, p);
            s += " (" + n6(p.x) + "," + n6(p.y) + " b" + n6(pl.getBulgeAt(i)) + ")";
        }
        calls.push_back(s);
    }
    // The arrays carry no length, so n must be the edge count that the caller derives from the
    // topology. A null pointer gives " -" and data without arrays gives " E", which tells a replay
    // that passes empty data from one that passes none.
    static std::string edgeData(const WzGiEdgeData* p, std::size_t n)
    {
        if (!p) return " -";
        std::string s = " E";
        for (std::size_t i = 0; i < n; ++i)
        {
            if (p->colors()) s += " c" + std::to_string(p->colors()[i]);
            if (p->visibility()) s += " v" + std::to_string(p->visibility()[i]);
            if (p->selectionMarkers()) s += " m" + std::to_string(p->selectionMarkers()[i]);
        }
        return s;
    }
    static std::string faceData(const WzGiFaceData* p, std::size_t n)
    {
        if (!p) return " -";
        std::string s = " F";
        for (std::size_t i = 0; i < n; ++i)
        {
            if (p->colors()) s += " c" + std::to_string(p->colors()[i]);
            if (p->normals()) s += " n" + vec(p->normals()[i]);
            if (p->visibility()) s += " v" + std::to_string(p->visibility()[i]);
        }
        return s;
    }
    static std::string vertexData(const WzGiVertexData* p, std::size_t n)
    {
        if (!p) return " -";
        std::string s = " V o" + std::to_string(p->orientationFlag());
        for (std::size_t i = 0; p->normals() && i < n; ++i) s += " " + vec(p->normals()[i]);
        return s;
    }
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* p, const WzGiEdgeData* pEdges,
              const WzGiFaceData* pFaces, const WzGiVertexData* pVertices) override
    {
        std::string s = "mesh " + std::to_string(rows) + "x" + std::to_string(columns);
        for (std::uint32_t i = 0; i < rows * columns; ++i) s += " " + pt(p[i]);
        // Edges along the rows plus edges along the columns: a 2 x 3 mesh has 2 * 2 + 3 * 1 = 7
        // edges and 1 * 2 = 2 faces, the lengths of the arrays the first test passes. Rows and
        // columns must be at least 1, or the unsigned subtraction wraps.
        const std::size_t edges = rows * (columns - 1) + columns * (rows - 1), faces = (rows - 1) * (columns - 1);
        calls.push_back(s + edgeData(pEdges, edges) + faceData(pFaces, faces) + vertexData(pVertices, rows * columns));
    }
    void shell(std::uint32_t nv, const WzGePoint3d* p, std::uint32_t nl, const std::int32_t* list,
               const WzGiEdgeData* pEdges, const WzGiFaceData* pFaces, const WzGiVertexData* pVertices) override
    {
        std::string s = "shell " + std::to_string(nv);
        for (std::uint32_t i = 0; i < nv; ++i) s += " " + pt(p[i]);
        s += " |";
        std::size_t edges = 0, faces = 0;
        for (std::uint32_t i = 0; i < nl; ++i) s += " " + std::to_string(list[i]);
        // A loop starts with its vertex count, negative for a hole, so the step is the magnitude
        // plus one. The first test's list of 13 is entered at 0, 5 and 9, which gives 4 + 3 + 3 =
        // 10 edges but 2 faces, as a hole adds no face.
        for (std::uint32_t i = 0; i < nl; i += std::uint32_t(std::abs(list[i])) + 1)
        {
            edges += std::size_t(std::abs(list[i]));
            faces += list[i] > 0 ? 1 : 0;
        }
        calls.push_back(s + edgeData(pEdges, edges) + faceData(pFaces, faces) + vertexData(pVertices, nv));
    }
    void text(const WzGePoint3d& p, const WzGeVector3d& n, const WzGeVector3d& d, const char16_t* pMsg,
              std::int32_t length, bool raw, const WzGiTextStyle& st) override
    {
        // A negative length means the text runs to its terminator. Resolving it here logs the
        // characters drawn, so a replay may pass an explicit length where the script passed -1.
        const WzString msg = length < 0 ? WzString(pMsg) : WzString(pMsg, length);
        calls.push_back("styledtext " + pt(p) + vec(n) + vec(d) + " [" + utf8(msg) + "] " + (raw ? "raw " : "") +
                        n6(st.textSize()) + " " + n6(st.xScale()) + " " + n6(st.obliquingAngle()) + " " +
                        n6(st.trackingPercent()) + " b" + std::to_string(st.isBackward()) + " u" +
                        std::to_string(st.isUpsideDown()) + " v" + std::to_string(st.isVertical()) + " _" +
                        std::to_string(st.isUnderlined()) + " ^" + std::to_string(st.isOverlined()) + " f[" +
                        utf8(st.fileName()) + "] g[" + utf8(st.bigFontFileName()) + "]");
    }
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d*, std::int32_t type) override
    {
        // Compared by points: the record keeps the curve, not its axes' form.
        std::string s = "ellipse " + std::to_string(type);
        // Five points from the start angle to the end angle, both included; for 0.5 to 4.0 the
        // step is 0.875. The order of the points also compares the direction of travel.
        for (int i = 0; i <= 4; ++i)
        {
            const double a = arc.startAng() + (arc.endAng() - arc.startAng()) * i / 4.0;
            const WzGePoint3d q = arc.center() + arc.majorAxis() * (arc.majorRadius() * std::cos(a)) +
                                  arc.minorAxis() * (arc.minorRadius() * std::sin(a));
            s += " " + pt(q);
        }
        calls.push_back(s);
    }
    void pushClipBoundary(WzGiClipBoundary* b) override
    {
        std::string s = "pushclip " + vec(b->m_vNormal) + pt(b->m_ptPoint);
        for (std::uint32_t i = 0; i < b->m_Points.length(); ++i)
            s += " (" + n6(b->m_Points[i].x) + "," + n6(b->m_Points[i].y) + ")";
        // One element stands for each matrix: the x translation of the first and the y translation
        // of the second, which the first test sets to 7 and -3.
        s += " " + n6(b->m_xToClipSpace(0, 3)) + " " + n6(b->m_xInverseBlockRefXForm(1, 3)) + " " +
             std::to_string(b->m_bClippingFront) + std::to_string(b->m_bClippingBack) + " " + n6(b->m_dFrontClipZ) +
             " " + n6(b->m_dBackClipZ) + " " + std::to_string(b->m_bDrawBoundary);
        calls.push_back(s);
    }
    void popClipBoundary() override { calls.push_back("popclip"); }
    // An image comes back as a drawable holding it; the direct drawing's
    // image call is logged alike.
    void image(const WzGiImageBGRA32& img, const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
               std::int32_t transparency) override
    {
        std::string s = "image " + std::to_string(img.width()) + "x" + std::to_string(img.height()) + " " + pt(origin) +
                        vec(u) + vec(v) + " t" + std::to_string(transparency);
        for (std::uint32_t i = 0; i < img.width() * img.height(); ++i) s += " " + std::to_string(img.image()[i].value);
        calls.push_back(s);
    }
    void draw(WzGiDrawable*) override { calls.push_back("draw"); }
    // Kept out of the log, so extents passed during a replay do not count as a difference from the
    // direct drawing.
    void setExtents(const WzGeExtents3d&) override {}

    // Lines in call order. The tests compare whole vectors, so a missing, extra or reordered call
    // fails as much as a changed value.
    std::vector<std::string> calls;
    WzStaticRxObject<WzGiContext> m_context;
};

// Turns a script into a drawable, which is what the saver takes. record() keeps it on the stack,
// so the reference calls do nothing and the count stays 1. It is not persistent and has a null id,
// so it stands for no database object.
class ScriptedDrawable : public WzGiDrawable
{
public:
    explicit ScriptedDrawable(std::function<void(WzGiWorldDraw*)> script) : m_script(std::move(script)) {}
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        m_script(pWd);
        return true;
    }

private:
    std::function<void(WzGiWorldDraw*)> m_script;
};

// Returns the bytes the saver wrote for the script. An error thrown on the way passes through to
// the caller, which the last test depends on.
std::vector<std::uint8_t> record(const std::function<void(WzGiWorldDraw*)>& script, int version)
{
    WzStaticRxObject<WzGrDataSaver> saver;
    WzArray<std::uint8_t> block;
    // Eight bytes are laid down first because the first record starts at offset 8. The saver is
    // given the block by pointer and puts its records behind them.
    for (int i = 0; i < 8; ++i) block.append(0);
    saver.prepare(&block, nullptr, version);
    ScriptedDrawable drawable(script);
    saver.draw(&drawable);
    return std::vector<std::uint8_t>(block.asArrayPtr(), block.asArrayPtr() + block.length());
}

std::vector<std::string> direct(const std::function<void(WzGiWorldDraw*)>& script)
{
    WzStaticRxObject<CallLog> log;
    script(&log);
    return log.calls;
}

// Replays without a database. The result of draw() is checked with EXPECT, so a failure is
// reported but the calls gathered so far are still returned for comparison.
std::vector<std::string> replayed(const std::vector<std::uint8_t>& bytes, bool* pDamaged = nullptr)
{
    WzStaticRxObject<CallLog> log;
    GrDataDrawer drawer(bytes.data(), std::uint32_t(bytes.size()), nullptr);
    EXPECT_TRUE(drawer.draw(&log));
    if (pDamaged) *pDamaged = drawer.damaged();
    return log.calls;
}

using GrDataCaptureTest = DwgLoadFixture;

TEST_F(GrDataCaptureTest, RecordedPrimitivesReplayAsDrawn)
{
    // A 2 x 3 mesh with edge colours and face normals, a shell with a hole
    // and per-face visibility, vertex normals and an orientation.
    const WzGePoint3d grid[6] = {{0, 0, 0}, {1, 0, 0.5}, {2, 0, 0}, {0, 1, 0}, {1, 1, -0.5}, {2, 1, 0}};
    const std::int16_t edgeColors[7] = {1, 2, 3, 4, 5, 6, 7};
    const WzGeVector3d faceNormals[2] = {{0, 0, 1}, {0, 0.6, 0.8}};
    WzGiEdgeData meshEdges;
    meshEdges.setColors(edgeColors);
    WzGiFaceData meshFaces;
    meshFaces.setNormals(faceNormals);
    const WzGePoint3d box[7] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}};
    // A square of vertices 0 to 3, a triangular hole of 4 to 6 marked by -3, then a second face
    // over 0, 1 and 2. Two visibility values and ten markers therefore serve this list.
    const std::int32_t faces[13] = {4, 0, 1, 2, 3, -3, 4, 5, 6, 3, 0, 1, 2};
    const std::uint8_t faceVisible[2] = {1, 0};
    const std::int64_t edgeMarkers[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    WzGiFaceData shellFaces;
    shellFaces.setVisibility(faceVisible);
    WzGiEdgeData shellEdges;
    shellEdges.setSelectionMarkers(edgeMarkers);
    WzGeVector3d vertexNormals[7];
    for (WzGeVector3d& v : vertexNormals) v = WzGeVector3d(0, 0, 1);
    WzGiVertexData shellVertices;
    shellVertices.setNormals(vertexNormals);
    shellVertices.setOrientationFlag(1);
    // An obliqued, underlined, tracked style with a big font.
    WzGiTextStyle style;
    style.setTextSize(2.5);
    style.setXScale(0.8);
    style.setObliquingAngle(0.25);
    style.setTrackingPercent(1.5);
    style.setUnderlined(true);
    style.setBackward(true);
    style.setFileName(WzString(u"romans.shx"));
    style.setBigFontFileName(WzString(u"bigfont.shx"));
    // Drawn twice: raw up to its terminator, then cut to its first three characters, which end in
    // the brace. Both must come back character for character.
    const std::u16string message = u"A {b} 100%%";
    // An elliptical arc in a tilted plane.
    const WzGeVector3d normal = WzGeVector3d(0, -1, 1) / std::sqrt(2.0);
    // The turn by 0.7 about the normal keeps the axis in the plane but moves it off perpVector's
    // default, so an arc rebuilt from the normal alone would give other points. The cross product
    // below puts the minor axis at right angles to both.
    WzGeVector3d major = normal.perpVector();
    major.rotateBy(0.7, normal);
    const WzGeEllipArc3d ellipse(WzGePoint3d(5, 5, 1), major, normal.crossProduct(major), 3.0, 1.25, 0.5, 4.0);
    WzGiClipBoundary clip;
    clip.m_vNormal = WzGeVector3d(0, 0, 1);
    clip.m_ptPoint = WzGePoint3d(1, 2, 3);
    clip.m_Points.append(WzGePoint2d(0, 0));
    clip.m_Points.append(WzGePoint2d(10, 0));
    clip.m_Points.append(WzGePoint2d(10, 5));
    // The matrices shift along different axes and the clip depths below differ, so fields swapped
    // in the record would show in the log.
    clip.m_xToClipSpace = WzGeMatrix3d::translation(WzGeVector3d(7, 0, 0));
    clip.m_xInverseBlockRefXForm = WzGeMatrix3d::translation(WzGeVector3d(0, -3, 0));
    clip.m_bClippingFront = true;
    clip.m_dFrontClipZ = 2.0;
    clip.m_dBackClipZ = -1.0;
    clip.m_bDrawBoundary = true;

    // Captures by reference and runs twice per version, into the saver and into the log, so it
    // must leave its data unchanged. The arc sits between clip push and pop to show that their
    // order survives.
    const auto script = [&](WzGiWorldDraw* pWd) {
        WzGiWorldGeometry& g = pWd->geometry();
        g.mesh(2, 3, grid, &meshEdges, &meshFaces, nullptr);
        g.shell(7, box, 13, faces, &shellEdges, &shellFaces, &shellVertices);
        g.text(WzGePoint3d(1, 2, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), message.c_str(), -1, true, style);
        g.text(WzGePoint3d(1, 2, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), message.c_str(), 3, false, style);
        g.ellipArc(ellipse, nullptr, 0);
        g.pushClipBoundary(&clip);
        g.circularArc(WzGePoint3d(0, 0, 0), 2.0, WzGeVector3d(0, 0, 1), WzGeVector3d(1, 1, 0), -1.0, 2);
        g.popClipBoundary();
    };
    for (const int version : {dwgCode(WzDwgVersion::AC1015), dwgCode(WzDwgVersion::AC1032)})
    {
        SCOPED_TRACE(version);
        // Starts true, so the check below passes only if the drawer reported an undamaged stream.
        bool damaged = true;
        const std::vector<std::uint8_t> bytes = record(script, version);
        const std::vector<std::string> expected = direct(script);
        const std::vector<std::string> got = replayed(bytes, &damaged);
        EXPECT_FALSE(damaged);
        EXPECT_EQ(got, expected);
    }
}

TEST_F(GrDataCaptureTest, LightweightPolylinesReplayWhole)
{
    // A bulge belongs to the segment that starts at its vertex. Vertices 1 and 3 have one, so 1 to
    // 2 and the closing 3 to 0 are arcs, while 0 to 1 and 2 to 3 are straight.
    const WzSmartPtr<WzDbPolyline> pPolyline = WzDbPolyline::createObject();
    pPolyline->addVertexAt(0, WzGePoint2d(0, 0), 0.0, 0.0, 0.0);
    pPolyline->addVertexAt(1, WzGePoint2d(3, 0), 0.5, 0.0, 0.0);
    pPolyline->addVertexAt(2, WzGePoint2d(3, 2), 0.0, 0.0, 0.0);
    pPolyline->addVertexAt(3, WzGePoint2d(-1, 2.5), -1.0, 0.0, 0.0);
    pPolyline->setClosed(true);
    pPolyline->setElevation(4.0);
    pPolyline->setNormal(WzGeVector3d(0, 0.6, 0.8));
    const auto script = [&](WzGiWorldDraw* pWd) { pPolyline->worldDraw(pWd); };
    const std::vector<std::string> expected = direct(script);
    // The direct drawing must be a single pline call, or equality with it would not show that the
    // polyline was kept whole.
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_EQ(expected[0].rfind("pline", 0), 0u);
    // Newer versions keep it whole; older ones its segments.
    bool damaged = true;
    EXPECT_EQ(replayed(record(script, dwgCode(WzDwgVersion::AC1015)), &damaged), expected);
    EXPECT_FALSE(damaged);
    const std::vector<std::string> older = replayed(record(script, dwgCode(WzDwgVersion::AC1014)), &damaged);
    EXPECT_FALSE(damaged);
    // Two arcs and two straight runs (the closing one included).
    std::size_t arcs = 0, lines = 0;
    for (const std::string& call : older)
    {
        arcs += call.rfind("arc ", 0) == 0 ? 1 : 0;
        lines += call.rfind("polyline ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(arcs, 2u);
    EXPECT_EQ(lines, 2u);
}

TEST_F(GrDataCaptureTest, ImagesReplayTheirPixelsAsADrawable)
{
    const WzGiPixelBGRA32 pixels[6] = {{0x11223344u}, {0x55667788u}, {0x99AABBCCu},
                                      {0xDDEEFF00u}, {0x01020304u}, {0xFFFFFFFFu}};
    const WzGiImageBGRA32 image(3, 2, pixels);
    const auto script = [&](WzGiWorldDraw* pWd) {
        pWd->geometry().image(image, WzGePoint3d(1, 1, 0), WzGeVector3d(0.5, 0, 0), WzGeVector3d(0, 0.25, 0), 1);
    };
    bool damaged = true;
    const std::vector<std::string> got = replayed(record(script, dwgCode(WzDwgVersion::AC1032)), &damaged);
    EXPECT_FALSE(damaged);
    // The stored image is handed on as a drawable that shows it.
    EXPECT_EQ(got, std::vector<std::string>{"draw"});
    // Its record holds width, height, pixels, origin, the whole u and v,
    // the transparency mode.
    const std::vector<std::uint8_t> bytes = record(script, dwgCode(WzDwgVersion::AC1032));
    // The terms are the bytes before the first record, its size and type, width and height, six
    // pixels, nine doubles, and the mode: 124 in total. Asserted first because the reads below
    // reach byte 47.
    ASSERT_GE(bytes.size(), 8u + 8u + 8u + 24u + 72u + 4u);
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
               std::uint32_t(bytes[at + 3]) << 24;
    };
    // The size counts the record from its own first byte, head included, so with a single record
    // it equals the block less the leading eight bytes.
    EXPECT_EQ(u32(8), bytes.size() - 8);
    EXPECT_EQ(u32(12), 42u);
    EXPECT_EQ(u32(16), 3u);
    EXPECT_EQ(u32(20), 2u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(u32(24 + 4 * i), pixels[i].value);
}

TEST_F(GrDataCaptureTest, NurbsCurvesAreRecordedThroughTheirSamples)
{
    WzArray<WzGePoint3d> controls;
    controls.append(WzGePoint3d(0, 0, 0));
    controls.append(WzGePoint3d(1, 2, 0));
    controls.append(WzGePoint3d(3, 2, 0));
    controls.append(WzGePoint3d(4, 0, 0));
    WzArray<double> knots;
    // Four controls of degree 3 need 4 + 3 + 1 = 8 knots. Repeating the end values four times
    // makes the curve pass through the first and last control, which the end point checks rely on.
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) knots.append(k);
    const WzGeNurbCurve3d curve(3, WzGeKnotVector(knots), controls, false);
    const auto script = [&](WzGiWorldDraw* pWd) { pWd->geometry().nurbs(curve); };
    bool damaged = true;
    const std::vector<std::string> got = replayed(record(script, dwgCode(WzDwgVersion::AC1032)), &damaged);
    EXPECT_FALSE(damaged);
    ASSERT_EQ(got.size(), 1u);
    // 25 samples from the first control point to the last, all on the curve.
    std::istringstream in(got[0]);
    std::string word;
    in >> word;
    std::vector<WzGePoint3d> points;
    char c;
    // A group is read as bracket, x, comma, y, comma, z, bracket, with spaces skipped. The loop
    // ends when no further bracket follows, so a line of another form yields too few points and
    // fails the count.
    double x, y, z;
    while (in >> c >> x >> c >> y >> c >> z >> c) points.emplace_back(x, y, z);
    ASSERT_EQ(points.size(), 25u);
    // The tolerance suits the logged text: at ten digits a coordinate between 1 and 10 is rounded
    // by at most 5e-10.
    EXPECT_NEAR(points.front().distanceTo(WzGePoint3d(0, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(points.back().distanceTo(WzGePoint3d(4, 0, 0)), 0.0, 1e-9);
    for (const WzGePoint3d& p : points)
    {
        // The Bezier curve of these controls has the height 6t(1 - t),
        // never above 1.5.
        EXPECT_LE(p.y, 1.5 + 1e-9);
        EXPECT_GE(p.y, -1e-9);
    }
}

TEST_F(GrDataCaptureTest, RecordsPastTheirFieldsFailTheCapture)
{
    // A mesh whose points would pass 2^31 bytes is refused before anything
    // is written; nothing is read from the (absent) points.
    const WzGePoint3d one(0, 0, 0);
    // 10^10 points of 24 bytes lie far beyond the limit. The point count alone does not fit in 32
    // bits and would wrap to 1410065408.
    const auto script = [&](WzGiWorldDraw* pWd) { pWd->geometry().mesh(100000, 100000, &one, nullptr, nullptr, nullptr); };
    try
    {
        // The returned bytes do not matter, only the throw. An exception of a type other than
        // WzError leaves the test and fails it as well.
        record(script, dwgCode(WzDwgVersion::AC1032));
        FAIL() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidInput);
    }
}
} // namespace grdata_capture_test
