// 2D and 3D polylines with vertex entities: vertex filing forms, header
// filing, the DXF vertex sequence (cut streams, stray entities, case), the
// curve operations against closed forms, the audit and the list walk.

#include <algorithm>

#include "CurveFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/filing/WzFlatFiler.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/curves/WzDb2dPolylineCache.h"
#include "database/curves/WzDb3dPolylineCache.h"
#include "database/objectmodel/WzDbStub.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/registry/WzDbClassTree.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "database/objects/WzDbXrecord.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/host/WzDbHostAppServices.h"

namespace vertex_polyline_test
{
using namespace curve_test;

// The suite set-up hands this list to registerMissing, and it reaches beyond the polylines. Lines
// come out of exploding and out of the stray LINE record, the dictionary and xrecord carry the
// vertex identifier round trip, the proxy entity is one result of saving a lightweight polyline,
// and the mesh vertex is read from the same bytes as a 3D polyline vertex. A test that creates a
// further class needs that class here too, unless the base suite registers it.
inline const WzDbClass::Id kPolylineClasses[] = {WzDbClass::AcDb2dPolyline, WzDbClass::AcDb2dVertex,
                                                 WzDbClass::AcDb3dPolyline, WzDbClass::AcDb3dPolylineVertex,
                                                 WzDbClass::AcDbSequenceEnd, WzDbClass::AcDbLine,
                                                 WzDbClass::AcDbDictionary, WzDbClass::AcDbXrecord,
                                                 WzDbClass::AcDbProxyEntity, WzDbClass::AcDbPolyFaceMeshVertex};

// Gives the tests of this suite resident polylines with vertex entities at given points. The two
// builders create loose vertices and append them one by one, then close the outline, so the tests
// start from a polyline whose vertices already have ids and an owner.
class VertexPolylineTest : public CurveTest
{
protected:
    // The base suite is set up before the classes are added and torn down after they are removed,
    // so the registration lives strictly inside the base suite's lifetime. Keep the two methods
    // mirrored when something is added to either.
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        s_classes.registerMissing(kPolylineClasses);
    }
    static void TearDownTestSuite()
    {
        s_classes.unregister();
        CurveTest::TearDownTestSuite();
    }
    // The registration belongs to the whole suite and not to one test, since both suite hooks are
    // static and must reach the same object. Being inline, it needs no definition outside the
    // class.
    static inline common_data_test::SuiteClasses s_classes;

    // A resident 2D polyline with simple vertices at the points (ECS x, y).
    WzDb2dPolylinePtr polyline2d(const std::vector<WzGePoint2d>& points, bool closed = false,
                                 const std::vector<double>& bulges = {})
    {
        WzDb2dPolylinePtr p = make<WzDb2dPolyline>();
        // The loop order is the vertex order, and with it the parameter order: parameter i is
        // vertex i, and i + 0.5 lies half way along the segment that leaves it.
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            WzDb2dVertexPtr v = WzDb2dVertex::createObject();
            // The z given here is 0 because the height of a 2D polyline comes from its elevation.
            // A test that wants another plane calls setElevation and setNormal on the result.
            v->setPosition(WzGePoint3d(points[i].x, points[i].y, 0.0));
            // The bulge list may be shorter than the point list, and the vertices past its end
            // keep the bulge they were created with. Entry i shapes the segment that starts at
            // vertex i, so on a closed outline the last entry shapes the closing segment.
            if (i < bulges.size()) v->setBulge(bulges[i]);
            p->appendVertex(v.get());
        }
        if (closed) p->makeClosed();
        return p;
    }
    // The 3D counterpart takes full points and, in place of bulges, vertex types. A types list
    // shorter than the points leaves the remaining vertices simple, as in polyline2d. A type
    // outside the 3D range makes setVertexType throw, so the builder would not return.
    WzDb3dPolylinePtr polyline3d(const std::vector<WzGePoint3d>& points, bool closed = false,
                                 const std::vector<int>& types = {})
    {
        WzDb3dPolylinePtr p = make<WzDb3dPolyline>();
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            WzDb3dPolylineVertexPtr v = WzDb3dPolylineVertex::createObject();
            v->setPosition(points[i]);
            if (i < types.size()) v->setVertexType(types[i]);
            p->appendVertex(v.get());
        }
        if (closed) p->makeClosed();
        return p;
    }
};

// --- vertex filing ----------------------------------------------------------------------

TEST_F(VertexPolylineTest, VertexWidthFormsByFilerKindAndIdentifierByVersion)
{
    // One row per written form. The widths, the filer kind and the version choose the form, and
    // the doubles column says which one the hand-made record has to imitate.
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
        double start, end;
        int doubles;  // BD values between position and bulge
    };
    // Equal widths shrink to one value only for a file filer and only when they are not 0. Widths
    // 0.5 and 0.5 give one double, 0 and 0 give two because a zero has no negative to mark it by,
    // 0.5 and 0.25 differ and give two, and a copy filer gets two even for equal widths. Versions
    // 27 and 28 sit on either side of the identifier's first version.
    const Case cases[] = {{WzDbFiler::FileFiler, 23, 0.5, 0.5, 1}, {WzDbFiler::FileFiler, 23, 0.0, 0.0, 2},
                          {WzDbFiler::FileFiler, 23, 0.5, 0.25, 2}, {WzDbFiler::CopyFiler, 23, 0.5, 0.5, 2},
                          {WzDbFiler::FileFiler, 27, 0.5, 0.5, 1}, {WzDbFiler::FileFiler, 28, 0.5, 0.5, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(int(c.kind)) + "/" + std::to_string(c.version) + "/" + std::to_string(c.end));
        WzDb2dVertexPtr v = make<WzDb2dVertex>();
        v->setPosition(WzGePoint3d(1.5, -2.0, 3.0));
        v->setStartWidth(c.start);
        v->setEndWidth(c.end);
        v->setBulge(0.75);
        v->setTangent(1.25);
        v->setVertexIdentifier(7);
        // 0x13 sets bits 16, 2 and 1 together, so a writer that filed the vertex type in place of
        // the raw flag byte would be noticed.
        v->setFlags(0x13);
        const WzUInt8Array bytes = dwgBytes(v.get(), c.kind, c.version);
        // The same record written by hand in the form expected.
        const WzUInt8Array expected = handMade(c.kind, c.version, [&](KindDwgFiler& w) {
            w.writeInt8(0x13);
            w.writePoint3d(WzGePoint3d(1.5, -2.0, 3.0));
            if (c.doubles == 1)
                w.writeDouble(-c.start);
            else
            {
                w.writeDouble(c.start);
                w.writeDouble(c.end);
            }
            w.writeDouble(0.75);
            // The identifier lies between the bulge and the tangent and exists from version 28 on.
            // Writing it for 27 would shift the tangent for a reader that does not expect it.
            if (c.version >= 28) w.writeInt32(7);
            w.writeDouble(1.25);
        });
        EXPECT_EQ(bytes, expected);
        WzDb2dVertexPtr r = make<WzDb2dVertex>();
        ASSERT_EQ(readDwg(r.get(), bytes, c.kind, c.version), eOk);
        EXPECT_EQ(r->startWidth(), c.start);
        EXPECT_EQ(r->endWidth(), c.end);
        EXPECT_EQ(r->bulge(), 0.75);
        EXPECT_EQ(r->tangent(), 1.25);
        // Below version 28 the number 7 is not in the record, so the fresh vertex keeps 0. The
        // loss is expected here and is no read error.
        EXPECT_EQ(r->vertexIdentifier(), c.version >= 28 ? 7 : 0);
        EXPECT_EQ(r->flags(), 0x13);
    }
}

// The type is not stored; it is worked out from the flag bits, and setting it rewrites just those
// bits. The cases fix the precedence where several bits are set, and what setVertexType leaves
// alone.
TEST_F(VertexPolylineTest, VertexTypesFromFlags)
{
    WzDb2dVertexPtr v = make<WzDb2dVertex>();
    // Bit 16 wins over 8, and 8 wins over 1. So 0x18 (16 and 8) is type 1, 0x09 (8 and 1) is type
    // 2, 0x01 alone is type 3, and bit 2, which is no type bit, leaves type 0.
    const std::pair<std::uint8_t, int> cases[] = {{0x18, 1}, {0x09, 2}, {0x01, 3}, {0x02, 0}, {0x00, 0}};
    for (const auto& [flags, type] : cases)
    {
        v->setFlags(flags);
        EXPECT_EQ(v->vertexType(), type) << int(flags);
    }
    v->setFlags(0x13);
    v->setVertexType(2);
    // From 0x13 (16, 2 and 1) type 2 clears the type bits 16 and 1, sets 8 and keeps the unrelated
    // bit 2, which gives 0x0A.
    EXPECT_EQ(v->flags(), 0x0A);
    EXPECT_EQ(thrownCode([&] { v->setVertexType(4); }), eInvalidInput);
    // The refusal has to come before the old type bits are cleared; otherwise the vertex would be
    // left as a simple one after the throw.
    EXPECT_EQ(v->flags(), 0x0A);

    WzDb3dPolylineVertexPtr w = make<WzDb3dPolylineVertex>();
    // A 3D polyline vertex starts with bit 32 set, and a type is added on top of it: 32 and 16
    // give 48. The highest 3D type is 2, so 3 is refused here although a 2D vertex takes it.
    EXPECT_EQ(w->flags(), 32);
    w->setVertexType(1);
    EXPECT_EQ(w->flags(), 48);
    EXPECT_EQ(w->vertexType(), 1);
    EXPECT_EQ(thrownCode([&] { w->setVertexType(3); }), eInvalidInput);
}

// --- header filing ----------------------------------------------------------------------

TEST_F(VertexPolylineTest, TwoDimensionalHeaderAndIdListRoundTripByVersion)
{
    // The header values are all different from each other and from the defaults, so a field read
    // in the wrong order or left out shows up in the comparisons below.
    WzDb2dPolylinePtr p = polyline2d({{0, 0}, {3, 1}, {5, -2}}, true);
    p->setDefaultStartWidth(0.5);
    p->setDefaultEndWidth(0.25);
    p->setElevation(-4.5);
    p->setThickness(2.0);
    p->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
    p->setPolyType(2);
    // The ids are taken from the implementation object, since the id list is what is filed in the
    // header record. The vertices themselves are separate objects and are not part of these bytes.
    const WzDbObjectIdArray ids = static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()))->ids();
    ASSERT_EQ(ids.length(), 3u);
    // The three versions go through the same checks, so the header and its id list must survive
    // whichever layout the version asks for.
    for (const int version : {21, 24, 28})
    {
        SCOPED_TRACE(version);
        const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::IdTranslationFiler, version);
        WzDb2dPolylinePtr r = make<WzDb2dPolyline>();
        ASSERT_EQ(readDwg(r.get(), bytes, WzDbFiler::IdTranslationFiler, version), eOk);
        EXPECT_EQ(r->flags(), p->flags());
        // The type is held as a curve type and translated for callers: 2D poly type 2 is curve
        // type 5. Poly type 3 is curve type 6, as the DXF test shows with group 75.
        EXPECT_EQ(r->curveType(), 5);
        EXPECT_EQ(r->polyType(), 2);
        EXPECT_EQ(r->defaultStartWidth(), 0.5);
        EXPECT_EQ(r->defaultEndWidth(), 0.25);
        EXPECT_EQ(r->elevation(), -4.5);
        EXPECT_EQ(r->thickness(), 2.0);
        EXPECT_TRUE(r->normal().isEqualTo(WzGeVector3d(0.0, 0.6, 0.8)));
        const WzDbObjectIdArray got = static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(r.get()))->ids();
        ASSERT_EQ(got.length(), 3u);
        // The ids come back in the same order. For this filer kind the second polyline names the
        // very vertices of the first, so only the ids are compared and nothing is opened through
        // it.
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(got[i], ids[i]);
    }
    // A copy filer reads the ids and the SEQEND without keeping them.
    const WzUInt8Array copy = dwgBytes(p.get(), WzDbFiler::CopyFiler, 28);
    WzDb2dPolylinePtr c = make<WzDb2dPolyline>();
    ASSERT_EQ(readDwg(c.get(), copy, WzDbFiler::CopyFiler, 28), eOk);
    EXPECT_EQ(static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(c.get()))->ids().length(), 0u);
    EXPECT_TRUE(c->sequenceEndId().isNull());
}

// The 3D header files two small bytes in place of a flag word, followed by the vertex count and
// the SEQEND id. The test reads hand-made bytes and checks how the two bytes are turned into flags
// and curve type.
TEST_F(VertexPolylineTest, ThreeDimensionalSplineAndClosedBytes)
{
    WzDb3dPolylinePtr p = make<WzDb3dPolyline>();
    // Spline byte 3: bit 1 wins (quadratic); closed byte 1.
    const WzUInt8Array bytes = handMade(WzDbFiler::PurgeFiler, 28, [](KindDwgFiler& w) {
        w.writeInt8(3);
        w.writeInt8(1);
        w.writeInt32(0);
        w.writeHardOwnershipId(WzDbObjectId());
    });
    ASSERT_EQ(readDwg(p.get(), bytes, WzDbFiler::PurgeFiler, 28), eOk);
    EXPECT_EQ(p->curveType(), 5);
    // The closed byte becomes flag 1 and a spline byte other than 0 becomes flag 4, so both
    // together give 5. The 3D bit 8 does not show up in flags() here; it is added when group 70 is
    // written.
    EXPECT_EQ(p->flags(), 1 | 4);
    // 3D poly types are numbered differently from 2D ones: curve type 5 is type 1 here but type 2
    // on a 2D polyline, because a 3D polyline has no curve-fit kind. Take care when moving such a
    // number from one class to the other.
    EXPECT_EQ(p->polyType(), 1);
    EXPECT_TRUE(p->isClosed());
    WzDb3dPolylinePtr q = make<WzDb3dPolyline>();
    const WzUInt8Array cubic = handMade(WzDbFiler::PurgeFiler, 28, [](KindDwgFiler& w) {
        w.writeInt8(2);
        w.writeInt8(1);
        w.writeInt32(0);
        w.writeHardOwnershipId(WzDbObjectId());
    });
    ASSERT_EQ(readDwg(q.get(), cubic, WzDbFiler::PurgeFiler, 28), eOk);
    EXPECT_EQ(q->polyType(), 2);
    // Writing gives back the two separate bytes 2 and 1, so the reverse translation from curve
    // type and flags must match the reading one bit for bit.
    EXPECT_EQ(dwgBytes(q.get(), WzDbFiler::PurgeFiler, 28), cubic);
}

// A count read from a file must not be believed when memory is reserved or a loop is run. The
// records end right after the count, so a reader that trusts it would run past the end or ask for
// a huge list.
TEST_F(VertexPolylineTest, HostileIdCountsEndInAReadError)
{
    // -1 checks the sign, 0x7FFFFFFF the largest value a 32-bit count can have, where multiplying
    // by an id's size would overflow 32 bits, and 1000000000 a merely absurd size.
    for (const std::int32_t count : {-1, 0x7FFFFFFF, 1000000000})
    {
        SCOPED_TRACE(count);
        WzDb3dPolylinePtr p = make<WzDb3dPolyline>();
        const WzUInt8Array bytes = handMade(WzDbFiler::PurgeFiler, 28, [&](KindDwgFiler& w) {
            w.writeInt8(0);
            w.writeInt8(0);
            w.writeInt32(count);
        });
        // The error has to arrive as an exception: a result code alone would be dropped by the
        // lambda and leave eOk here.
        EXPECT_NE(thrownCode([&] { readDwg(p.get(), bytes, WzDbFiler::PurgeFiler, 28); }), eOk);
    }
}

// --- DXF fields -------------------------------------------------------------------------

TEST_F(VertexPolylineTest, DxfElevationAndNormalRules)
{
    WzDb2dPolylinePtr p = make<WzDb2dPolyline>();
    // In the form with subclass markers the elevation is the z of the point, group 30. The x and y
    // of that point are given values here to show that they do not disturb the header.
    ASSERT_EQ(readDxf(p.get(), "100\nAcDbEntity\n8\n0\n100\nAcDb2dPolyline\n10\n3\n20\n4\n30\n7.5\n70\n1\n"), eOk);
    EXPECT_EQ(p->elevation(), 7.5);
    EXPECT_TRUE(p->isClosed());
    struct Case
    {
        const char* groups;
        double elevation;
    };
    // In an R12 record group 30 wins over 38 whatever their order: 38 then 30 gives 5, and so does
    // 30 then 38. Group 38 counts when it stands alone, and with neither the elevation is 0.
    const Case r12[] = {{"38\n2\n30\n5\n", 5.0}, {"38\n2\n", 2.0}, {"30\n5\n38\n2\n", 5.0}, {"", 0.0}};
    for (const Case& c : r12)
    {
        SCOPED_TRACE(c.groups);
        WzDb2dPolylinePtr q = make<WzDb2dPolyline>();
        // The last argument selects version 16, for which the R12 form without subclass markers is
        // read.
        ASSERT_EQ(readDxf(q.get(), std::string("8\n0\n66\n1\n") + c.groups + "70\n0\n", 16), eOk);
        EXPECT_EQ(q->elevation(), c.elevation);
        // No group 210 is given, so the normal must be the plain z axis.
        EXPECT_TRUE(q->normal().isEqualTo(WzGeVector3d(0.0, 0.0, 1.0)));
    }
    // Writing for AC1004 stops after group 41.
    WzDb2dPolylinePtr w = polyline2d({{0, 0}, {1, 1}});
    // These three values differ from the defaults, so the groups 40, 75 and 210 have a reason to
    // be written. Their absence in the older form then shows a rule of the version and not just a
    // skipped default.
    w->setDefaultStartWidth(0.5);
    w->setPolyType(3);
    w->setNormal(WzGeVector3d(1.0, 0.0, 0.0));
    // The same polyline is written for two versions: 11 stops before 75 and 210, while 23 has the
    // curve type. Group 40 is the control in the older text, since it comes before the cut.
    const std::string old = writtenDxf(w.get(), 11);
    EXPECT_TRUE(groupValues(old, 75).empty());
    EXPECT_TRUE(groupValues(old, 210).empty());
    EXPECT_EQ(groupValues(old, 40).size(), 1u);
    const std::string r2000 = writtenDxf(w.get(), 23);
    ASSERT_EQ(groupValues(r2000, 75).size(), 1u);
    // The file carries the curve type and not the poly type, so 3 is written as 6.
    EXPECT_EQ(std::stoi(groupValues(r2000, 75)[0]), 6);
    EXPECT_EQ(groupValues(r2000, 66).size(), 1u);
}

// --- DXF vertex sequence ----------------------------------------------------------------

// Makes the records of a group list by record name: VERTEX of the class the
// test chose, SEQEND, LINE; other records are passed over.
class SequenceController : public WzDbFilerController
{
public:
    // The class made for a VERTEX record is a setting because the record name is the same for
    // different vertex classes and does not tell which one is meant.
    WzDbClass::Id m_vertexRow = WzDbClass::AcDb2dVertex;
    // Null means that problems are not collected. The test lends a local audit object, which has
    // to live as long as the controller is used for reading.
    WzDbAuditInfo* m_pAudit = nullptr;
    WzDbAuditInfo* auditInfo() const override { return m_pAudit; }
    // The polyline calls this once per record while it collects its vertices, so the returned
    // object's class decides what happens next: a vertex is taken, a SEQEND ends the list, and
    // another entity cuts it.
    WzDbObjectPtr readNextObject(WzDbDxfFiler* pFiler) override
    {
        // The filer stands before the record's group 0. Stepping onto it and reading its string
        // consumes the record name, and the object's own readDxf then starts with the first group
        // after it.
        pFiler->nextGroupCode();
        const WzString type = pFiler->readStringValue();
        // LINE needs no branch of its own: it is the default, and only a name that matches none of
        // the three leaves through the pass-over path. SEQEND is compared without regard to case,
        // VERTEX exactly.
        WzDbClass::Id row = WzDbClass::AcDbLine;
        if (type == WzString(u"VERTEX"))
            row = m_vertexRow;
        else if (type.compareNoCase(WzString(u"SEQEND")) == 0)
            row = WzDbClass::AcDbSequenceEnd;
        else if (type != WzString(u"LINE"))
        {
            // The name group has already been read. It is put back so that passOverObject meets
            // the record from its beginning and stops at the next one, not in the middle of this
            // one.
            pFiler->pushBackGroup();
            return passOverObject(pFiler);
        }
        const WzDbObjectPtr pObject = checkedCast<WzDbObject>(wzDbClassDesc(row)->createObject().get());
        // The object joins the database before its fields are read, so it has an id by the time
        // readDxf runs and the polyline can put that id in its list.
        database()->addObject(pObject.get());
        pObject->readDxf(pFiler);
        return pObject;
    }
};

// A group as the tests write it, with its value as text whatever its type. For code 10 the text
// holds three numbers, because a point travels as one buffer.
struct Group
{
    int code;
    std::string value;
};

void fill(WzDxfGroupFiler& f, const std::vector<Group>& groups)
{
    // The code decides the buffer type: 10 is a point, 0, 8 and 100 are strings, 40 to 42 are
    // doubles, and the rest, such as 66, are 16-bit integers. A test that uses another string or
    // double code has to add it here, or std::stoi will fail on it or cut off its fraction.
    for (const Group& g : groups)
    {
        if (g.code == 10)
        {
            // Starting from 0 means that a text with only two numbers still gives a defined point,
            // with z 0.
            double x = 0, y = 0, z = 0;
            std::sscanf(g.value.c_str(), "%lf %lf %lf", &x, &y, &z);
            f.append(WzResBuf::newPointBuffer(10, x, y, z));
        }
        else if (g.code == 0 || g.code == 100 || g.code == 8)
            f.append(WzResBuf::newStringBuffer(g.code, WzString(std::u16string(g.value.begin(), g.value.end()).c_str())));
        else if (g.code == 40 || g.code == 41 || g.code == 42)
            f.append(WzResBuf::newDoubleBuffer(g.code, std::stod(g.value)));
        else
            f.append(WzResBuf::newInt16Buffer(g.code, std::int16_t(std::stoi(g.value))));
    }
}

std::vector<Group> vertex2d(double x, double y, const char* widths = nullptr)
{
    // The record has the subclass form, with both the AcDbVertex and the AcDb2dVertex marker, to
    // match the version 23 set on the filer below.
    std::vector<Group> v = {{0, "VERTEX"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbVertex"},
                            {100, "AcDb2dVertex"}, {10, std::to_string(x) + " " + std::to_string(y) + " 0"}};
    // Without a widths text the groups 40 and 41 are left out altogether. That is different from
    // giving 0, since a missing width is what lets the header's default apply.
    if (widths)
    {
        double a = 0, b = 0;
        std::sscanf(widths, "%lf %lf", &a, &b);
        v.push_back({40, std::to_string(a)});
        v.push_back({41, std::to_string(b)});
    }
    return v;
}

// The header and the records after it lie in one stream. Reading the polyline reads its own groups
// first and then pulls one record after another through the controller until a SEQEND, a foreign
// entity, an ENDSEC or the end of the stream.
TEST_F(VertexPolylineTest, DxfVertexSequencesEndAtTheirSeqendOrAreCut)
{
    // The header's default widths 0.5 and 0.25 differ from each other and from the 0.1 and 0.2 of
    // the one vertex with its own, so the checks can tell which source a width came from.
    const std::vector<Group> header = {{100, "AcDbEntity"}, {8, "0"}, {100, "AcDb2dPolyline"}, {66, "1"},
                                       {40, "0.5"}, {41, "0.25"}};
    struct Case
    {
        const char* name;
        std::vector<std::vector<Group>> tail;
        std::size_t vertices;
        bool reported;
        bool lineKept;
    };
    // An orderly end, in either letter case, reports nothing. The other three keep the vertices
    // met so far and report a problem: with the stray line that is one vertex, since the vertex
    // after the LINE no longer belongs to the list.
    const Case cases[] = {
        {"seqend", {vertex2d(1, 2), vertex2d(3, 4, "0.1 0.2"), {{0, "SEQEND"}, {8, "0"}}}, 2, false, false},
        {"lower case", {vertex2d(1, 2), {{0, "seqend"}, {8, "0"}}}, 1, false, false},
        {"endsec", {vertex2d(1, 2), vertex2d(3, 4), {{0, "ENDSEC"}}}, 2, true, false},
        {"end of stream", {vertex2d(1, 2)}, 1, true, false},
        {"stray line", {vertex2d(1, 2), {{0, "LINE"}, {8, "0"}}, vertex2d(3, 4), {{0, "SEQEND"}}}, 1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzStaticRxObject<SequenceController> controller;
        controller.setDatabase(m_pDb.get());
        controller.setVersion(23, 0);
        // A new audit object for each case keeps the error counts apart, so an earlier cut
        // sequence cannot make a later one look reported.
        WzDbAuditInfo audit;
        controller.m_pAudit = &audit;
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(23);
        // The filer reaches the controller through this link, and it has to be set before readDxf,
        // which needs it to make the vertices.
        f.setController(&controller);
        fill(f, header);
        for (const auto& record : c.tail) fill(f, record);
        WzDb2dPolylinePtr p = make<WzDb2dPolyline>();
        // A cut sequence still answers eOk. The damage is told through the audit and does not cost
        // the polyline the vertices already read.
        ASSERT_EQ(p->readDxf(&f), eOk);
        std::size_t n = 0;
        for (WzDbObjectIteratorPtr it = p->vertexIterator(); !it->done(); it->step(), ++n)
        {
            const WzDb2dVertexPtr v = checkedCast<WzDb2dVertex>(it->entity(WzDb::kForRead, false).get());
            EXPECT_EQ(v->ownerId(), p->objectId());
            // Vertices without widths of their own take the header's.
            if (n == 1 && std::string(c.name) == "seqend")
            {
                EXPECT_DOUBLE_EQ(v->startWidth(), 0.1);
                EXPECT_DOUBLE_EQ(v->endWidth(), 0.2);
            }
            else
            {
                EXPECT_EQ(v->startWidth(), 0.5);
                EXPECT_EQ(v->endWidth(), 0.25);
            }
        }
        EXPECT_EQ(n, c.vertices);
        EXPECT_EQ(audit.errorCount() > 0, c.reported);
        // A SEQEND exists even after ENDSEC or the end of the stream, where the file had none, so
        // the list is complete once it has been read.
        if (std::string(c.name) != "stray line")
        {
            EXPECT_FALSE(p->sequenceEndId().isNull());
        }
    }
}

// --- curve operations ---------------------------------------------------------------------

TEST_F(VertexPolylineTest, ThreeDimensionalCurveOperationsAgainstClosedForms)
{
    // Two segments of length 10 make the answers easy to follow: parameter 1.5 is half way along
    // the second, the point (10, 5, 0), at distance 10 + 5 = 15.
    WzDb3dPolylinePtr open = polyline3d({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    double v = 0;
    WzGePoint3d pt;
    WzGeVector3d d;
    ASSERT_EQ(open->getEndParam(v), eOk);
    EXPECT_EQ(v, 2.0);
    ASSERT_EQ(open->getPointAtParam(1.5, pt), eOk);
    EXPECT_TRUE(pt.isEqualTo(WzGePoint3d(10, 5, 0)));
    ASSERT_EQ(open->getDistAtParam(1.5, v), eOk);
    EXPECT_DOUBLE_EQ(v, 15.0);
    ASSERT_EQ(open->getParamAtDist(15.0, v), eOk);
    EXPECT_DOUBLE_EQ(v, 1.5);
    ASSERT_EQ(open->getFirstDeriv(1.5, d), eOk);
    // The derivative is taken with respect to the parameter, and one unit of parameter runs
    // through a whole segment. It is therefore the full segment vector of length 10, not a unit
    // direction.
    EXPECT_TRUE(d.isEqualTo(WzGeVector3d(0, 10, 0)));
    // Parameter 2.0 is the end and has no segment after it, so the derivative comes from the last
    // segment. Code that took the whole part of the parameter as a segment index would look one
    // segment too far.
    ASSERT_EQ(open->getFirstDeriv(2.0, d), eOk);
    EXPECT_TRUE(d.isEqualTo(WzGeVector3d(0, 10, 0)));
    EXPECT_EQ(open->getDistAtParam(5.0, v), eInvalidInput);
    EXPECT_EQ(open->getParamAtDist(100.0, v), eInvalidInput);
    // NaN is in the list because it passes careless range checks: both a comparison with the start
    // and one with the end are false for it.
    for (const double bad : {std::nan(""), -1.0, double(INFINITY)})
    {
        EXPECT_EQ(open->getPointAtParam(bad, pt), eInvalidInput);
        EXPECT_EQ(open->getDistAtParam(bad, v), eInvalidInput);
        EXPECT_EQ(open->getParamAtDist(bad, v), eInvalidInput);
    }

    // Closing adds a third segment from (10, 10, 0) back to the origin. The end parameter becomes
    // 3 and its point is the start again, and the length grows by the diagonal, 10 times the
    // square root of 2.
    WzDb3dPolylinePtr closed = polyline3d({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, true);
    ASSERT_EQ(closed->getEndParam(v), eOk);
    EXPECT_EQ(v, 3.0);
    ASSERT_EQ(closed->getPointAtParam(3.0, pt), eOk);
    EXPECT_TRUE(pt.isEqualTo(WzGePoint3d(0, 0, 0)));
    ASSERT_EQ(closed->getDistAtParam(3.0, v), eOk);
    EXPECT_NEAR(v, 20.0 + 10.0 * std::sqrt(2.0), 1e-12);
    ASSERT_EQ(closed->getFirstDeriv(2.5, d), eOk);
    EXPECT_TRUE(d.isEqualTo(WzGeVector3d(-10, -10, 0)));

    // A tilted chain with a zero-length segment: no fraction from it.
    WzDb3dPolylinePtr tilted = polyline3d({{1, 2, 3}, {4, 6, 3}, {4, 6, 3}, {4, 6, 15}});
    ASSERT_EQ(tilted->getParamAtDist(5.0, v), eOk);
    EXPECT_DOUBLE_EQ(v, 1.0);
    ASSERT_EQ(tilted->getParamAtDist(11.0, v), eOk);
    EXPECT_DOUBLE_EQ(v, 2.5);
    ASSERT_EQ(tilted->getDistAtParam(3.0, v), eOk);
    EXPECT_DOUBLE_EQ(v, 17.0);

    // Control vertices take no part; reversal exchanges positions by type.
    WzDb3dPolylinePtr five = polyline3d({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
    // Five points reverse about the middle one: the start becomes (5, 0, 0), while parameter 2
    // stays at (3, 0, 0), which an off-by-one exchange would move.
    ASSERT_EQ(five->reverseCurve(), eOk);
    ASSERT_EQ(five->getStartPoint(pt), eOk);
    EXPECT_TRUE(pt.isEqualTo(WzGePoint3d(5, 0, 0)));
    ASSERT_EQ(five->getPointAtParam(2.0, pt), eOk);
    EXPECT_TRUE(pt.isEqualTo(WzGePoint3d(3, 0, 0)));

    WzDb3dPolylinePtr empty = make<WzDb3dPolyline>();
    // With no vertex the two queries fail with different codes, and callers may tell them apart:
    // the parameter range is degenerate, while the geometry curve has no extents.
    EXPECT_EQ(empty->getEndParam(v), eDegenerateGeometry);
    WzGeCurve3d* pCurve = nullptr;
    EXPECT_EQ(empty->getGeCurve(pCurve), eNullExtents);
    WzArray<WzRxObjectPtr> pieces;
    ASSERT_EQ(closed->explode(pieces), eOk);
    // One piece per segment, the closing one included, so three vertices give three lines when
    // closed.
    EXPECT_EQ(pieces.length(), 3u);
}

TEST_F(VertexPolylineTest, TwoDimensionalCurveOperationsAgainstClosedForms)
{
    // The same L as in the 3D test, so the straight case must agree between the two classes before
    // bulges, elevation and normal come into play.
    WzDb2dPolylinePtr open = polyline2d({{0, 0}, {10, 0}, {10, 10}});
    double v = 0;
    WzGePoint3d pt;
    ASSERT_EQ(open->getEndParam(v), eOk);
    EXPECT_EQ(v, 2.0);
    ASSERT_EQ(open->getPointAtParam(1.5, pt), eOk);
    EXPECT_TRUE(pt.isEqualTo(WzGePoint3d(10, 5, 0)));
    ASSERT_EQ(open->getDistAtParam(2.0, v), eOk);
    EXPECT_DOUBLE_EQ(v, 20.0);
    ASSERT_EQ(open->getParamAtDist(15.0, v), eOk);
    EXPECT_DOUBLE_EQ(v, 1.5);
    // An open outline has an end, so 25 on a length of 20 is refused. The closed one below takes a
    // distance past its length and goes round again.
    EXPECT_EQ(open->getParamAtDist(25.0, v), eInvalidInput);
    EXPECT_EQ(open->getPointAtParam(std::nan(""), pt), eInvalidInput);
    EXPECT_EQ(open->getPointAtParam(2.5, pt), eInvalidInput);

    WzDb2dPolylinePtr closed = polyline2d({{0, 0}, {10, 0}, {10, 10}}, true);
    ASSERT_EQ(closed->getEndParam(v), eOk);
    EXPECT_EQ(v, 3.0);
    ASSERT_EQ(closed->getEndPoint(pt), eOk);
    EXPECT_TRUE(pt.isEqualTo(WzGePoint3d(0, 0, 0)));
    const double perimeter = 20.0 + 10.0 * std::sqrt(2.0);
    ASSERT_EQ(closed->getDistAtParam(3.0, v), eOk);
    EXPECT_NEAR(v, perimeter, 1e-12);
    // Beyond the perimeter the parameter goes round, laps counted at once.
    ASSERT_EQ(closed->getParamAtDist(40.0, v), eOk);
    // The perimeter is about 34.14, so 40 goes 5.86 into the second lap, on the first segment of
    // length 10. The parameter is 3 + 0.586, which the expression reaches as 4 less the missing
    // part.
    EXPECT_NEAR(v, 3.0 + 1.0 + (40.0 - perimeter - 10.0) / 10.0, 1e-9);
    // The laps have to be found by division: stepping round 1e12 times would not finish. The
    // remaining distance 5 is half of the first segment, hence the 0.5. The tolerance is wide
    // because near 3e12 neighbouring doubles are already about 0.0005 apart.
    ASSERT_EQ(closed->getParamAtDist(1e12 * perimeter + 5.0, v), eOk);
    EXPECT_NEAR(v, 3e12 + 0.5, 1e-3);
    WzDb2dPolylinePtr point = polyline2d({{2, 2}, {2, 2}}, true);
    // Coincident vertices make a perimeter of 0. Counting laps would divide by it, so the case is
    // refused as degenerate even though the outline is closed.
    EXPECT_EQ(point->getParamAtDist(1.0, v), eDegenerateGeometry);

    // Half circle: bulge 1 from (0,0) to (2,0), in a tilted plane at an elevation.
    WzDb2dPolylinePtr arc = polyline2d({{0, 0}, {2, 0}}, false, {1.0});
    arc->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
    arc->setElevation(3.0);
    ASSERT_EQ(arc->getDistAtParam(1.0, v), eOk);
    EXPECT_NEAR(v, kPi, 1e-12);
    ASSERT_EQ(arc->getPointAtParam(0.5, pt), eOk);
    const WzGeMatrix3d toEcs = WzGeMatrix3d::worldToPlane(WzGeVector3d(0.0, 0.6, 0.8));
    // transformBy changes the point it is called on, so a copy is transformed and the world point
    // stays as it was. In the plane's own coordinates the arc's middle must lie 1 from (1, 0), at
    // the height of the elevation.
    const WzGePoint3d local = WzGePoint3d(pt).transformBy(toEcs);
    EXPECT_NEAR(std::hypot(local.x - 1.0, local.y), 1.0, 1e-12);
    EXPECT_NEAR(local.z, 3.0, 1e-12);
    // The end points are the parameter ends, in world coordinates once.
    WzGePoint3d start, end, atStart, atEnd;
    ASSERT_EQ(arc->getStartPoint(start), eOk);
    ASSERT_EQ(arc->getEndPoint(end), eOk);
    ASSERT_EQ(arc->getPointAtParam(0.0, atStart), eOk);
    ASSERT_EQ(arc->getPointAtParam(1.0, atEnd), eOk);
    // Start and end have their own methods, so they could put the point through the plane's matrix
    // twice or not at all. With a tilted normal either would differ from the point at parameter 0
    // or 1.
    EXPECT_TRUE(start.isEqualTo(atStart)) << start.x << " " << start.y << " " << start.z;
    EXPECT_TRUE(end.isEqualTo(atEnd)) << end.x << " " << end.y << " " << end.z;
    EXPECT_NEAR(WzGePoint3d(end).transformBy(toEcs).x, 2.0, 1e-12);
    EXPECT_NEAR(WzGePoint3d(end).transformBy(toEcs).z, 3.0, 1e-12);
    WzDb2dPolylinePtr single = polyline2d({{2, 1}});
    single->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
    single->setElevation(3.0);
    // A single vertex has no segment, yet parameter 0 still names its point, with plane and
    // elevation applied.
    ASSERT_EQ(single->getPointAtParam(0.0, pt), eOk);
    EXPECT_TRUE(WzGePoint3d(pt).transformBy(toEcs).isEqualTo(WzGePoint3d(2, 1, 3)));

    // Spline frame points take no part.
    WzDb2dPolylinePtr frame = polyline2d({{0, 0}, {5, 5}, {9, 9}});
    WzDbObjectIteratorPtr it = frame->vertexIterator();
    // Type 1 marks a spline frame point. The vertex stays in the list but not on the curve, so the
    // start moves to the second vertex. The iterator opens it for write because the type is part
    // of its flags.
    checkedCast<WzDb2dVertex>(it->entity(WzDb::kForWrite, false).get())->setVertexType(1);
    ASSERT_EQ(frame->getStartPoint(pt), eOk);
    EXPECT_TRUE(pt.isEqualTo(WzGePoint3d(5, 5, 0)));

    // The area of an open L is the triangle its chord closes.
    WzDb2dPolylinePtr ell = polyline2d({{0, 0}, {4, 0}, {4, 3}});
    ASSERT_EQ(ell->getArea(v), eOk);
    // The open outline is closed by its chord for the area: the right triangle with legs 4 and 3
    // has 4 * 3 / 2 = 6.
    EXPECT_DOUBLE_EQ(v, 6.0);
    WzArray<WzRxObjectPtr> pieces;
    ASSERT_EQ(closed->explode(pieces), eOk);
    EXPECT_EQ(pieces.length(), 3u);
    WzGeCurve3d* pCurve = nullptr;
    // One vertex is enough for a point at parameter 0 but not for a geometry curve.
    EXPECT_EQ(polyline2d({{1, 1}})->getGeCurve(pCurve), eNullExtents);
}

// --- list, SEQEND and audit -------------------------------------------------------------------

TEST_F(VertexPolylineTest, NextIdWalkEndsWithTheSeqendAndHeldVerticesJoinOnClose)
{
    WzDb2dPolylinePtr p = polyline2d({{0, 0}, {1, 0}, {2, 0}});
    const WzDbObjectId id = p->objectId();
    p = nullptr;  // closing makes the SEQEND
    // The polyline is opened again through its id because the SEQEND is made while the object
    // closes, and the pointer used to build it has been given up.
    p = checkedCast<WzDb2dPolyline>(id.openOrThrow(WzDb::kForRead).get());
    ASSERT_FALSE(p->sequenceEndId().isNull());
    auto* impl = static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()));
    const WzDbObjectIdArray ids = impl->ids();
    // Passing the null id asks for the first vertex, and passing an id asks for its successor. The
    // walk is the id list followed by the SEQEND, then null, so a caller can loop until null
    // without knowing the count.
    WzDbObjectId at = impl->nextSubentityId(WzDbObjectId());
    for (std::uint32_t i = 0; i < ids.length(); ++i, at = impl->nextSubentityId(at)) EXPECT_EQ(at, ids[i]);
    EXPECT_EQ(at, p->sequenceEndId());
    EXPECT_TRUE(impl->nextSubentityId(at).isNull());
    p = nullptr;

    // Vertices appended before the polyline joins the database are held.
    WzDb2dPolylinePtr held = WzDb2dPolyline::createObject();
    WzDb2dVertexPtr v = WzDb2dVertex::createObject();
    // The polyline has no id yet, so the vertex cannot be given an owner or an id of its own. The
    // polyline keeps the vertex object itself until it joins a database.
    held->appendVertex(v.get());
    auto* heldImpl = static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(held.get()));
    EXPECT_FALSE(heldImpl->holdsIds());
    const WzDbObjectId heldId = m_pDb->addObject(held.get(), m_otherOwner);
    // Adding the polyline is not the end of the step: the held vertex turns into an id when the
    // polyline closes. Both pointers are given up first, and only the reopened polyline is asked
    // for its ids.
    held = nullptr;
    v = nullptr;
    held = checkedCast<WzDb2dPolyline>(heldId.openOrThrow(WzDb::kForRead).get());
    heldImpl = static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(held.get()));
    EXPECT_TRUE(heldImpl->holdsIds());
    ASSERT_EQ(heldImpl->ids().length(), 1u);
    // The vertex must be owned by the polyline's id and not by m_otherOwner, which owns the
    // polyline.
    EXPECT_EQ(heldImpl->ids()[0].openOrThrow(WzDb::kForRead)->ownerId(), heldId);
}

TEST_F(VertexPolylineTest, AuditAddsMissingVerticesAndFixesTheCurveType)
{
    // A polyline needs two vertices to have a segment. The audit makes up the missing ones: with
    // one vertex the added one lies on the same point, and with none both lie at the origin.
    WzDb2dPolylinePtr one = polyline2d({{1, 2}});
    WzDbAuditInfo audit;
    // With fixing switched on the audit may change the polyline. The vertex count and the fix
    // count below depend on it.
    audit.setFixErrors(true);
    one->audit(&audit);
    std::size_t n = 0;
    for (WzDbObjectIteratorPtr it = one->vertexIterator(); !it->done(); it->step(), ++n)
        EXPECT_TRUE(checkedCast<WzDb2dVertex>(it->entity(WzDb::kForRead, false).get())->position().isEqualTo(
            WzGePoint3d(1, 2, 0)));
    EXPECT_EQ(n, 2u);
    EXPECT_GE(audit.fixCount(), 1);

    WzDb3dPolylinePtr none = make<WzDb3dPolyline>();
    // The value goes straight into the implementation object, past the public interface, so that
    // the audit finds a curve type no kind of 3D polyline uses. It is set back to 0, the simple
    // kind.
    static_cast<WzDb3dPolylineImpl*>(WzDbObjectImpl::getImpl(none.get()))->m_curveType = 7;
    WzDbAuditInfo audit3;
    audit3.setFixErrors(true);
    none->audit(&audit3);
    EXPECT_EQ(none->curveType(), 0);
    n = 0;
    for (WzDbObjectIteratorPtr it = none->vertexIterator(); !it->done(); it->step(), ++n)
        EXPECT_TRUE(checkedCast<WzDb3dPolylineVertex>(it->entity(WzDb::kForRead, false).get())->position().isEqualTo(
            WzGePoint3d(0, 0, 0)));
    EXPECT_EQ(n, 2u);
    // The repair also leaves a SEQEND, so the list that began with nothing ends up with two
    // vertices and its end mark.
    EXPECT_FALSE(none->sequenceEndId().isNull());
}

// --- fitting ------------------------------------------------------------------------------

std::vector<WzDb2dVertexPtr> verticesOf(const WzDb2dPolyline* p)
{
    std::vector<WzDb2dVertexPtr> out;
    for (WzDbObjectIteratorPtr it = p->vertexIterator(); !it->done(); it->step())
        out.push_back(checkedCast<WzDb2dVertex>(it->entity(WzDb::kForRead, false).get()));
    return out;
}

// The direction in which a bulged segment leaves its start (and reaches its
// end): the chord turned back (on) by half the sweep, 2 atan(bulge), for a
// counter-clockwise arc.
double leaving(const WzGePoint3d& a, const WzGePoint3d& b, double bulge)
{
    // For bulge 1 from (0, 0) to (2, 0) the chord runs at angle 0 and half the sweep is a quarter
    // turn, so the arc leaves straight down and arrives straight up. A negative bulge swaps the
    // two, which is why no case for the sign is needed.
    return std::atan2(b.y - a.y, b.x - a.x) - 2.0 * std::atan(bulge);
}
double arriving(const WzGePoint3d& a, const WzGePoint3d& b, double bulge)
{
    return std::atan2(b.y - a.y, b.x - a.x) + 2.0 * std::atan(bulge);
}
// std::remainder brings the difference into the range from -pi to pi, so directions a full turn
// apart count as equal. A plain difference would fail where atan2 jumps from pi to -pi.
double angleGap(double x, double y) { return std::fabs(std::remainder(x - y, 2.0 * kPi)); }

// Curve fitting puts one new vertex into each segment and turns the segment into two arcs. The
// test checks the counts, the kinds and above all that directions agree at every join, which is
// the purpose of the fit.
TEST_F(VertexPolylineTest, CurveFitJoinsArcsTangentContinuously)
{
    WzDb2dPolylinePtr square = polyline2d({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    square->curveFit();
    EXPECT_EQ(square->polyType(), 1);
    const std::vector<WzDb2dVertexPtr> v = verticesOf(square.get());
    // Four segments each gain a vertex, so 4 becomes 8. The original vertices keep their type 0 at
    // even places, and the added ones, type 3, sit between them.
    ASSERT_EQ(v.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(v[i]->vertexType(), i % 2 ? 3 : 0) << i;
        EXPECT_NE(v[i]->bulge(), 0.0) << i;
        // Each arc arrives in the direction the next one leaves.
        const WzDb2dVertexPtr& a = v[i];
        const WzDb2dVertexPtr& b = v[(i + 1) % 8];
        const WzDb2dVertexPtr& c = v[(i + 2) % 8];
        // The indices wrap round modulo 8, so the join between the last arc and the first is
        // checked too.
        EXPECT_LT(angleGap(arriving(a->position(), b->position(), a->bulge()),
                           leaving(b->position(), c->position(), b->bulge())),
                  1e-9)
            << i;
    }
    // An irregular outline, open and closed: every arc meets the next one
    // tangent-continuously, also where the two arcs of a segment turn
    // opposite ways.
    for (const bool closed : {false, true})
    {
        SCOPED_TRACE(closed);
        WzDb2dPolylinePtr p = polyline2d({{0, 0}, {4, 1}, {5, 4}, {2, 6}, {-1, 3}, {0.5, 1.5}}, closed);
        p->curveFit();
        const std::vector<WzDb2dVertexPtr> w = verticesOf(p.get());
        // Six vertices closed have six segments and end as 12. Open they have five, so five are
        // added and the result is 11.
        EXPECT_EQ(w.size(), closed ? 12u : 11u);
        const std::size_t n = w.size();
        // A join needs two arcs. On an open outline the last two vertices start no such pair, and
        // going on would wrap round and compare the end with the start.
        for (std::size_t i = 0; i + (closed ? 0 : 2) < n; ++i)
        {
            const WzDb2dVertexPtr& a = w[i];
            const WzDb2dVertexPtr& b = w[(i + 1) % n];
            const WzDb2dVertexPtr& c = w[(i + 2) % n];
            EXPECT_LT(angleGap(arriving(a->position(), b->position(), a->bulge()),
                               leaving(b->position(), c->position(), b->bulge())),
                      1e-9)
                << i;
        }
    }
    // A straight run needs no arcs.
    WzDb2dPolylinePtr straight = polyline2d({{0, 0}, {1, 0}, {2, 0}});
    straight->curveFit();
    EXPECT_EQ(verticesOf(straight.get()).size(), 3u);
    // No vertex is added to a straight run, but the curve-fit flag is set all the same. The flag
    // tells what was asked for, not whether arcs came out of it.
    EXPECT_EQ(straight->flags() & 0x2, 0x2);
    WzDb2dPolylinePtr two = polyline2d({{0, 0}, {3, 4}});
    // Two points give no direction to fit to beyond the chord itself. The outline stays as it is
    // and still counts as curve-fit.
    two->curveFit();
    EXPECT_EQ(verticesOf(two.get()).size(), 2u);
    EXPECT_EQ(two->polyType(), 1);
}

// Spline fitting keeps the original points as frame vertices and adds samples of the spline. The
// checks follow a fit, its undoing, the inputs it refuses, and the form that runs arcs through the
// samples.
TEST_F(VertexPolylineTest, SplineFitCountsKindsAndRefusals)
{
    // convertToPolyType takes the number of segments from this database setting, whereas splineFit
    // below is given it as an argument.
    m_pDb->impl()->m_SPLINESEGS = 8;
    WzDb2dPolylinePtr three = polyline2d({{0, 0}, {4, 3}, {8, 0}});
    ASSERT_EQ(three->convertToPolyType(3), eOk);
    EXPECT_EQ(three->polyType(), 3);
    std::vector<WzDb2dVertexPtr> v = verticesOf(three.get());
    // Three open frame points make one span of 8 segments, so 9 samples. With the 3 frame points
    // that is 12 vertices.
    ASSERT_EQ(v.size(), 12u);
    // The samples are put in after the first frame point and before the others: place 0 is a frame
    // point, 1 to 9 are samples, 10 and 11 the remaining frame. Code that expects the frame in one
    // block would go wrong here.
    EXPECT_EQ(v.front()->vertexType(), 1);
    for (std::size_t i = 1; i <= 9; ++i) EXPECT_EQ(v[i]->vertexType(), 2) << i;
    EXPECT_EQ(v[10]->vertexType(), 1);
    EXPECT_EQ(v[11]->vertexType(), 1);
    // The samples run from the first frame point to the last.
    EXPECT_TRUE(v[1]->position().isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(v[9]->position().isEqualTo(WzGePoint3d(8, 0, 0)));
    WzGePoint3d start;
    // The start comes from the samples, since frame points are not on the curve. For this open
    // spline the first sample and the first frame point are the same place.
    ASSERT_EQ(three->getStartPoint(start), eOk);
    EXPECT_TRUE(start.isEqualTo(WzGePoint3d(0, 0, 0)));

    // Straightening gives the frame back as simple vertices.
    ASSERT_EQ(three->convertToPolyType(0), eOk);
    v = verticesOf(three.get());
    ASSERT_EQ(v.size(), 3u);
    for (const WzDb2dVertexPtr& x : v) EXPECT_EQ(x->vertexType(), 0);
    EXPECT_EQ(three->flags() & 0x6, 0);

    WzDb2dPolylinePtr two = polyline2d({{0, 0}, {1, 1}});
    // Two points are too few for a spline and the request is refused, unlike curveFit, which
    // accepts them. The unknown type 4 gets another code, and neither refusal leaves a flag
    // behind.
    EXPECT_EQ(two->splineFit(3, 8), eNotApplicable);
    EXPECT_EQ(verticesOf(two.get()).size(), 2u);
    EXPECT_EQ(two->splineFit(4, 8), eInvalidInput);
    EXPECT_EQ(two->flags(), 0);

    // Negative segment counts fit arcs through the samples.
    m_pDb->impl()->m_SPLINESEGS = -8;
    WzDb2dPolylinePtr arcs = polyline2d({{0, 0}, {4, 3}, {8, 0}, {12, 5}});
    ASSERT_EQ(arcs->convertToPolyType(2), eOk);
    // The sign of the setting selects the kind of output: for -8 the samples are joined by arcs,
    // and the polyline then carries both the spline flag 4 and the curve flag 2.
    EXPECT_EQ(arcs->flags() & 0x6, 0x6);
    int curveFitted = 0;
    for (const WzDb2dVertexPtr& x : verticesOf(arcs.get())) curveFitted += x->vertexType() == 3 ? 1 : 0;
    EXPECT_GT(curveFitted, 0);

    // -32768 segments is 32768 segments: 31 closed frame spans would make
    // more than a million vertices, refused with nothing changed.
    m_pDb->impl()->m_SPLINESEGS = -32768;
    // The points lie 0.2 radians apart on a unit circle, and 31 of them span 6 radians, just short
    // of a full turn. They are all distinct, so the refusal comes from the size and not from
    // repeated points.
    std::vector<WzGePoint2d> ring;
    for (int i = 0; i < 31; ++i) ring.push_back(WzGePoint2d(std::cos(i * 0.2), std::sin(i * 0.2)));
    WzDb2dPolylinePtr big = polyline2d(ring, true);
    // 31 spans times 32768 segments is 1015808 vertices. The size must be worked out before the
    // first vertex is made, because the frame and the flags have to stay as they were.
    EXPECT_EQ(big->convertToPolyType(2), eInvalidInput);
    EXPECT_EQ(verticesOf(big.get()).size(), 31u);
    // Only the closed flag is left, so the refused fit did not mark the polyline first and fail
    // afterwards.
    EXPECT_EQ(big->flags(), 1);
    m_pDb->impl()->m_SPLINESEGS = 8;
}

TEST_F(VertexPolylineTest, ThreeDimensionalSplineFitCounts)
{
    m_pDb->impl()->m_SPLINESEGS = 8;
    struct Case
    {
        int points;
        bool closed;
        int kind;
        int fitVertices;
    };
    // Four closed points have 4 spans of 8 segments and no extra end sample, 32 in all. Open with
    // 3 or 4 points, the cubic is a single span: 8 segments, 9 samples. Two open points give no
    // samples.
    const Case cases[] = {{4, true, 1, 32}, {4, false, 2, 9}, {3, false, 2, 9}, {2, false, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.points);
        std::vector<WzGePoint3d> pts;
        // The points lie on a bent space curve with z growing too, so none of them coincide and
        // they are not on one line.
        for (int i = 0; i < c.points; ++i) pts.push_back(WzGePoint3d(i, i * i, 2.0 * i));
        WzDb3dPolylinePtr p = polyline3d(pts, c.closed);
        // With two points this still answers eOk and leaves the vertices simple. A caller cannot
        // tell from the result alone that nothing was fitted.
        ASSERT_EQ(p->convertToPolyType(c.kind), eOk);
        int fit = 0, control = 0, simple = 0;
        for (WzDbObjectIteratorPtr it = p->vertexIterator(); !it->done(); it->step())
        {
            const int type = checkedCast<WzDb3dPolylineVertex>(it->entity(WzDb::kForRead, false).get())->vertexType();
            (type == 2 ? fit : type == 1 ? control : simple) += 1;
        }
        EXPECT_EQ(fit, c.fitVertices);
        // The original points become control vertices when samples were made, and stay simple when
        // they were not. So the counts of control and simple vertices together must equal the
        // points given.
        EXPECT_EQ(control, c.fitVertices ? c.points : 0);
        EXPECT_EQ(simple, c.fitVertices ? 0 : c.points);
    }
    // 3D types end at 2, and the refusal is thrown. On a 2D polyline type 3 is valid.
    EXPECT_EQ(thrownCode([&] { polyline3d({{0, 0, 0}, {1, 1, 1}})->convertToPolyType(3); }), eInvalidInput);
}

TEST_F(VertexPolylineTest, RefusedGeometryCurvesLeaveThePolylineUnchanged)
{
    // A curve is checked as a whole before the old vertices are given up. A refusal half way
    // through its parts would otherwise leave the polyline with some of the new vertices or none.
    WzDb2dPolylinePtr p = polyline2d({{0, 0}, {1, 0}, {1, 1}});
    const WzGeCircArc3d circle(WzGePoint3d(), WzGeVector3d(0.0, 0.0, 1.0), 1.0);
    // A full circle on its own is not among the curves a 2D polyline is set from, and it is
    // refused by its type.
    EXPECT_EQ(p->setFromGeCurve(circle), eWrongObjectType);
    EXPECT_EQ(verticesOf(p.get()).size(), 3u);
    WzArray<WzSharedPtr<WzGeCurve3d>> pieces;
    // The first part is acceptable by itself and the second is not, so this is the case in which a
    // part-by-part conversion would already have changed the polyline.
    pieces.append(WzSharedPtr<WzGeCurve3d>(new WzGeLineSeg3d(WzGePoint3d(0, 0, 2), WzGePoint3d(3, 0, 2))));
    pieces.append(WzSharedPtr<WzGeCurve3d>(new WzGeEllipArc3d()));
    EXPECT_NE(p->setFromGeCurve(WzGeCompositeCurve3d(pieces)), eOk);
    EXPECT_EQ(verticesOf(p.get()).size(), 3u);
    pieces.removeLast();
    pieces.append(WzSharedPtr<WzGeCurve3d>(new WzGeLineSeg3d(WzGePoint3d(3, 0, 2), WzGePoint3d(3, 4, 2))));
    ASSERT_EQ(p->setFromGeCurve(WzGeCompositeCurve3d(pieces)), eOk);
    ASSERT_EQ(verticesOf(p.get()).size(), 3u);
    // The lines run from (0, 0, 2) over (3, 0, 2) to (3, 4, 2). They meet at one point, so two
    // parts make three vertices. The common z becomes the elevation, and the length is 3 + 4 = 7.
    EXPECT_DOUBLE_EQ(p->elevation(), 2.0);
    double length = 0.0, end = 0.0;
    ASSERT_EQ(p->getEndParam(end), eOk);
    ASSERT_EQ(p->getDistAtParam(end, length), eOk);
    EXPECT_DOUBLE_EQ(length, 7.0);

    WzDb3dPolylinePtr q = polyline3d({{0, 0, 0}, {1, 2, 3}});
    EXPECT_EQ(q->setFromGeCurve(WzGeCompositeCurve3d(pieces)), eOk);
    pieces.append(WzSharedPtr<WzGeCurve3d>(new WzGeCircArc3d(WzGePoint3d(), WzGeVector3d(0, 0, 1), 1.0)));
    // A 3D polyline has no bulges, so an arc among the parts cannot be represented. The two lines
    // set just before stay, as the end parameter 2 shows.
    EXPECT_EQ(q->setFromGeCurve(WzGeCompositeCurve3d(pieces)), eIllegalEntityType);
    double qEnd = 0.0;
    ASSERT_EQ(q->getEndParam(qEnd), eOk);
    EXPECT_EQ(qEnd, 2.0);
}

// Positions belong to vertices, while bulge and widths belong to the segment that starts at a
// vertex. Reversal must therefore treat them differently: points change places, and segment data
// moves to the segment's new starting vertex.
TEST_F(VertexPolylineTest, ReversingExchangesPositionsAndTurnsSegmentData)
{
    WzDb2dPolylinePtr p = polyline2d({{0, 0}, {3, 1}}, false, {0.5});
    {
        const std::vector<WzDb2dVertexPtr> v = verticesOf(p.get());
        WzDb2dVertexPtr first = checkedCast<WzDb2dVertex>(v[0]->objectId().openOrThrow(WzDb::kForWrite).get());
        // The widths 1 and 2 differ, so a reversal that forgot to exchange them within the segment
        // would be seen.
        first->setStartWidth(1.0);
        first->setEndWidth(2.0);
    }
    ASSERT_EQ(p->reverseCurve(), eOk);
    const std::vector<WzDb2dVertexPtr> v = verticesOf(p.get());
    EXPECT_TRUE(v[0]->position().isEqualTo(WzGePoint3d(3, 1, 0)));
    EXPECT_TRUE(v[1]->position().isEqualTo(WzGePoint3d(0, 0, 0)));
    // The only segment now runs from (3, 1) to (0, 0) and begins at vertex 0 again. Going the
    // other way round the same arc changes the sign of the bulge and swaps start and end width.
    EXPECT_EQ(v[0]->bulge(), -0.5);
    EXPECT_EQ(v[0]->startWidth(), 2.0);
    EXPECT_EQ(v[0]->endWidth(), 1.0);
    // The same path the other way: equal length, mirrored midpoint.
    double length = 0.0;
    ASSERT_EQ(p->getDistAtParam(1.0, length), eOk);
    // This is radius times sweep: half the chord, 1.581, over the sine of half the sweep, 0.8,
    // gives the radius 1.976, and the sweep is 4 atan(0.5) = 1.855. The length comes to about
    // 3.665, whichever way the arc is run.
    EXPECT_NEAR(length, std::hypot(3.0, 1.0) / 2.0 * 4.0 * std::atan(0.5) / std::sin(2.0 * std::atan(0.5)), 1e-12);
}

TEST_F(VertexPolylineTest, ThreeDimensionalDxfFormsAndR12Elevation)
{
    WzDb3dPolylinePtr p = polyline3d({{1, 2, 3}, {4, 5, 6}});
    const std::string r2000 = writtenDxf(p.get(), 23);
    EXPECT_EQ(groupValues(r2000, 66).size(), 1u);
    EXPECT_EQ(groupValues(r2000, 10).size(), 1u);
    ASSERT_EQ(groupValues(r2000, 70).size(), 1u);
    // Group 70 has the 3D bit 8 although no flag is set on the polyline. A reader needs it to tell
    // this record from other polylines with the same record name.
    EXPECT_EQ(std::stoi(groupValues(r2000, 70)[0]), 8);
    for (const int code : {71, 72, 73, 74, 75, 210}) EXPECT_TRUE(groupValues(r2000, code).empty()) << code;

    // R12 vertices: 38 gives z only when no 30 came and it is not 0.
    struct Case
    {
        const char* groups;
        double z;
    };
    // The second case shows that 30 wins over a later 38, and the third that a 38 of 0 does not
    // wipe out a z already read.
    const Case cases[] = {{"10\n1\n20\n2\n38\n7\n", 7.0}, {"10\n1\n20\n2\n30\n3\n38\n7\n", 3.0},
                          {"10\n1\n20\n2\n30\n3\n38\n0\n", 3.0}, {"10\n1\n20\n2\n38\n0\n", 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.groups);
        WzDb3dPolylineVertexPtr v = make<WzDb3dPolylineVertex>();
        ASSERT_EQ(readDxf(v.get(), std::string("8\n0\n") + c.groups + "70\n32\n", 16), eOk);
        EXPECT_TRUE(v->position().isEqualTo(WzGePoint3d(1, 2, c.z)));
        EXPECT_EQ(v->flags(), 32);
    }
    // A vertex of the R2000 form reads its own subclass; an unknown one only
    // the entity data.
    WzDb3dPolylineVertexPtr v = make<WzDb3dPolylineVertex>();
    // This is the same vertex with subclass markers. Its flags 48 are the 3D bit 32 and the
    // control bit 16, which reads as type 1.
    ASSERT_EQ(readDxf(v.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n10\n1\n20\n2\n30\n3\n70\n48\n"),
              eOk);
    EXPECT_TRUE(v->position().isEqualTo(WzGePoint3d(1, 2, 3)));
    EXPECT_EQ(v->vertexType(), 1);
    WzDb3dPolylineVertexPtr u = make<WzDb3dPolylineVertex>();
    ASSERT_EQ(readDxf(u.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDbSomethingElse\n10\n1\n20\n2\n30\n3\n"), eOk);
    // The position groups stood under a subclass the vertex does not know, so they are passed over
    // and the point stays at the origin. The record as a whole still reads as eOk.
    EXPECT_TRUE(u->position().isEqualTo(WzGePoint3d(0, 0, 0)));
}

// The 3D vertex's flag byte (a signed byte in DWG) and position go through
// every DWG filer kind, for a mesh vertex too. The copy filer, which keeps
// coordinates as they are, shows that the polyline vertex keeps its own in
// range and a mesh vertex not.
TEST_F(VertexPolylineTest, ThreeDimensionalVertexFieldsThroughEveryDwgFilerKind)
{
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
    };
    // The file filer runs through three versions and the other kinds through one, so both the
    // version's layout and the kind's own form are covered.
    const Case cases[] = {{WzDbFiler::FileFiler, 21}, {WzDbFiler::FileFiler, 23}, {WzDbFiler::FileFiler, 33},
                          {WzDbFiler::CopyFiler, 33}, {WzDbFiler::UndoFiler, 33}, {WzDbFiler::IdFiler, 33},
                          {WzDbFiler::PurgeFiler, 33}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << ", version " << c.version);
        WzDb3dPolylineVertexPtr from = make<WzDb3dPolylineVertex>();
        auto* f = static_cast<WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(from.get()));
        // 0x88 has its top bit set, so it is a negative number in the signed byte that is filed.
        // Reading it back through a wider signed type without masking would not give 0x88 again.
        f->m_vertexFlags = 0x88;
        f->m_position = WzGePoint3d(1.5, -2e5, 3.25);
        WzDb3dPolylineVertexPtr to = make<WzDb3dPolylineVertex>();
        ASSERT_EQ(readDwg(to.get(), dwgBytes(from.get(), c.kind, c.version), c.kind, c.version), eOk);
        const auto* t = static_cast<const WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(to.get()));
        EXPECT_EQ(t->m_vertexFlags, 0x88);
        EXPECT_EQ(t->m_position.x, 1.5);
        EXPECT_EQ(t->m_position.y, -2e5);
        EXPECT_EQ(t->m_position.z, 3.25);
        WzDbPolyFaceMeshVertexPtr mesh = make<WzDbPolyFaceMeshVertex>();
        // The bytes were written by a polyline vertex and are read by a mesh vertex, so the two
        // share one record layout. A change to either reader or to the common writer affects both.
        ASSERT_EQ(readDwg(mesh.get(), dwgBytes(from.get(), c.kind, c.version), c.kind, c.version), eOk);
        EXPECT_EQ(mesh->position().x, 1.5);
        EXPECT_EQ(mesh->position().z, 3.25);
        EXPECT_EQ(static_cast<const WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(mesh.get()))->m_vertexFlags,
                  0x88);
    }
    WzDb3dPolylineVertexPtr far = make<WzDb3dPolylineVertex>();
    static_cast<WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(far.get()))->m_position =
        WzGePoint3d(0.0, 0.0, 3e120);
    // Each call writes the far vertex into a filer of its own and goes back to the start before
    // reading. The writer is the same both times, so a difference between the two results comes
    // from the class that reads.
    auto copied = [&](WzDbEntity* pTo) {
        WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> filer(nullptr, m_pDb.get());
        far->writeDwgFields(&filer);
        filer.seek(0, 0);
        EXPECT_EQ(pTo->readDwgFields(&filer), eOk);
    };
    WzDb3dPolylineVertexPtr to = make<WzDb3dPolylineVertex>();
    copied(to.get());
    // The polyline vertex brings 3e120 down to its limit 1e100 on reading. The mesh vertex below
    // takes the coordinate as it is, so the limit must stay out of the code they share.
    EXPECT_EQ(to->position().z, 1e100);
    WzDbPolyFaceMeshVertexPtr mesh = make<WzDbPolyFaceMeshVertex>();
    copied(mesh.get());
    EXPECT_EQ(mesh->position().z, 3e120);
}

// A bag filer gets the groups a vertex of another kind has, all 0, besides
// the position and flags, except in R12; 70 is written only when it is not 0.
TEST_F(VertexPolylineTest, ThreeDimensionalVertexDxfGroupsByFilerKind)
{
    struct Case
    {
        WzDbFiler::Kind kind;
        bool r12;
        std::uint8_t flags;
        std::vector<int> codes;
    };
    // Flags 0 leave out group 70 while the other groups stay where they are. In R12 the bag filer
    // gets no more than a file, and the extra groups appear for the bag filer in the newer form
    // alone.
    const Case cases[] = {
        {WzDbFiler::BagFiler, false, 32, {10, 40, 41, 42, 70, 50, 71, 72, 73, 74}},
        {WzDbFiler::BagFiler, false, 0, {10, 40, 41, 42, 50, 71, 72, 73, 74}},
        {WzDbFiler::BagFiler, true, 32, {10, 70}},
        {WzDbFiler::FileFiler, false, 0, {10}},
        {WzDbFiler::FileFiler, false, 32, {10, 70}},
        {WzDbFiler::FileFiler, true, 32, {10, 70}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << (c.r12 ? ", R12" : "") << ", flags "
                                          << int(c.flags));
        WzDb3dPolylineVertexPtr v = make<WzDb3dPolylineVertex>();
        // The flags are set in the implementation object because a new vertex starts with 32, and
        // the cases need a 0 as well.
        static_cast<WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(v.get()))->m_vertexFlags = c.flags;
        WzDxfGroupFiler f;
        f.setKind(c.kind);
        f.setDatabase(m_pDb.get());
        f.setFileVersion(c.r12 ? 12 : 33);
        if (c.r12)
            v->writeDxfFieldsR12(&f);
        else
            v->writeDxfFields(&f);
        // The common entity data writes groups of its own. Only the codes a vertex may write are
        // kept, so the comparison is about this class and not about layer or owner groups.
        const int own[] = {10, 40, 41, 42, 50, 70, 71, 72, 73, 74};
        std::vector<int> codes;
        for (const WzResBufPtr& g : f.groups())
            if (std::find(std::begin(own), std::end(own), g->typeCode()) != std::end(own)) codes.push_back(g->typeCode());
        // The list is compared with its order, so a group that is written in another place fails
        // as well as one that is missing.
        EXPECT_EQ(codes, c.codes);
    }
}

// The 3D polyline's header groups: 66, the origin and 70 with the 3D bit
// always (R12 gives the origin first); a bag filer gets the other polylines'
// values, 0, and the curve type, other filers the curve type when not 0 and
// the defaults they ask for; R12 has no 40, 41 or 210.
TEST_F(VertexPolylineTest, ThreeDimensionalPolylineDxfGroupsByFilerKind)
{
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
        bool defaults;
        std::int16_t curveType;
        std::vector<int> codes;
    };
    // Mind where 75 and 210 fall: a bag filer gets 210 before 71 to 75, a file filer that wants
    // defaults gets it at the end. In R12 the point precedes 66, and a bag filer with curve type 0
    // gets no extra groups.
    const Case cases[] = {
        {WzDbFiler::BagFiler, 33, false, 6, {66, 10, 70, 40, 41, 210, 71, 72, 73, 74, 75}},
        {WzDbFiler::FileFiler, 33, false, 0, {66, 10, 70}},
        {WzDbFiler::FileFiler, 33, false, 6, {66, 10, 70, 75}},
        {WzDbFiler::FileFiler, 33, true, 0, {66, 10, 70, 40, 41, 71, 72, 73, 74, 75, 210}},
        {WzDbFiler::FileFiler, 16, false, 5, {10, 66, 70, 75}},
        {WzDbFiler::BagFiler, 16, false, 0, {10, 66, 70}},
        {WzDbFiler::FileFiler, 16, true, 0, {10, 66, 70, 71, 72, 73, 74, 75}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << ", version " << c.version
                                          << (c.defaults ? ", defaults" : "") << ", curve type " << c.curveType);
        WzDb3dPolylinePtr p = make<WzDb3dPolyline>();
        auto* r = static_cast<WzDb3dPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()));
        r->m_curveType = c.curveType;
        r->m_polyFlags = 1;
        WzDxfGroupFiler f;
        f.setKind(c.kind);
        f.setDatabase(m_pDb.get());
        f.setFileVersion(c.version);
        // This switch makes a file filer receive groups whose values are the defaults. Without it
        // the curve type 0 is left out, and with it 75 is written even then.
        f.setWantsDefaultValues(c.defaults);
        // The two forms have separate methods, and the test chooses between them by version
        // itself, since nothing here goes through a file writer that would do so.
        if (c.version <= 16)
            p->writeDxfFieldsR12(&f);
        else
            p->writeDxfFields(&f);
        const int own[] = {10, 40, 41, 66, 70, 71, 72, 73, 74, 75, 210};
        std::vector<int> codes;
        for (const WzResBufPtr& g : f.groups())
        {
            if (std::find(std::begin(own), std::end(own), g->typeCode()) == std::end(own)) continue;
            codes.push_back(g->typeCode());
            if (g->typeCode() == 70)
            {
                // The closed flag 1 set above and the 3D bit 8 make 9. The bit is added on writing
                // and is not in m_polyFlags.
                EXPECT_EQ(g->int16Value(), 1 | 8);
            }
        }
        EXPECT_EQ(codes, c.codes);
    }
}

// A vertex read that is refused (a record cut short, a number that is not
// finite, a NaN elevation) leaves the flags and position as they were, for
// DWG, DXF and R12 DXF alike; a mesh vertex too.
TEST_F(VertexPolylineTest, ThreeDimensionalVertexRefusedReadKeepsTheRecord)
{
    const WzGePoint3d before(7.0, 8.0, 9.0);
    // The record is given values that no input below contains, so a single field that slipped
    // through can be seen. The cast serves both vertex classes, because the mesh vertex's
    // implementation also has these fields through the 3D vertex's one.
    auto prepared = [&](WzDbEntity* pVertex) {
        auto* p = static_cast<WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(pVertex));
        p->m_vertexFlags = 0x11;
        p->m_position = before;
        return p;
    };
    auto kept = [&](const WzDb3dPolylineVertexImpl* p) {
        EXPECT_EQ(p->m_vertexFlags, 0x11);
        EXPECT_TRUE(p->m_position.isEqualTo(before));
    };
    // DWG: the written record cut before its position's last coordinate.
    WzDb3dPolylineVertexPtr from = make<WzDb3dPolylineVertex>();
    auto* f = static_cast<WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(from.get()));
    f->m_vertexFlags = 0x88;
    f->m_position = WzGePoint3d(1.0, 2.0, 3.0);
    // The flags are the first field and are already read when the position runs out. Both vertex
    // classes read these bytes, so both must hold the values back until the whole record has
    // arrived.
    for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::UndoFiler})
        for (const bool mesh : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "kind " << int(kind) << (mesh ? ", mesh vertex" : ""));
            WzUInt8Array bytes = dwgBytes(from.get(), kind, 33);
            ASSERT_GT(bytes.length(), 8u);
            bytes.setLogicalLength(bytes.length() - 8);
            // Both branches are turned into entity pointers because the two make calls return
            // different pointer types and the conditional needs one. From there on the loop treats
            // them alike.
            WzDbEntityPtr to = mesh ? WzDbEntityPtr(make<WzDbPolyFaceMeshVertex>().get())
                                    : WzDbEntityPtr(make<WzDb3dPolylineVertex>().get());
            const WzDb3dPolylineVertexImpl* t = prepared(to.get());
            WzResult result = eOk;
            // Some readers throw and others answer with a code. The lambda keeps the result
            // outside, and either way of refusing counts; what matters is that the fields are
            // unchanged.
            const WzResult thrown = thrownCode([&] { result = readDwg(to.get(), bytes, kind, 33); });
            EXPECT_TRUE(thrown != eOk || result != eOk);
            kept(t);
        }
    // DXF and R12 DXF: the flags came before the number that is refused.
    const char* const dxf[] = {
        "100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n70\n5\n10\n1\n20\n1e999\n30\n3\n",
        "100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n70\n5\n10\n1\n20\n2\n30\n-1e999\n",
    };
    // 1e999 is beyond the largest double, so it cannot become a finite number. In the second text
    // it stands in group 38, which must be checked too, since it would have given the z.
    const char* const r12[] = {"8\n0\n70\n5\n10\n1\n20\n1e999\n", "8\n0\n70\n5\n10\n1\n20\n2\n38\n1e999\n"};
    for (const char* groups : dxf)
    {
        SCOPED_TRACE(groups);
        WzDb3dPolylineVertexPtr v = make<WzDb3dPolylineVertex>();
        const WzDb3dPolylineVertexImpl* p = prepared(v.get());
        WzResult result = eOk;
        const WzResult thrown = thrownCode([&] { result = readDxf(v.get(), groups); });
        EXPECT_TRUE(thrown != eOk || result != eOk);
        kept(p);
    }
    for (const char* groups : r12)
    {
        SCOPED_TRACE(groups);
        WzDb3dPolylineVertexPtr v = make<WzDb3dPolylineVertex>();
        const WzDb3dPolylineVertexImpl* p = prepared(v.get());
        WzResult result = eOk;
        const WzResult thrown = thrownCode([&] { result = readDxf(v.get(), groups, 16); });
        EXPECT_TRUE(thrown != eOk || result != eOk);
        kept(p);
    }
}

// A 2D vertex read that is refused (a number that is not finite) leaves the
// record as it was, for DXF and R12 DXF alike, the widths it had set to
// "none given" too; an R12 38 is no group of the vertex and sets no z.
TEST_F(VertexPolylineTest, TwoDimensionalVertexRefusedReadKeepsTheRecord)
{
    const WzGePoint3d before(7.0, 8.0, 9.0);
    // All the fields a case may touch get values here, and the inputs bring others, such as flags
    // 5 or start width 1 before the bad number.
    auto prepared = [&](WzDb2dVertex* v) {
        v->setFlags(0x11);
        v->setPosition(before);
        v->setStartWidth(0.5);
        v->setEndWidth(0.25);
        v->setBulge(0.125);
    };
    struct Case
    {
        const char* groups;
        int version;
    };
    // The number that is not finite comes after good groups each time: in the y coordinate, the
    // bulge, the y again in the R12 form, and group 50. Storing each group as it arrives would
    // already have changed flags or position.
    const Case cases[] = {
        {"100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n70\n5\n40\n1\n10\n1\n20\n1e999\n30\n3\n", 23},
        {"100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n10\n1\n20\n2\n30\n3\n42\n-1e999\n", 23},
        {"8\n0\n70\n5\n40\n1\n10\n1\n20\n1e999\n", 16},
        {"8\n0\n70\n5\n10\n1\n20\n2\n50\n1e999\n", 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.groups);
        WzDb2dVertexPtr v = make<WzDb2dVertex>();
        prepared(v.get());
        WzResult result = eOk;
        const WzResult thrown = thrownCode([&] { result = readDxf(v.get(), c.groups, c.version); });
        EXPECT_TRUE(thrown != eOk || result != eOk);
        EXPECT_EQ(v->flags(), 0x11);
        EXPECT_TRUE(v->position().isEqualTo(before));
        // Reading first marks the widths as not given, so that the header's defaults can apply
        // later. After a refusal even that mark must be gone and the old 0.5 and 0.25 back.
        EXPECT_EQ(v->startWidth(), 0.5);
        EXPECT_EQ(v->endWidth(), 0.25);
        EXPECT_EQ(v->bulge(), 0.125);
    }
    WzDb2dVertexPtr v = make<WzDb2dVertex>();
    prepared(v.get());
    ASSERT_EQ(readDxf(v.get(), "8\n0\n10\n1\n20\n2\n38\n5\n", 16), eOk);
    // No group 30 came, so z keeps the 9 it had. The 5 in group 38 is ignored, unlike for an R12
    // vertex of a 3D polyline.
    EXPECT_TRUE(v->position().isEqualTo(WzGePoint3d(1.0, 2.0, 9.0)));
    // A successful read without group 40 does leave the mark: the width is -1 and not the old 0.5.
    // The polyline can then tell a missing width from a given 0.
    EXPECT_EQ(v->startWidth(), -1.0);
}

// A 2D polyline header read that is refused (a number that is not finite)
// leaves the header as it was, for DXF and R12 DXF alike.
TEST_F(VertexPolylineTest, TwoDimensionalHeaderRefusedReadKeepsTheRecord)
{
    struct Case
    {
        const char* groups;
        int version;
    };
    // The bad value stands in turn in 30, 41, 38 and 39. In the third text the 38 would lose to
    // the earlier 30 anyway, yet the record is refused: a value is checked even where it would not
    // be used.
    const Case cases[] = {
        {"100\nAcDbEntity\n8\n0\n100\nAcDb2dPolyline\n70\n1\n40\n2\n10\n0\n20\n0\n30\n1e999\n", 23},
        {"100\nAcDbEntity\n8\n0\n100\nAcDb2dPolyline\n70\n1\n10\n0\n20\n0\n30\n4\n41\n-1e999\n", 23},
        {"8\n0\n70\n1\n40\n2\n30\n4\n38\n1e999\n", 16},
        {"8\n0\n70\n1\n30\n4\n39\n1e999\n", 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.groups);
        WzDb2dPolylinePtr p = make<WzDb2dPolyline>();
        p->setElevation(3.0);
        p->setDefaultStartWidth(0.5);
        p->setDefaultEndWidth(0.25);
        p->setThickness(1.5);
        WzResult result = eOk;
        const WzResult thrown = thrownCode([&] { result = readDxf(p.get(), c.groups, c.version); });
        EXPECT_TRUE(thrown != eOk || result != eOk);
        // Group 70 with the closed flag came first in each text, so an outline that is still open
        // shows that the flags were not stored before the end of the record.
        EXPECT_FALSE(p->isClosed());
        EXPECT_EQ(p->elevation(), 3.0);
        EXPECT_EQ(p->defaultStartWidth(), 0.5);
        EXPECT_EQ(p->defaultEndWidth(), 0.25);
        EXPECT_EQ(p->thickness(), 1.5);
    }
}

// DXF flags keep their low byte whatever the high bits; a repeated group
// gives its last value; missing groups leave the field as it was.
TEST_F(VertexPolylineTest, ThreeDimensionalVertexDxfFlagsAndRepeatedGroups)
{
    struct Case
    {
        const char* groups;
        int version;
        int flags;
        WzGePoint3d position;
    };
    // 424 is 0x1A8 and keeps 0xA8, -1 keeps 0xFF, -32768 keeps 0, and 288 is 0x120 and keeps 0x20.
    // In the third case only x is repeated, so the point is (4, 2, 3): coordinates are replaced
    // one at a time. Empty records keep the prepared 0x11 and (7, 8, 9).
    const Case cases[] = {
        {"8\n0\n70\n424\n10\n1\n20\n2\n30\n3\n", 16, 0xA8, {1, 2, 3}},
        {"8\n0\n70\n-1\n10\n1\n20\n2\n30\n3\n", 16, 0xFF, {1, 2, 3}},
        {"8\n0\n10\n1\n20\n2\n30\n3\n10\n4\n70\n8\n70\n16\n", 16, 16, {4, 2, 3}},
        {"8\n0\n", 16, 0x11, {7, 8, 9}},
        {"100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n70\n-32768\n10\n1\n20\n2\n30\n3\n", 23, 0,
         {1, 2, 3}},
        {"100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n10\n1\n20\n2\n30\n3\n70\n1\n10\n5\n20\n6\n30\n"
         "7\n70\n288\n",
         23, 0x20, {5, 6, 7}},
        {"100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb3dPolylineVertex\n", 23, 0x11, {7, 8, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.groups);
        WzDb3dPolylineVertexPtr v = make<WzDb3dPolylineVertex>();
        auto* p = static_cast<WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(v.get()));
        p->m_vertexFlags = 0x11;
        p->m_position = WzGePoint3d(7, 8, 9);
        ASSERT_EQ(readDxf(v.get(), c.groups, c.version), eOk);
        EXPECT_EQ(p->m_vertexFlags, c.flags);
        EXPECT_TRUE(p->m_position.isEqualTo(c.position));
    }
}

// Older files have no field for the vertex identifier, so it travels in an xrecord in the vertex's
// extension dictionary. Writing stores it there, and reading takes it back and removes the traces.
TEST_F(VertexPolylineTest, IdentifierRoundTripXrecordIsReadAndRemoved)
{
    WzDb2dPolylinePtr p = polyline2d({{0, 0}, {1, 1}});
    const WzDbObjectId vertexId = static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()))->ids()[0];
    {
        WzDb2dVertexPtr v = checkedCast<WzDb2dVertex>(vertexId.openOrThrow(WzDb::kForWrite).get());
        v->setVertexIdentifier(7);
        v->writeRoundTripIdentifier();
        // The field is cleared after it was stored, so the 7 found later can only have come from
        // the xrecord.
        v->setVertexIdentifier(0);
        EXPECT_FALSE(v->extensionDictionary().isNull());
    }
    // The vertex was released at the end of the block above and is opened for write once more,
    // because reading the identifier changes the vertex and removes its xrecord.
    WzDb2dVertexPtr v = checkedCast<WzDb2dVertex>(vertexId.openOrThrow(WzDb::kForWrite).get());
    v->readRoundTripIdentifier();
    EXPECT_EQ(v->vertexIdentifier(), 7);
    // The xrecord goes, and with it the emptied dictionary.
    const WzDbObjectId dict = v->extensionDictionary();
    // Both outcomes count as removed: the vertex may no longer name a dictionary, or the id it
    // names may be erased.
    EXPECT_TRUE(dict.isNull() || dict.isErased());
    // A record of another content leaves the identifier as it is.
    {
        const WzDbXrecordPtr pXrec = getOrCreateXrecord(v.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
        // The same record name is used with a content that is not the identifier's form. The 9
        // must not be taken for one, and the 7 read before stays.
        pXrec->setDataChain(WzResBuf::newInt32Buffer(90, 9).get());
    }
    v->readRoundTripIdentifier();
    EXPECT_EQ(v->vertexIdentifier(), 7);
}

// --- replacement by a lightweight polyline ----------------------------------------------------

// Length of a bulged segment from its chord and bulge, computed apart from
// the polyline code.
double bulgedLength(double chord, double bulge)
{
    // A straight segment has no radius, and the formula below would divide by the sine of 0. The
    // sign of a bulge does not matter for a length, so its absolute value is used: chord 2 with
    // bulge 1 gives pi.
    if (bulge == 0.0) return chord;
    const double sweep = 4.0 * std::atan(std::fabs(bulge));
    return chord / (2.0 * std::sin(sweep / 2.0)) * sweep;
}

// Replacement keeps the object's place in the drawing: the new polyline takes over the id and
// handle, and with them owner and layer, so references to the old one find the new one. The old
// object is left without a database.
TEST_F(VertexPolylineTest, ConvertFrom2dPolylineTakesOverTheIdentity)
{
    WzDb2dPolylinePtr p = polyline2d({{0, 0}, {4, 0}, {4, 3}}, true, {0.5, 0.0, -0.25});
    p->setElevation(2.5);
    p->setThickness(1.5);
    p->setNormal(WzGeVector3d(1, 2, 3));
    p->setLinetypeGenerationOn();
    p->setLayer(m_layerA);
    int index = 0;
    for (WzDbObjectIteratorPtr it = p->vertexIterator(); !it->done(); it->step(), ++index)
    {
        WzDb2dVertexPtr v = checkedCast<WzDb2dVertex>(it->entity(WzDb::kForWrite, false).get());
        // The widths are equal on each vertex and between start and end, the condition for the
        // single constant width checked below. One identifier in the middle shows that it follows
        // its own vertex.
        v->setStartWidth(0.75);
        v->setEndWidth(0.75);
        if (index == 1) v->setVertexIdentifier(9);
    }
    const WzDbObjectId id = p->objectId();
    const WzDbHandle handle = p->handle();
    // The new polyline is created without being added to the database. It must have no id yet,
    // because it is about to receive the old one's.
    WzDbPolylinePtr lw = WzDbPolyline::createObject();
    ASSERT_EQ(lw->convertFrom2dPolyline(p.get(), true), eOk);
    EXPECT_FALSE(p->isDatabaseResident());
    EXPECT_EQ(lw->objectId(), id);
    // Both objects are given up before the id is opened again, so the checks below run on what the
    // database holds under that id and not on the pointers used for the conversion.
    p = nullptr;
    lw = nullptr;

    const WzDbPolylinePtr q = checkedCast<WzDbPolyline>(id.openOrThrow(WzDb::kForRead).get());
    EXPECT_EQ(q->handle(), handle);
    EXPECT_EQ(q->ownerId(), m_otherOwner);
    EXPECT_EQ(q->layerId(), m_layerA);
    ASSERT_EQ(q->numVerts(), 3u);
    EXPECT_TRUE(q->isClosed());
    EXPECT_TRUE(q->isPlinegen());
    EXPECT_DOUBLE_EQ(q->elevation(), 2.5);
    EXPECT_DOUBLE_EQ(q->thickness(), 1.5);
    // The normal is stored with length 1, so (1, 2, 3) comes back divided by the square root of
    // 14.
    EXPECT_TRUE(q->normal().isEqualTo(WzGeVector3d(1, 2, 3) / std::sqrt(14.0)));
    EXPECT_DOUBLE_EQ(q->getBulgeAt(0), 0.5);
    EXPECT_DOUBLE_EQ(q->getBulgeAt(2), -0.25);
    // One width on every vertex becomes the constant width.
    EXPECT_DOUBLE_EQ(q->constantWidth(), 0.75);
    EXPECT_FALSE(q->hasWidth() && q->constantWidth() == 0.0);
    EXPECT_EQ(q->getVertexIdentifierAt(0), 0);
    EXPECT_EQ(q->getVertexIdentifierAt(1), 9);
    double end = 0.0, length = 0.0;
    ASSERT_EQ(q->getEndParam(end), eOk);
    ASSERT_EQ(q->getDistAtParam(end, length), eOk);
    // The sides are 4 with bulge 0.5, about 4.636, the straight 3, and the closing 5 with bulge
    // -0.25, about 5.206. The sum of about 12.842 shows that the closing bulge was taken over as
    // well.
    EXPECT_NEAR(length, bulgedLength(4.0, 0.5) + 3.0 + bulgedLength(5.0, -0.25), 1e-12);
}

// Refusals are decided before anything is handed over, so the old polyline must still be in the
// database afterwards. The different codes tell a wrong target, a wrong source class and a source
// that would lose data apart.
TEST_F(VertexPolylineTest, ConvertFrom2dPolylineRefusals)
{
    // An id of its own, another class, spline-fit and vertices with
    // extended data are refused; nothing moves.
    WzDb2dPolylinePtr simple = polyline2d({{0, 0}, {1, 0}});
    WzDbPolylinePtr resident = make<WzDbPolyline>();
    // A polyline that already has an id cannot take over another one, or its own id would be left
    // without an object.
    EXPECT_EQ(resident->convertFrom2dPolyline(simple.get(), true), eAlreadyInDatabase);
    EXPECT_TRUE(simple->isDatabaseResident());

    WzDb3dPolylinePtr other = polyline3d({{0, 0, 0}, {1, 1, 1}});
    EXPECT_EQ(WzDbPolyline::createObject()->convertFrom2dPolyline(other.get(), true), eIllegalEntityType);
    EXPECT_EQ(WzDbPolyline::createObject()->convertFrom2dPolyline(nullptr, true), eIllegalEntityType);

    WzDb2dPolylinePtr fitted = polyline2d({{0, 0}, {1, 0}, {2, 1}});
    // Only the type is set and no samples are made. The refusal therefore comes from the kind of
    // the polyline and not from the vertices it has.
    fitted->setPolyType(WzDb2dPolyline::k2dCubicSplinePoly);
    EXPECT_EQ(WzDbPolyline::createObject()->convertFrom2dPolyline(fitted.get(), true), eNotApplicable);
    EXPECT_TRUE(fitted->isDatabaseResident());

    WzDb2dPolylinePtr tagged = polyline2d({{0, 0}, {1, 0}});
    {
        WzDb2dVertexPtr v =
            checkedCast<WzDb2dVertex>(tagged->vertexIterator()->entity(WzDb::kForWrite, false).get());
        // Extended data belongs to one vertex entity, and a lightweight polyline has no vertex
        // entities to hang it on. The conversion refuses and does not drop it silently.
        v->setXData(common_data_test::chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")),
                                             WzResBuf::newStringBuffer(1000, WzString(u"kept"))})
                        .get());
    }
    EXPECT_EQ(WzDbPolyline::createObject()->convertFrom2dPolyline(tagged.get(), true), eNotApplicable);
    EXPECT_TRUE(tagged->isDatabaseResident());
    // For drawing the same vertices are taken.
    WzDbPolylinePtr drawn = WzDbPolyline::createObject();
    // The filled polyline is a temporary for drawing and the original stays, so nothing is lost if
    // the extended data is left behind.
    EXPECT_EQ(drawn->fillFrom2dPolyline(tagged.get(), true), eOk);
    EXPECT_EQ(drawn->numVerts(), 2u);
}

TEST_F(VertexPolylineTest, ConvertFrom2dPolylineWidthForms)
{
    struct Case
    {
        std::vector<std::pair<double, double>> widths;
        double constant;
        std::vector<std::pair<double, double>> expected;  // per vertex after conversion
    };
    // Equal widths throughout give a constant width. The mixed set has none, so 0 is answered and
    // the vertices keep their pairs. Width -1 means none given, and each vertex gets the header's
    // 0.125 and 0.375; these differ, so there is no constant width either.
    const Case cases[] = {
        {{{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}, 0.5, {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}},
        {{{0.5, 0.25}, {0.5, 0.5}, {0, 0}}, 0.0, {{0.5, 0.25}, {0.5, 0.5}, {0, 0}}},
        // A common negative width gives each vertex the header's widths.
        {{{-1, -1}, {-1, -1}, {-1, -1}}, 0.0, {{0.125, 0.375}, {0.125, 0.375}, {0.125, 0.375}}},
    };
    for (const Case& c : cases)
    {
        WzDb2dPolylinePtr p = polyline2d({{0, 0}, {1, 0}, {1, 1}});
        p->setDefaultStartWidth(0.125);
        p->setDefaultEndWidth(0.375);
        std::size_t i = 0;
        for (WzDbObjectIteratorPtr it = p->vertexIterator(); !it->done(); it->step(), ++i)
        {
            WzDb2dVertexPtr v = checkedCast<WzDb2dVertex>(it->entity(WzDb::kForWrite, false).get());
            v->setStartWidth(c.widths[i].first);
            v->setEndWidth(c.widths[i].second);
        }
        WzDbPolylinePtr lw = WzDbPolyline::createObject();
        ASSERT_EQ(lw->convertFrom2dPolyline(p.get(), false), eOk);
        // With false as the second argument the conversion copies the geometry and leaves the
        // source in the database, unlike the call with true in the test above.
        EXPECT_TRUE(p->isDatabaseResident());
        EXPECT_DOUBLE_EQ(lw->constantWidth(), c.constant);
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            double start = 0.0, end = 0.0;
            lw->getWidthsAt(k, start, end);
            EXPECT_DOUBLE_EQ(start, c.expected[k].first) << k;
            EXPECT_DOUBLE_EQ(end, c.expected[k].second) << k;
        }
    }
    // No vertex at all: two vertices at the origin.
    WzDb2dPolylinePtr empty = make<WzDb2dPolyline>();
    WzDbPolylinePtr lw = WzDbPolyline::createObject();
    ASSERT_EQ(lw->convertFrom2dPolyline(empty.get(), false), eOk);
    // A polyline without vertices would be no valid result, so two are made at the origin. The
    // audit repairs an empty polyline in the same way.
    ASSERT_EQ(lw->numVerts(), 2u);
    WzGePoint2d second;
    lw->getPointAt(1, second);
    EXPECT_TRUE(second.isEqualTo(WzGePoint2d(0, 0)));
}

class ReplacementServices : public WzDbHostAppServices
{
public:
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
};

// Replacement happens in the step that runs after loading. It depends on the file's version, the
// host's PLINETYPE setting and the poly type, and the cases change one of them at a time.
TEST_F(VertexPolylineTest, OldFilesGetLightweightPolylinesAfterLoading)
{
    static WzStaticRxObject<ReplacementServices> s_services;
    m_pDb->setAppServices(&s_services);
    struct Case
    {
        int version;
        int plineType;
        int polyType;
        bool replaced;
    };
    // With PLINETYPE 2 and a file version of 21 or 16, simple and curve-fit outlines are replaced.
    // Version 23, PLINETYPE 1 and the two spline kinds each prevent it on their own.
    const Case cases[] = {{21, 2, 0, true},  {16, 2, 1, true},  {23, 2, 0, false},
                          {21, 1, 0, false}, {21, 2, 3, false}, {21, 2, 2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.plineType) + "/" +
                     std::to_string(c.polyType));
        s_services.setPLINETYPE(std::int16_t(c.plineType));
        WzDb2dPolylinePtr p = polyline2d({{0, 0}, {3, 4}, {6, 0}});
        p->setPolyType(c.polyType);
        const WzDbObjectId id = p->objectId();
        auto* pImpl = static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()));
        // The ids are copied before the load step, because a replaced polyline no longer leads to
        // its old vertices and the test has to look at them afterwards.
        WzDbObjectIdArray owned = pImpl->ids();
        pImpl->restoreAfterLoad(p.get(), 0, c.version);
        // The SEQEND is added after the step, when its id is certain to be there. It must share
        // the fate of the vertices.
        owned.append(pImpl->sequenceEndId());
        ASSERT_FALSE(pImpl->sequenceEndId().isNull());
        p = nullptr;
        const WzDbObjectPtr pNow = id.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(hasProtocol<WzDbPolyline>(pNow.get()), c.replaced);
        // Replacement erases each vertex and the SEQEND, since a lightweight polyline has no owned
        // entities. Without replacement none of them may be touched.
        for (std::uint32_t i = 0; i < owned.length(); ++i) EXPECT_EQ(owned[i].isErased(), c.replaced) << i;
        if (c.replaced)
        {
            EXPECT_EQ(checkedCast<WzDbPolyline>(pNow.get())->numVerts(), 3u);
        }
        else
            EXPECT_TRUE(hasProtocol<WzDb2dPolyline>(pNow.get()));
    }
    // The database keeps a pointer to the services, so it is cleared before the test ends and
    // later tests do not run with this host's settings.
    m_pDb->setAppServices(nullptr);
}

// --- vertex cache ------------------------------------------------------------------------------

class CacheServices : public WzDbHostAppServices
{
public:
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
};

// Runs each test with PLINECACHE on. After loading, a polyline may then keep its vertices' data in
// arrays and let the vertex objects leave memory; opening a vertex id builds the object again from
// the arrays. The helpers load such a polyline and look at its cache and at whether a vertex is in
// memory.
class VertexCacheTest : public VertexPolylineTest
{
protected:
    void SetUp() override
    {
        VertexPolylineTest::SetUp();
        // The setting has to be on, and the services known to the database, before a polyline goes
        // through its load step, which is where the cache is built.
        m_services.setPLINECACHE(true);
        m_pDb->setAppServices(&m_services);
    }
    void TearDown() override
    {
        // The services object is a member of the fixture and dies with it, so the database lets go
        // of it before the base class tears down.
        m_pDb->setAppServices(nullptr);
        VertexPolylineTest::TearDown();
    }
    struct VertexData
    {
        WzGePoint3d position;
        double start = 0.0, end = 0.0, bulge = 0.0, tangent = 0.0;
        std::int32_t identifier = 0;
        std::uint8_t flags = 0;
    };
    // A resident polyline of the vertices, its load step run (file version
    // 23, so it is not replaced), then closed. Answers its id.
    WzDbObjectId loaded(const std::vector<VertexData>& data, int polyType = 0,
                        const std::vector<bool>& withXData = {})
    {
        WzDb2dPolylinePtr p = make<WzDb2dPolyline>();
        for (std::size_t i = 0; i < data.size(); ++i)
        {
            WzDb2dVertexPtr v = WzDb2dVertex::createObject();
            v->setPosition(data[i].position);
            v->setStartWidth(data[i].start);
            v->setEndWidth(data[i].end);
            v->setBulge(data[i].bulge);
            v->setTangent(data[i].tangent);
            v->setVertexIdentifier(data[i].identifier);
            v->setFlags(data[i].flags);
            p->appendVertex(v.get());
        }
        p->setPolyType(polyType);
        const WzDbObjectId id = p->objectId();
        // The polyline is closed before the vertices are tagged, so its vertices and SEQEND are
        // settled. The extended data is then set through the ids, as it would be on existing
        // objects.
        p = nullptr;
        std::size_t i = 0;
        for (const WzDbObjectId& vertexId : vertexIds(id))
        {
            // A tagged vertex holds data the cache has no array for. It must stay an object, which
            // is what the tests about keeping the cache rely on.
            if (i < withXData.size() && withXData[i])
            {
                WzDbObjectPtr v = vertexId.openOrThrow(WzDb::kForWrite);
                v->setXData(common_data_test::chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")),
                                                     WzResBuf::newStringBuffer(1000, WzString(u"kept"))})
                                .get());
            }
            ++i;
        }
        WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
        // Version 23 passes the replacement by a lightweight polyline and goes on to the cache.
        // Closing the object on return completes the step.
        WzDbObjectImpl::getImpl(pObject.get())->restoreAfterLoad(pObject.get(), 0, 23);
        return id;
    }
    static WzDbObjectIdArray vertexIds(const WzDbObjectId& id)
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        return static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()))->ids();
    }
    static const WzDb2dPolylineCache* cacheOf(const WzDbObjectId& id)
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        // The pointer is borrowed from the polyline and not owned. It stays valid only while the
        // polyline keeps this cache, so a test has to ask again after a change.
        return static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_pCache;
    }
    static bool released(const WzDbObjectId& vertexId)
    {
        // Both conditions are needed: the id is marked as one that its owner can rebuild, and no
        // object is attached at the moment. Opening such an id ends the state.
        return vertexId.stub()->isSet(WzDbStub::kResolverOther) && !vertexId.stub()->realObject();
    }
    static std::vector<VertexData> tenVertices()
    {
        // Each of the optional arrays is provoked by one vertex: bulge by 3, tangent by 4,
        // identifier by 5, z by 6, flags by 7 and widths by 8, whose start differs from the common
        // 0.3. An entry filed under a neighbour's index is then easy to see.
        std::vector<VertexData> data(10);
        for (std::size_t i = 0; i < data.size(); ++i)
        {
            data[i].position = WzGePoint3d(double(i), double(i * i) * 0.5, i == 6 ? 2.5 : 0.0);
            data[i].start = data[i].end = 0.3;
        }
        data[3].bulge = -0.75;
        data[4].tangent = 1.25;
        data[5].identifier = 77;
        data[7].flags = WzDb2dVertexImpl::kTangentUsed;
        data[8].start = 0.1;
        return data;
    }

    WzStaticRxObject<CacheServices> m_services;
};

TEST_F(VertexCacheTest, VerticesLeaveMemoryAndComeBackFromTheCache)
{
    const std::vector<VertexData> data = tenVertices();
    const WzDbObjectId id = loaded(data);
    const WzDb2dPolylineCache* c = cacheOf(id);
    ASSERT_TRUE(c);
    // The constant width stays 0.3 although vertex 8 starts at 0.1, and the widths array exists
    // besides it. Whoever reads the cache must look at the array first and use the constant only
    // where the array is empty.
    EXPECT_DOUBLE_EQ(c->m_constantWidth, 0.3);
    ASSERT_EQ(c->m_points.length(), 10u);
    // Arrays hold one entry per vertex from the first vertex that needs one.
    ASSERT_EQ(c->m_bulges.length(), 10u);
    // Vertices 0 to 2 came before the first bulge was met. Their entries are filled with 0
    // afterwards, so that index k means vertex k in every array that exists.
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(c->m_bulges[k], 0.0);
    EXPECT_EQ(c->m_bulges[3], -0.75);
    EXPECT_EQ(c->m_z.length(), 10u);
    EXPECT_EQ(c->m_widths.length(), 10u);
    EXPECT_EQ(c->m_identifiers.length(), 10u);
    EXPECT_EQ(c->m_flags.length(), 10u);
    const WzDbObjectIdArray ids = vertexIds(id);
    for (std::uint32_t k = 0; k < ids.length(); ++k) EXPECT_TRUE(released(ids[k])) << k;

    // Every vertex comes back as it was, neither modified nor open.
    for (std::uint32_t k : {3u, 4u, 5u, 6u, 7u, 8u, 0u})
    {
        SCOPED_TRACE(k);
        WzDbObjectPtr pObject = ids[k].openOrThrow(WzDb::kForRead);
        EXPECT_FALSE(released(ids[k]));
        const WzDb2dVertexPtr v = checkedCast<WzDb2dVertex>(pObject.get());
        // Building the object from the cache is not a change. If it were marked as modified,
        // merely looking at a vertex would make the drawing appear edited.
        EXPECT_FALSE(v->isModified());
        EXPECT_EQ(v->ownerId(), id);
        EXPECT_TRUE(v->position().isEqualTo(data[k].position));
        EXPECT_EQ(v->startWidth(), data[k].start);
        EXPECT_EQ(v->endWidth(), data[k].end);
        EXPECT_EQ(v->bulge(), data[k].bulge);
        EXPECT_EQ(v->tangent(), data[k].tangent);
        EXPECT_EQ(v->vertexIdentifier(), data[k].identifier);
        EXPECT_EQ(v->flags(), data[k].flags);
    }
    // Reading vertices leaves the cache in place; only changes to the polyline give it up.
    EXPECT_TRUE(cacheOf(id));
}

// With nothing special on any vertex, the points and one width describe the whole outline. The
// arrays stay empty to save memory, and a reader takes an empty array as the default for all
// vertices.
TEST_F(VertexCacheTest, CommonWidthLeavesTheWidthsEmptyAndDrawsFromTheCache)
{
    std::vector<VertexData> data(4);
    for (std::size_t i = 0; i < data.size(); ++i)
    {
        data[i].position = WzGePoint3d(double(i), double(i % 2), 0.0);
        data[i].start = data[i].end = 0.3;
    }
    const WzDbObjectId id = loaded(data);
    const WzDb2dPolylineCache* c = cacheOf(id);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->m_constantWidth, 0.3);
    EXPECT_TRUE(c->m_widths.isEmpty());
    EXPECT_TRUE(c->m_bulges.isEmpty());
    EXPECT_TRUE(c->m_z.isEmpty());
    WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    WzDbPolylinePtr lw = WzDbPolyline::createObject();
    // The lightweight polyline used for drawing is filled from the arrays. That no vertex returned
    // to memory, checked below, is the gain the cache is for.
    ASSERT_EQ(lw->fillFromCache(checkedCast<WzDb2dPolyline>(pObject.get()).get()), eOk);
    EXPECT_DOUBLE_EQ(lw->constantWidth(), 0.3);
    EXPECT_EQ(lw->numVerts(), 4u);
    // Drawing read no vertex.
    for (const WzDbObjectId& v : vertexIds(id)) EXPECT_TRUE(released(v));
}

TEST_F(VertexCacheTest, FromTheCacheAsFromTheVertices)
{
    // A spline-fit polyline: frame points leave with their entries, with the
    // cache as without it.
    std::vector<VertexData> data = tenVertices();
    // Vertices 0, 3, 6 and 9 become frame points and the other six samples. The other special
    // values of the data stay, so dropping the frame must take the matching bulge, width and
    // identifier entries out with each point.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i].flags = i % 3 == 0 ? WzDb2dVertexImpl::kSplineFrame : WzDb2dVertexImpl::kSplineFit;
    const WzDbObjectId id = loaded(data, 3);
    ASSERT_TRUE(cacheOf(id));
    WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead);
    const WzDb2dPolylinePtr p = checkedCast<WzDb2dPolyline>(pObject.get());
    WzDbPolylinePtr fromCache = WzDbPolyline::createObject();
    // The cache is read first, while the vertices are still out of memory. The second polyline is
    // filled from the vertex entities, and the two must agree entry by entry.
    ASSERT_EQ(fromCache->fillFromCache(p.get()), eOk);
    WzDbPolylinePtr fromVertices = WzDbPolyline::createObject();
    ASSERT_EQ(fromVertices->fillFrom2dPolyline(p.get(), true), eOk);
    // Ten vertices less four frame points leave six on either way.
    ASSERT_EQ(fromCache->numVerts(), 6u);
    ASSERT_EQ(fromVertices->numVerts(), 6u);
    for (std::uint32_t k = 0; k < 6; ++k)
    {
        WzGePoint2d a, b;
        fromCache->getPointAt(k, a);
        fromVertices->getPointAt(k, b);
        EXPECT_TRUE(a.isEqualTo(b)) << k;
        double s1, e1, s2, e2;
        fromCache->getWidthsAt(k, s1, e1);
        fromVertices->getWidthsAt(k, s2, e2);
        EXPECT_EQ(s1, s2) << k;
        EXPECT_EQ(e1, e2) << k;
        EXPECT_EQ(fromCache->getBulgeAt(k), fromVertices->getBulgeAt(k)) << k;
        EXPECT_EQ(fromCache->getVertexIdentifierAt(k), fromVertices->getVertexIdentifierAt(k)) << k;
    }
}

// Two limits are checked: when too many vertices have to stay objects the cache is not worth
// having, and when the polyline itself is changed the cache may no longer be right.
TEST_F(VertexCacheTest, CacheIsGivenUpWhereItCannotStand)
{
    // Three of five vertices carry extended data: more than half are kept,
    // the cache goes and every vertex is an object again.
    std::vector<VertexData> data(5);
    for (std::size_t i = 0; i < data.size(); ++i) data[i].position = WzGePoint3d(double(i), 1.0, 0.0);
    const WzDbObjectId kept = loaded(data, 0, {true, false, true, false, true});
    EXPECT_FALSE(cacheOf(kept));
    for (const WzDbObjectId& v : vertexIds(kept)) EXPECT_FALSE(released(v));
    // Two of five: the cache stays, the tagged vertices stay objects.
    const WzDbObjectId partly = loaded(data, 0, {true, false, false, false, true});
    ASSERT_TRUE(cacheOf(partly));
    const WzDbObjectIdArray ids = vertexIds(partly);
    EXPECT_FALSE(released(ids[0]));
    EXPECT_TRUE(released(ids[1]));

    // Modifying the polyline drops the cache after rebuilding every vertex.
    {
        WzDb2dPolylinePtr p = checkedCast<WzDb2dPolyline>(partly.openOrThrow(WzDb::kForWrite).get());
        // A change to the polyline needs its vertices as objects. They are rebuilt from the arrays
        // before those are thrown away, since at that moment the cache is the only place their
        // data is.
        p->setElevation(4.0);
    }
    EXPECT_FALSE(cacheOf(partly));
    for (const WzDbObjectId& v : ids) EXPECT_FALSE(released(v));
    // Off by default: no cache at all.
    m_services.setPLINECACHE(false);
    const WzDbObjectId plain = loaded(data);
    EXPECT_FALSE(cacheOf(plain));
    for (const WzDbObjectId& v : vertexIds(plain)) EXPECT_FALSE(released(v));
}

// Changing one vertex does not cost the polyline its cache. The vertex writes its new values into
// the arrays, and an array that was not needed so far is made on the spot.
TEST_F(VertexCacheTest, AChangedVertexUpdatesItsEntries)
{
    std::vector<VertexData> data(4);
    for (std::size_t i = 0; i < data.size(); ++i) data[i].position = WzGePoint3d(double(i), 0.0, 0.0);
    const WzDbObjectId id = loaded(data);
    ASSERT_TRUE(cacheOf(id));
    EXPECT_TRUE(cacheOf(id)->m_bulges.isEmpty());
    const WzDbObjectIdArray ids = vertexIds(id);
    {
        // The inner block ends the write access. The arrays are looked at only after the vertex
        // has been closed.
        WzDb2dVertexPtr v = checkedCast<WzDb2dVertex>(ids[2].openOrThrow(WzDb::kForWrite).get());
        v->setBulge(0.5);
        v->setPosition(WzGePoint3d(2.0, 7.0, 1.0));
    }
    const WzDb2dPolylineCache* c = cacheOf(id);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->m_bulges.length(), 4u);
    // The bulges array was empty and now has all four entries, with 0 for the unchanged ones. One
    // array entry for vertex 2 alone would break the rule that the index is the vertex.
    EXPECT_EQ(c->m_bulges[2], 0.5);
    EXPECT_EQ(c->m_bulges[1], 0.0);
    // The point is split up: x and y go to the points, and the z of 1 makes the separate z array
    // necessary, which the flat outline did without.
    EXPECT_TRUE(c->m_points[2].isEqualTo(WzGePoint2d(2.0, 7.0)));
    ASSERT_EQ(c->m_z.length(), 4u);
    EXPECT_EQ(c->m_z[2], 1.0);
}
} // namespace vertex_polyline_test

// --- sub-entities and graphics markers -------------------------------------------------------

namespace vertex_polyline_test
{
namespace
{
WzDbSubentityPath partPath(const WzDbObjectId& id, std::int64_t index, int kind = WzDbSubentityId::kEdge)
{
    // The index is 1-based in the tests that follow, both for edges and for markers, so 0 is an
    // invalid part and not the first one.
    return WzDbSubentityPath(id, WzDbSubentityId(kind, index));
}

// The point half way through a curve's parameter range.
WzGePoint3d midPointOf(const WzDbCurve* pCurve)
{
    // For a line or an arc the middle of the parameter range is also the middle of its length, so
    // this point tells an arc from its chord and from the arc bulging the other way.
    double start = 0.0, end = 0.0;
    WzGePoint3d point;
    EXPECT_EQ(pCurve->getStartParam(start), eOk);
    EXPECT_EQ(pCurve->getEndParam(end), eOk);
    EXPECT_EQ(pCurve->getPointAtParam((start + end) / 2.0, point), eOk);
    return point;
}

// The curve runs from a to b or from b to a.
bool joins(const WzDbCurve* pCurve, const WzGePoint3d& a, const WzGePoint3d& b)
{
    WzGePoint3d s, e;
    EXPECT_EQ(pCurve->getStartPoint(s), eOk);
    EXPECT_EQ(pCurve->getEndPoint(e), eOk);
    // Both directions are accepted because a clockwise segment may come back as an arc that runs
    // counter-clockwise from the segment's end to its start.
    return (s.isEqualTo(a) && e.isEqualTo(b)) || (s.isEqualTo(b) && e.isEqualTo(a));
}

WzGeVector3d planeNormalOf(const WzDbEntity* pEntity)
{
    // The planarity is asked for only because the call has to fill it. The normal is what shows
    // whether an edge lies in the polyline's own plane.
    WzGePlane plane;
    int planarity = -1;
    EXPECT_EQ(pEntity->getPlane(plane, planarity), eOk);
    return plane.normal();
}

// The edge runs between the ends of segment m (1-based) of the polyline and
// through its middle.
void expectSegmentOf(const WzDbCurve* pPolyline, std::int64_t m, const WzDbCurve* pEdge)
{
    // Edge m covers the parameters from m - 1 to m: edge 2 runs from 1 to 2 with its middle at
    // 1.5. The ends alone would not be enough, since a line and arcs of either turn join the same
    // two points.
    WzGePoint3d a, b, middle;
    ASSERT_EQ(pPolyline->getPointAtParam(double(m - 1), a), eOk);
    ASSERT_EQ(pPolyline->getPointAtParam(double(m), b), eOk);
    ASSERT_EQ(pPolyline->getPointAtParam(double(m) - 0.5, middle), eOk);
    EXPECT_TRUE(joins(pEdge, a, b));
    EXPECT_TRUE(midPointOf(pEdge).isEqualTo(middle));
}

// One question to the marker queries and the status both of them have to answer with.
struct MarkerCase
{
    int kind;
    std::int64_t marker;
    WzResult status;
};

// Both marker queries answer each case alike: one path, or one marker, when
// the marker names a part, nothing otherwise.
void expectMarkerAnswers(const char* what, const WzDbEntity* pEntity, std::initializer_list<MarkerCase> cases)
{
    SCOPED_TRACE(what);
    for (const MarkerCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " marker " << c.marker);
        WzDbSubentityPathArray paths;
        // The pick point and the matrix are defaults, so the answer must follow from the kind and
        // the marker alone.
        EXPECT_EQ(pEntity->getSubentPathsAtGsMarker(c.kind, c.marker, WzGePoint3d(), WzGeMatrix3d(), paths),
                  c.status);
        WzArray<std::int64_t> markers;
        EXPECT_EQ(pEntity->getGsMarkersAtSubentPath(partPath(pEntity->objectId(), c.marker, c.kind), markers),
                  c.status);
        if (c.status == eOk)
        {
            ASSERT_EQ(paths.length(), 1u);
            EXPECT_EQ(paths[0], partPath(pEntity->objectId(), c.marker, c.kind));
            ASSERT_EQ(markers.length(), 1u);
            EXPECT_EQ(markers[0], c.marker);
        }
        else
        {
            EXPECT_TRUE(paths.isEmpty());
            EXPECT_TRUE(markers.isEmpty());
        }
    }
}
} // namespace

TEST_F(VertexPolylineTest, MarkersOfThePolylinesNameTheirVerticesAndEdges)
{
    WzDbPolylinePtr lw = make<WzDbPolyline>();
    for (std::uint32_t i = 0; i < 4; ++i) lw->addVertexAt(i, WzGePoint2d(i, i * i));
    // Four vertices allow the markers 1 to 4 for both kinds, even though the open outline has only
    // three segments. Other kinds, 0, negative numbers and the largest 64-bit value are refused,
    // the last of which would overflow a careless conversion to a smaller index.
    expectMarkerAnswers("lw", lw.get(), {{2, 1, eOk},
                                   {3, 4, eOk},
                                   {2, 4, eOk},
                                   {2, 0, eInvalidInput},
                                   {3, 5, eInvalidInput},
                                   {1, 1, eInvalidInput},
                                   {0, 2, eInvalidInput},
                                   {2, -1, eInvalidInput},
                                   {3, INT64_MAX, eInvalidInput}});

    // A spline frame point is no fit point: three of them count.
    WzDb2dPolylinePtr p2 = polyline2d({{5, 5}, {0, 0}, {10, 0}, {10, 10}});
    // The first vertex becomes a frame point, so the markers count the three that are left. Marker
    // 4 is refused although the list has four vertices.
    checkedCast<WzDb2dVertex>(p2->vertexIterator()->entity(WzDb::kForWrite, false).get())->setVertexType(1);
    expectMarkerAnswers("2d", p2.get(), {{2, 1, eOk},
                                   {3, 3, eOk},
                                   {2, 3, eOk},
                                   {2, 4, eInvalidInput},
                                   {3, 0, eInvalidInput},
                                   {1, 2, eInvalidInput},
                                   {2, INT64_MIN, eInvalidInput}});

    // 3D: a marker needs its segment (the closing one only when closed).
    WzDb3dPolylinePtr open3 = polyline3d({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    // Here markers follow the segments and not the vertices: three points open have two, and
    // marker 3 exists only once the outline is closed. This differs from the 2D and lightweight
    // polylines above.
    expectMarkerAnswers("3d open", open3.get(), {{2, 1, eOk},
                                      {3, 2, eOk},
                                      {2, 3, eInvalidInput},
                                      {2, 0, eInvalidInput},
                                      {1, 1, eInvalidInput},
                                      {2, INT64_MAX, eInvalidInput}});
    WzDb3dPolylinePtr closed3 = polyline3d({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, true);
    expectMarkerAnswers("3d closed", closed3.get(), {{2, 3, eOk}, {3, 3, eOk}, {2, 4, eInvalidInput}});

    // Entities without parts of their own keep the base answers.
    WzDbLinePtr line = make<WzDbLine>();
    WzDbSubentityPathArray paths;
    EXPECT_EQ(line->getSubentPathsAtGsMarker(2, 1, WzGePoint3d(), WzGeMatrix3d(), paths), eNotApplicable);
    // A line has no parts of its own and answers with a null entity. That is an answer and not an
    // error, so callers have to check the pointer.
    EXPECT_FALSE(line->getSubentity(partPath(line->objectId(), 1)));
}

TEST_F(VertexPolylineTest, LightweightPolylineEdgesAreItsSegmentsWithItsProperties)
{
    WzDbPolylinePtr p = make<WzDbPolyline>();
    // The normal (1/3, 2/3, 2/3) has length 1 and is tilted against every axis, so an edge left in
    // the polyline's plane coordinates would miss the world points.
    p->setNormal(WzGeVector3d(1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0));
    p->setElevation(2.0);
    p->addVertexAt(0, WzGePoint2d(0, 0), 1.0);   // counter-clockwise half circle
    p->addVertexAt(1, WzGePoint2d(2, 0), -0.5);  // clockwise arc
    p->addVertexAt(2, WzGePoint2d(2, 3));
    p->setClosed(true);
    p->setColorIndex(3);
    for (std::int64_t m = 1; m <= 3; ++m)
    {
        SCOPED_TRACE(m);
        const WzDbEntityPtr pEdge = p->getSubentity(partPath(p->objectId(), m));
        ASSERT_TRUE(pEdge);
        EXPECT_EQ(pEdge->dynamicClass()->isDerivedFrom(WzDbArc::desc()), m < 3);
        EXPECT_EQ(pEdge->dynamicClass()->isDerivedFrom(WzDbLine::desc()), m == 3);
        // The edge is a temporary entity with the polyline's colour and plane. It belongs to no
        // database, and the caller holds the only copy.
        EXPECT_TRUE(pEdge->objectId().isNull());
        EXPECT_EQ(pEdge->colorIndex(), 3);
        EXPECT_TRUE(planeNormalOf(pEdge.get()).isEqualTo(p->normal()));
        expectSegmentOf(p.get(), m, static_cast<const WzDbCurve*>(pEdge.get()));
    }
    // Index 4 is past the three segments of the closed outline. It, 0 and the smallest 64-bit
    // value give a null result, as does a kind other than edge.
    for (const WzDbSubentityPath& none : {partPath(p->objectId(), 1, WzDbSubentityId::kVertex),
                                          partPath(p->objectId(), 4), partPath(p->objectId(), 0),
                                          partPath(p->objectId(), INT64_MIN)})
        EXPECT_FALSE(p->getSubentity(none));
    p->setClosed(false);
    // Index 3 is within the vertex count, but the open outline has no segment there. This is
    // reported by a throw, while an index outside the count gives null, so a caller has to be
    // ready for both.
    EXPECT_EQ(thrownCode([&] { p->getSubentity(partPath(p->objectId(), 3)); }), eInvalidIndex);

    // A bulge between coincident vertices gives a line of no length.
    WzDbPolylinePtr dot = make<WzDbPolyline>();
    // With both ends on one point an arc would have no radius or centre to compute. The bulge 0.7
    // is ignored and a line of length 0 stands in for it.
    dot->addVertexAt(0, WzGePoint2d(1, 1), 0.7);
    dot->addVertexAt(1, WzGePoint2d(1, 1));
    const WzDbEntityPtr pDotEdge = dot->getSubentity(partPath(dot->objectId(), 1));
    ASSERT_TRUE(pDotEdge);
    EXPECT_TRUE(pDotEdge->dynamicClass()->isDerivedFrom(WzDbLine::desc()));
}

// An arc is a single part, so whatever kind or index is asked for, the answer is a copy of the
// whole arc. It must be a new object without an id, because the caller may change it.
TEST_F(VertexPolylineTest, ArcSubentityIsACopyOfTheArc)
{
    WzDbArcPtr arc = make<WzDbArc>();
    arc->setCenter(WzGePoint3d(1, 2, 3));
    arc->setRadius(4.0);
    arc->setStartAngle(0.5);
    arc->setEndAngle(2.0);
    for (int kind : {0, 1, 2, 3})
    {
        const WzDbEntityPtr pCopy = arc->getSubentity(partPath(arc->objectId(), 7, kind));
        ASSERT_TRUE(pCopy);
        const WzSmartPtr<WzDbArc> pArc = checkedCast<WzDbArc>(pCopy.get());
        EXPECT_NE(pArc.get(), arc.get());
        EXPECT_TRUE(pArc->objectId().isNull());
        EXPECT_TRUE(pArc->center().isEqualTo(arc->center()));
        EXPECT_EQ(pArc->radius(), 4.0);
        EXPECT_EQ(pArc->startAngle(), 0.5);
        EXPECT_EQ(pArc->endAngle(), 2.0);
    }
}

TEST_F(VertexPolylineTest, TwoDimensionalEdgesCountFitPointsAndTakeOnlyTheNormal)
{
    // The list has four vertices, but the first becomes a frame point, so the edges count from the
    // second. The bulge -1 belongs to the third vertex and therefore shapes edge 2.
    WzDb2dPolylinePtr p = polyline2d({{5, 5}, {0, 0}, {10, 0}, {10, 10}}, false, {0, 0, -1});
    checkedCast<WzDb2dVertex>(p->vertexIterator()->entity(WzDb::kForWrite, false).get())->setVertexType(1);
    p->setNormal(WzGeVector3d(0, 0, -1));
    p->setElevation(3.0);
    p->setColorIndex(5);
    // Fit points (0, 0), (10, 0), (10, 10); the edge from (10, 0) turns clockwise.
    for (std::int64_t m = 1; m <= 2; ++m)
    {
        SCOPED_TRACE(m);
        const WzDbEntityPtr pEdge = p->getSubentity(partPath(p->objectId(), m));
        ASSERT_TRUE(pEdge);
        EXPECT_EQ(pEdge->dynamicClass()->isDerivedFrom(WzDbArc::desc()), m == 2);
        // Unlike the lightweight polyline, this one does not pass its colour on to the edge. Only
        // the normal is taken over.
        EXPECT_NE(pEdge->colorIndex(), 5);
        EXPECT_TRUE(planeNormalOf(pEdge.get()).isEqualTo(WzGeVector3d(0, 0, -1)));
        expectSegmentOf(p.get(), m, static_cast<const WzDbCurve*>(pEdge.get()));
        WzGePoint3d start;
        ASSERT_EQ(p->getPointAtParam(double(m - 1), start), eOk);
        // The normal points down, so an elevation of 3 along it is a world z of -3.
        EXPECT_NEAR(start.z, -3.0, 1e-12);
    }
    // The open polyline has no edge after its last fit point; closed, it joins the first.
    EXPECT_FALSE(p->getSubentity(partPath(p->objectId(), 3)));
    EXPECT_FALSE(p->getSubentity(partPath(p->objectId(), 0)));
    EXPECT_FALSE(p->getSubentity(partPath(p->objectId(), 2, WzDbSubentityId::kVertex)));
    p->makeClosed();
    const WzDbEntityPtr pClosing = p->getSubentity(partPath(p->objectId(), 3));
    ASSERT_TRUE(pClosing);
    // For the normal (0, 0, -1) the plane's x axis points along world -x, so the fit point (10,
    // 10) lies at (-10, 10, -3). The closing edge runs from there to the first fit point and not
    // to the frame point.
    EXPECT_TRUE(joins(static_cast<const WzDbCurve*>(pClosing.get()), WzGePoint3d(-10, 10, -3), WzGePoint3d(0, 0, -3)));
}

// A vertex asked for its edge passes the question on to its owner, which finds the segment that
// starts there. The vertex therefore needs an owner that is a curve.
TEST_F(VertexPolylineTest, VertexEdgeIsThePolylineEdgeStartingThere)
{
    WzDb2dPolylinePtr p = polyline2d({{0, 0}, {10, 0}, {10, 10}}, false, {0, -1});
    WzDbObjectIteratorPtr it = p->vertexIterator();
    it->step();
    const WzDbObjectPtr pSecond = it->entity(WzDb::kForRead, false);
    const WzDbObjectId secondId = pSecond->objectId();
    const WzDbEntityPtr pFromVertex =
        static_cast<const WzDbEntity*>(pSecond.get())->getSubentity(partPath(secondId, 99));
    const WzDbEntityPtr pFromPolyline = p->getSubentity(partPath(p->objectId(), 2));
    ASSERT_TRUE(pFromVertex);
    ASSERT_TRUE(pFromPolyline);
    const auto* pA = static_cast<const WzDbCurve*>(pFromVertex.get());
    const auto* pB = static_cast<const WzDbCurve*>(pFromPolyline.get());
    WzGePoint3d s, e;
    ASSERT_EQ(pB->getStartPoint(s), eOk);
    ASSERT_EQ(pB->getEndPoint(e), eOk);
    EXPECT_TRUE(joins(pA, s, e));
    EXPECT_TRUE(midPointOf(pA).isEqualTo(midPointOf(pB)));
    EXPECT_FALSE(static_cast<const WzDbEntity*>(pSecond.get())->getSubentity(partPath(secondId, 2, 3)));

    // A vertex that no curve owns.
    WzDb2dVertexPtr stray = make<WzDb2dVertex>();
    // The stray vertex is owned by something that is no curve. There is no segment to look for,
    // and this is reported by a throw, in contrast to the wrong kind just above.
    EXPECT_EQ(thrownCode([&] { stray->getSubentity(partPath(stray->objectId(), 1)); }), eNotThatKindOfClass);
}

// Markers given out while drawing must lead back to the very segments drawn. The test draws the
// polyline, goes through the recorded primitives and asks for the edge of every marker.
TEST_F(VertexPolylineTest, ThreeDimensionalMarkersNameTheSegmentsAsDrawn)
{
    m_pDb->impl()->m_SPLINESEGS = 8;
    WzDb3dPolylinePtr p = polyline3d({{0, 0, 0}, {4, 1, 0}, {6, 5, 2}, {9, 4, 3}});
    ASSERT_EQ(p->convertToPolyType(2), eOk);
    // SPLFRAME decides whether the frame is drawn besides the curve, and with it how many markers
    // exist. The same polyline therefore answers differently after the setting changes.
    for (bool frameOn : {false, true})
    {
        SCOPED_TRACE(frameOn);
        m_pDb->impl()->m_SPLFRAME = frameOn;
        RecordingWorldDraw wd;
        wd.ctx.pDb = m_pDb.get();
        p->worldDraw(&wd);
        const std::vector<Primitive>& prims = wd.geometry_.prims;
        ASSERT_EQ(prims.size(), frameOn ? 2u : 1u);
        std::int64_t past = 0;
        for (const Primitive& prim : prims)
            for (std::size_t i = 0; i + 1 < prim.points.size(); ++i)
            {
                // A primitive carries the marker of its first segment, and each further segment
                // counts one up. The marker and the line between points i and i + 1 have to name
                // the same piece.
                const std::int64_t marker = prim.marker + std::int64_t(i);
                SCOPED_TRACE(marker);
                const WzDbEntityPtr pEdge = p->getSubentity(partPath(p->objectId(), marker));
                ASSERT_TRUE(pEdge);
                const WzSmartPtr<WzDbLine> pLine = checkedCast<WzDbLine>(pEdge.get());
                EXPECT_TRUE(pLine->startPoint().isEqualTo(prim.points[i]));
                EXPECT_TRUE(pLine->endPoint().isEqualTo(prim.points[i + 1]));
                WzArray<std::int64_t> markers;
                EXPECT_EQ(p->getGsMarkersAtSubentPath(partPath(p->objectId(), marker), markers), eOk);
                past = std::max(past, marker + 1);
            }
        // Four cubic control points give 9 samples, so 8 segments, and 9 is the first free marker.
        // The drawn frame adds 3 segments, which makes 11 in all and moves the first free marker
        // to 12.
        EXPECT_EQ(past, frameOn ? 12 : 9);
        EXPECT_FALSE(p->getSubentity(partPath(p->objectId(), past)));
        WzDbSubentityPathArray paths;
        EXPECT_EQ(p->getSubentPathsAtGsMarker(2, past, WzGePoint3d(), WzGeMatrix3d(), paths), eInvalidInput);
    }

    // A spline-fit polyline without a drawing cannot read SPLFRAME.
    WzDb3dPolylinePtr loose = WzDb3dPolyline::createObject();
    for (int i = 0; i < 3; ++i)
    {
        WzDb3dPolylineVertexPtr v = WzDb3dPolylineVertex::createObject();
        v->setPosition(WzGePoint3d(i, 0, 0));
        loose->appendVertex(v.get());
    }
    auto* pLooseImpl = static_cast<WzDb3dPolylineImpl*>(WzDbObjectImpl::getImpl(loose.get()));
    // The spline state is set directly in the implementation object, with flag and curve type in
    // agreement, because this polyline belongs to no database from which a fit could take its
    // settings.
    pLooseImpl->m_polyFlags |= WzPolylineBaseImpl::kSplineFit;
    pLooseImpl->m_curveType = 6;
    WzArray<std::int64_t> markers;
    // Whether a marker exists depends on SPLFRAME, a database setting. Without a database the
    // question cannot be answered, which is a different result from a marker that is out of range.
    EXPECT_EQ(loose->getGsMarkersAtSubentPath(partPath(WzDbObjectId(), 1), markers), eNotApplicable);
    WzDbSubentityPathArray paths;
    EXPECT_EQ(loose->getSubentPathsAtGsMarker(3, 1, WzGePoint3d(), WzGeMatrix3d(), paths), eNotApplicable);
    EXPECT_FALSE(loose->getSubentity(partPath(WzDbObjectId(), 1)));
    EXPECT_TRUE(markers.isEmpty());
    EXPECT_TRUE(paths.isEmpty());
}
} // namespace vertex_polyline_test

// --- save-time conversions ------------------------------------------------------------------

namespace vertex_polyline_test
{
namespace
{
// An explode collector that makes lines (one per piece asked for) and keeps
// what it was made for.
class PieceCollector : public WzGiDrawObjectForExplode
{
public:
    // The factory is a plain function without an object to keep data in, so what it was called
    // with is noted in static members. The value -1 set before each case means that no collector
    // was asked for.
    static inline int s_kind = -1;
    static inline double s_deviation = -1.0;
    static inline int s_pieces = 2;

    // Has the signature of the factory that setFactory takes. It notes the request first, so a
    // test can see the kind and deviation even when the explode that follows yields nothing.
    static std::unique_ptr<WzGiDrawObjectForExplode> make(Kind kind, WzRxObject*, double deviation)
    {
        s_kind = kind;
        s_deviation = deviation;
        return std::make_unique<PieceCollector>();
    }
    WzResult explodeEntity(WzGiDrawable*, WzArray<WzRxObjectPtr>& entities) override
    {
        // The number of pieces is set by the test. With 0 the call reports that it cannot explode,
        // the case in which the spline has to stay as it is.
        for (int i = 0; i < s_pieces; ++i)
        {
            WzDbLinePtr pLine = WzDbLine::createObject();
            pLine->setEndPoint(WzGePoint3d(i + 1.0, 0.0, 0.0));
            entities.append(WzRxObjectPtr(pLine.get()));
        }
        return s_pieces ? eOk : eCanNotExplodeEntity;
    }
};

class SaveServices : public WzDbHostAppServices
{
public:
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    // Warnings are collected and not shown, so a test can count them and look at the code. The
    // stub is kept as a bare pointer and is not followed.
    void warning(const void*, WzResult code, WzDbStub* pId) override { warnings.push_back({code, pId}); }
    std::vector<std::pair<WzResult, WzDbStub*>> warnings;
};

std::uint32_t liveEntitiesOf(const WzDbObjectId& blockId)
{
    // The block is walked anew for each count. Erased entities are not counted, which the
    // comparison before and after the replacement relies on.
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow().get());
    std::uint32_t count = 0;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) ++count;
    return count;
}
} // namespace

TEST_F(VertexPolylineTest, SplinesSavedForR12GiveWayToWhatTheirDrawingExplodesInto)
{
    static WzStaticRxObject<SaveServices> s_services;
    s_services.warnings.clear();
    m_pDb->setAppServices(&s_services);
    // The spline needs an owner that can hold entities, since the pieces that replace it are put
    // into the same block.
    const WzDbObjectId blockId = m_pDb->addObject(WzDbBlockTableRecord::createObject().get(), m_otherOwner);
    struct Case
    {
        int version;
        bool collector;
        int pieces;
        bool replaced;
    };
    // An R12 save means version 16 or lower. Replacement further needs a collector and at least
    // one piece: the last two cases lack one of these each, and the spline is kept.
    const Case cases[] = {{23, true, 2, false}, {17, true, 2, false}, {16, true, 2, true},
                          {12, true, 1, true},  {16, false, 2, false}, {16, true, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.collector << " " << c.pieces);
        WzGiDrawObjectForExplode::setFactory(c.collector ? &PieceCollector::make : nullptr);
        PieceCollector::s_kind = -1;
        PieceCollector::s_pieces = c.pieces;
        s_services.warnings.clear();
        WzDbObjectId splineId;
        {
            const WzSmartPtr<WzDbBlockTableRecord> pBlock =
                checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForWrite).get());
            WzDbSplinePtr pNew = WzDbSpline::createObject();
            // The block is opened for write only inside this block of code and closed again before
            // its entities are counted.
            splineId = pBlock->appendEntity(pNew.get());
        }
        const std::uint32_t before = liveEntitiesOf(blockId);
        const WzDbObjectPtr pSpline = splineId.openOrThrow(WzDb::kForWrite);
        // The id starts as a real one and the flag as false, so the checks show that the call sets
        // both itself and does not merely leave them alone.
        WzDbObjectId replacementId = m_otherOwner;
        bool exchangeXData = false;
        // The answer is false even where the spline gives way. The pieces go into the block and
        // the spline is erased inside the call, so there is no single object for the caller to
        // swap in.
        EXPECT_FALSE(pSpline->decomposeForSave(0, c.version, replacementId, exchangeXData));
        EXPECT_TRUE(replacementId.isNull());
        EXPECT_TRUE(exchangeXData);
        // Erased without undo, the spline leaves its id at once.
        EXPECT_EQ(splineId.isErased(), c.replaced);
        // A replaced spline leaves the count and its pieces join it: with 2 pieces the block grows
        // by one, with 1 piece the count stays the same.
        EXPECT_EQ(liveEntitiesOf(blockId), c.replaced ? before - 1 + std::uint32_t(c.pieces) : before);
        // Only an R12 save asks for a collector, the R12 kind with the host's deviation.
        EXPECT_EQ(PieceCollector::s_kind, c.collector && c.version <= 16 ? int(WzGiDrawObjectForExplode::kAsR12) : -1);
        if (c.collector && c.version <= 16)
        {
            EXPECT_EQ(PieceCollector::s_deviation, 0.0);
        }
        // A spline that stays for an R12 save is not lost silently.
        const bool warned = !c.replaced && c.version <= 16;
        ASSERT_EQ(s_services.warnings.size(), warned ? 1u : 0u);
        if (warned)
        {
            EXPECT_EQ(s_services.warnings[0].first, eCanNotExplodeEntity);
        }
    }
    // The factory is shared by the whole program. It is cleared so that later tests do not explode
    // entities into these made-up lines.
    WzGiDrawObjectForExplode::setFactory(nullptr);

    // Classes without a replacement of their own keep their form.
    WzDbLinePtr line = make<WzDbLine>();
    WzDbObjectId replacementId = m_otherOwner;
    bool exchangeXData = false;
    EXPECT_FALSE(line->decomposeForSave(0, 12, replacementId, exchangeXData));
    EXPECT_TRUE(replacementId.isNull());
    EXPECT_TRUE(exchangeXData);
    m_pDb->setAppServices(nullptr);
}

// Formats before version 20 do not have the lightweight polyline. Before saving, the object behind
// the id is exchanged for a 2D polyline with vertex entities or, for one with the sketch data, for
// a proxy. The checks follow the properties over.
TEST_F(VertexPolylineTest, LightweightPolylinesSavedBelowR14BecomeTwoDimensionalPolylines)
{
    struct Case
    {
        int version;
        bool sketch;
        const char* result;  // "2d", "proxy", "lw"
    };
    // 19 and 20 lie on either side of the limit. The sketch mark matters only below it: version 12
    // gives a proxy, while version 27 with the same mark keeps the lightweight polyline.
    const Case cases[] = {{19, false, "2d"}, {16, false, "2d"}, {12, true, "proxy"}, {20, false, "lw"},
                          {27, true, "lw"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.sketch);
        WzDbPolylinePtr p = make<WzDbPolyline>();
        // The first vertex has bulge 0.5, widths 1 and 2 and the identifier 7. The widths are
        // overridden just below, so only the bulge and the identifier should arrive at the vertex.
        p->addVertexAt(0, WzGePoint2d(0, 0), 0.5, 1.0, 2.0, 7);
        p->addVertexAt(1, WzGePoint2d(4, 0));
        p->addVertexAt(2, WzGePoint2d(4, 3), -1.0);
        p->setConstantWidth(0.25);  // empties the widths: every vertex takes it
        p->setClosed(true);
        p->setPlinegen(true);
        p->setElevation(1.5);
        p->setThickness(2.0);
        p->setNormal(WzGeVector3d(0, 0, -1));
        p->setColorIndex(4);
        ASSERT_EQ(p->setLayer(m_layerA), eOk);
        if (c.sketch)
        {
            // The application name is registered before data is attached under it, because
            // extended data names its application by a registered name.
            registerRegApp(m_pDb.get(), WzString(u"AcSynergySketch"));
            const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(u"AcSynergySketch"));
            pHead->setNextBuffer(WzResBuf::newInt16Buffer(1070, 1).get());
            p->setXData(pHead.get());
        }
        const WzDbObjectId id = p->objectId();
        auto* pImpl = static_cast<WzDbPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()));
        pImpl->writeRoundTripData(p.get(), c.version);
        // A replaced polyline has lost its id to the new object, while one that keeps its form
        // still has it. The pointer p therefore no longer stands for the drawing's object in the
        // first case.
        EXPECT_EQ(p->objectId().isNull(), std::string(c.result) != "lw");
        p = nullptr;
        const WzDbObjectPtr pNow = id.openOrThrow(WzDb::kForRead);
        if (std::string(c.result) == "lw")
        {
            EXPECT_TRUE(hasProtocol<WzDbPolyline>(pNow.get()));
            continue;
        }
        if (std::string(c.result) == "proxy")
        {
            EXPECT_TRUE(hasProtocol<WzDbProxyEntity>(pNow.get()));
            // The proxy keeps the extended data, so the mark that caused the conversion is still
            // there in the saved drawing.
            EXPECT_TRUE(pNow->xData(WzString(u"AcSynergySketch")));
            continue;
        }
        const WzSmartPtr<WzDb2dPolyline> pOld = checkedCast<WzDb2dPolyline>(pNow.get());
        EXPECT_EQ(pOld->polyType(), int(WzDb2dPolyline::k2dSimplePoly));
        EXPECT_TRUE(pOld->isClosed());
        EXPECT_TRUE(pOld->isLinetypeGenerationOn());
        // The constant width becomes the default start and end width of the header, and each
        // vertex also gets it directly, as the loop below checks.
        EXPECT_EQ(pOld->defaultStartWidth(), 0.25);
        EXPECT_EQ(pOld->defaultEndWidth(), 0.25);
        EXPECT_EQ(pOld->elevation(), 1.5);
        EXPECT_EQ(pOld->thickness(), 2.0);
        EXPECT_TRUE(pOld->normal().isEqualTo(WzGeVector3d(0, 0, -1)));
        EXPECT_EQ(pOld->colorIndex(), 4);
        EXPECT_EQ(pOld->layerId(), m_layerA);
        struct Expected
        {
            WzGePoint3d position;
            double bulge;
            std::int32_t identifier;
        };
        // The vertices lie in the plane's coordinates with z 0. The height 1.5 is in the header's
        // elevation, and repeating it here would lift the outline twice.
        const Expected expected[] = {{{0, 0, 0}, 0.5, 7}, {{4, 0, 0}, 0.0, 0}, {{4, 3, 0}, -1.0, 0}};
        std::size_t k = 0;
        for (WzDbObjectIteratorPtr it = pOld->vertexIterator(); !it->done(); it->step(), ++k)
        {
            ASSERT_LT(k, 3u);
            EXPECT_FALSE(it->objectId().isNull());
            const WzSmartPtr<WzDb2dVertex> v = checkedCast<WzDb2dVertex>(it->entity(WzDb::kForRead, false).get());
            EXPECT_EQ(v->ownerId(), id);
            EXPECT_TRUE(v->position().isEqualTo(expected[k].position));
            EXPECT_EQ(v->bulge(), expected[k].bulge);
            EXPECT_EQ(v->startWidth(), 0.25);
            EXPECT_EQ(v->endWidth(), 0.25);
            EXPECT_EQ(v->vertexIdentifier(), expected[k].identifier);
            // The new vertices take colour and layer from the polyline. They are entities of their
            // own and would otherwise come with default properties.
            EXPECT_EQ(v->colorIndex(), 4);
            EXPECT_EQ(v->layerId(), m_layerA);
        }
        EXPECT_EQ(k, 3u);
    }

    // Per-vertex widths go to the vertices (a missing entry as the constant
    // width) and leave the default widths 0.
    WzDbPolylinePtr widths = make<WzDbPolyline>();
    // The order matters: the constant width is set first, so the widths given with the first
    // vertex afterwards are kept. setConstantWidth called last would empty them, as in the cases
    // above.
    widths->setConstantWidth(0.5);
    widths->addVertexAt(0, WzGePoint2d(0, 0), 0.0, 1.0, 3.0);
    widths->addVertexAt(1, WzGePoint2d(1, 0));
    widths->addVertexAt(2, WzGePoint2d(2, 0));
    auto* pWideImpl = static_cast<WzDbPolylineImpl*>(WzDbObjectImpl::getImpl(widths.get()));
    const WzDbObjectId wideId = widths->objectId();
    pWideImpl->writeRoundTripData(widths.get(), 16);
    widths = nullptr;
    const WzSmartPtr<WzDb2dPolyline> pWide = checkedCast<WzDb2dPolyline>(wideId.openOrThrow().get());
    EXPECT_EQ(pWide->defaultStartWidth(), 0.0);
    // The first vertex has its own 1 and 3. The other two were added without widths and get the
    // constant 0.5, while the header's defaults stay 0 because no one width holds for the whole
    // outline.
    const double starts[] = {1.0, 0.5, 0.5}, ends[] = {3.0, 0.5, 0.5};
    std::size_t k = 0;
    for (WzDbObjectIteratorPtr it = pWide->vertexIterator(); !it->done(); it->step(), ++k)
    {
        ASSERT_LT(k, 3u);
        const WzSmartPtr<WzDb2dVertex> v = checkedCast<WzDb2dVertex>(it->entity(WzDb::kForRead, false).get());
        EXPECT_EQ(v->startWidth(), starts[k]);
        EXPECT_EQ(v->endWidth(), ends[k]);
    }
    EXPECT_EQ(k, 3u);
}
} // namespace vertex_polyline_test

// --- property forwarding to owned entities ------------------------------------------------------

namespace vertex_polyline_test
{
namespace
{
// Every vertex and the SEQEND of a polyline, opened for read.
std::vector<WzDbEntityPtr> ownedEntitiesOf(const WzDbObjectId& polylineId)
{
    // Vertices and SEQEND come from two sources: the iterator gives only the vertices. The SEQEND
    // is opened with the call that returns null instead of throwing, so a polyline without one
    // still gives its vertices.
    std::vector<WzDbEntityPtr> out;
    const WzDbObjectPtr pObject = polylineId.openOrThrow();
    auto* pImpl = static_cast<WzPolylineBaseImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
    for (WzDbObjectIteratorPtr it = pImpl->newIterator(); !it->done(); it->step())
        out.push_back(checkedCast<WzDbEntity>(it->entity(WzDb::kForRead, false).get()));
    if (const WzDbObjectPtr pEnd = pImpl->sequenceEndId().open()) out.push_back(checkedCast<WzDbEntity>(pEnd.get()));
    return out;
}

class SubObjectReactor : public WzDbObjectReactor
{
public:
    void onSubObjectModified(const WzDbObject* pObject, const WzDbObject* pSubObject) override
    {
        // Notes the owner and the changed part by address. The pointers are compared and not
        // followed, so they may outlive the objects.
        calls.push_back({pObject, pSubObject});
    }
    std::vector<std::pair<const WzDbObject*, const WzDbObject*>> calls;
};
} // namespace

// Setters of common properties can reach the owned entities as well. The flag decides, and every
// property is tried with and without it, because each setter has to forward on its own.
TEST_F(VertexPolylineTest, OwnerSettersReachTheVerticesAndTheSeqendOnlyWhenAsked)
{
    // The setter and its check come in pairs, so one loop can run the same steps for each
    // property. The check is used on the polyline first and then on every owned entity.
    struct Case
    {
        const char* what;
        std::function<void(WzDbEntity*, bool)> set;
        std::function<bool(const WzDbEntity*)> took;
    };
    // The ids are copied into locals because some of the functions below capture them. The layer
    // id also serves as the visual style, where only the id is compared.
    const WzDbObjectId layer = m_layerA, linetype = m_dashed;
    const Case cases[] = {
        {"colour index", [](WzDbEntity* p, bool sub) { p->setColorIndex(3, sub); },
         [](const WzDbEntity* p) { return p->colorIndex() == 3; }},
        {"colour", [](WzDbEntity* p, bool sub) { WzCmColor c; c.setColorIndex(6); p->setColor(c, sub); },
         [](const WzDbEntity* p) { return p->colorIndex() == 6; }},
        {"transparency", [](WzDbEntity* p, bool sub) { p->setTransparency(0x02000033, sub); },
         [](const WzDbEntity* p) { return p->transparency() == 0x02000033u; }},
        {"layer", [&](WzDbEntity* p, bool sub) { p->setLayer(layer, sub); },
         [&](const WzDbEntity* p) { return p->layerId() == layer; }},
        {"linetype", [&](WzDbEntity* p, bool sub) { p->setLinetype(linetype, sub); },
         [&](const WzDbEntity* p) { return p->linetypeId() == linetype; }},
        {"linetype scale", [](WzDbEntity* p, bool sub) { p->setLinetypeScale(2.5, sub); },
         [](const WzDbEntity* p) { return p->linetypeScale() == 2.5; }},
        {"lineweight", [](WzDbEntity* p, bool sub) { p->setLineWeight(35, sub); },
         [](const WzDbEntity* p) { return p->lineWeight() == 35; }},
        {"visibility", [](WzDbEntity* p, bool sub) { p->setVisibility(1, sub); },
         [](const WzDbEntity* p) { return p->visibility() == 1; }},
        {"plot style", [&](WzDbEntity* p, bool sub) { p->setPlotStyleName(1, WzDbObjectId(), sub); },
         [](const WzDbEntity* p) { return p->plotStyleNameType() == 1; }},
        {"visual style", [&](WzDbEntity* p, bool sub) { p->setVisualStyle(layer, 2, sub); },
         [&](const WzDbEntity* p) { return p->visualStyleId(2) == layer; }},
    };
    for (const Case& c : cases)
        for (bool doSubents : {true, false})
        {
            SCOPED_TRACE(testing::Message() << c.what << " " << doSubents);
            WzDb2dPolylinePtr p = polyline2d({{0, 0}, {1, 0}, {1, 1}});
            const WzDbObjectId id = p->objectId();
            // The SEQEND has to exist before the setter runs, or it could not take the change. The
            // polyline is therefore closed once and opened again for write.
            p = nullptr;  // closing makes the SEQEND
            p = checkedCast<WzDb2dPolyline>(id.openOrThrow(WzDb::kForWrite).get());
            c.set(p.get(), doSubents);
            EXPECT_TRUE(c.took(p.get()));
            p = nullptr;
            const std::vector<WzDbEntityPtr> owned = ownedEntitiesOf(id);
            ASSERT_EQ(owned.size(), 4u);
            // Three vertices and the SEQEND make four. The check also has to fail for the owned
            // entities when the flag is false, so the values set must differ from an entity's
            // defaults.
            for (const WzDbEntityPtr& pOwned : owned) EXPECT_EQ(c.took(pOwned.get()), doSubents);
        }

    // The whole set of properties, and the database's defaults down to the vertices.
    WzDb3dPolylinePtr source = polyline3d({{0, 0, 0}});
    // The source's own vertex is deliberately left out of the change. What the target's vertices
    // take must come from the source polyline itself.
    source->setLayer(m_layerA, false);
    source->setColorIndex(2, false);
    WzDb3dPolylinePtr target = polyline3d({{0, 0, 0}, {1, 1, 1}});
    target->copyPropertiesFrom(source.get(), true);
    for (WzDbObjectIteratorPtr it = target->vertexIterator(); !it->done(); it->step())
    {
        const WzDbEntityPtr v = checkedCast<WzDbEntity>(it->entity(WzDb::kForRead, false).get());
        EXPECT_EQ(v->layerId(), m_layerA);
        EXPECT_EQ(v->colorIndex(), 2);
    }
    // The visibility is first changed down to the vertices, so the 0 found later proves that the
    // defaults reached them too.
    target->setVisibility(1, true);
    target->applyDatabaseDefaults(m_pDb.get(), true);
    for (WzDbObjectIteratorPtr it = target->vertexIterator(); !it->done(); it->step())
        EXPECT_EQ(checkedCast<WzDbEntity>(it->entity(WzDb::kForRead, false).get())->visibility(), 0);

    // Vertices held before the polyline joins a database take the change too.
    WzDb3dPolylinePtr loose = WzDb3dPolyline::createObject();
    WzDb3dPolylineVertexPtr held = WzDb3dPolylineVertex::createObject();
    // The vertex is held as an object and has no id. Forwarding must therefore also go through the
    // held vertices and not only through the id list; the flag is left out here and forwards by
    // default.
    loose->appendVertex(held.get());
    loose->setColorIndex(5);
    EXPECT_EQ(held->colorIndex(), 5);
}

// A reactor on the polyline is told about a changed vertex. While the polyline is itself being
// changed the call adds nothing, as its own notification covers it.
TEST_F(VertexPolylineTest, OwnerHearsOfAChangedVertexOnlyWhileUnchangedItself)
{
    WzDb2dPolylinePtr p = polyline2d({{0, 0}, {1, 0}});
    const WzDbObjectId id = p->objectId();
    p = nullptr;
    WzDbObjectIteratorPtr it = checkedCast<WzDb2dPolyline>(id.openOrThrow().get())->vertexIterator();
    // The vertex stays open for read for the whole test, so its address is the same one the
    // reactor notes.
    const WzDbObjectPtr pVertex = it->entity(WzDb::kForRead, false);
    WzStaticRxObject<SubObjectReactor> reactor;
    {
        const WzDbObjectPtr pOwner = id.openOrThrow(WzDb::kForRead);
        pOwner->addReactor(&reactor);
        pOwner->notifySubObjectModified(pVertex.get());
        ASSERT_EQ(reactor.calls.size(), 1u);
        EXPECT_EQ(reactor.calls[0].first, pOwner.get());
        EXPECT_EQ(reactor.calls[0].second, pVertex.get());
        // An entity the list does not take is no sub-object.
        WzDbLinePtr line = make<WzDbLine>();
        // The line is an entity but not one the polyline owns or could own, and null is no entity
        // at all. Neither may reach the reactor, so the count stays at one.
        pOwner->notifySubObjectModified(line.get());
        pOwner->notifySubObjectModified(nullptr);
        EXPECT_EQ(reactor.calls.size(), 1u);
    }
    {
        const WzDbObjectPtr pOwner = id.openOrThrow(WzDb::kForWrite);
        // Setting the elevation makes the polyline modified while it is open for write. The
        // notification that follows is then swallowed, and the count still stands at one.
        checkedCast<WzDb2dPolyline>(pOwner.get())->setElevation(2.0);
        pOwner->notifySubObjectModified(pVertex.get());
        EXPECT_EQ(reactor.calls.size(), 1u);
        // The reactor is a local object. It has to leave the polyline's list before it goes out of
        // scope, or the polyline would keep a pointer to it.
        pOwner->removeReactor(&reactor);
    }
}
} // namespace vertex_polyline_test

// --- 3D polyline vertex cache ------------------------------------------------------------------

namespace vertex_polyline_test
{
// Repeats the cache tests for 3D polylines with the settings of VertexCacheTest. A 3D vertex has
// only a position and a flag byte, so this cache has just the points and, where needed, the flags.
class Polyline3dCacheTest : public VertexCacheTest
{
protected:
    // A resident 3D polyline of the points, spline-fit quadratically when asked
    // (SPLINESEGS 4), its load step run, then closed; answers its id.
    WzDbObjectId loaded3d(const std::vector<WzGePoint3d>& points, bool fit, std::size_t withXData = SIZE_MAX)
    {
        // A small segment count keeps the number of samples low. It has to be set before the fit,
        // which reads it from the database.
        m_pDb->impl()->m_SPLINESEGS = 4;
        WzDb3dPolylinePtr p = polyline3d(points);
        if (fit)
        {
            EXPECT_EQ(p->convertToPolyType(1), eOk);
        }
        const WzDbObjectId id = p->objectId();
        p = nullptr;
        const WzDbObjectIdArray ids = ids3d(id);
        // SIZE_MAX means that no vertex is tagged, since no list is that long. Any smaller number
        // is the index of the vertex that gets extended data and so must stay an object.
        if (withXData < ids.length())
        {
            WzDbObjectPtr v = ids[std::uint32_t(withXData)].openOrThrow(WzDb::kForWrite);
            v->setXData(common_data_test::chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")),
                                                 WzResBuf::newStringBuffer(1000, WzString(u"kept"))})
                            .get());
        }
        WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
        WzDbObjectImpl::getImpl(pObject.get())->restoreAfterLoad(pObject.get(), 0, 23);
        return id;
    }
    static WzDbObjectIdArray ids3d(const WzDbObjectId& id)
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        return static_cast<WzDb3dPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()))->ids();
    }
    static const WzDb3dPolylineCache* cache3dOf(const WzDbObjectId& id)
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        return static_cast<WzDb3dPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_pCache;
    }
    // Positions and flags of the vertices, opened through their ids.
    static std::vector<std::pair<WzGePoint3d, std::uint8_t>> opened(const WzDbObjectId& id)
    {
        std::vector<std::pair<WzGePoint3d, std::uint8_t>> out;
        for (const WzDbObjectId& vertexId : ids3d(id))
        {
            const WzDb3dPolylineVertexPtr v = checkedCast<WzDb3dPolylineVertex>(vertexId.openOrThrow().get());
            EXPECT_FALSE(v->isModified());
            EXPECT_EQ(v->ownerId(), id);
            out.push_back({v->position(), v->flags()});
        }
        return out;
    }
};

TEST_F(Polyline3dCacheTest, VerticesLeaveMemoryAndComeBackAsTheyWere)
{
    const std::vector<WzGePoint3d> pts = {{0, 0, 0}, {4, 1, 2}, {6, 5, 2}, {9, 4, 3}};
    for (bool fit : {false, true})
    {
        SCOPED_TRACE(fit);
        // What the vertices hold without a cache.
        m_services.setPLINECACHE(false);
        // The same polyline is loaded once with the cache switched off, to have the vertices' real
        // values to compare with. The setting is read at the load step, so switching it between
        // the two loads is enough.
        const auto expected = opened(loaded3d(pts, fit));
        m_services.setPLINECACHE(true);
        const WzDbObjectId id = loaded3d(pts, fit);
        const WzDb3dPolylineCache* c = cache3dOf(id);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->m_points.length(), std::uint32_t(expected.size()));
        // Plain vertices (flags 32) need no flag bytes; a fit needs them.
        EXPECT_EQ(c->m_flags.isEmpty(), !fit);
        const WzDbObjectIdArray ids = ids3d(id);
        for (std::uint32_t k = 0; k < ids.length(); ++k) EXPECT_TRUE(released(ids[k])) << k;

        // Drawing reads the cache alone: the same primitives, no vertex opened.
        RecordingWorldDraw cached;
        cached.ctx.pDb = m_pDb.get();
        checkedCast<WzDb3dPolyline>(id.openOrThrow().get())->worldDraw(&cached);
        for (std::uint32_t k = 0; k < ids.length(); ++k) EXPECT_TRUE(released(ids[k])) << k;

        const auto back = opened(id);
        ASSERT_EQ(back.size(), expected.size());
        for (std::size_t k = 0; k < back.size(); ++k)
        {
            EXPECT_TRUE(back[k].first.isEqualTo(expected[k].first)) << k;
            // The kind of vertex comes back (a plain 32 is cached as no flags).
            EXPECT_EQ(back[k].second & 0x18, expected[k].second & 0x18) << k;
        }
        RecordingWorldDraw direct;
        direct.ctx.pDb = m_pDb.get();
        checkedCast<WzDb3dPolyline>(id.openOrThrow().get())->worldDraw(&direct);
        ASSERT_EQ(cached.geometry_.prims.size(), direct.geometry_.prims.size());
        for (std::size_t i = 0; i < direct.geometry_.prims.size(); ++i)
        {
            ASSERT_EQ(cached.geometry_.prims[i].points.size(), direct.geometry_.prims[i].points.size());
            // The markers have to match as well as the points, because a picked segment is found
            // again by its marker whether or not it was drawn from the cache.
            EXPECT_EQ(cached.geometry_.prims[i].marker, direct.geometry_.prims[i].marker);
            for (std::size_t j = 0; j < direct.geometry_.prims[i].points.size(); ++j)
                EXPECT_TRUE(cached.geometry_.prims[i].points[j].isEqualTo(direct.geometry_.prims[i].points[j]));
        }
    }
}

TEST_F(Polyline3dCacheTest, CacheGoesWhenThePolylineChangesOrCannotStand)
{
    // More than half of the vertices kept in memory: no cache; half: a cache.
    EXPECT_FALSE(cache3dOf(loaded3d({{0, 0, 0}}, false, 0)));
    EXPECT_TRUE(cache3dOf(loaded3d({{0, 0, 0}, {1, 0, 0}}, false, 0)));
    // Changing the polyline brings every vertex back.
    const WzDbObjectId id = loaded3d({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false);
    ASSERT_TRUE(cache3dOf(id));
    // Closing changes only a flag of the polyline and no vertex, yet the cache goes and the
    // vertices are objects again. Any write to the polyline is treated alike here, whether it
    // concerns the points or not.
    checkedCast<WzDb3dPolyline>(id.openOrThrow(WzDb::kForWrite).get())->makeClosed();
    EXPECT_FALSE(cache3dOf(id));
    for (const WzDbObjectId& vertexId : ids3d(id)) EXPECT_FALSE(released(vertexId));
    // PLINECACHE off: none.
    m_services.setPLINECACHE(false);
    EXPECT_FALSE(cache3dOf(loaded3d({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false)));
}

// One vertex gets a new position and a new type. The polyline itself is not changed, so its cache
// stays and takes over the values of this vertex.
TEST_F(Polyline3dCacheTest, AChangedVertexUpdatesItsEntry)
{
    const WzDbObjectId id = loaded3d({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false);
    const WzDbObjectIdArray ids = ids3d(id);
    {
        const WzDb3dPolylineVertexPtr v = checkedCast<WzDb3dPolylineVertex>(ids[1].openOrThrow(WzDb::kForWrite).get());
        v->setPosition(WzGePoint3d(5, 6, 7));
        v->setVertexType(WzDb3dPolylineVertex::k3dControlVertex);
    }
    const WzDb3dPolylineCache* c = cache3dOf(id);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->m_points[1].isEqualTo(WzGePoint3d(5, 6, 7)));
    // The flags array did not exist for the plain outline. The control type of vertex 1 creates it
    // with one entry per vertex, where the plain neighbour is 0 and not 32.
    ASSERT_EQ(c->m_flags.length(), 3u);
    EXPECT_EQ(c->m_flags[0], 0);
    EXPECT_TRUE(c->m_flags[1] & 16);
}
} // namespace vertex_polyline_test
