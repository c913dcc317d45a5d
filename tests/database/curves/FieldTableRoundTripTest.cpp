// Every class filed from its field table, written and read back through each
// kind of filer (DWG file streams of several releases, the copy filer that
// has no bit codes, a stream of the copy and id kinds, ASCII and binary DXF,
// R12 DXF) and compared field by field with what was written.

#include "CurveFixture.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/curves/WzDbRay.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"
#include "database/meshes/WzDbFace.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/meshes/WzDbPolygonMesh.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/text/WzDbShape.h"
#include "database/text/WzDbShapeImpl.h"

namespace field_table_round_trip_test
{
using namespace curve_test;

// The fields a table files, read straight from the class's record.
struct Fields
{
    std::vector<WzGePoint3d> points;
    std::vector<WzGeVector3d> vectors;
    std::vector<double> numbers;
};

class FieldTableRoundTripTest : public CurveTest
{
public:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        s_classes.registerMissing({WzDbClass::AcDbRay, WzDbClass::AcDbXline, WzDbClass::AcDbFace, WzDbClass::AcDbShape,
                                 WzDbClass::AcDb3dPolyline, WzDbClass::AcDb3dPolylineVertex,
                                 WzDbClass::AcDbPolygonMeshVertex});
    }
    static void TearDownTestSuite()
    {
        s_classes.unregister();
        CurveTest::TearDownTestSuite();
    }
    static inline common_data_test::SuiteClasses s_classes;

    WzDbDatabase* db() const { return m_pDb.get(); }
    template <class T>
    WzDbEntityPtr fresh()
    {
        return WzDbEntityPtr(make<T>().get());
    }
};

struct ClassCase
{
    const char* name;
    // A resident entity of the class with the case's values, and an empty
    // one to read into.
    WzDbEntityPtr (*make)(FieldTableRoundTripTest& t, bool empty);
    Fields (*fields)(const WzDbEntity* p);
    bool r12;  // whether R12 files have the class
    // Whether the class keeps what it files bit for bit (a circle files its
    // centre in entity coordinates, an ellipse its axes as vector and ratio).
    bool keepsBits = true;
};

// A normal of no special direction, as unit vector.
WzGeVector3d oddNormal() { return WzGeVector3d(0.36, -0.48, 0.8); }

WzDbLineImpl* lineOf(const WzDbEntity* p) { return static_cast<WzDbLineImpl*>(WzDbObjectImpl::getImpl(p)); }
WzDbPointImpl* pointOf(const WzDbEntity* p) { return static_cast<WzDbPointImpl*>(WzDbObjectImpl::getImpl(p)); }


// Values that take the compact codes' every path: an end sharing the start's
// x (DD default), a z off zero, a thickness and a slanted normal.
WzDbEntityPtr makeLine(FieldTableRoundTripTest& t, bool empty)
{
    WzDbEntityPtr p = t.fresh<WzDbLine>();
    if (empty) return p;
    WzDbLineImpl* r = lineOf(p.get());
    r->m_startPoint = WzGePoint3d(12.5, -3.25, 7.0);
    r->m_endPoint = WzGePoint3d(12.5, 1e-7, -2.0e5);
    r->m_thickness = -0.75;
    r->m_normal = oddNormal();
    return p;
}

// A flat line (z zero: the compact flag) of the plain normal.
WzDbEntityPtr makeFlatLine(FieldTableRoundTripTest& t, bool empty)
{
    WzDbEntityPtr p = t.fresh<WzDbLine>();
    if (empty) return p;
    WzDbLineImpl* r = lineOf(p.get());
    r->m_startPoint = WzGePoint3d(-1.0 / 3.0, 2.0, 0.0);
    r->m_endPoint = WzGePoint3d(4.0, 2.0, 0.0);
    return p;
}

Fields lineFields(const WzDbEntity* p)
{
    const WzDbLineImpl* r = lineOf(p);
    return {{r->m_startPoint, r->m_endPoint}, {r->m_normal}, {r->m_thickness}};
}

WzDbEntityPtr makePoint(FieldTableRoundTripTest& t, bool empty)
{
    WzDbEntityPtr p = t.fresh<WzDbPoint>();
    if (empty) return p;
    WzDbPointImpl* r = pointOf(p.get());
    r->m_position = WzGePoint3d(-8.5, 1e6, 0.125);
    r->m_thickness = 3.5;
    r->m_normal = oddNormal();
    r->m_xAxisAngle = 2.0;
    return p;
}

Fields pointFields(const WzDbEntity* p)
{
    const WzDbPointImpl* r = pointOf(p);
    return {{r->m_position}, {r->m_normal}, {r->m_thickness, r->m_xAxisAngle}};
}

WzDbRayImpl* rayOf(const WzDbEntity* p) { return static_cast<WzDbRayImpl*>(WzDbObjectImpl::getImpl(p)); }
WzDbCircleImpl* circleOf(const WzDbEntity* p)
{
    return static_cast<WzDbCircleImpl*>(WzDbObjectImpl::getImpl(p));
}
WzDbArcImpl* arcOf(const WzDbEntity* p) { return static_cast<WzDbArcImpl*>(WzDbObjectImpl::getImpl(p)); }
WzDbEllipseImpl* ellipseOf(const WzDbEntity* p)
{
    return static_cast<WzDbEllipseImpl*>(WzDbObjectImpl::getImpl(p));
}

// A centre off the entity plane through the origin, a slanted normal and a
// thickness: the centre is filed in entity coordinates.
template <class T>
WzDbEntityPtr makeCircle(FieldTableRoundTripTest& t, bool empty)
{
    WzDbEntityPtr p = t.fresh<T>();
    if (empty) return p;
    auto* r = static_cast<WzDbCircleImpl*>(WzDbObjectImpl::getImpl(p.get()));
    r->m_center = WzGePoint3d(-40.25, 3.5e3, 17.0);
    r->m_radius = 0.03125;
    r->m_thickness = 2.5;
    r->m_normal = oddNormal();
    if constexpr (std::is_same_v<T, WzDbArc>)
    {
        arcOf(p.get())->m_startAngle = 5.5;
        arcOf(p.get())->m_endAngle = 0.25;
    }
    return p;
}

Fields circleFields(const WzDbEntity* p)
{
    const auto* r = static_cast<const WzDbCircleImpl*>(WzDbObjectImpl::getImpl(p));
    return {{r->m_center}, {r->m_normal}, {r->m_radius, r->m_thickness}};
}

Fields arcFields(const WzDbEntity* p)
{
    Fields f = circleFields(p);
    f.numbers.push_back(arcOf(p)->m_startAngle);
    f.numbers.push_back(arcOf(p)->m_endAngle);
    return f;
}

// An elliptical arc of a slanted plane, its parameters across 0.
WzDbEntityPtr makeEllipse(FieldTableRoundTripTest& t, bool empty)
{
    WzDbEntityPtr p = t.fresh<WzDbEllipse>();
    if (empty) return p;
    const WzGeVector3d n = oddNormal();
    const WzGeVector3d x = n.perpVector().normal();
    ellipseOf(p.get())->m_arc.set(WzGePoint3d(7.0, -0.5, 1e4), x, n.crossProduct(x), 12.0, 12.0 * 0.375);
    ellipseOf(p.get())->m_arc.setAngles(-1.0, 4.0);
    return p;
}

Fields ellipseFields(const WzDbEntity* p)
{
    const WzGeEllipArc3d& a = ellipseOf(p)->m_arc;
    return {{a.center()},
            {a.majorAxis() * a.majorRadius(), a.normal()},
            {a.minorRadius() / a.majorRadius(), a.startAng(), a.endAng()}};
}

// A direction of no special kind (unit, as every reader leaves it).
template <class T>
WzDbEntityPtr makeInfiniteLine(FieldTableRoundTripTest& t, bool empty)
{
    WzDbEntityPtr p = t.fresh<T>();
    if (empty) return p;
    WzDbRayImpl* r = rayOf(p.get());
    r->m_basePoint = WzGePoint3d(3e-9, -7.5, 1234.5);
    r->m_unitDirection = WzGeVector3d(-2.0 / 7.0, 3.0 / 7.0, 6.0 / 7.0);
    return p;
}

Fields rayFields(const WzDbEntity* p)
{
    const WzDbRayImpl* r = rayOf(p);
    return {{r->m_basePoint}, {r->m_unitDirection}, {}};
}

WzDbFaceImpl* faceOf(const WzDbEntity* p) { return static_cast<WzDbFaceImpl*>(WzDbObjectImpl::getImpl(p)); }
WzDbShapeImpl* shapeOf(const WzDbEntity* p) { return static_cast<WzDbShapeImpl*>(WzDbObjectImpl::getImpl(p)); }

// A face out of any plane, two edges hidden.
WzDbEntityPtr makeFace(FieldTableRoundTripTest& t, bool empty)
{
    WzDbEntityPtr p = t.fresh<WzDbFace>();
    if (empty) return p;
    WzDbFaceImpl* r = faceOf(p.get());
    r->m_corners[0] = WzGePoint3d(0.5, -1.25, 3.0);
    r->m_corners[1] = WzGePoint3d(7.0, 1e-6, -2.5);
    r->m_corners[2] = WzGePoint3d(6.75, 9.0, 1e5);
    r->m_corners[3] = WzGePoint3d(-3.0, 8.5, 0.0);
    r->m_invisibleEdges = 0x05;
    return p;
}

Fields faceFields(const WzDbEntity* p)
{
    const WzDbFaceImpl* r = faceOf(p);
    return {{r->m_corners[0], r->m_corners[1], r->m_corners[2], r->m_corners[3]},
            {},
            {double(r->m_invisibleEdges)}};
}

// A shape with every value off its default (its name comes from no style, so
// the number is not compared).
WzDbEntityPtr makeShape(FieldTableRoundTripTest& t, bool empty)
{
    WzDbEntityPtr p = t.fresh<WzDbShape>();
    if (empty) return p;
    WzDbShapeImpl* r = shapeOf(p.get());
    r->m_position = WzGePoint3d(-2.5, 40.0, 0.75);
    r->m_size = 2.25;
    r->m_rotation = 0.375;
    r->m_widthFactor = 0.8;
    r->m_oblique = 0.25;
    r->m_thickness = 1.5;
    r->m_normal = oddNormal();
    return p;
}

Fields shapeFields(const WzDbEntity* p)
{
    const WzDbShapeImpl* r = shapeOf(p);
    return {{r->m_position},
            {r->m_normal},
            {r->m_size, r->m_rotation, r->m_widthFactor, r->m_oblique, r->m_thickness}};
}

const ClassCase kClasses[] = {
    {"line", makeLine, lineFields, true},
    {"flat line", makeFlatLine, lineFields, true},
    {"point", makePoint, pointFields, true},
    {"ray", makeInfiniteLine<WzDbRay>, rayFields, false},
    {"construction line", makeInfiniteLine<WzDbXline>, rayFields, false},
    {"circle", makeCircle<WzDbCircle>, circleFields, true, false},
    {"arc", makeCircle<WzDbArc>, arcFields, true, false},
    {"ellipse", makeEllipse, ellipseFields, false, false},
    {"3D face", makeFace, faceFields, true},
    {"shape", makeShape, shapeFields, true},
};

// Copies the source's fields into the target through one kind of filer;
// `exact` when the filer keeps doubles bit for bit.
struct FilerCase
{
    const char* name;
    bool exact;
    WzResult (*copy)(FieldTableRoundTripTest& t, const WzDbEntity* pFrom, WzDbEntity* pTo);
};

template <WzDbFiler::Kind K, int V>
WzResult copyByStream(FieldTableRoundTripTest& t, const WzDbEntity* pFrom, WzDbEntity* pTo)
{
    KindDwgFiler w(K, V, t.db());
    WzUInt8Array bytes;
    w.openWrite(bytes);
    pFrom->writeDwgFields(&w);
    w.closeWrite();
    KindDwgFiler r(K, V, t.db());
    r.openRead(bytes);
    const WzResult result = pTo->readDwgFields(&r);
    // Every bit written is read again.
    if (result == eOk && r.bitsLeft() >= 8) return eInvalidInput;
    return result;
}

WzResult copyByCopyFiler(FieldTableRoundTripTest& t, const WzDbEntity* pFrom, WzDbEntity* pTo)
{
    WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> filer(nullptr, t.db());
    pFrom->writeDwgFields(&filer);
    filer.seek(0, 0);
    return pTo->readDwgFields(&filer);
}

template <class Impl>
WzResult copyByDxf(FieldTableRoundTripTest& t, const WzDbEntity* pFrom, WzDbEntity* pTo, int version)
{
    WzStaticRxObject<CurveTest::DxfController> controller;
    controller.setStream(CurveTest::streamOf("").get());
    controller.setVersion(version, 0);
    controller.setDatabase(t.db());
    WzStaticRxObject<Impl> out;
    out.setController(&controller);
    if (version <= 16)
        pFrom->writeDxfFieldsR12(&out);
    else
        pFrom->writeDxfFields(&out);
    out.writeInt16(0, 0);
    WzStreamBuf* s = controller.stream();
    std::string text(std::size_t(s->size()), '\0');
    s->rewind();
    if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));

    WzStaticRxObject<CurveTest::DxfController> back;
    back.setStream(CurveTest::streamOf(text).get());
    back.setVersion(version, 0);
    back.setDatabase(t.db());
    WzStaticRxObject<Impl> in;
    in.setController(&back);
    return pTo->readDxf(&in);
}

const FilerCase kFilers[] = {
    {"R14 file stream", true, copyByStream<WzDbFiler::FileFiler, 21>},
    {"2000 file stream", true, copyByStream<WzDbFiler::FileFiler, 23>},
    {"2018 file stream", true, copyByStream<WzDbFiler::FileFiler, 33>},
    {"copy-kind stream", true, copyByStream<WzDbFiler::CopyFiler, 33>},
    {"id-kind stream", true, copyByStream<WzDbFiler::IdFiler, 33>},
    {"copy filer", true, copyByCopyFiler},
    {"ASCII DXF", false,
     [](FieldTableRoundTripTest& t, const WzDbEntity* a, WzDbEntity* b) {
         return copyByDxf<WzDbAsciiDxfFilerImpl>(t, a, b, 33);
     }},
    {"binary DXF", true,
     [](FieldTableRoundTripTest& t, const WzDbEntity* a, WzDbEntity* b) {
         return copyByDxf<WzDbBinaryDxfFilerImpl>(t, a, b, 33);
     }},
    {"R12 DXF", false,
     [](FieldTableRoundTripTest& t, const WzDbEntity* a, WzDbEntity* b) {
         return copyByDxf<WzDbAsciiDxfFilerImpl>(t, a, b, 12);
     }},
};

template <class T> double coordinate(const T& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }

::testing::AssertionResult near(double a, double b, bool exact)
{
    const double tolerance = exact ? 0.0 : 1e-12 * std::max(1.0, std::fabs(b));
    if (std::fabs(a - b) <= tolerance && (exact ? a == b : true)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " read for " << b;
}

TEST_F(FieldTableRoundTripTest, EveryFilerKindGivesEveryFieldBack)
{
    for (const FilerCase& filer : kFilers)
        for (const ClassCase& c : kClasses)
        {
            if (std::string(filer.name) == "R12 DXF" && !c.r12) continue;
            SCOPED_TRACE(std::string(c.name) + " through " + filer.name);
            const WzDbEntityPtr pFrom = c.make(*this, false);
            const WzDbEntityPtr pTo = c.make(*this, true);
            WzResult result = eOk;
            try
            {
                result = filer.copy(*this, pFrom.get(), pTo.get());
            }
            catch (const WzError& e)
            {
                result = e.code();
            }
            ASSERT_EQ(result, eOk);
            const Fields want = c.fields(pFrom.get());
            const Fields got = c.fields(pTo.get());
            ASSERT_EQ(got.points.size(), want.points.size());
            for (std::size_t i = 0; i < want.points.size(); ++i)
                for (int k = 0; k < 3; ++k)
                    EXPECT_TRUE(near(coordinate(got.points[i], k), coordinate(want.points[i], k),
                                     filer.exact && c.keepsBits));
            ASSERT_EQ(got.vectors.size(), want.vectors.size());
            for (std::size_t i = 0; i < want.vectors.size(); ++i)
                for (int k = 0; k < 3; ++k) EXPECT_TRUE(near(coordinate(got.vectors[i], k), coordinate(want.vectors[i], k), false));
            ASSERT_EQ(got.numbers.size(), want.numbers.size());
            for (std::size_t i = 0; i < want.numbers.size(); ++i)
                EXPECT_TRUE(near(got.numbers[i], want.numbers[i], filer.exact && c.keepsBits));
        }
}

// A number that is not finite never reaches a record: the copy filer keeps
// it as written and the table's reader refuses the record (83), the bit
// streams replace it when read, the DXF filers refuse the group text, and
// whatever a reader lets through is finite.
TEST_F(FieldTableRoundTripTest, NonFiniteNumbersNeverReachARecord)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Damage
    {
        const char* name;
        ClassCase c;
        void (*spoil)(WzDbEntity* p, double bad);
        // Whether the copy filer hands the bad value to the reader (a
        // thickness that is no number is written as the default flag).
        bool carried = true;
    };
    const Damage damages[] = {
        {"line start", kClasses[0], [](WzDbEntity* p, double bad) { lineOf(p)->m_startPoint.y = bad; }},
        {"line end", kClasses[0], [](WzDbEntity* p, double bad) { lineOf(p)->m_endPoint.z = bad; }},
        {"line thickness", kClasses[0], [](WzDbEntity* p, double bad) { lineOf(p)->m_thickness = bad; }, false},
        {"point position", kClasses[2], [](WzDbEntity* p, double bad) { pointOf(p)->m_position.x = bad; }},
        {"point angle", kClasses[2], [](WzDbEntity* p, double bad) { pointOf(p)->m_xAxisAngle = bad; }},
        {"ray base", kClasses[3], [](WzDbEntity* p, double bad) { rayOf(p)->m_basePoint.z = bad; }},
        {"xline direction", kClasses[4], [](WzDbEntity* p, double bad) { rayOf(p)->m_unitDirection.y = bad; }},
        {"circle centre", kClasses[5], [](WzDbEntity* p, double bad) { circleOf(p)->m_center.x = bad; }},
        {"circle radius", kClasses[5], [](WzDbEntity* p, double bad) { circleOf(p)->m_radius = bad; }},
        {"arc end angle", kClasses[6], [](WzDbEntity* p, double bad) { arcOf(p)->m_endAngle = bad; }},
    };
    for (const Damage& d : damages)
        for (double bad : {nan, inf, -inf})
            for (const FilerCase& filer : kFilers)
            {
                if (std::string(filer.name) == "R12 DXF" && !d.c.r12) continue;
                SCOPED_TRACE(std::string(d.name) + " through " + filer.name);
                const WzDbEntityPtr pFrom = d.c.make(*this, false);
                d.spoil(pFrom.get(), bad);
                const WzDbEntityPtr pTo = d.c.make(*this, true);
                WzResult result = eOk;
                try
                {
                    result = filer.copy(*this, pFrom.get(), pTo.get());
                }
                catch (const WzError& e)
                {
                    result = e.code();
                }
                if (std::string(filer.name) == "copy filer" && d.carried)
                {
                    EXPECT_EQ(result, eObjectImproperlyRead);
                    continue;
                }
                if (result != eOk)
                {
                    EXPECT_TRUE(result == eObjectImproperlyRead || result == eBadDxfFile) << result;
                    continue;
                }
                const Fields got = d.c.fields(pTo.get());
                for (const WzGePoint3d& q : got.points) EXPECT_TRUE(wzcurves::isFinite(q));
                for (const WzGeVector3d& v : got.vectors) EXPECT_TRUE(wzcurves::isFinite(v));
                for (double x : got.numbers) EXPECT_TRUE(std::isfinite(x));
            }
}
// A DXF read of a line starts both points from the origin, so a point whose
// groups are missing is the origin even for a line that had one; a point
// entity's position is stored as it comes and stays when no group gives it.
TEST_F(FieldTableRoundTripTest, MissingGroupsGiveTheOriginForLinesAndKeepAPointsPosition)
{
    struct Case
    {
        const char* name;
        int version;
        bool line;
        const char* groups;
        WzGePoint3d first, second;  // start and end, or the position
    };
    const Case cases[] = {
        {"2000 line without 11", 23, true, "100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n1\n20\n2\n30\n3\n",
         WzGePoint3d(1.0, 2.0, 3.0), WzGePoint3d()},
        {"2000 line without 10", 23, true, "100\nAcDbEntity\n8\n0\n100\nAcDbLine\n11\n-1\n21\n5\n31\n0\n",
         WzGePoint3d(), WzGePoint3d(-1.0, 5.0, 0.0)},
        {"R12 line without 11", 12, true, "8\n0\n10\n1\n20\n2\n", WzGePoint3d(1.0, 2.0, 0.0), WzGePoint3d()},
        {"R12 line, elevation without z", 12, true, "8\n0\n38\n7\n10\n1\n20\n2\n11\n4\n21\n6\n",
         WzGePoint3d(1.0, 2.0, 7.0), WzGePoint3d(4.0, 6.0, 7.0)},
        {"2000 point without 10", 23, false, "100\nAcDbEntity\n8\n0\n100\nAcDbPoint\n50\n90\n",
         WzGePoint3d(-8.5, 1e6, 0.125), WzGePoint3d()},
        {"R12 point without 10", 12, false, "8\n0\n50\n90\n", WzGePoint3d(-8.5, 1e6, 0.125), WzGePoint3d()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbEntityPtr p = c.line ? makeLine(*this, false) : makePoint(*this, false);
        ASSERT_EQ(readDxf(p.get(), c.groups, c.version), eOk);
        if (c.line)
        {
            EXPECT_EQ(lineOf(p.get())->m_startPoint, c.first);
            EXPECT_EQ(lineOf(p.get())->m_endPoint, c.second);
        }
        else
        {
            EXPECT_EQ(pointOf(p.get())->m_position, c.first);
            EXPECT_NEAR(pointOf(p.get())->m_xAxisAngle, kPi / 2.0, 1e-12);
        }
    }
}

// A DWG read that fails at the arc's last field, after the circle's rows and
// the step that takes the centre to world coordinates, leaves every field of
// the arc as it was.
TEST_F(FieldTableRoundTripTest, AnArcRefusedAtItsLastFieldKeepsItsCentre)
{
    const WzDbEntityPtr pFrom = makeCircle<WzDbArc>(*this, false);
    arcOf(pFrom.get())->m_endAngle = std::numeric_limits<double>::quiet_NaN();
    const WzDbEntityPtr pTo = makeCircle<WzDbArc>(*this, true);
    WzDbArcImpl* r = arcOf(pTo.get());
    r->m_center = WzGePoint3d(1.0, -2.0, 3.0);
    r->m_radius = 4.0;
    r->m_thickness = -5.0;
    r->m_normal = WzGeVector3d(0.0, -0.6, 0.8);
    r->m_startAngle = 0.5;
    r->m_endAngle = 1.5;
    const Fields before = arcFields(pTo.get());
    WzResult result = eOk;
    try
    {
        result = copyByCopyFiler(*this, pFrom.get(), pTo.get());
    }
    catch (const WzError& e)
    {
        result = e.code();
    }
    EXPECT_EQ(result, eObjectImproperlyRead);
    const Fields after = arcFields(pTo.get());
    EXPECT_EQ(after.points[0], before.points[0]);
    EXPECT_EQ(after.vectors[0], before.vectors[0]);
    EXPECT_EQ(after.numbers, before.numbers);
}

// The centre of a circle is filed in entity coordinates; the elevation a bag
// gives (38) is its z there whichever group comes first, and the centre read
// is in world coordinates.
TEST_F(FieldTableRoundTripTest, ABagsElevationIsTheCentresEntityZ)
{
    const WzGeVector3d n = oddNormal();
    for (bool elevationFirst : {true, false})
    {
        SCOPED_TRACE(elevationFirst ? "38 before 10" : "38 after 10");
        WzDxfGroupFiler f;
        f.setDatabase(db());
        f.setFileVersion(33);
        f.setKind(WzDbFiler::BagFiler);
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbEntity")));
        f.append(WzResBuf::newStringBuffer(8, WzString(u"0")));
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbCircle")));
        if (elevationFirst) f.append(WzResBuf::newDoubleBuffer(38, 6.5));
        f.append(WzResBuf::newPointBuffer(10, 2.0, -3.0, 100.0));
        if (!elevationFirst) f.append(WzResBuf::newDoubleBuffer(38, 6.5));
        f.append(WzResBuf::newDoubleBuffer(40, 1.25));
        f.append(WzResBuf::newPointBuffer(210, n.x, n.y, n.z));
        const WzDbEntityPtr p = makeCircle<WzDbCircle>(*this, true);
        ASSERT_EQ(p->readDxf(&f), eOk);
        const auto* r = static_cast<const WzDbCircleImpl*>(WzDbObjectImpl::getImpl(p.get()));
        // The entity axes of the normal by the arbitrary-axis rule, built here
        // independently of the class.
        const WzGeVector3d ax = (std::fabs(n.x) < 1.0 / 64.0 && std::fabs(n.y) < 1.0 / 64.0
                                     ? WzGeVector3d(0.0, 1.0, 0.0).crossProduct(n)
                                     : WzGeVector3d(0.0, 0.0, 1.0).crossProduct(n))
                                    .normal();
        const WzGeVector3d ay = n.crossProduct(ax).normal();
        const WzGeVector3d want = ax * 2.0 + ay * -3.0 + n * 6.5;
        EXPECT_NEAR(r->m_center.x, want.x, 1e-12);
        EXPECT_NEAR(r->m_center.y, want.y, 1e-12);
        EXPECT_NEAR(r->m_center.z, want.z, 1e-12);
        EXPECT_EQ(r->m_radius, 1.25);
    }
}

// The group codes an R12 DXF record of the class has after the entity's
// common groups, written for the version.
std::vector<int> r12Codes(FieldTableRoundTripTest& t, const WzDbEntity* p, int version)
{
    std::vector<int> codes[2];
    for (int own = 0; own < 2; ++own)
    {
        WzStaticRxObject<CurveTest::DxfController> controller;
        controller.setStream(CurveTest::streamOf("").get());
        controller.setVersion(version, 0);
        controller.setDatabase(t.db());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> out;
        out.setController(&controller);
        if (own)
            p->writeDxfFieldsR12(&out);
        else
            p->WzDbEntity::writeDxfFieldsR12(&out);
        WzStreamBuf* s = controller.stream();
        std::string text(std::size_t(s->size()), '\0');
        s->rewind();
        if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
        std::istringstream lines(text);
        std::string code, value;
        while (std::getline(lines, code) && std::getline(lines, value)) codes[own].push_back(std::stoi(code));
    }
    EXPECT_GE(codes[1].size(), codes[0].size());
    return std::vector<int>(codes[1].begin() + std::ptrdiff_t(std::min(codes[0].size(), codes[1].size())),
                            codes[1].end());
}

// A cubic 3D polyline, closed; and a vertex of one kind, its flags set.
WzDbEntityPtr makePolyline3d(FieldTableRoundTripTest& t, bool)
{
    WzDbEntityPtr p = t.fresh<WzDb3dPolyline>();
    auto* r = static_cast<WzDb3dPolylineImpl*>(WzDbObjectImpl::getImpl(p.get()));
    r->m_polyFlags = 1 | 4;
    r->m_curveType = 6;
    return p;
}

template <class T> WzDbEntityPtr makeVertex(FieldTableRoundTripTest& t, bool)
{
    WzDbEntityPtr p = t.fresh<T>();
    auto* r = static_cast<WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(p.get()));
    r->m_position = WzGePoint3d(1.5, -2.0, 4.0);
    r->m_vertexFlags = 0x40;
    return p;
}

// The groups of an R12 record, in its order: before AC1005 (version 11) the
// points are 2D and a record has no normal, a face no hidden edges; the
// point and the 3D polyline's vertex are 3D there and the point always has
// its normal; the point, the arc and the 3D polyline order their groups
// otherwise than DXF.
TEST_F(FieldTableRoundTripTest, R12RecordsHaveTheirGroupsInTheirOrder)
{
    struct Case
    {
        const char* name;
        int version;
        WzDbEntityPtr (*make)(FieldTableRoundTripTest& t, bool empty);
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"line AC1009", 16, makeLine, {39, 10, 20, 30, 11, 21, 31, 210, 220, 230}},
        {"line AC1004", 11, makeLine, {39, 10, 20, 11, 21}},
        {"flat line AC1009", 16, makeFlatLine, {10, 20, 30, 11, 21, 31}},
        {"point AC1009", 16, makePoint, {39, 10, 20, 30, 50, 210, 220, 230}},
        {"point AC1004", 11, makePoint, {39, 10, 20, 30, 50, 210, 220, 230}},
        {"circle AC1009", 16, makeCircle<WzDbCircle>, {39, 10, 20, 30, 40, 210, 220, 230}},
        {"circle AC1004", 11, makeCircle<WzDbCircle>, {39, 10, 20, 40}},
        {"arc AC1009", 16, makeCircle<WzDbArc>, {39, 10, 20, 30, 40, 50, 51, 210, 220, 230}},
        {"arc AC1004", 11, makeCircle<WzDbArc>, {39, 10, 20, 40, 50, 51}},
        {"3D face AC1009", 16, makeFace, {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, 70}},
        {"3D face AC1004", 11, makeFace, {10, 20, 11, 21, 12, 22, 13, 23}},
        {"shape AC1009", 16, makeShape, {39, 10, 20, 30, 40, 2, 50, 41, 51, 210, 220, 230}},
        {"shape AC1004", 11, makeShape, {39, 10, 20, 40, 2, 50, 41, 51}},
        {"3D polyline AC1009", 16, makePolyline3d, {10, 20, 30, 66, 70, 75}},
        {"3D polyline AC1004", 11, makePolyline3d, {10, 20, 30, 66, 70, 75}},
        {"3D polyline vertex AC1004", 11, makeVertex<WzDb3dPolylineVertex>, {10, 20, 30, 70}},
        {"mesh vertex AC1009", 16, makeVertex<WzDbPolygonMeshVertex>, {10, 20, 30, 70}},
        {"mesh vertex AC1004", 11, makeVertex<WzDbPolygonMeshVertex>, {10, 20, 70}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbEntityPtr p = c.make(*this, false);
        EXPECT_EQ(r12Codes(*this, p.get(), c.version), c.codes);
    }
}

} // namespace field_table_round_trip_test
