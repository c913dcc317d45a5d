// The section entity: defaults, the vertex rules (repeats, reversals,
// collinear points, the back line in each viewing side), the derived normal,
// heights and vertex bounds, filing through DWG and DXF with the back line a
// read adds, hostile vertex counts, world draw (segments and markers per
// state, Defpoints), the indicator band and its alpha, the visual style
// name, transforms, and the section of LiveSection1 read alike from both
// files.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/meshes/WzGiSectionGeometryManager.h"
#include "database/sections/WzDbSection.h"
#include "database/sections/WzDbSectionManager.h"
#include "database/sections/WzDbSectionSettings.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/values/WzResBuf.h"
#include "tests/database/CommonDataFixture.h"
#include "tests/database/RecordingDraw.h"

namespace section_test
{
using common_data_test::KindDwgFiler;
using wztest::narrow;
using wztest::thrownCode;

// Hands out the implementation record behind a section, so the tests can check stored fields and
// write values past the setters and their checks. The cast is a static one with no type test: pass
// nothing but a section. The reference belongs to the object and must not be used once the section
// is gone.
WzDbSectionImpl& sectionOf(const WzDbObject* p) { return *static_cast<WzDbSectionImpl*>(WzDbObjectImpl::getImpl(p)); }

// Builds the WzArray that setVertices takes, so that test cases can spell their points as brace
// lists.
WzArray<WzGePoint3d> points(std::initializer_list<WzGePoint3d> list)
{
    WzArray<WzGePoint3d> out;
    for (const WzGePoint3d& p : list) out.append(p);
    return out;
}

// Renders points as text for comparison and failure messages. Six significant digits hide rounding
// noise, so 9.9999999 prints as 10, but a negative zero prints as -0 and would not match an
// expected 0.
std::string pointsText(const WzArray<WzGePoint3d>& list)
{
    std::string out;
    // Room for the longest case: a %.6g number takes at most 13 characters, as in -1.23457e-308,
    // so three with brackets and commas need 43 plus the terminator.
    char buffer[96];
    for (const WzGePoint3d& p : list)
    {
        std::snprintf(buffer, sizeof buffer, "(%.6g,%.6g,%.6g)", p.x, p.y, p.z);
        out += buffer;
    }
    return out;
}

// Logs the markers and segments in order.
class MarkerTraits : public draw_test::RecordingTraits
{
public:
    // The four overrides write to the log without calling the base class. Layer changes are not
    // overridden, so they stay out of the log and are checked through the base's layerSets and
    // layer.
    void setSelectionMarker(std::int64_t marker) override { log->push_back("m" + std::to_string(marker)); }
    void setTrueColor(const WzCmEntityColor& color) override { log->push_back("c" + std::to_string(color.color())); }
    void setTransparency(std::uint32_t t) override { log->push_back("t" + std::to_string(t)); }
    void setVisualStyle(WzDbObjectId id) override { log->push_back(id.isNull() ? "vs-" : "vs+"); }
    // Null until the owning draw object points it at its own log, which has to happen before the
    // first trait call.
    std::vector<std::string>* log = nullptr;
};
// Adds a "p" to the log for each polyline while the base class goes on recording the primitive, so
// one draw can be checked for both its order and its normals.
class SegmentGeometry : public draw_test::RecordingWorldGeometry
{
public:
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal, std::int64_t marker) override
    {
        draw_test::RecordingWorldGeometry::polyline(count, pPoints, pNormal, marker);
        log->push_back("p");
    }
    std::vector<std::string>* log = nullptr;
};
// Joins traits and geometry on one log, which is what makes the order of marker and segment calls
// visible.
class MarkerDraw : public draw_test::WorldDrawOf<MarkerTraits, SegmentGeometry>
{
public:
    // Both parts receive the address of this object's own log. A copy of the object would still
    // write to the log of the original, so draws are built in place and not copied.
    MarkerDraw()
    {
        traits.log = &log;
        geometry_.log = &log;
    }
    // Each entry is followed by a space, the last one too, which is why the expected strings in
    // the tests end with a space.
    std::string logText() const
    {
        std::string out;
        for (const std::string& s : log) out += s + " ";
        return out;
    }
    std::vector<std::string> log;
};

// Captures shells instead of polylines. The vertices of every shell are kept in call order, one
// inner list for each shell.
class BandGeometry : public draw_test::RecordingViewportGeometry
{
public:
    void shell(std::uint32_t n, const WzGePoint3d* pVertices, std::uint32_t faceListSize, const std::int32_t* pFaces,
               const WzGiEdgeData*, const WzGiFaceData*, const WzGiVertexData*) override
    {
        // The vertices are copied because the pointer is the caller's and may not outlive this
        // call.
        std::vector<WzGePoint3d> v(pVertices, pVertices + n);
        bands.push_back(v);
        // assign replaces the list, so after several shells only the faces of the last one remain.
        faces.assign(pFaces, pFaces + faceListSize);
    }
    std::vector<std::vector<WzGePoint3d>> bands;
    std::vector<std::int32_t> faces;
};
class BandDraw : public draw_test::ViewportDrawOf<MarkerTraits, BandGeometry, draw_test::TestViewport>
{
public:
    // Only the traits share the log here; bands are counted in the geometry's own lists. An empty
    // log therefore means that no logged trait was touched.
    BandDraw() { traits.log = &log; }
    // Reports the viewport the test has chosen. It is null until viewportId is set, so set it
    // before drawing.
    WzDbObjectId viewportObjectId() const override { return viewportId; }
    WzDbObjectId viewportId;
    std::vector<std::string> log;
};

class SectionTest : public DwgLoadFixture
{
protected:
    // The order of the calls matters. The state comes first because it decides how many points
    // setVertices accepts, and the vertical direction comes last because it is checked against the
    // line. The checks are EXPECT, since ASSERT cannot be used in a function that returns a value;
    // a refused step is reported and the section is still returned.
    WzSmartPtr<WzDbSection> sectionWith(std::int32_t state, std::initializer_list<WzGePoint3d> list,
                                        const WzGeVector3d& vertical = WzGeVector3d(0.0, 0.0, 1.0))
    {
        const WzSmartPtr<WzDbSection> p = WzDbSection::createObject();
        p->setState(state);
        EXPECT_EQ(p->setVertices(points(list)), eOk);
        EXPECT_EQ(p->setVerticalDirection(vertical), eOk);
        return p;
    }
};

TEST_F(SectionTest, NewSectionDefaults)
{
    const WzSmartPtr<WzDbSection> p = WzDbSection::createObject();
    EXPECT_EQ(p->state(), 1);
    EXPECT_EQ(p->numVertices(), 0);
    // With no vertices there is no line to cross with the vertical direction, so the normal is the
    // zero vector.
    EXPECT_TRUE(p->normal().isZeroLength());
    EXPECT_EQ(p->heightAbove(), 5.0);
    EXPECT_EQ(p->heightBelow(), 5.0);
    EXPECT_EQ(p->indicatorTransparency(), 70);
    EXPECT_EQ(p->indicatorFillColor().colorIndex(), 9);
    EXPECT_FALSE(p->isLiveSectionEnabled());
    WzDxfGroupFiler f;
    p->writeDxfFields(&f);
    // Starts as false so that a record with no group 91 fails as well as one with another value.
    // This reads the default flags through what is filed, not through the record.
    bool flags = false;
    for (const WzResBufPtr& g : f.groups())
        if (g->typeCode() == 91) flags = g->int32Value() == 4;
    EXPECT_TRUE(flags);
}

TEST_F(SectionTest, VertexRules)
{
    struct Case
    {
        const char* what;
        std::int32_t state;
        std::vector<WzGePoint3d> points;
        WzResult result;
        int lineCount;  // after success
        int kept;
    };
    // In the first case (1,0,0) lies between (0,0,0) and (2,0,0) and is dropped, so four points
    // leave three. In the oblique run the steps are (1,2,3), (1,2,3) and (2,4,6), all one
    // direction, so only its two ends and the last point remain. A boundary of four points counts
    // two for the section line and two for the back line.
    const Case cases[] = {
        {"collinear middle point goes", 1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, eOk, 3, 3},
        {"a repeated point", 1, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, eInvalidInput, 0, 0},
        {"a line turning back", 1, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, eInvalidInput, 0, 0},
        {"a tiny repeat", 1, {{3, 1, 2}, {3 + 1e-12, 1, 2}}, eInvalidInput, 0, 0},
        {"one point", 1, {{1, 2, 3}}, eInvalidInput, 0, 0},
        {"boundary with four", 2, {{0, 0, 0}, {4, 1, 0}, {4, 5, 0}, {0, 5, 0}}, eOk, 2, 4},
        {"boundary with three", 2, {{0, 0, 0}, {4, 1, 0}, {4, 5, 0}}, eInvalidInput, 0, 0},
        {"oblique collinear run", 1, {{1, 1, 1}, {2, 3, 4}, {3, 5, 7}, {5, 9, 13}, {5, 9, 20}}, eOk, 3, 3},
    };
    for (const Case& c : cases)
    {
        const WzSmartPtr<WzDbSection> p = WzDbSection::createObject();
        p->setState(c.state);
        // Taken before the call so that a refusal can be shown to leave the list as it was.
        const std::string before = pointsText(sectionOf(p.get()).m_vertices);
        WzArray<WzGePoint3d> list;
        for (const WzGePoint3d& q : c.points) list.append(q);
        EXPECT_EQ(p->setVertices(list), c.result) << c.what;
        if (c.result != eOk)
        {
            EXPECT_EQ(pointsText(sectionOf(p.get()).m_vertices), before) << c.what;
            continue;
        }
        // The line count leaves the back line out, while the list length includes it: 2 and 4 for
        // the boundary case.
        EXPECT_EQ(sectionOf(p.get()).m_sectionLineCount, c.lineCount) << c.what;
        EXPECT_EQ(int(sectionOf(p.get()).m_vertices.length()), c.kept) << c.what;
    }
}

// The normal and the back line a state change adds, for both viewing sides
// and an oblique line with a tilted vertical direction.
TEST_F(SectionTest, NormalAndBackLine)
{
    // The normal is the vertical direction crossed with the line direction: (0,0,1) x (1,0,0) =
    // (0,1,0).
    const WzSmartPtr<WzDbSection> p = sectionWith(1, {{0, 0, 0}, {10, 0, 0}});
    EXPECT_TRUE(p->normal().isEqualTo(WzGeVector3d(0, 1, 0)));
    p->setState(2);
    // The back line is added at a depth equal to the reach of the line, here 10, on the side of
    // the viewing direction. It runs backwards, from x = 10 to x = 0, so the four points follow
    // each other around the outline.
    EXPECT_EQ(pointsText(sectionOf(p.get()).m_vertices), "(0,0,0)(10,0,0)(10,10,0)(0,10,0)");
    // Adding the back line does not change the section line's own count; numVertices covers both.
    EXPECT_EQ(sectionOf(p.get()).m_sectionLineCount, 2);
    EXPECT_EQ(p->numVertices(), 4);
    WzGePoint3d v;
    // Valid indices run from 0 to numVertices() - 1, here 3. The two calls below step just past
    // each end.
    EXPECT_EQ(p->getVertex(3, v), eOk);
    EXPECT_EQ(p->getVertex(4, v), eInvalidInput);
    EXPECT_EQ(p->getVertex(-1, v), eInvalidInput);

    const WzSmartPtr<WzDbSection> q = sectionWith(1, {{0, 0, 0}, {10, 0, 0}});
    // Clearing the flags in the record turns the viewing direction around, from +y to -y. It has
    // to be done before the state change, because the back line is placed on the viewing side at
    // that moment.
    sectionOf(q.get()).m_flags = 0;
    EXPECT_TRUE(q->viewingDirection().isEqualTo(WzGeVector3d(0, -1, 0)));
    q->setState(4);
    EXPECT_EQ(pointsText(sectionOf(q.get()).m_vertices), "(0,0,0)(10,0,0)(10,-10,0)(0,-10,0)");
    EXPECT_EQ(q->numVertices(), 4);
    EXPECT_EQ(q->getVertex(1, v), eOk);

    // A bent line: the depth is the farthest reach along the first segment,
    // the back line is parallel to it through the last vertex's foot.
    const WzGeVector3d vertical = WzGeVector3d(0.2, -0.1, 1.0);
    // The first segment runs along x from (1,2,3), and the last vertex (9,5,3) reaches 9 - 1 = 8
    // along it. That 8 serves as both the depth and the length of the back line.
    const WzSmartPtr<WzDbSection> b = sectionWith(1, {{1, 2, 3}, {4, 2, 3}, {9, 5, 3}}, vertical);
    // The normal is not scaled to unit length. With this tilted direction the cross product is
    // about 0.98 long, so the viewing direction is divided by its length further down before it is
    // multiplied by the depth.
    const WzGeVector3d unitVertical = vertical / vertical.length();
    EXPECT_TRUE(b->normal().isEqualTo(unitVertical.crossProduct(WzGeVector3d(1, 0, 0))));
    b->setState(2);
    const WzArray<WzGePoint3d>& list = sectionOf(b.get()).m_vertices;
    // Three line vertices and two for the back line. This must be an ASSERT because the checks
    // below index the list.
    ASSERT_EQ(list.length(), 5u);
    const WzGeVector3d s = b->viewingDirection() / b->viewingDirection().length();
    const WzGePoint3d f0 = WzGePoint3d(1, 2, 3) + s * 8.0;  // the foot of (9,5,3) lies 8 along x
    EXPECT_TRUE(list[4].isEqualTo(f0)) << pointsText(list);
    EXPECT_TRUE(list[3].isEqualTo(f0 + WzGeVector3d(8, 0, 0))) << pointsText(list);

    // A state change clears the slice flag even when it changes nothing.
    sectionOf(b.get()).m_bSlice = true;
    // The section is in state 2 already, so clearing the flag is the only effect this call can
    // show.
    b->setState(2);
    EXPECT_FALSE(b->isSlice());
}

TEST_F(SectionTest, HeightsAndVerticalDirection)
{
    const WzSmartPtr<WzDbSection> p = sectionWith(1, {{0, 0, 0}, {3, 4, 0}});
    // Zero, a height within tolerance of zero, a negative one and NaN are all refused. NaN is
    // worth its own value because every ordered comparison with it is false, so a plain "less
    // than" test would let it through.
    for (const double h : {0.0, 1e-11, -2.0, std::nan("")}) EXPECT_EQ(p->setHeightAbove(h), eInvalidInput) << h;
    EXPECT_EQ(p->setHeightAbove(2.0), eOk);
    // 1e-9 is accepted where 1e-11 was refused, which puts the smallest valid height between the
    // two.
    EXPECT_EQ(p->setHeightBelow(1e-9), eOk);
    EXPECT_EQ(p->heightAbove(), 2.0);
    EXPECT_EQ(p->heightBelow(), 1e-9);
    EXPECT_EQ(p->setVerticalDirection(WzGeVector3d(0, 0, 0)), eInvalidInput);
    // (-6,-8,0) is -2 times the line direction (3,4,0). Opposite directions are as useless as
    // equal ones, because the cross product that gives the normal is zero in both cases.
    EXPECT_EQ(p->setVerticalDirection(WzGeVector3d(-6, -8, 0)), eInvalidInput);  // along the line
    // The direction is stored at unit length with its sign kept, so (0,0,-7) becomes (0,0,-1).
    EXPECT_EQ(p->setVerticalDirection(WzGeVector3d(0, 0, -7)), eOk);
    EXPECT_TRUE(p->verticalDirection().isEqualTo(WzGeVector3d(0, 0, -1)));
}

TEST_F(SectionTest, FilingThroughDwgAndDxf)
{
    const WzDbDatabasePtr pDb = newDrawing();
    // State 4 with all four points given, so the read has no back line to add and the vertex lists
    // can be compared as they stand.
    const WzSmartPtr<WzDbSection> p = sectionWith(4, {{0, 0, 0}, {4, 1, 0}, {4, 5, 0}, {0, 5, 0}}, {0.1, 0.2, 1});
    WzDbSectionImpl& r = sectionOf(p.get());
    // The values from here on differ from the defaults (2.5 and 7.25 against 5, 33 against 70), so
    // a field that is skipped in filing shows up as a difference. The name carries a character
    // outside ASCII to exercise text encoding.
    r.m_name = WzString(u"Cut \u00e9");
    r.m_flags = 5;
    r.m_heightAbove = 2.5;
    r.m_heightBelow = 7.25;
    r.m_indicatorTransparency = 33;
    r.m_indicatorColor.setRGB(10, 20, 30);
    // Folds the compared fields into one line of text, so a failure prints both sections whole. A
    // field added to the record has to be added here too, or the round trips will not notice its
    // loss.
    const auto text = [](const WzDbSection* s) {
        const WzDbSectionImpl& x = sectionOf(s);
        return std::to_string(x.m_state) + " " + std::to_string(x.m_flags) + " " + narrow(x.m_name) + " " +
               pointsText(points({WzGePoint3d(x.m_verticalDir.x, x.m_verticalDir.y, x.m_verticalDir.z)})) + " " +
               std::to_string(x.m_heightAbove) + " " + std::to_string(x.m_heightBelow) + " " +
               std::to_string(x.m_indicatorTransparency) + " " + std::to_string(x.m_indicatorColor.color()) + " " +
               std::to_string(x.m_sectionLineCount) + " " + pointsText(x.m_vertices);
    };
    // Runs the same round trip for file and copy filing, as a filer's kind can change how a record
    // is written.
    for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 27, pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        // The writer is closed before the bytes are handed to a second filer of the same kind and
        // version.
        w.closeWrite();
        KindDwgFiler rd(kind, 27, pDb.get());
        rd.openRead(bytes);
        const WzSmartPtr<WzDbSection> pBack = WzDbSection::createObject();
        EXPECT_EQ(pBack->readDwgFields(&rd), eOk);
        EXPECT_EQ(text(pBack.get()), text(p.get())) << kind;
    }
    WzDxfGroupFiler f;
    f.setDatabase(pDb.get());
    p->writeDxfFields(&f);
    // Writing leaves the filer at its end; the read has to start from the first group.
    f.rewind();
    const WzSmartPtr<WzDbSection> pDxf = WzDbSection::createObject();
    EXPECT_EQ(pDxf->readDxfFields(&f), eOk);
    EXPECT_EQ(text(pDxf.get()), text(p.get()));
}

// DXF records whose vertex groups are short, long, interrupted or missing.
TEST_F(SectionTest, DxfVertexRuns)
{
    struct Case
    {
        const char* what;
        std::int32_t state;
        std::vector<std::pair<int, double>> groups;  // 92/93 counts, 11/12 x values
        const char* vertices;
        int lineCount;
    };
    // In the first case the line is 10 long, so the added back line lies at y = 10. In the second
    // a count of 1000000000 is cut to the two points present. In the third group 40 ends the run,
    // so the later point at x = 4 is not taken. The last case keeps a given back line unchanged
    // even though it lies on the section line itself.
    const Case cases[] = {
        {"state 4 without back line gains one", 4, {{92, 2}, {11, 0}, {11, 10}}, "(0,0,0)(10,0,0)(10,10,0)(0,10,0)", 2},
        {"a count past the points counts the points", 1, {{92, 1000000000}, {11, 3}, {11, 5}}, "(3,0,0)(5,0,0)", 2},
        {"another group ends the run", 1, {{92, 3}, {11, 1}, {40, 2}, {11, 4}}, "(1,0,0)", 1},
        {"points past the count are passed over", 1, {{92, 1}, {11, 1}, {11, 2}}, "(1,0,0)", 1},
        {"back line kept", 2, {{92, 2}, {11, 0}, {11, 10}, {93, 2}, {12, 10}, {12, 0}}, "(0,0,0)(10,0,0)(10,0,0)(0,0,0)", 2},
    };
    for (const Case& c : cases)
    {
        WzDxfGroupFiler f;
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSection")));
        f.append(WzResBuf::newInt32Buffer(90, c.state));
        WzResBufPtr vertical = WzResBuf::newBuffer(10);
        vertical->setPoint3dValue(WzGePoint3d(0, 0, 1));
        f.append(vertical);
        for (const auto& [code, value] : c.groups)
        {
            // The counts travel as doubles in the case table and are turned back into integers
            // here. Codes other than 92, 93 and 40 become points.
            if (code == 92 || code == 93)
                f.append(WzResBuf::newInt32Buffer(code, std::int32_t(value)));
            else if (code == 40)
                f.append(WzResBuf::newDoubleBuffer(code, value));
            else
            {
                WzResBufPtr g = WzResBuf::newBuffer(code);
                g->setPoint3dValue(WzGePoint3d(value, 0, 0));
                f.append(g);
            }
        }
        f.rewind();
        const WzSmartPtr<WzDbSection> p = WzDbSection::createObject();
        EXPECT_EQ(p->readDxfFields(&f), eOk) << c.what;
        EXPECT_EQ(pointsText(sectionOf(p.get()).m_vertices), c.vertices) << c.what;
        EXPECT_EQ(sectionOf(p.get()).m_sectionLineCount, c.lineCount) << c.what;
        WzGePoint3d v;
        // Whatever count the record claimed, the index one past the real vertices must be refused.
        EXPECT_EQ(p->getVertex(p->numVertices(), v), eInvalidInput) << c.what;
    }
}

// Vertex counts a short record cannot hold are refused before the list
// grows.
TEST_F(SectionTest, HostileVertexCounts)
{
    const WzDbDatabasePtr pDb = newDrawing();
    // The record holds a single point. A count of 4 is a believable number that still does not
    // fit, next to one that is absurdly large and one that is negative.
    for (const std::int32_t count : {1000000000, -1, 4})
        for (const bool second : {false, true})
        {
            WzUInt8Array bytes;
            KindDwgFiler w(WzDbFiler::CopyFiler, 27, pDb.get());
            w.openWrite(bytes);
            // The qualified call files only the entity part of a plain section. The section's own
            // fields follow by hand, in the order the reader takes them, so that the counts can be
            // chosen freely.
            WzDbSection::createObject()->WzDbEntity::writeDwgFields(&w);
            w.writeInt32(1);
            w.writeInt32(0);
            w.writeString(WzString());
            w.writeVector3d(WzGeVector3d(0, 0, 1));
            w.writeDouble(5.0);
            w.writeDouble(5.0);
            w.writeInt16(70);
            WzCmColor().writeDwgFull(&w);
            // With the bad value in second place the first count is 0, so the reader gets past the
            // section line and meets the bad value at the back line.
            w.writeInt32(second ? 0 : count);
            if (second) w.writeInt32(count);
            w.writePoint3d(WzGePoint3d(1, 2, 3));
            w.closeWrite();
            KindDwgFiler r(WzDbFiler::CopyFiler, 27, pDb.get());
            r.openRead(bytes);
            const WzSmartPtr<WzDbSection> pBack = WzDbSection::createObject();
            // The refusal arrives as a thrown code, not as a returned one. The list may hold no
            // more than the one point that was really there.
            EXPECT_NE(thrownCode([&] { pBack->readDwgFields(&r); }), eOk) << count;
            EXPECT_LE(sectionOf(pBack.get()).m_vertices.length(), 1u) << count;
        }
}

TEST_F(SectionTest, WorldDrawSegmentsAndMarkers)
{
    const WzDbDatabasePtr pDb = newDrawing();
    struct Case
    {
        std::int32_t state;
        WzGiRegenType regen;
        const char* log;
        bool done;
    };
    // States 2 and 4 draw from five vertices, three of the line and two of the back line. Their
    // outline is five segments under four markers, m2 to m5, because the closing one reuses m5.
    // State 4 adds 5 + 5 + 2 = 12 more under m6 to m17, making 17 polylines in all.
    const Case cases[] = {
        {1, kWzGiStandardDisplay, "m2 p m3 p ", false},
        {1, kWzGiForExtents, "m2 p m3 p ", true},
        // Section line, back line (two segments), closing under the last marker.
        {2, kWzGiForExtents, "m2 p m3 p m4 p m5 p p ", true},
        // Then top and bottom outlines (five each with closing) and two edges.
        {4, kWzGiStandardDisplay,
         "m2 p m3 p m4 p m5 p p m6 p m7 p m8 p m9 p m10 p m11 p m12 p m13 p m14 p m15 p m16 p m17 p ", false},
    };
    for (const Case& c : cases)
    {
        const WzSmartPtr<WzDbSection> p = sectionWith(1, {{0, 0, 0}, {3, 0, 0}, {5, 2, 0}});
        // Set after the vertices, so that states 2 and 4 add their back line to the three points.
        p->setState(c.state);
        MarkerDraw draw;
        draw.regen = c.regen;
        draw.ctx.pDb = pDb.get();
        EXPECT_EQ(p->subWorldDraw(&draw), c.done) << c.state;
        EXPECT_EQ(draw.logText(), c.log) << c.state;
        EXPECT_EQ(draw.traits.layerSets, 0) << c.state;  // no Defpoints in a new drawing
        for (const draw_test::Primitive& prim : draw.geometry_.prims)
            EXPECT_TRUE(prim.hasNormal && prim.normal.isEqualTo(p->normal())) << c.state;
    }
    // With a Defpoints layer the back line moves to it.
    const WzDbObjectId defpoints = [&] {
        // The table and the new layer are held only inside this lambda, so both are released
        // before the section is drawn.
        const WzSmartPtr<WzDbSymbolTable> pLayers =
            checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForWrite).get());
        const WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
        pLayer->setName(WzString(u"Defpoints"));
        return pLayers->add(pLayer.get());
    }();
    const WzSmartPtr<WzDbSection> p = sectionWith(2, {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}});
    MarkerDraw draw;
    draw.ctx.pDb = pDb.get();
    p->subWorldDraw(&draw);
    EXPECT_EQ(draw.traits.layer, defpoints);
}

// The band along the section line, drawn only beyond flat 2D display, with
// the alpha of the indicator transparency.
TEST_F(SectionTest, IndicatorBand)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId viewportId = pDb->activeViewportId();
    ASSERT_FALSE(viewportId.isNull());
    // Changes the render mode of the drawing's active viewport. The viewport is open for write
    // only until the lambda returns, and the mode stays in the drawing, so each case sets its own.
    const auto setMode = [&](std::int32_t mode) {
        const WzDbObjectPtr pViewport = viewportId.openOrThrow(WzDb::kForWrite);
        checkedAbstractViewOf(pViewport.get())->setRenderMode(pViewport.get(), mode);
    };
    struct Case
    {
        std::int32_t mode, transparency;
        int bands;
        std::uint32_t alpha;
    };
    // The alpha is 255 x (100 - transparency) / 100 with the fraction cut off: 70 gives 76.5 and
    // so 76. Values outside 0 to 100 are clamped, so 150 draws as 100 (alpha 0) and -20 as 0
    // (alpha 255).
    const Case cases[] = {{0, 70, 0, 0}, {3, 70, 2, 76}, {3, 150, 2, 0}, {3, -20, 2, 255}, {2, 0, 2, 255}};
    for (const Case& c : cases)
    {
        setMode(c.mode);
        const WzSmartPtr<WzDbSection> p = sectionWith(1, {{0, 0, 0}, {3, 0, 0}, {5, 2, 0}});
        // Written straight into the record, so that out-of-range values reach the draw code.
        sectionOf(p.get()).m_indicatorTransparency = c.transparency;
        BandDraw draw;
        draw.viewportId = viewportId;
        p->subViewportDraw(&draw);
        // One band for each of the two segments. The checks below index the bands and the log, so
        // this has to stop the test on a mismatch.
        ASSERT_EQ(int(draw.geometry_.bands.size()), c.bands) << c.mode << ' ' << c.transparency;
        if (!c.bands)
        {
            EXPECT_TRUE(draw.log.empty());
            continue;
        }
        EXPECT_EQ(draw.log[0], "m1");
        // The traits receive the alpha in the low byte with 0x02000000 added: 76 arrives as
        // 33554508.
        EXPECT_EQ(draw.log[2], "t" + std::to_string(0x02000000u + c.alpha)) << c.transparency;
        EXPECT_EQ(draw.log.back().substr(0, 1), "c");  // the colour comes back
        // One quadrilateral: a corner count of 4, then the four vertex indices.
        EXPECT_EQ(draw.geometry_.faces, (std::vector<std::int32_t>{4, 0, 1, 2, 3}));
        const std::vector<WzGePoint3d>& band = draw.geometry_.bands[1];
        // The second band stands on the segment from (3,0) to (5,2). With the default heights of
        // 5, corner 0 is above its start at z = 5 and corner 2 below its end at z = -5.
        EXPECT_TRUE(band[0].isEqualTo(WzGePoint3d(3, 0, 5)));
        EXPECT_TRUE(band[2].isEqualTo(WzGePoint3d(5, 2, -5)));
    }
}

// A section closed as new in a drawing gets its settings object, its
// visual style ("AcSection" and the handle in hex) and a manager that lists
// it; a transform moves vertices and turns the vertical direction.
TEST_F(SectionTest, NewSectionInADrawing)
{
    const WzDbDatabasePtr pDb = newDrawing();
    WzDbObjectId id;
    // The inner block lets go of the section and the block table record. The checks after it need
    // the section closed, since that is when its settings, style and manager entry come into
    // being.
    WzDbHandle handle;
    {
        const WzSmartPtr<WzDbSection> p = sectionWith(1, {{0, 0, 0}, {3, 0, 0}});
        p->enableLiveSection(true);
        const WzSmartPtr<WzDbBlockTableRecord> pModel =
            checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        id = pModel->appendEntity(p.get());
        // Read while the section is still at hand; the name of the visual style is checked against
        // it below.
        handle = p->handle();
    }
    const WzSmartPtr<WzDbSection> pRead = checkedCast<WzDbSection>(id.openOrThrow(WzDb::kForRead).get());
    EXPECT_FALSE(sectionOf(pRead.get()).m_settingsId.isNull());
    EXPECT_TRUE(pRead->getSettings(WzDb::kForRead));
    const WzDbObjectId style = pRead->sectionVisualStyle(false);
    ASSERT_FALSE(style.isNull());
    const WzDbDictionaryPtr pStyles =
        checkedCast<WzDbDictionary>(pDb->visualStyleDictionaryId(false).openOrThrow(WzDb::kForRead).get());
    EXPECT_EQ(pStyles->getAt(WzString(u"AcSection") + handle.toHexString()), style);
    EXPECT_TRUE(checkedCast<WzDbVisualStyle>(style.openOrThrow(WzDb::kForRead).get())->isInternalUseOnly());
    const WzDbObjectId manager = pDb->sectionManagerId();
    ASSERT_FALSE(manager.isNull());
    const WzSmartPtr<WzDbSectionManager> pManager =
        checkedCast<WzDbSectionManager>(manager.openOrThrow(WzDb::kForRead).get());
    EXPECT_EQ(pManager->liveSectionId(), id);
    WzDbObjectId settings;
    // The lookup goes by block: the section is found for model space, while paper space of the
    // same drawing gives a null id.
    EXPECT_EQ(WzGiSectionGeometryManager::instance()->findLiveSection(pDb->modelSpaceBlockId(), settings), id);
    EXPECT_EQ(settings, sectionOf(pRead.get()).m_settingsId);
    EXPECT_TRUE(WzGiSectionGeometryManager::instance()->findLiveSection(pDb->paperSpaceBlockId(), settings).isNull());

    WzGeMatrix3d m = WzGeMatrix3d::rotation(0.5, WzGeVector3d(1, 2, 3), WzGePoint3d(1, 1, 1));
    const WzSmartPtr<WzDbSection> q = sectionWith(1, {{0, 0, 0}, {3, 0, 0}});
    EXPECT_EQ(q->transformBy(m), eOk);
    WzGePoint3d v1;
    q->getVertex(1, v1);
    EXPECT_TRUE(v1.isEqualTo(WzGePoint3d(3, 0, 0).transformBy(m)));
    // A direction has no position, so only the turning part of the matrix acts on it and the base
    // point (1,1,1) does not matter.
    EXPECT_TRUE(q->verticalDirection().isEqualTo(WzGeVector3d(0, 0, 1).transformBy(m)));
    WzSmartPtr<WzDbEntity> pCopy;
    WzGeMatrix3d stretch;
    stretch.setToScaling(WzGeScale3d(1, 2, 1));
    // A scale of (1,2,1) treats the axes differently and is refused with its own code. The
    // original keeps its place.
    EXPECT_EQ(q->getTransformedCopy(stretch, pCopy),
              eCannotTransformByNonUniformScaling);
    // Zeroing this entry flattens z and leaves a matrix with no inverse. The call still answers
    // eOk, so the result code alone does not tell that the section moved.
    WzGeMatrix3d flat;
    flat.entry[2][2] = 0.0;
    EXPECT_EQ(q->transformBy(flat), eOk);  // a degenerate matrix changes nothing
    q->getVertex(1, v1);
    EXPECT_TRUE(v1.isEqualTo(WzGePoint3d(3, 0, 0).transformBy(m)));
}

// LiveSection1's section, settings and manager read alike from both files.
TEST_F(SectionTest, LiveSection1ReadsAlikeFromBothFiles)
{
    // One summary for each file, DWG first and DXF second, compared after the loop.
    std::vector<std::string> seen;
    for (const char* ext : {".dwg", ".dxf"})
    {
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2018/LiveSection1" + ext);
        ASSERT_TRUE(pDb) << ext;
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(0x228));
        const WzSmartPtr<WzDbSection> p = checkedCast<WzDbSection>(id.openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(p->state(), 1) << ext;
        EXPECT_EQ(sectionOf(p.get()).m_flags, 5) << ext;
        EXPECT_EQ(p->heightAbove(), 5.0) << ext;
        EXPECT_EQ(p->heightBelow(), 15.0) << ext;
        EXPECT_EQ(p->numVertices(), 2) << ext;
        EXPECT_EQ(narrow(p->name()), "Section Plane (1)") << ext;
        const WzSmartPtr<WzDbSectionSettings> pSettings = p->getSettings(WzDb::kForRead);
        ASSERT_TRUE(pSettings) << ext;
        EXPECT_EQ(pSettings->currentSectionType(), 4);
        EXPECT_EQ(narrow(pSettings->layer(4, 1)), "Defpoints") << ext;
        EXPECT_EQ(narrow(pSettings->linetype(4, 8)), "DASHED") << ext;
        std::int32_t type = 0;
        WzString pattern;
        pSettings->getHatchPattern(4, 2, type, pattern);
        EXPECT_EQ(narrow(pattern), "ANGLE") << ext;
        EXPECT_EQ(pSettings->hatchSpacing(4, 2), 21.0) << ext;
        WzDbObjectId settings;
        EXPECT_EQ(WzGiSectionGeometryManager::instance()->findLiveSection(pDb->modelSpaceBlockId(), settings), id)
            << ext;
        EXPECT_EQ(settings, pSettings->objectId()) << ext;
        const WzDbSectionSettingsImpl& own =
            *static_cast<const WzDbSectionSettingsImpl*>(WzDbObjectImpl::getImpl(pSettings.get()));
        // Adds the settings of each geometry kind stored for section type 4. at throws when that
        // type is missing, so an incomplete read cannot pass as an empty summary.
        std::string kinds;
        for (const auto& [kind, g] : own.m_own.at(4).m_geometry)
            kinds += " " + std::to_string(kind) + ":" + std::to_string(g.m_flags) + ":" +
                     std::to_string(g.m_color.colorIndex()) + ":" + narrow(g.m_layer) + ":" +
                     std::to_string(g.m_lineWeight) + ":" + std::to_string(g.m_linetypeScale);
        // The points are printed to six significant digits and the depth to six decimals, so the
        // rounding of DXF text does not count as a difference.
        seen.push_back(pointsText(sectionOf(p.get()).m_vertices) + " " + std::to_string(p->thicknessDepth()) + kinds);
    }
    EXPECT_EQ(seen[0], seen[1]);
}
} // namespace section_test
