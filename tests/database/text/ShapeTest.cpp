// The shape entity without its shape file: DWG and DXF fields read back,
// defaults left out of DXF, the R12 elevation, the transform of size, width
// factor, rotation and obliquing angle (checked against the transformed
// corner vectors), the plane of a flipped normal and the audit's removal of
// shapes without style or number.

#include "TextFixture.h"

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/text/WzDbShape.h"
#include "database/text/WzDbShapeImpl.h"
#include "geometry/surfaces/WzGePlane.h"

namespace shape_test
{
using text_test::kTextTestPi;
using text_test::TextTest;

// Registers the shape class once for the whole suite. The tests set fields straight on the
// implementation record that rec() returns and read them there, so a public method runs only where
// it is itself under test.
class ShapeTest : public TextTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base set-up runs first and, in TearDownTestSuite, the base tear-down runs last, so
        // the shape class is registered only while the base's own suite state stands.
        TextTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbShape);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbShape);
        TextTest::TearDownTestSuite();
    }
    // The cast is unchecked and holds because p is a shape. The pointer is borrowed: it is good
    // only while the shape it came from lives.
    static WzDbShapeImpl* rec(const WzDbShape* p) { return static_cast<WzDbShapeImpl*>(WzDbObjectImpl::getImpl(p)); }
    WzDbShapePtr shape() { return make<WzDbShape>(); }
};

TEST_F(ShapeTest, FieldsReadBackThroughDwgAndDxf)
{
    const std::string defaults = writtenDxf(shape().get(), 23);
    // Thickness, rotation, width factor, obliquing angle, normal and shape name are left out while
    // they have their defaults. The size, group 40, is written even at its default of 1.
    for (int code : {39, 50, 41, 51, 210, 2}) EXPECT_TRUE(groupValues(defaults, code).empty()) << code;
    EXPECT_EQ(groupValues(defaults, 40), std::vector<std::string>{"1.0"});
    // Without a shape file the name stays unknown: the number is written.
    EXPECT_EQ(groupValues(defaults, 70), std::vector<std::string>{"     0"});

    WzDbShapePtr p = shape();
    WzDbShapeImpl* r = rec(p.get());
    // Each value differs from what a new shape holds, so a field that is dropped on the way shows
    // up as its default. The normal has unit length, 0.36 + 0.64 = 1, so normalizing it on reading
    // changes nothing.
    r->m_position = WzGePoint3d(3.0, -4.0, 5.0);
    r->m_size = 2.5;
    r->m_rotation = 0.3;
    r->m_widthFactor = -2.0;
    r->m_oblique = 0.2;
    r->m_thickness = 1.5;
    r->m_shapeNumber = 135;
    r->m_normal = WzGeVector3d(0.6, 0.0, 0.8);
    r->m_styleId = m_other;
    // Compares a shape read back with the one written. Angles get a tolerance because DXF angle
    // groups are in degrees, and converting 0.3 there and back may change its last digits. The
    // style is compared only for DWG.
    auto same = [&](const WzDbShapeImpl* q, bool withStyle) {
        EXPECT_TRUE(q->m_position.isEqualTo(r->m_position));
        EXPECT_DOUBLE_EQ(q->m_size, 2.5);
        EXPECT_NEAR(q->m_rotation, 0.3, 1e-12);
        EXPECT_DOUBLE_EQ(q->m_widthFactor, -2.0);
        EXPECT_NEAR(q->m_oblique, 0.2, 1e-12);
        EXPECT_DOUBLE_EQ(q->m_thickness, 1.5);
        EXPECT_EQ(q->m_shapeNumber, 135);
        EXPECT_TRUE(q->m_normal.isEqualTo(r->m_normal));
        if (withStyle)
        {
            EXPECT_EQ(q->m_styleId, m_other);
        }
    };
    for (int version : {15, 21, 27, 33})
    {
        SCOPED_TRACE(version);
        const WzUInt8Array bytes = dwgBytes(p.get(), WzDbFiler::FileFiler, version);
        // A new shape for each version, so that no value from the previous pass can stand in for
        // one that was not read.
        WzDbShapePtr q = shape();
        ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, version), eOk);
        same(rec(q.get()), true);
    }
    // DXF names no style: a shape reached by its number alone keeps none.
    const std::string text = writtenDxf(p.get(), 23);
    WzDbShapePtr q = shape();
    ASSERT_EQ(readDxf(q.get(), text), eOk);
    same(rec(q.get()), false);
    EXPECT_TRUE(rec(q.get())->m_styleId.isNull());
}

TEST_F(ShapeTest, R12ElevationGivesTheZThatNoGroupGave)
{
    struct Case
    {
        // Group 30 carries the z of the position and group 38 the elevation. With 38 alone z
        // becomes 4. With both, z stays 1 although the 38 comes later. With neither it is 0.
        const char* groups;
        double z;
    } cases[] = {
        {"0\nSHAPE\n8\n0\n10\n1.0\n20\n2.0\n38\n4.0\n40\n1.0\n", 4.0},
        {"0\nSHAPE\n8\n0\n10\n1.0\n20\n2.0\n30\n1.0\n38\n4.0\n40\n1.0\n", 1.0},
        {"0\nSHAPE\n8\n0\n10\n1.0\n20\n2.0\n40\n1.0\n", 0.0},
    };
    for (const Case& k : cases)
    {
        WzDbShapePtr p = shape();
        // The groups after the record's 0 group.
        const std::string groups = std::string(k.groups).substr(std::string("0\nSHAPE\n").size());
        // The version 16 is passed explicitly here, while the round trip above leaves it to the
        // default.
        ASSERT_EQ(readDxf(p.get(), groups, 16), eOk) << k.groups;
        EXPECT_EQ(rec(p.get())->m_position.z, k.z) << k.groups;
        EXPECT_EQ(rec(p.get())->m_position.y, 2.0) << k.groups;
    }
}

TEST_F(ShapeTest, TransformKeepsTheShapesCornerVectors)
{
    // u spans the width, v the height (leaning by the obliquing angle); the
    // transformed shape's own u and v are the old ones transformed.
    auto corners = [](const WzDbShapeImpl* r, WzGeVector3d& u, WzGeVector3d& v) {
        // The width factor is taken without its sign, as mirroring is checked separately below. A
        // positive obliquing angle turns v clockwise, towards u: with rotation 0.4 and obliquing
        // angle 0.25, v is the y axis turned by 0.15. The z axis serves as the normal, so this
        // fits only shapes lying in the xy plane.
        const WzGeVector3d z(0.0, 0.0, 1.0);
        u = WzGeVector3d(1.0, 0.0, 0.0).rotateBy(r->m_rotation, z) * (std::fabs(r->m_widthFactor) * r->m_size);
        v = WzGeVector3d(0.0, 1.0, 0.0).rotateBy(r->m_rotation - r->m_oblique, z) * r->m_size;
    };
    // All of these keep the shape in its plane, scale evenly and do not mirror. The width factor
    // check at the end of the loop relies on that: a matrix that stretches one axis would change
    // the ratio of width to height.
    const struct
    {
        const char* name;
        WzGeMatrix3d m;
    } cases[] = {
        {"identity", WzGeMatrix3d::kIdentity},
        {"scale 2", WzGeMatrix3d().setToScaling(2.0)},
        {"quarter turn", WzGeMatrix3d::rotation(kTextTestPi / 2, WzGeVector3d(0.0, 0.0, 1.0))},
        {"turn and move", WzGeMatrix3d::translation(WzGeVector3d(5.0, -1.0, 0.0)) *
                              WzGeMatrix3d::rotation(2.0, WzGeVector3d(0.0, 0.0, 1.0))},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        WzDbShapePtr p = shape();
        WzDbShapeImpl* r = rec(p.get());
        r->m_position = WzGePoint3d(1.0, 2.0, 0.0);
        r->m_size = 3.0;
        r->m_rotation = 0.4;
        r->m_widthFactor = -2.0;
        r->m_oblique = 0.25;
        WzGeVector3d u0, v0;
        // The old vectors have to be taken now, because transformBy changes the shape in place and
        // r points to that same record.
        corners(r, u0, v0);
        ASSERT_EQ(p->transformBy(k.m), eOk);
        WzGeVector3d u1, v1;
        corners(r, u1, v1);
        // Translation does not act on vectors, so u and v check only turning and scaling. The move
        // by (5, -1) shows in the position alone.
        EXPECT_TRUE(u1.isEqualTo(u0.transformBy(k.m), WzGeTolerance(1e-9, 1e-9))) << u1.x << " " << u1.y;
        EXPECT_TRUE(v1.isEqualTo(v0.transformBy(k.m), WzGeTolerance(1e-9, 1e-9))) << v1.x << " " << v1.y;
        EXPECT_TRUE(r->m_position.isEqualTo(WzGePoint3d(1.0, 2.0, 0.0).transformBy(k.m), WzGeTolerance(1e-9, 1e-9)));
        // A mirrored shape stays mirrored.
        EXPECT_LT(r->m_widthFactor, 0.0);
        EXPECT_NEAR(std::fabs(r->m_widthFactor), 2.0, 1e-12);
    }
    // A shape of size 0 keeps its width factor.
    WzDbShapePtr flat = shape();
    // With size 0 both corner vectors have length 0. A width factor taken from their lengths would
    // be 0/0 and a rotation would have no direction to follow, hence the check that the rotation
    // is still finite.
    rec(flat.get())->m_size = 0.0;
    rec(flat.get())->m_widthFactor = 0.5;
    ASSERT_EQ(flat->transformBy(WzGeMatrix3d().setToScaling(3.0)), eOk);
    EXPECT_EQ(rec(flat.get())->m_widthFactor, 0.5);
    EXPECT_TRUE(std::isfinite(rec(flat.get())->m_rotation));
}

TEST_F(ShapeTest, PlaneAndPositionFollowTheNormal)
{
    WzDbShapePtr p = shape();
    WzDbShapeImpl* r = rec(p.get());
    r->m_normal = WzGeVector3d(0.0, 0.0, -1.0);
    // The record keeps the position in the coordinates of the shape's own plane, not in world
    // coordinates.
    r->m_position = WzGePoint3d(2.0, 3.0, 4.0);
    WzGePlane plane;
    int planarity = 0;
    ASSERT_EQ(p->getPlane(plane, planarity), eOk);
    EXPECT_EQ(planarity, 1);
    // The plane's point is the stored position as it stands, unlike the world point that
    // position() gives below.
    EXPECT_TRUE(plane.pointOnPlane().isEqualTo(WzGePoint3d(2.0, 3.0, 4.0)));
    EXPECT_TRUE(plane.normal().isEqualTo(WzGeVector3d(0.0, 0.0, -1.0)));
    // In world coordinates the flipped plane turns x and z round.
    const WzGePoint3d world = p->position();
    // For the normal (0, 0, -1) the arbitrary axis rule gives the x axis (-1, 0, 0) and the y axis
    // (0, 1, 0), so the stored (2, 3, 4) becomes (-2, 3, -4).
    EXPECT_NEAR(world.x, -2.0, 1e-12);
    EXPECT_NEAR(world.y, 3.0, 1e-12);
    EXPECT_NEAR(world.z, -4.0, 1e-12);
    // setPosition takes world coordinates and has to undo that conversion, which brings back the
    // stored (2, 3, 4).
    p->setPosition(world);
    EXPECT_TRUE(r->m_position.isEqualTo(WzGePoint3d(2.0, 3.0, 4.0), WzGeTolerance(1e-12, 1e-12)));
    // Setting the number forgets the cached name.
    r->m_shapeName = WzString(u"OLD");
    p->setShapeNumber(7);
    EXPECT_TRUE(r->m_shapeName.isEmpty());
    EXPECT_EQ(p->shapeNumber(), 7);
}

TEST_F(ShapeTest, AuditRemovesShapesWithoutStyleOrNumber)
{
    struct Case
    {
        bool style;
        std::int16_t number;
        // A null style and a shape number of 0 each count as one error, so a shape with both
        // faults reports two.
        int errors;
    } cases[] = {{true, 5, 0}, {false, 5, 1}, {true, 0, 1}, {false, 0, 2}};
    for (const Case& k : cases)
    {
        // Without fixing, the errors are counted but the shape stays. With fixing, erasing the
        // shape once counts as a fix for each of its errors, so the last case gives two fixes.
        for (bool fix : {false, true})
        {
            // Each pass needs its own shape, since an audit that fixes may erase it.
            WzDbShapePtr p = shape();
            rec(p.get())->m_styleId = k.style ? m_standard : WzDbObjectId();
            rec(p.get())->m_shapeNumber = k.number;
            // The id is taken before the audit and is what tells afterwards whether the shape was
            // erased.
            const WzDbObjectId id = p->objectId();
            WzDbAuditInfo info;
            info.setFixErrors(fix);
            p->audit(&info);
            EXPECT_EQ(info.errorCount(), k.errors) << k.style << " " << k.number;
            EXPECT_EQ(info.fixCount(), fix ? k.errors : 0) << k.style << " " << k.number;
            EXPECT_EQ(id.isErased(), fix && k.errors > 0) << k.style << " " << k.number;
        }
    }
}
} // namespace shape_test
