// Leaders: the hook-line rule, the curve queries of a straight path, DWG
// records of every release branch read back, the DXF groups (the extra hook
// point, projection onto the plane, records without points or with numbers
// that are none), the drawing of arrow and path, and the audit of the
// annotation link.

#include "../curves/CurveFixture.h"
#include "../text/FixedBoxesMeasurer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "database/audit/WzAuditInfo.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/leaders/WzDbLeader.h"
#include "database/leaders/WzDbLeaderImpl.h"
#include "runtime/values/WzResBuf.h"
#include "tests/support/WzTestSupport.h"

namespace leader_test
{
using curve_test::CurveTest;
using curve_test::near3;
using curve_test::RecordingWorldDraw;
using wztest::thrownCode;

// Radians per degree, for the rotation angles handed to rotateBy.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The tests set up leaders through their implementation record, so they can produce states that
// the public calls would refuse or adjust, and then look at the result through the public calls.
class LeaderTest : public CurveTest
{
protected:
    // The base fixture is set up before the classes are registered, and the teardown runs in the
    // opposite order. Text and block references are registered because leaders are tested with
    // them as annotations.
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbLeader);
        wzDbRegisterClass(WzDbClass::AcDbMText);
        wzDbRegisterClass(WzDbClass::AcDbBlockReference);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbBlockReference);
        wzDbUnregisterClass(WzDbClass::AcDbMText);
        wzDbUnregisterClass(WzDbClass::AcDbLeader);
        CurveTest::TearDownTestSuite();
    }
    // Gives write access to the record even through a const leader. The cast is unchecked.
    static WzDbLeaderImpl* rec(const WzDbLeader* p) { return static_cast<WzDbLeaderImpl*>(WzDbObjectImpl::getImpl(p)); }

    // Appends straight to the vertex array, so there is no projection onto the plane, no refusal
    // of repeated neighbours and no update of the hook line. A leader of a single vertex can be
    // built this way. Tests that need the hook line set or recompute it themselves.
    WzSmartPtr<WzDbLeader> newLeader(const std::vector<WzGePoint3d>& points)
    {
        WzSmartPtr<WzDbLeader> p = resident(WzDbLeader::createObject());
        for (const WzGePoint3d& point : points) rec(p.get())->m_geometry.m_vertices.append(point);
        return p;
    }
    // Stores a real number as a dimension variable override on the object, under the given group
    // code.
    static void setDouble(WzDbObject* p, int code, double value)
    {
        const WzResBufPtr item = WzResBuf::newBuffer(1040);
        item->setDoubleValue(value);
        setDimVarOverride(p, code, item.get());
    }
};

TEST_F(LeaderTest, HookLineNeedsTextOrFrameAStraightPathAndAnAngleBetween15And165Degrees)
{
    // The sign of the angle does not matter: 16 and -16 both give a hook line, 15 and -15 do not,
    // so the lower limit itself is excluded. The three cases of 90 degrees without a hook fail
    // through the annotation type or the spline path, not through the angle.
    struct Case
    {
        double degrees;
        int type;
        bool spline;
        bool hook;
    } cases[] = {
        {15.0, 0, false, false}, {16.0, 0, false, true},  {90.0, 1, false, true},   {164.0, 0, false, true},
        {166.0, 0, false, false}, {90.0, 2, false, false}, {90.0, 3, false, false}, {90.0, 0, true, false},
        {-16.0, 1, false, true},  {-15.0, 1, false, false},
    };
    // An odd annotation direction: the rule is about the angle to it.
    const WzGeVector3d direction = WzGeVector3d(3.0, -4.0, 0.0).normal();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        const WzGePoint3d last(7.0, -2.0, 0.0);
        WzGeVector3d back = direction;
        back.rotateBy(c.degrees * kDegree, WzGeVector3d(0.0, 0.0, 1.0));
        // The last two vertices alone define the tested angle: seen from the last one, the one
        // before lies along the turned direction. The first vertex is pushed aside by 3 so that a
        // rule looking at the wrong segment, or at the whole path, would measure another angle.
        WzSmartPtr<WzDbLeader> p = newLeader({last + back * 5.0 + WzGeVector3d(0.0, 3.0, 0.0), last + back * 2.5, last});
        WzDbLeaderImpl* r = rec(p.get());
        r->m_geometry.m_horizontalDirection = direction;
        r->m_annotationType = std::uint8_t(c.type);
        r->m_isSpline = c.spline;
        // The fields were written directly, so the flag has to be recomputed before it is read.
        r->recomputeHookLine();
        EXPECT_EQ(p->hasHookLine(), c.hook);
    }
}

TEST_F(LeaderTest, StraightPathAnswersCurveQueriesByVertexIndex)
{
    // The path of the closed forms, and the same path turned and moved: the
    // answers follow the vertices, not the axes.
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(0.7, WzGeVector3d(1.0, 2.0, 2.0).normal(), WzGePoint3d(3, -1, 4)) *
                              WzGeMatrix3d::translation(WzGeVector3d(-20.0, 5.0, 1.0));
    for (const WzGeMatrix3d& m : {WzGeMatrix3d::kIdentity, turn})
    {
        const auto at = [&](double x, double y) { return WzGePoint3d(x, y, 0.0).transformBy(m); };
        const auto along = [&](double x, double y) { return WzGeVector3d(x, y, 0.0).transformBy(m); };
        WzSmartPtr<WzDbLeader> p = newLeader({at(0, 0), at(10, 0), at(10, 10)});
        double param = 0.0, dist = 0.0;
        WzGePoint3d point;
        WzGeVector3d deriv;
        ASSERT_EQ(p->getEndParam(param), eOk);
        // The parameter is the vertex index plus the fraction of the segment behind it, so three
        // vertices end at 2. Parameter 1.5 is halfway along the second segment, at (10, 5), with
        // 10 + 5 = 15 units of path before it.
        EXPECT_EQ(param, 2.0);
        ASSERT_EQ(p->getPointAtParam(1.5, point), eOk);
        EXPECT_TRUE(near3(point, at(10, 5)));
        ASSERT_EQ(p->getPointAtParam(2.0, point), eOk);
        EXPECT_TRUE(near3(point, at(10, 10)));
        // Parameters outside 0 to 2 are refused rather than clamped or extrapolated, even when
        // they miss the start by a millionth.
        EXPECT_EQ(p->getPointAtParam(2.5, point), eInvalidInput);
        EXPECT_EQ(p->getPointAtParam(-1e-6, point), eInvalidInput);
        ASSERT_EQ(p->getDistAtParam(1.5, dist), eOk);
        EXPECT_NEAR(dist, 15.0, 1e-9);
        ASSERT_EQ(p->getParamAtDist(15.0, param), eOk);
        EXPECT_NEAR(param, 1.5, 1e-9);
        // The path is 20 long, so there is no point at distance 25.
        EXPECT_EQ(p->getParamAtDist(25.0, param), eInvalidInput);
        ASSERT_EQ(p->getFirstDeriv(0.5, deriv), eOk);
        // The derivative is the full segment vector, not a unit vector, because the parameter
        // grows by 1 over the segment whatever its length.
        EXPECT_TRUE(near3(deriv, along(10, 0)));
        // No segment starts at the last vertex, so the end takes the derivative of the segment
        // that arrives there.
        ASSERT_EQ(p->getFirstDeriv(2.0, deriv), eOk);
        EXPECT_TRUE(near3(deriv, along(0, 10)));
        ASSERT_EQ(p->getParamAtPoint(at(10, 2.5), param), eOk);
        // The point is 2.5 of 10 units into the second segment, hence 1 + 0.25. The next point
        // lies one unit beside the first segment and is refused instead of being snapped to it.
        EXPECT_NEAR(param, 1.25, 1e-9);
        EXPECT_EQ(p->getParamAtPoint(at(5, 1), param), eInvalidInput);
        EXPECT_EQ(p->getSecondDeriv(0.5, deriv), eNotApplicable);
    }
    // A copy under a matrix that is not uniformly scaled must be exploded first.
    WzSmartPtr<WzDbLeader> two = newLeader({WzGePoint3d(0, 0, 0), WzGePoint3d(2, 1, 0)});
    WzSmartPtr<WzDbEntity> pCopy;
    EXPECT_EQ(two->getTransformedCopy(WzGeMatrix3d().setToScaling(WzGeScale3d(1.0, 3.0, 1.0)), pCopy),
              eExplodeBeforeTransform);
    // A refused transform hands out no object.
    EXPECT_FALSE(pCopy);
    // A uniform scale doubles the sizes and keeps the direction a unit vector.
    rec(two.get())->m_annotationWidth = 1.5;
    rec(two.get())->m_annotationHeight = 0.5;
    rec(two.get())->m_geometry.m_horizontalDirection = WzGeVector3d(0.6, 0.8, 0.0);
    ASSERT_EQ(two->transformBy(WzGeMatrix3d().setToScaling(2.0)), eOk);
    EXPECT_NEAR(two->annotationWidth(), 3.0, 1e-12);
    EXPECT_NEAR(two->annotationHeight(), 1.0, 1e-12);
    EXPECT_NEAR(two->annotationDirection().length(), 1.0, 1e-12);
    EXPECT_TRUE(near3(two->lastVertex(), WzGePoint3d(4, 2, 0)));
    // A single vertex has no segment to carry a parameter. The curve query reports that as a
    // result code, while a wrong vertex index is thrown.
    WzSmartPtr<WzDbLeader> one = newLeader({WzGePoint3d(1, 1, 0)});
    double param = 0.0;
    EXPECT_EQ(one->getEndParam(param), eDegenerateGeometry);
    EXPECT_EQ(thrownCode([&] { one->vertexAt(1); }), eInvalidIndex);
}

TEST_F(LeaderTest, VerticesAreProjectedOntoThePlaneAndNeighboursMayNotRepeat)
{
    WzSmartPtr<WzDbLeader> p = resident(WzDbLeader::createObject());
    WzDbLeaderImpl* r = rec(p.get());
    // A tilted plane that misses the origin, so that both the normal and the plane's origin enter
    // the projection. Projected along the normal, (1, 5, 5) lands on (1, 1, 1).
    r->m_normal = WzGeVector3d(0.0, 1.0, 1.0).normal();
    r->m_planeOrigin = WzGePoint3d(0.0, 2.0, 0.0);
    EXPECT_TRUE(p->appendVertex(WzGePoint3d(1.0, 5.0, 5.0)));
    const WzGePoint3d v = p->vertexAt(0);
    EXPECT_NEAR((v - r->m_planeOrigin).dotProduct(r->m_normal), 0.0, 1e-12);
    EXPECT_NEAR(v.x, 1.0, 1e-12);
    // The neighbour check has to look at the projected point: the given (1, 5, 5) differs from the
    // stored vertex, but its projection repeats it.
    EXPECT_FALSE(p->appendVertex(WzGePoint3d(1.0, 5.0, 5.0)));
    EXPECT_TRUE(p->appendVertex(WzGePoint3d(4.0, 2.0, 0.0)));
    // Vertex 1 would become equal to vertex 0. The call refuses, and the path keeps its two
    // vertices.
    EXPECT_FALSE(p->setVertexAt(1, v));
    EXPECT_EQ(p->numVertices(), 2);
}

TEST_F(LeaderTest, DwgRecordsReadBackInEveryReleaseBranch)
{
    WzSmartPtr<WzDbLeader> p = newLeader({{1.0, 2.0, 0.0}, {4.5, -3.0, 0.0}, {-6.5, 2.25, 0.0}});
    WzDbLeaderImpl* r = rec(p.get());
    r->m_annotationType = WzDbLeaderImpl::kFcf;
    r->m_isSpline = true;
    r->m_arrowHeadOn = false;
    // The sizes and the colour index differ from the 0.0 and -1 that a leader shows when the
    // record did not carry them, so a lost field can be told from one read back.
    r->m_annotationHeight = 1.25;
    r->m_annotationWidth = 3.5;
    r->m_byBlockColorIndex = 5;
    r->m_geometry.m_annotationOffset = WzGeVector3d(0.0, -0.09, 0.0);
    r->m_geometry.m_blockOffset = WzGeVector3d(0.5, 0.25, 0.0);
    r->m_geometry.m_horizontalDirection = WzGeVector3d(0.6, 0.8, 0.0);
    r->m_geometry.m_hookLineSameDirection = false;
    // The three flags tell which fields survive the round trip. Version 19 loses the annotation
    // offset, the file versions from 29 on lose the sizes, and the colour index is kept up to 21.
    // The two rows for 33 differ by the kind of filer: a copy keeps the sizes that a file drops.
    struct Case
    {
        int version;
        WzDbFiler::Kind kind;
        bool offset, sizes, colorIndex;
    } cases[] = {
        {19, WzDbFiler::FileFiler, false, true, true},  {21, WzDbFiler::FileFiler, true, true, true},
        {23, WzDbFiler::FileFiler, true, true, false},  {27, WzDbFiler::FileFiler, true, true, false},
        {29, WzDbFiler::FileFiler, true, false, false}, {33, WzDbFiler::FileFiler, true, false, false},
        {33, WzDbFiler::CopyFiler, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(int(c.kind));
        const WzUInt8Array bytes = dwgBytes(p.get(), c.kind, c.version);
        WzSmartPtr<WzDbLeader> q = resident(WzDbLeader::createObject());
        ASSERT_EQ(readDwg(q.get(), bytes, c.kind, c.version), eOk);
        const WzDbLeaderImpl* s = rec(q.get());
        ASSERT_EQ(s->m_geometry.m_vertices.length(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(s->m_geometry.m_vertices[i].isEqualTo(r->m_geometry.m_vertices[i]));
        EXPECT_EQ(s->m_annotationType, WzDbLeaderImpl::kFcf);
        EXPECT_TRUE(s->m_isSpline);
        EXPECT_FALSE(s->m_arrowHeadOn);
        EXPECT_FALSE(s->m_geometry.m_hookLineSameDirection);
        EXPECT_TRUE(s->m_geometry.m_horizontalDirection.isEqualTo(WzGeVector3d(0.6, 0.8, 0.0)));
        EXPECT_TRUE(s->m_geometry.m_blockOffset.isEqualTo(WzGeVector3d(0.5, 0.25, 0.0)));
        // Compares two truths: where the version carries no offset, the value read must differ
        // from the one set above.
        EXPECT_EQ(s->m_geometry.m_annotationOffset.isEqualTo(WzGeVector3d(0.0, -0.09, 0.0)), c.offset);
        EXPECT_EQ(s->m_annotationHeight, c.sizes ? 1.25 : 0.0);
        EXPECT_EQ(s->m_annotationWidth, c.sizes ? 3.5 : 0.0);
        EXPECT_EQ(s->m_byBlockColorIndex, c.colorIndex ? 5 : -1);
        // A spline path has no hook line, whatever the angle.
        EXPECT_FALSE(s->m_hasHookLine);

        // A record of the same kind and version with nothing written by the callback. Its length
        // is where the cuts start, so that they fall into the leader's own data.
        const WzUInt8Array plain = handMade(c.kind, c.version, [](common_data_test::KindDwgFiler&) {});
        // Shortens the record to lengths three bytes apart, the longest still lacking at least two
        // bytes. Reading each of them has to throw instead of returning a leader with made-up
        // values.
        for (std::uint32_t n = plain.length(); n + 1 < bytes.length(); n += 3)
        {
            WzUInt8Array cut = bytes;
            cut.setLogicalLength(n);
            WzSmartPtr<WzDbLeader> t = resident(WzDbLeader::createObject());
            EXPECT_NE(thrownCode([&] { readDwg(t.get(), cut, c.kind, c.version); }), 0) << n;
        }
    }
    // A vertex count far beyond the record, and a vertex that is no number.
    for (int hostile = 0; hostile < 2; ++hostile)
    {
        const WzUInt8Array bytes = handMade(WzDbFiler::FileFiler, 33, [&](common_data_test::KindDwgFiler& w) {
            w.writeBool(false);
            w.writeInt16(3);
            w.writeInt16(0);
            // The first run promises over two billion vertices where nine points follow, so the
            // count must be checked before it is trusted for a loop or an allocation. The second
            // run promises one vertex, whose x is not a number.
            w.writeInt32(hostile == 0 ? 0x7FFFFFFF : 1);
            w.writePoint3d(WzGePoint3d(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0));
            // Further points keep the second run from simply reaching the end of the record, which
            // would throw for another reason.
            for (int i = 0; i < 8; ++i) w.writePoint3d(WzGePoint3d());
        });
        WzSmartPtr<WzDbLeader> q = resident(WzDbLeader::createObject());
        EXPECT_EQ(thrownCode([&] { readDwg(q.get(), bytes, WzDbFiler::FileFiler, 33); }), eObjectImproperlyRead)
            << hostile;
        // The failed read leaves no partial path behind.
        EXPECT_TRUE(rec(q.get())->m_geometry.m_vertices.isEmpty());
    }
}

TEST_F(LeaderTest, DxfHookPointIsWrittenOneArrowSizeBeforeTheEndAndDroppedOnRead)
{
    WzSmartPtr<WzDbLeader> p = newLeader({{0.0, 0.0, 0.0}, {4.0, 3.0, 0.0}, {9.0, 3.0, 0.0}});
    WzDbLeaderImpl* r = rec(p.get());
    // The arrow size, which sets how far the hook point lies from the last vertex.
    setDouble(p.get(), 41, 0.75);
    r->m_annotationType = WzDbLeaderImpl::kMText;
    r->m_geometry.m_horizontalDirection = WzGeVector3d(1.0, 0.0, 0.0);
    for (bool along : {true, false})
    {
        SCOPED_TRACE(along);
        r->m_geometry.m_hookLineSameDirection = along;
        // Set by hand: the last segment runs exactly against the direction, at 180 degrees, where
        // the angle rule gives no hook line.
        r->m_hasHookLine = true;
        const std::string text = writtenDxf(p.get(), 23);
        const std::vector<std::string> counts = groupValues(text, 76);
        ASSERT_EQ(counts.size(), 1u);
        // Three vertices and the extra hook point. The count group has to include the extra one,
        // as it is written among the vertices.
        EXPECT_EQ(std::stoi(counts[0]), 4);
        const std::vector<std::string> xs = groupValues(text, 10);
        ASSERT_EQ(xs.size(), 4u);
        // The hook point is the second-to-last one, one arrow size from the end at x = 9: 9 + 0.75
        // when the hook runs along the direction, 9 - 0.75 when it runs against it.
        EXPECT_NEAR(std::stod(xs[2]), along ? 9.75 : 8.25, 1e-12);
        WzSmartPtr<WzDbLeader> q = resident(WzDbLeader::createObject());
        ASSERT_EQ(readDxf(q.get(), text), eOk);
        ASSERT_EQ(q->numVertices(), 3);
        EXPECT_TRUE(q->vertexAt(2).isEqualTo(WzGePoint3d(9.0, 3.0, 0.0)));
        // The angle rule would deny the hook line for this path, so the flag has to come from the
        // groups read.
        EXPECT_TRUE(q->hasHookLine());
        EXPECT_EQ(q->hookLineAlongDirection(), along);
    }

    const auto leaderGroups = [](const std::string& body) {
        return std::string("100\nAcDbLeader\n3\n\n") + body;
    };
    // With the hook flag set, the second-to-last point is dropped, provided that two points
    // remain: three points become two, but two stay two. The count group is not relied upon, since
    // some bodies lack it and 32767 with one point gives one vertex. 1e999 is beyond the range of
    // a double.
    struct Case
    {
        const char* name;
        std::string groups;
        WzResult result;
        int vertices;
    } cases[] = {
        {"hook of two points", leaderGroups("75\n1\n76\n2\n10\n1\n20\n1\n30\n0\n10\n5\n20\n1\n30\n0\n"), eOk, 2},
        {"hook of three points", leaderGroups("75\n1\n10\n1\n20\n1\n30\n0\n10\n2\n20\n7\n30\n0\n10\n5\n20\n1\n30\n0\n"),
         eOk, 2},
        {"no point", leaderGroups("76\n0\n"), eDegenerateGeometry, 0},
        {"a point that is no number", leaderGroups("10\n1e999\n20\n1\n30\n0\n10\n5\n20\n1\n30\n0\n"),
         eObjectImproperlyRead, 0},
        {"a huge count", leaderGroups("76\n32767\n10\n1\n20\n1\n30\n0\n"), eOk, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzSmartPtr<WzDbLeader> q = resident(WzDbLeader::createObject());
        WzResult result = eOk;
        // A failure may arrive as a returned result or as a thrown code, so both are caught and
        // judged together below.
        const int thrown = thrownCode([&] { result = readDxf(q.get(), c.groups); });
        // The filer itself refuses some texts that are no number.
        if (c.result == eObjectImproperlyRead)
        {
            EXPECT_TRUE(thrown != 0 || result == eObjectImproperlyRead);
        }
        else
            EXPECT_EQ(thrown ? WzResult(thrown) : result, c.result);
        if (c.result == eOk)
        {
            EXPECT_EQ(q->numVertices(), c.vertices);
        }
    }
    // A point off the plane of the first point and the normal is stored on it.
    WzSmartPtr<WzDbLeader> q = resident(WzDbLeader::createObject());
    // The plane runs through the first point (1, 1, 2) across the normal (0, 0, 1), so the z of
    // the second point changes from 9 to 2. The normal's groups follow the points here, so a point
    // cannot be placed finally when it is read.
    ASSERT_EQ(readDxf(q.get(), leaderGroups("10\n1\n20\n1\n30\n2\n10\n5\n20\n1\n30\n9\n210\n0\n220\n0\n230\n1\n")),
              eOk);
    EXPECT_TRUE(q->vertexAt(1).isEqualTo(WzGePoint3d(5.0, 1.0, 2.0)));
}

TEST_F(LeaderTest, ArrowIsDrawnOnlyWhenTheFirstSegmentHoldsTwoArrowsAndThePathStartsBehindIt)
{
    // With an arrow size of 0.2 the limit is 0.4: a first segment of 0.39 is too short for the
    // arrow and 0.41 is long enough.
    struct Case
    {
        double firstLength;
        bool arrow;
    } cases[] = {{0.39, false}, {0.41, true}, {3.0, true}};
    const WzGeVector3d u = WzGeVector3d(-2.0, 1.0, 0.0).normal();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstLength);
        const WzGePoint3d tip(3.0, 4.0, 0.0);
        WzSmartPtr<WzDbLeader> p = newLeader({tip, tip + u * c.firstLength, tip + u * c.firstLength + WzGeVector3d(0, 2, 0)});
        setDouble(p.get(), 41, 0.2);
        setDouble(p.get(), 40, 1.0);
        RecordingWorldDraw wd;
        ASSERT_TRUE(p->worldDraw(&wd));
        const auto& geometry = wd.geometry_;
        ASSERT_EQ(geometry.polygons.size(), c.arrow ? 1u : 0u);
        ASSERT_GE(geometry.prims.size(), 2u);
        const WzGePoint3d start = geometry.prims[0].points[0];
        // With an arrow the path starts at the arrow's base, 0.2 from the tip, so that the line
        // does not run through the triangle. Without one it starts at the first vertex.
        EXPECT_TRUE(near3(start, c.arrow ? tip + u * 0.2 : tip)) << start.x << " " << start.y;
        // Without an arrow there is no polygon to index.
        if (!c.arrow) continue;
        // The triangle's tip is the first vertex, its base one arrow size
        // back along the path and a third of it wide.
        const std::vector<WzGePoint3d>& t = geometry.polygons[0];
        ASSERT_EQ(t.size(), 3u);
        // The tip is the middle one of the three points, with the two ends of the base around it.
        EXPECT_TRUE(near3(t[1], tip));
        EXPECT_NEAR(t[0].distanceTo(t[2]), 0.2 / 3.0, 1e-9);
        EXPECT_TRUE(near3(t[0] + (t[2] - t[0]) * 0.5, tip + u * 0.2));
    }
}

TEST_F(LeaderTest, AuditReportsAndFixesTheAnnotationLink)
{
    // The two ways in which the annotation type and the id can contradict each other. Both are
    // settled the same way, with no annotation and a null id.
    struct Case
    {
        const char* value;
        std::uint8_t type;
        bool withId;
        std::uint8_t fixedType;
    } cases[] = {
        {"Annotation enabled but Id is Null", WzDbLeaderImpl::kFcf, false, WzDbLeaderImpl::kNoAnnotation},
        {"Annotation disabled but Id is Not Null", WzDbLeaderImpl::kNoAnnotation, true, WzDbLeaderImpl::kNoAnnotation},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        WzSmartPtr<WzDbLeader> p = newLeader({{0, 0, 0}, {1, 1, 0}});
        WzDbLeaderImpl* r = rec(p.get());
        r->m_dimStyleId = m_pDb->getDIMSTYLE();
        r->m_annotationType = c.type;
        // Any id that is not null creates the contradiction, so the leader's own serves.
        if (c.withId) r->m_annotationId = p->objectId();
        // Collects the value text of each report and ignores the other arguments.
        struct Recorder : WzAuditInfo
        {
            std::vector<std::string> values;
            void reportError(const WzRxObject*, const WzString& value, const WzString&, const WzString&) override
            {
                values.push_back(wztest::narrow(value));
            }
        } audit;
        audit.setFixErrors(true);
        p->audit(&audit);
        // Counts this one message, so other reports of the audit do not disturb the test. The
        // number of fixes is a lower bound for the same reason.
        EXPECT_EQ(std::count(audit.values.begin(), audit.values.end(), std::string(c.value)), 1);
        EXPECT_GE(audit.fixCount(), 1);
        EXPECT_EQ(r->m_annotationType, c.fixedType);
        EXPECT_TRUE(r->m_annotationId.isNull());
    }
}
TEST_F(LeaderTest, TheLastVertexFollowsItsAnnotation)
{
    // A block reference: position + block offset + annotation offset.
    {
        WzSmartPtr<WzDbLeader> p = newLeader({{0, 0, 0}, {3, 4, 0}, {5, 4, 0}});
        WzSmartPtr<WzDbBlockReference> pRef = resident(WzDbBlockReference::createObject());
        pRef->setPosition(WzGePoint3d(10.0, -2.0, 0.0));
        WzDbLeaderImpl* r = rec(p.get());
        r->m_annotationType = WzDbLeaderImpl::kBlockRef;
        r->m_annotationId = pRef->objectId();
        r->m_geometry.m_blockOffset = WzGeVector3d(-1.0, 0.5, 0.0);
        r->m_geometry.m_annotationOffset = WzGeVector3d(0.25, 0.0, 0.0);
        ASSERT_EQ(p->followAnnotation(), eOk);
        EXPECT_EQ(p->numVertices(), 3);
        // x is 10 - 1 + 0.25 = 9.25 and y is -2 + 0.5 = -1.5. The last vertex is moved, not added
        // to, so the count stays at three.
        EXPECT_TRUE(near3(p->lastVertex(), WzGePoint3d(9.25, -1.5, 0.0)));
    }
    // A left-attached text whose middle lies behind the second-to-last
    // vertex turns to the right column and the hook runs along the text,
    // unless the hook already ran along it.
    for (bool alongBefore : {false, true})
    {
        SCOPED_TRACE(alongBefore);
        WzSmartPtr<WzDbLeader> p = newLeader({{0, 0, 0}, {10, 5, 0}, {9, 5, 0}});
        WzSmartPtr<WzDbMText> pText = resident(WzDbMText::createObject());
        pText->setAttachment(1);
        pText->setWidth(4.0);
        // The text starts at x = 5 and is laid out 3.5 wide, so its middle at 6.75 lies to the
        // left of the second-to-last vertex at x = 10.
        pText->setLocation(WzGePoint3d(5.0, 5.0, 0.0));
        // Laid out 3.5 wide: seven glyphs of one text size each.
        text_test::FixedBoxesInUse boxes;
        pText->setContents(WzString(u"abcdefg"));
        pText->setTextHeight(0.5);
        WzDbLeaderImpl* r = rec(p.get());
        r->m_annotationType = WzDbLeaderImpl::kMText;
        r->m_annotationId = pText->objectId();
        r->m_geometry.m_hookLineSameDirection = alongBefore;
        setDouble(p.get(), 147, 0.5);
        setDouble(p.get(), 77, 0.0);
        ASSERT_EQ(p->followAnnotation(), eOk);
        // The leader stores the width as laid out, 7 x 0.5 = 3.5, not the 4.0 set on the text.
        EXPECT_EQ(p->annotationWidth(), 3.5);
        EXPECT_TRUE(p->hookLineAlongDirection());
        EXPECT_EQ(pText->attachment(), alongBefore ? 1 : 3);
        // The text stays where it was: a right attachment sits one width on.
        EXPECT_TRUE(near3(pText->location(), WzGePoint3d(alongBefore ? 5.0 : 9.0, 5.0, 0.0)));
    }
    // Nothing to follow, or an annotation off the leader's plane.
    WzSmartPtr<WzDbLeader> none = newLeader({{0, 0, 0}, {1, 0, 0}});
    // No annotation has been linked to this leader yet.
    EXPECT_EQ(none->followAnnotation(), eNotApplicable);
    WzSmartPtr<WzDbMText> pTilted = resident(WzDbMText::createObject());
    pTilted->setNormal(WzGeVector3d(0.0, 1.0, 1.0).normal());
    rec(none.get())->m_annotationType = WzDbLeaderImpl::kMText;
    rec(none.get())->m_annotationId = pTilted->objectId();
    EXPECT_EQ(none->followAnnotation(), eNotApplicable);
    // A refused call leaves the path untouched.
    EXPECT_TRUE(near3(none->lastVertex(), WzGePoint3d(1, 0, 0)));
}
TEST_F(LeaderTest, SplinePathAnswersThroughItsFitCurve)
{
    const std::vector<WzGePoint3d> points = {{1.0, 1.0, 0.0}, {4.0, 3.0, 0.0}, {7.0, 3.0, 0.0}, {9.0, 0.5, 0.0}};
    WzSmartPtr<WzDbLeader> p = newLeader(points);
    // Follows the vertices and changes how the same queries answer: the parameter now runs over
    // the chord lengths instead of the vertex indices.
    p->setSplinePath();
    double end = 0.0, polyline = 0.0, dist = 0.0, param = 0.0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) polyline += points[i].distanceTo(points[i + 1]);
    ASSERT_EQ(p->getEndParam(end), eOk);
    // The end parameter is the sum of the chords, 3.606 + 3 + 3.202 = 9.807, where the straight
    // path of the same vertices would end at 3.
    EXPECT_NEAR(end, polyline, 1e-12);
    WzGePoint3d at;
    ASSERT_EQ(p->getPointAtParam(0.0, at), eOk);
    EXPECT_TRUE(near3(at, points[0], 1e-9));
    // The curve runs through every vertex, and is longer than their chords.
    for (const WzGePoint3d& v : points)
    {
        ASSERT_EQ(p->getParamAtPoint(v, param), eOk);
        ASSERT_EQ(p->getPointAtParam(param, at), eOk);
        EXPECT_TRUE(near3(at, v, 1e-6));
    }
    // param still holds the value found for the last vertex by the loop above, so this is the
    // length of the whole curve.
    ASSERT_EQ(p->getDistAtParam(param, dist), eOk);
    // The curve is longer than its end parameter, so a distance cannot be used as a parameter. The
    // round trip below tests the conversion at half the length, with a tolerance relative to that
    // length.
    EXPECT_GT(dist, polyline);
    double back = 0.0;
    ASSERT_EQ(p->getParamAtDist(dist * 0.5, back), eOk);
    double half = 0.0;
    ASSERT_EQ(p->getDistAtParam(back, half), eOk);
    EXPECT_NEAR(half, dist * 0.5, 1e-6 * dist);
    // It leaves along the first segment.
    WzGeVector3d deriv;
    ASSERT_EQ(p->getFirstDeriv(0.0, deriv), eOk);
    // Compares the direction alone, not the length of the derivative.
    EXPECT_TRUE(deriv.isCodirectionalTo(points[1] - points[0], WzGeTolerance(1e-6, 1e-6)));
    EXPECT_EQ(p->getSecondDeriv(0.0, deriv), eNotApplicable);
}
} // namespace leader_test
