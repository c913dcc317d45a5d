// Multilines drawn through a recording geometry (each element a polyline
// through its points at the vertices, cut into dashes by its parameters; the
// lines across the bundle at the joints and ends the style asks for), and
// their DWG and DXF fields written and read back, cut records and counts
// beyond the record refused.

#include "../curves/CurveFixture.h"

#include <cmath>

#include "database/entities/WzDbEntityClasses.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/leaders/WzDbMline.h"
#include "database/leaders/WzDbMlineImpl.h"
#include "database/leaders/WzDbMlineStyle.h"
#include "database/leaders/WzDbMlineStyleImpl.h"
#include "tests/support/WzTestSupport.h"

namespace mline_test
{
using curve_test::CurveTest;
using curve_test::RecordingWorldDraw;
using wztest::thrownCode;

// Works on the records directly: addStyle and newMline fill the fields that drawing and filing
// read, drawn() returns what a draw emits, and rec() gives the record to check or change.
class MlineTest : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        // The classes are registered after the base suite's setup and removed in reverse order
        // before its teardown, so the base's setup is in place for as long as they are registered.
        wzDbRegisterClass(WzDbClass::AcDbMlineStyle);
        wzDbRegisterClass(WzDbClass::AcDbMline);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbMline);
        wzDbUnregisterClass(WzDbClass::AcDbMlineStyle);
        CurveTest::TearDownTestSuite();
    }
    static WzDbMlineImpl* rec(const WzDbMline* p) { return static_cast<WzDbMlineImpl*>(WzDbObjectImpl::getImpl(p)); }

    // A style of two elements at +half and -half (the first red).
    WzDbObjectId addStyle(std::uint16_t flags, double half)
    {
        WzSmartPtr<WzDbMlineStyle> pStyle = WzDbMlineStyle::createObject();
        // The record is filled past the setters, so nothing sorts the elements: +half is appended
        // first to keep the offsets decreasing.
        auto* s = static_cast<WzDbMlineStyleImpl*>(WzDbObjectImpl::getImpl(pStyle.get()));
        s->m_flags = flags;
        WzMlineStyleElement a, b;
        a.offset = half;
        a.color.setColorIndex(1);
        b.offset = -half;
        s->m_elements.append(a);
        s->m_elements.append(b);
        return m_pDb->addObject(pStyle.get(), m_otherOwner);
    }

    // A multiline through the points with its directions, miters and
    // element parameters computed here: the miter bisects the turn, and the
    // parameter is the offset over the sine of the half turn.
    WzSmartPtr<WzDbMline> newMline(const std::vector<WzGePoint3d>& points, bool closed, std::uint16_t styleFlags,
                                   double half = 0.5)
    {
        WzSmartPtr<WzDbMline> p = resident(WzDbMline::createObject());
        WzDbMlineImpl* r = rec(p.get());
        r->m_styleId = addStyle(styleFlags, half);
        // Must equal the number of elements in the style, and each vertex below gets one entry in
        // elementParams for each of them.
        r->m_numElements = 2;
        r->m_flags = std::int16_t(closed ? WzDbMlineImpl::kClosed : 0);
        const std::size_t n = points.size();
        // Divides by the length, so two equal neighbouring points, or a path that turns straight
        // back on itself (in + out is zero), must not be passed in.
        const auto unit = [](WzGeVector3d v) { return v / v.length(); };
        for (std::size_t k = 0; k < n; ++k)
        {
            WzMlineVertex v;
            v.position = points[k];
            const bool hasNext = closed || k + 1 < n;
            const bool hasPrevious = closed || k > 0;
            // The last vertex of an open path has no next segment and keeps the direction of the
            // one that ends there. On a closed path the index wraps, so the last vertex points to
            // the first.
            const WzGeVector3d out = hasNext ? unit(points[(k + 1) % n] - points[k]) : unit(points[k] - points[k - 1]);
            // Adding n before taking 1 away keeps the unsigned index from wrapping at k = 0. With
            // no previous segment, in equals out, which makes the miter square to the path at an
            // open start.
            const WzGeVector3d in = hasPrevious ? unit(points[k] - points[(k + n - 1) % n]) : out;
            v.direction = out;
            const WzGeVector3d sum = unit(in + out);
            // The sum of the two unit directions halves the turn; turned a quarter to the left, it
            // is the miter.
            v.miter = WzGeVector3d(-sum.y, sum.x, 0.0);
            // This is the miter's part along the left normal of the outgoing segment. At a corner
            // with in (1, 0) and out (0, 1) the miter is (-0.707, 0.707) and s is 0.707; offset
            // 0.5 then needs 0.707 along the miter, which moves (10, 0) to (9.5, 0.5), half a unit
            // from both sides.
            const double s = v.miter.x * -out.y + v.miter.y * out.x;  // sine against the segment
            for (double offset : {half, -half})
            {
                WzMlineElementParams e;
                // The first value is the distance along the miter; those after it are distances
                // along the segment where the pen goes down and up by turns. A lone 0.0 starts the
                // line at the vertex and does not lift it.
                e.segmentParams.append(offset / s);
                e.segmentParams.append(0.0);
                v.elementParams.append(e);
            }
            r->m_vertices.append(v);
        }
        return p;
    }
    std::vector<curve_test::Primitive> drawn(WzDbEntity* p)
    {
        RecordingWorldDraw wd;
        wd.ctx.pDb = m_pDb.get();
        EXPECT_TRUE(p->subWorldDraw(&wd));
        return wd.geometry_.prims;
    }
};

// Distance of a point from the line through a and b (in the xy plane).
double distanceFromLine(const WzGePoint3d& q, const WzGePoint3d& a, const WzGePoint3d& b)
{
    // The cross product of a-to-q and a-to-b divided by the length of a-to-b, so a and b must
    // differ.
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::fabs((q.x - a.x) * dy - (q.y - a.y) * dx) / std::hypot(dx, dy);
}

// No joints or caps are asked for, so what is drawn is the two elements alone. The middle point of
// each is measured against both segments: a point set square to just one of them would fail on the
// other.
TEST_F(MlineTest, EachElementRunsParallelAtItsOffsetThroughEveryVertex)
{
    const std::vector<WzGePoint3d> points = {{9.15538, 14.989, 0.0}, {18.7947, 10.0057, 0.0}, {21.5, 16.25, 0.0}};
    WzSmartPtr<WzDbMline> p = newMline(points, false, 0, 0.75);
    const auto prims = drawn(p.get());
    ASSERT_EQ(prims.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        const auto& prim = prims[i];
        EXPECT_EQ(prim.kind, "polyline");
        ASSERT_EQ(prim.points.size(), 3u);
        // Every segment of the element keeps the offset from its own
        // segment of the path, on its side.
        for (std::size_t k = 0; k + 1 < 3; ++k)
        {
            EXPECT_NEAR(distanceFromLine(prim.points[k], points[k], points[k + 1]), 0.75, 1e-9);
            EXPECT_NEAR(distanceFromLine(prim.points[k + 1], points[k], points[k + 1]), 0.75, 1e-9);
        }
    }
    // The two elements lie on opposite sides, 1.5 apart.
    EXPECT_NEAR(distanceFromLine(prims[0].points[0], prims[1].points[0], prims[1].points[1]), 1.5, 1e-9);
    EXPECT_EQ(p->numVertices(), 3);
    EXPECT_TRUE(p->vertexAt(1).isEqualTo(points[1]));
    // Indices past the end or below zero give the origin and do not throw; 3 is the first past the
    // end.
    EXPECT_TRUE(p->vertexAt(3).isEqualTo(WzGePoint3d()));
    EXPECT_TRUE(p->vertexAt(-1).isEqualTo(WzGePoint3d()));
}

TEST_F(MlineTest, DashParametersCutTheElementAndJointsAndEndsFollowTheStyle)
{
    const std::vector<WzGePoint3d> square = {{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {10.0, 10.0, 0.0}, {0.0, 10.0, 0.0}};
    {
        SCOPED_TRACE("closed square with joints");
        // The square is walked counterclockwise, so left of travel is inside. Each corner's miter
        // is at 45 degrees to its sides, and the two elements cross it 0.707 to either side of the
        // corner: the joint line between them is 1.414 long, the square root of 2.
        WzSmartPtr<WzDbMline> p = newMline(square, true, WzDbMlineStyle::kShowJoints);
        const auto prims = drawn(p.get());
        // Four joint lines, then two closed element rings.
        ASSERT_EQ(prims.size(), 6u);
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_EQ(prims[std::size_t(k)].points.size(), 2u);
            EXPECT_NEAR(prims[std::size_t(k)].points[0].distanceTo(prims[std::size_t(k)].points[1]), std::sqrt(2.0),
                        1e-9);
        }
        for (std::size_t i = 4; i < 6; ++i)
        {
            ASSERT_EQ(prims[i].points.size(), 5u);
            EXPECT_TRUE(prims[i].points[4].isEqualTo(prims[i].points[0]));
        }
        // The outer ring (+0.5 to the left of travel is inside): corners at
        // 0.5 in from the square.
        EXPECT_NEAR(prims[4].points[0].x, 0.5, 1e-9);
        EXPECT_NEAR(prims[4].points[0].y, 0.5, 1e-9);
        // The element at -0.5 runs to the right of travel, outside the square, so the corner (10,
        // 10) moves to (10.5, 10.5).
        EXPECT_NEAR(prims[5].points[2].x, 10.5, 1e-9);
        EXPECT_NEAR(prims[5].points[2].y, 10.5, 1e-9);
    }
    {
        SCOPED_TRACE("open, square ends, dashes on the first segment");
        const std::vector<WzGePoint3d> path(square.begin(), square.begin() + 3);
        WzSmartPtr<WzDbMline> p =
            newMline(path, false, WzDbMlineStyle::kStartSquareCap | WzDbMlineStyle::kEndSquareCap);
        // A reference into the record itself, so the changes below are what gets drawn. The list
        // starts as [p0, 0].
        WzArray<double>& dashed = rec(p.get())->m_vertices[0].elementParams[0].segmentParams;
        for (double d : {1.0, 3.0, 5.0, 7.0}) dashed.append(d);
        // Takes out the 0 that would put the pen down at the vertex. With the values left after p0
        // it goes down at 1, up at 3, down at 5 and up at 7.
        dashed.removeAt(1);  // [p0, 1, 3, 5, 7]
        const auto prims = drawn(p.get());
        // Start and end lines, two dashes of element 0 and no line from 7
        // on; element 0's second segment, element 1 whole.
        ASSERT_EQ(prims.size(), 6u);
        // At the start the path runs along +x, so +0.5 is at y = 0.5. At the end it runs along +y,
        // where left is -x: the end line goes from x = 9.5 to 10.5.
        EXPECT_TRUE(prims[0].points[0].isEqualTo(WzGePoint3d(0.0, 0.5, 0.0)));
        EXPECT_TRUE(prims[0].points[1].isEqualTo(WzGePoint3d(0.0, -0.5, 0.0)));
        EXPECT_TRUE(prims[1].points[0].isEqualTo(WzGePoint3d(9.5, 10.0, 0.0)));
        EXPECT_TRUE(prims[1].points[1].isEqualTo(WzGePoint3d(10.5, 10.0, 0.0)));
        // At the open start the miter is square to the path, so the sine is 1 and this value is
        // the offset itself, 0.5.
        const double y = rec(p.get())->m_vertices[0].elementParams[0].segmentParams[0];
        ASSERT_EQ(prims[2].points.size(), 2u);
        EXPECT_TRUE(prims[2].points[0].isEqualTo(WzGePoint3d(1.0, y, 0.0)));
        EXPECT_TRUE(prims[2].points[1].isEqualTo(WzGePoint3d(3.0, y, 0.0)));
        EXPECT_TRUE(prims[3].points[0].isEqualTo(WzGePoint3d(5.0, y, 0.0)));
        EXPECT_TRUE(prims[3].points[1].isEqualTo(WzGePoint3d(7.0, y, 0.0)));
        // The pen is up after an even count: element 0 starts again at the
        // second vertex.
        ASSERT_EQ(prims[4].points.size(), 2u);
        // The line starts at (9.5, 0.5), the mitred corner at (10, 0), where the second segment's
        // own list puts the pen down at 0.
        EXPECT_NEAR(prims[4].points[0].x, 9.5, 1e-9);
        EXPECT_EQ(prims[5].points.size(), 3u);
    }
}

TEST_F(MlineTest, DwgAndDxfFieldsReadBackAndCutOrOverlongRecordsFail)
{
    const std::vector<WzGePoint3d> points = {{1.0, 2.0, 0.0}, {4.0, -3.0, 0.0}, {-6.5, 2.25, 0.0}};
    WzSmartPtr<WzDbMline> p = newMline(points, false, 0);
    WzDbMlineImpl* r = rec(p.get());
    r->m_scale = 2.5;
    r->m_justification = WzDbMlineImpl::kBottom;
    r->m_startPoint = points[0];
    r->m_flags = WzDbMlineImpl::kSuppressEndCaps;
    r->m_vertices[1].elementParams[1].areaFillParams.append(0.125);
    // Holds a record read back against p's record. A failed assert leaves just the lambda, so the
    // test goes on after the call.
    const auto same = [&](const WzDbMline* q) {
        const WzDbMlineImpl* s = rec(q);
        EXPECT_EQ(s->m_scale, 2.5);
        EXPECT_EQ(s->m_justification, WzDbMlineImpl::kBottom);
        EXPECT_TRUE(s->m_startPoint.isEqualTo(points[0]));
        EXPECT_EQ(s->m_numElements, 2);
        EXPECT_EQ(s->m_styleId, r->m_styleId);
        ASSERT_EQ(s->m_vertices.length(), 3u);
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            EXPECT_TRUE(s->m_vertices[k].position.isEqualTo(points[k]));
            EXPECT_TRUE(s->m_vertices[k].miter.isEqualTo(r->m_vertices[k].miter));
            EXPECT_TRUE(s->m_vertices[k].direction.isEqualTo(r->m_vertices[k].direction));
            ASSERT_EQ(s->m_vertices[k].elementParams.length(), 2u);
            for (std::uint32_t i = 0; i < 2; ++i)
            {
                ASSERT_EQ(s->m_vertices[k].elementParams[i].segmentParams.length(), 2u);
                EXPECT_NEAR(s->m_vertices[k].elementParams[i].segmentParams[0],
                            r->m_vertices[k].elementParams[i].segmentParams[0], 1e-12);
            }
        }
        ASSERT_EQ(s->m_vertices[1].elementParams[1].areaFillParams.length(), 1u);
        EXPECT_EQ(s->m_vertices[1].elementParams[1].areaFillParams[0], 0.125);
    };
    for (int version : {23, 33})
    {
        SCOPED_TRACE(version);
        const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, version);
        WzSmartPtr<WzDbMline> q = resident(WzDbMline::createObject());
        ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, version), eOk);
        same(q.get());
        // The flags say there are vertices, whatever was stored.
        EXPECT_EQ(rec(q.get())->m_flags, WzDbMlineImpl::kSuppressEndCaps | WzDbMlineImpl::kHasVertices);

        // An empty record shows how many bytes come with any record, so the cuts start there and
        // fall into the multiline's own fields.
        const WzUInt8Array plain = handMade(WzDbFiler::FileFiler, version, [](common_data_test::KindDwgFiler&) {});
        // The smallest cut takes two bytes off. One byte less may cost only the padding bits that
        // fill the last byte, and such a read need not fail.
        for (std::uint32_t n = plain.length(); n + 1 < bytes.length(); ++n)
        {
            WzUInt8Array cut = bytes;
            cut.setLogicalLength(n);
            WzSmartPtr<WzDbMline> c = resident(WzDbMline::createObject());
            // A result of 0 means that nothing was thrown; a cut record must throw and not pass as
            // a short one.
            EXPECT_NE(thrownCode([&] { readDwg(c.get(), cut, WzDbFiler::FileFiler, version); }), 0) << n;
        }
        // A vertex count far beyond the record is refused before anything
        // is allocated.
        const WzUInt8Array overlong = handMade(WzDbFiler::FileFiler, version, [](common_data_test::KindDwgFiler& w) {
            // The fixed fields come first, in the order the reader takes them, and then 2 as the
            // element count. The vertex count 0x7FFFFFFF is the largest signed 32-bit number, with
            // no vertex behind it.
            w.writeDouble(1.0);
            w.writeUInt8(1);
            w.writePoint3d(WzGePoint3d());
            w.writeNormalDirection(WzGeVector3d(0.0, 0.0, 1.0));
            w.writeInt16(1);
            w.writeUInt8(2);
            w.writeInt32(0x7FFFFFFF);
        });
        WzSmartPtr<WzDbMline> o = resident(WzDbMline::createObject());
        EXPECT_NE(thrownCode([&] { readDwg(o.get(), overlong, WzDbFiler::FileFiler, version); }), 0);
        EXPECT_TRUE(rec(o.get())->m_vertices.isEmpty());
    }
    {
        SCOPED_TRACE("DXF");
        const std::string text = writtenDxf(p.get(), 23);
        WzSmartPtr<WzDbMline> q = resident(WzDbMline::createObject());
        ASSERT_EQ(readDxf(q.get(), text), eOk);
        same(q.get());
    }
}
TEST_F(MlineTest, DxfParameterListsTakeOnlyTheirOwnCodes)
{
    // A count that promises more values than follow: the next vertex (11)
    // and the next entity (0) are not eaten as parameters.
    const std::string vertex = "12\n1\n22\n0\n32\n0\n13\n0\n23\n1\n33\n0\n";
    // The first vertex promises three segment values (74) and two fill values (75) but brings one
    // of each, 0.5 and 0.25. The second promises nine and the text ends. Each list has to stop
    // when a group with another code comes, not when its count is used up.
    const std::string text = "100\nAcDbMline\n73\n1\n11\n0\n21\n0\n31\n0\n" + vertex +
                             "74\n3\n41\n0.5\n75\n2\n42\n0.25\n11\n4\n21\n0\n31\n0\n" + vertex +
                             "74\n9\n";
    WzSmartPtr<WzDbMline> p = resident(WzDbMline::createObject());
    ASSERT_EQ(readDxf(p.get(), text), eOk);
    const WzDbMlineImpl* r = rec(p.get());
    ASSERT_EQ(r->m_vertices.length(), 2u);
    EXPECT_TRUE(r->m_vertices[1].position.isEqualTo(WzGePoint3d(4.0, 0.0, 0.0)));
    ASSERT_EQ(r->m_vertices[0].elementParams.length(), 1u);
    const WzMlineElementParams& params = r->m_vertices[0].elementParams[0];
    ASSERT_EQ(params.segmentParams.length(), 1u);
    EXPECT_EQ(params.segmentParams[0], 0.5);
    ASSERT_EQ(params.areaFillParams.length(), 1u);
    EXPECT_EQ(params.areaFillParams[0], 0.25);
    // The entry for the element is there even with no values, as group 73 gives one element for
    // each vertex.
    ASSERT_EQ(r->m_vertices[1].elementParams.length(), 1u);
    EXPECT_TRUE(r->m_vertices[1].elementParams[0].segmentParams.isEmpty());
}
// Every multiline field away from its default through every filer kind: the
// record read back holds what was filed, the flags' vertex bit set from the
// vertices.
TEST_F(MlineTest, MlineFieldsThroughEveryFilerKind)
{
    const FilerKindCase cases[] = {
        {"R14 file stream", Route::kDwg, 21},
        {"2000 file stream", Route::kDwg, 23},
        {"2018 file stream", Route::kDwg, 33},
        {"copy-kind stream", Route::kDwg, 33, WzDbFiler::CopyFiler},
        {"undo-kind stream", Route::kDwg, 27, WzDbFiler::UndoFiler},
        {"id-kind stream", Route::kDwg, 33, WzDbFiler::IdFiler},
        {"copy filer", Route::kCopyFiler, 33},
        {"2000 DXF", Route::kAsciiDxf, 23},
        {"2018 DXF", Route::kAsciiDxf, 33},
        {"2018 binary DXF", Route::kBinaryDxf, 33},
        {"2018 groups", Route::kGroups, 33},
        {"2018 bag", Route::kGroups, 33, WzDbFiler::BagFiler},
    };
    // One z for all points keeps the directions flat, to match the miters that newMline builds
    // with z = 0.
    const std::vector<WzGePoint3d> points = {{1.0, 2.0, 0.5}, {4.0, -3.0, 0.5}, {-6.5, 2.25, 0.5}, {0.0, 8.0, 0.5}};
    WzSmartPtr<WzDbMline> from = newMline(points, true, 0, 0.75);
    WzDbMlineImpl* f = rec(from.get());
    f->m_scale = -3.5;
    f->m_justification = WzDbMlineImpl::kTop;
    f->m_startPoint = WzGePoint3d(1.0, 2.0, 0.5);
    f->m_normal = WzGeVector3d(0.0, 0.6, 0.8);
    f->m_flags = std::int16_t(WzDbMlineImpl::kClosed | WzDbMlineImpl::kSuppressStartCaps |
                              WzDbMlineImpl::kSuppressEndCaps);
    // This list grows to four values while the other segment lists keep two, so a reader that
    // assumes one length goes wrong at the next field.
    f->m_vertices[2].elementParams[0].segmentParams.append(1.5);
    f->m_vertices[2].elementParams[0].segmentParams.append(2.25);
    f->m_vertices[3].elementParams[1].areaFillParams.append(0.125);
    f->m_vertices[3].elementParams[1].areaFillParams.append(-4.0);
    for (const FilerKindCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzSmartPtr<WzDbMline> to = make<WzDbMline>();
        ASSERT_EQ(fileThrough(from.get(), to.get(), c), eOk);
        const WzDbMlineImpl* t = rec(to.get());
        EXPECT_EQ(t->m_scale, -3.5);
        EXPECT_EQ(t->m_justification, WzDbMlineImpl::kTop);
        EXPECT_EQ(t->m_startPoint, f->m_startPoint);
        EXPECT_TRUE(t->m_normal.isEqualTo(f->m_normal));
        EXPECT_EQ(t->m_flags, f->m_flags | WzDbMlineImpl::kHasVertices);
        EXPECT_EQ(t->m_numElements, 2);
        EXPECT_EQ(t->m_styleId, f->m_styleId);
        ASSERT_EQ(t->m_vertices.length(), 4u);
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            const WzMlineVertex& a = t->m_vertices[k];
            const WzMlineVertex& b = f->m_vertices[k];
            // Positions are compared exactly, being short binary fractions such as -6.5 and 2.25
            // that text can hold in full; the unit vectors need not be, so they get a tolerance.
            EXPECT_EQ(a.position, b.position) << k;
            EXPECT_TRUE(a.direction.isEqualTo(b.direction)) << k;
            EXPECT_TRUE(a.miter.isEqualTo(b.miter)) << k;
            ASSERT_EQ(a.elementParams.length(), 2u) << k;
            for (std::uint32_t i = 0; i < 2; ++i)
            {
                const WzMlineElementParams& pa = a.elementParams[i];
                const WzMlineElementParams& pb = b.elementParams[i];
                ASSERT_EQ(pa.segmentParams.length(), pb.segmentParams.length()) << k << i;
                for (std::uint32_t j = 0; j < pa.segmentParams.length(); ++j)
                    EXPECT_NEAR(pa.segmentParams[j], pb.segmentParams[j], 1e-12) << k << i << j;
                ASSERT_EQ(pa.areaFillParams.length(), pb.areaFillParams.length()) << k << i;
                for (std::uint32_t j = 0; j < pa.areaFillParams.length(); ++j)
                    EXPECT_EQ(pa.areaFillParams[j], pb.areaFillParams[j]) << k << i << j;
            }
        }
    }
}

// Every multiline style field away from its default through every filer
// kind. DWG files before 2018 name each element's linetype by its table
// index, later ones and the in-memory kinds by reference; DXF by name.
TEST_F(MlineTest, MlineStyleFieldsThroughEveryFilerKind)
{
    struct Case
    {
        const char* name;
        Route route;
        int version;
        WzDbFiler::Kind kind;
    };
    const Case cases[] = {
        {"R14 file stream", Route::kDwg, 21, WzDbFiler::FileFiler},
        {"2013 file stream", Route::kDwg, 31, WzDbFiler::FileFiler},
        {"2018 file stream", Route::kDwg, 33, WzDbFiler::FileFiler},
        {"copy-kind stream", Route::kDwg, 33, WzDbFiler::CopyFiler},
        {"undo-kind stream", Route::kDwg, 27, WzDbFiler::UndoFiler},
        {"2000 DXF", Route::kAsciiDxf, 23, WzDbFiler::FileFiler},
        {"2018 DXF", Route::kAsciiDxf, 33, WzDbFiler::FileFiler},
        {"2018 groups", Route::kGroups, 33, WzDbFiler::FileFiler},
        {"2018 bag", Route::kGroups, 33, WzDbFiler::BagFiler},
    };
    const auto style = [&](const WzDbObjectId& id) {
        return checkedCast<WzDbMlineStyle>(id.openOrThrow(WzDb::kForWrite).get());
    };
    const auto styleRec = [](const WzDbMlineStyle* p) {
        return static_cast<WzDbMlineStyleImpl*>(WzDbObjectImpl::getImpl(p));
    };
    const WzSmartPtr<WzDbMlineStyle> from = style(addStyle(0, 0.5));
    WzDbMlineStyleImpl* f = styleRec(from.get());
    f->m_name = WzString(u"Rails");
    f->m_description = WzString(u"Two rails and a sleeper");
    f->m_flags = WzDbMlineStyle::kShowJoints | WzDbMlineStyle::kFillOn | WzDbMlineStyle::kStartRoundCap |
                 WzDbMlineStyle::kEndInnerArcs | WzDbMlineStyle::kEndSquareCap;
    f->m_fillColor.setColorIndex(5);
    f->m_startAngle = 1.25;
    f->m_endAngle = 2.5;
    // Two different linetypes, one used twice: an index or name that goes to the wrong element
    // shows up. Both must be in the database for the lookup on reading.
    f->m_elements[0].linetypeId = m_dashed;
    f->m_elements[1].linetypeId = m_pDb->continuousLinetypeId();
    f->m_elements[1].color.setColorIndex(4);
    WzMlineStyleElement third;
    // Below -0.5, so the offsets stay in decreasing order though the element is appended straight
    // to the record.
    third.offset = -2.0;
    third.color.setColorIndex(3);
    third.linetypeId = m_dashed;
    f->m_elements.append(third);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The target starts with two elements of its own at 9 and -9. The read must replace them:
        // adding to them would give five, not three.
        const WzSmartPtr<WzDbMlineStyle> to = style(addStyle(0, 9.0));
        // Kept outside the lambda, because a failure can show in two ways: as a thrown code and as
        // a returned result.
        WzResult result = eOk;
        ASSERT_EQ(thrownCode([&] {
                      if (c.route == Route::kDwg)
                      {
                          const WzUInt8Array bytes = dwgBytes(from.get(), c.kind, c.version);
                          common_data_test::KindDwgFiler r(c.kind, c.version, m_pDb.get());
                          r.openRead(bytes);
                          result = to->readDwgFields(&r);
                          // Fewer than eight bits left means that no whole byte of the record went
                          // unread; what remains can be padding.
                          EXPECT_LT(r.bitsLeft(), 8u);
                      }
                      else if (c.route == Route::kAsciiDxf)
                          result = readDxfText(to.get(), writtenDxfText(from.get(), c.version, false, m_pDb.get()),
                                               c.version, m_pDb.get());
                      else
                      {
                          WzDxfGroupFiler g;
                          g.setDatabase(m_pDb.get());
                          g.setKind(c.kind);
                          g.setFileVersion(c.version);
                          from->writeDxfFields(&g);
                          // The read has to start from the first group, so the position goes back
                          // to it after the write.
                          g.seek(0, 0);
                          result = to->readDxfFields(&g);
                      }
                  }),
                  eOk);
        ASSERT_EQ(result, eOk);
        const WzDbMlineStyleImpl* t = styleRec(to.get());
        EXPECT_TRUE(t->m_name == f->m_name);
        EXPECT_TRUE(t->m_description == f->m_description);
        EXPECT_EQ(t->m_flags, f->m_flags);
        // Compares the whole colour value, so the way the colour is given counts and not just its
        // index.
        EXPECT_EQ(t->m_fillColor.color(), f->m_fillColor.color());
        // DXF holds the angles in degrees, and the way there and back can cost the last bits.
        EXPECT_NEAR(t->m_startAngle, 1.25, 1e-12);
        EXPECT_NEAR(t->m_endAngle, 2.5, 1e-12);
        ASSERT_EQ(t->m_elements.length(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(t->m_elements[i].offset, f->m_elements[i].offset) << i;
            EXPECT_EQ(t->m_elements[i].color.color(), f->m_elements[i].color.color()) << i;
            EXPECT_EQ(t->m_elements[i].linetypeId, f->m_elements[i].linetypeId) << i;
        }
    }
}
} // namespace mline_test
