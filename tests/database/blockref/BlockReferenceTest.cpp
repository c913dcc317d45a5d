// The block reference's placement: block transforms against closed forms,
// the setters' checks, setBlockTransform round trips (mirrors included),
// transformation, DWG scale forms, the fields through every filer kind,
// registration with the block and audit.

#include "BlockRefFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/blockref/WzDbFrame.h"
#include "database/blockref/WzDbOle2Frame.h"
#include "database/blockref/WzDbOleFrame.h"
#include "database/blockref/WzDbSequenceEnd.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/surfaces/WzGePlane.h"

namespace blockref_test
{
using wztest::thrownCode;

namespace
{
constexpr double kRefTestPi = 3.14159265358979323846;

// Compares coordinate by coordinate rather than by distance. A difference equal to the tolerance
// passes, so a tolerance of 0.0 asks for equal values, and a coordinate that is not a number on
// either side makes the answer false.
bool nearPoint(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// Covers the full 4 by 4 matrix, translation column and bottom row included. The tolerance is
// absolute, not relative to the size of the entries; callers pass 0.0 where a refused call must
// have left the matrix unchanged to the last bit.
bool nearMatrix(const WzGeMatrix3d& a, const WzGeMatrix3d& b, double tol = 1e-9)
{
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (std::fabs(a(r, c) - b(r, c)) > tol) return false;
    return true;
}
} // namespace

// DXF names the block of an insert by text in group 2, so a test that reads a reference back from
// DXF needs a block that can be found by its name. The tests working with ids alone use newBlock
// from the base fixture instead.
class BlockReferenceTest : public BlockRefTest
{
protected:
    // A block of the block table, so that its name files.
    WzDbObjectId namedBlock(const char16_t* name)
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(name));
        // The table is opened for writing because add changes it. The name is set before the
        // record goes in, so the table takes the record under its final name, and the id add
        // returns is what the tests hand to their references.
        WzDbObjectPtr pTable = m_pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
    }
};

// Block points mapped by the transform, against values worked out by hand.
TEST_F(BlockReferenceTest, BlockTransformMapsBlockPointsWhereTheClosedFormPutsThem)
{
    // One placement and one point through it. The expected world point is the insertion point plus
    // the block point less the base point, scaled, rotated in the plane and carried to the world
    // by the normal, in that order.
    struct Case
    {
        WzGePoint3d base, position;
        WzGeScale3d scale;
        double rotation;
        WzGeVector3d normal;
        WzGePoint3d blockPoint, world;
    } cases[] = {
        // The base point lands on the insertion point.
        {{2, 3, 0}, {10, 0, 0}, {2, 2, 2}, 0.0, {0, 0, 1}, {2, 3, 0}, {10, 0, 0}},
        {{2, 3, 0}, {10, 0, 0}, {2, 2, 2}, 0.0, {0, 0, 1}, {3, 3, 0}, {12, 0, 0}},
        // Scale before rotation: (1, 1) -> (1, 2) -> (-2, 1), then moved.
        {{0, 0, 0}, {1, 1, 0}, {1, 2, 1}, kRefTestPi / 2.0, {0, 0, 1}, {1, 1, 0}, {-1, 2, 0}},
        // Mirrored in x and turned by 180 degrees: a mirror in y.
        {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}, kRefTestPi, {0, 0, 1}, {3, 4, 5}, {3, -4, 5}},
        // Normal -Z: the plane's x axis is world -x.
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0.0, {0, 0, -1}, {1, 2, 3}, {-1, 2, -3}},
        // Normal +X: plane x is world +y, plane y world +z.
        {{0, 0, 0}, {5, 0, 0}, {1, 1, 1}, 0.0, {1, 0, 0}, {1, 2, 3}, {8, 1, 2}},
    };
    for (const Case& c : cases)
    {
        const WzDbObjectId block = newBlock(c.base);
        WzDbBlockReferencePtr p = newReference(block);
        // Written into the record itself, so that setNormal, which moves the insertion point to
        // keep its plane coordinates, has no part in this test. The position set next is then the
        // world point the reference holds.
        refRec(p.get())->m_normal = c.normal;
        p->setPosition(c.position);
        p->setScaleFactors(c.scale);
        p->setRotation(c.rotation);
        // Second row: (3, 3, 0) less the base (2, 3, 0) is (1, 0, 0), doubled to (2, 0, 0), and
        // moved by (10, 0, 0) to (12, 0, 0). Last row: (1, 2, 3) with normal +X goes to (3, 1, 2),
        // and the insertion point adds 5 to x, which gives (8, 1, 2).
        const WzGePoint3d got = p->blockTransform().multiplyPoint(c.blockPoint);
        EXPECT_TRUE(nearPoint(got, c.world)) << got.x << " " << got.y << " " << got.z;
    }
}

// For an arbitrary normal the columns are the scaled plane axes turned about
// the normal, and the base point lands on the insertion point.
TEST_F(BlockReferenceTest, BlockTransformColumnsFollowScaleRotationAndNormal)
{
    const WzGeVector3d normal = WzGeVector3d(0.3, -0.7, 0.5).normal();
    const WzDbObjectId block = newBlock(WzGePoint3d(1.5, -2.0, 0.25));
    WzDbBlockReferencePtr p = newReference(block);
    // The normal goes first: setNormal moves the insertion point, so a position set before it
    // would no longer be (7, 8, 9) when the transform is taken.
    p->setNormal(normal);
    p->setPosition(WzGePoint3d(7.0, 8.0, 9.0));
    p->setScaleFactors(WzGeScale3d(2.0, 3.0, 4.0));
    p->setRotation(0.4);
    const WzGeMatrix3d m = p->blockTransform();
    // The base point must cancel out whatever the scale, rotation and normal are, which makes this
    // the check of the translation column. The column checks below say nothing about it.
    EXPECT_TRUE(nearPoint(m.multiplyPoint(WzGePoint3d(1.5, -2.0, 0.25)), WzGePoint3d(7.0, 8.0, 9.0)));
    const WzGeVector3d x = m.getCsXAxis(), y = m.getCsYAxis(), z = m.getCsZAxis();
    // The three factors differ, so a factor applied to the wrong axis shows in the lengths. The
    // zero dot products then show that x stays perpendicular to y and lies in the plane of the
    // normal.
    EXPECT_NEAR(x.length(), 2.0, 1e-12);
    EXPECT_NEAR(y.length(), 3.0, 1e-12);
    EXPECT_NEAR(z.length(), 4.0, 1e-12);
    EXPECT_NEAR(x.dotProduct(y), 0.0, 1e-12);
    EXPECT_NEAR(x.dotProduct(normal), 0.0, 1e-12);
    EXPECT_TRUE(nearPoint(WzGePoint3d::kOrigin + z / 4.0, WzGePoint3d::kOrigin + normal, 1e-12));
    // The x axis is the plane's x axis turned by 0.4 about the normal.
    const WzGeVector3d planeX = WzGeMatrix3d::planeToWorld(normal).getCsXAxis();
    // The arc cosine gives the size of the angle but not its direction: a turn by -0.4 would pass
    // here as well. The sine check on the next line, with the cross product measured along the
    // normal, settles the direction.
    EXPECT_NEAR(std::acos((x / 2.0).dotProduct(planeX)), 0.4, 1e-12);
    EXPECT_NEAR((planeX.crossProduct(x / 2.0)).dotProduct(normal), std::sin(0.4), 1e-12);
}

// The point (1, 2, 3) has the same plane coordinates under the starting normal +Z. Under -Z the
// plane's x axis is world -x and its y axis stays world +y, so those coordinates now mean the
// world point (-1, 2, -3).
TEST_F(BlockReferenceTest, SetNormalKeepsThePlaneCoordinatesOfTheInsertionPoint)
{
    WzDbBlockReferencePtr p = newReference(newBlock());
    p->setPosition(WzGePoint3d(1.0, 2.0, 3.0));
    p->setNormal(WzGeVector3d(0.0, 0.0, -2.0));
    EXPECT_TRUE(nearPoint(p->position(), WzGePoint3d(-1.0, 2.0, -3.0)));
    // The normal given had length 2 and comes back with length 1, so the setter stores it
    // normalized.
    EXPECT_EQ(p->normal().z, -1.0);
    EXPECT_EQ(thrownCode([&] { p->setNormal(WzGeVector3d(0.0, 0.0, 0.0)); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p->setNormal(WzGeVector3d(NAN, 0.0, 1.0)); }), eInvalidInput);
    // Looked at after both refusals: a normal of zero length and one with a coordinate that is not
    // a number must throw before the insertion point is moved.
    EXPECT_TRUE(nearPoint(p->position(), WzGePoint3d(-1.0, 2.0, -3.0)));
}

TEST_F(BlockReferenceTest, ScaleFactorsAreCheckedBeforeAnythingIsStored)
{
    // A code of 0 stands for a call that throws nothing. The flag asks for a block that takes
    // uniform scaling alone, so (2, 1, 1) appears twice: accepted with a free block, refused with
    // a restricted one.
    struct Case
    {
        WzGeScale3d scale;
        bool uniformOnly;
        int code;
    } cases[] = {
        {{0.0, 1.0, 1.0}, false, eInvalidInput},
        {{1.0, 1e-15, 1.0}, false, eInvalidInput},
        {{1.0, 1.0, 1e99}, false, eInvalidInput},
        {{NAN, 1.0, 1.0}, false, eInvalidInput},
        {{2.0, 1.0, 1.0}, false, 0},
        {{-1.0, 1.0, 1.0}, true, 0},
        {{2.0, -2.0, 2.0}, true, 0},
        {{2.0, 1.0, 1.0}, true, eCannotTransformByNonUniformScaling},
    };
    for (const Case& c : cases)
    {
        // Uniform is judged by magnitude, not by sign: (-1, 1, 1) and (2, -2, 2) pass with a
        // restricted block, so mirrored inserts stay possible there. The range check is separate
        // and applies with a free block too, where 1e-15 and 1e99 are both refused.
        WzDbBlockReferencePtr p = newReference(newBlock(WzGePoint3d::kOrigin, c.uniformOnly));
        EXPECT_EQ(thrownCode([&] { p->setScaleFactors(c.scale); }), c.code) << c.scale.sx << " " << c.uniformOnly;
        const WzGeScale3d s = p->scaleFactors();
        // A new reference has the factors (1, 1, 1), so finding them after a refusal shows that
        // none of the three was stored, even where just one of them was bad, as in (1, 1e-15, 1).
        const WzGeScale3d want = c.code ? WzGeScale3d(1.0, 1.0, 1.0) : c.scale;
        EXPECT_TRUE(s.sx == want.sx && s.sy == want.sy && s.sz == want.sz);
    }
}

TEST_F(BlockReferenceTest, RotationsAreBroughtIntoOneTurn)
{
    WzDbBlockReferencePtr p = newReference(newBlock());
    const struct
    {
        // Full turns are taken off or added: 5/2 pi less 2 pi is pi/2, and -pi/2 plus 2 pi is 3/2
        // pi. For 1e16, infinity and not-a-number the setter stores 0 and does not throw, unlike
        // the scale and normal setters.
        double given, stored;
    } cases[] = {{5.0 * kRefTestPi / 2.0, kRefTestPi / 2.0}, {-kRefTestPi / 2.0, 3.0 * kRefTestPi / 2.0},
                 {1e16, 0.0}, {INFINITY, 0.0}, {NAN, 0.0}, {-4.0 * kRefTestPi, 0.0}};
    for (const auto& c : cases)
    {
        p->setRotation(c.given);
        EXPECT_NEAR(p->rotation(), c.stored, 1e-12) << c.given;
        // The stored range is half open: 0 belongs to it, a full turn does not. A rotation of
        // exactly 2 pi would therefore fail the second check although it means the same direction
        // as 0.
        EXPECT_GE(p->rotation(), 0.0);
        EXPECT_LT(p->rotation(), 2.0 * kRefTestPi);
    }
}

// Matrices built from a placement come back as the same matrix.
TEST_F(BlockReferenceTest, SetBlockTransformRoundTripsMirrorsAndScales)
{
    const WzGeVector3d axis = WzGeVector3d(1.0, 2.0, -0.5).normal();
    // The plane does not pass through the origin, so mirroring in it has a translation part as
    // well, and the insertion point must be recovered together with the mirror.
    WzGePlane mirrorPlane(WzGePoint3d(0.5, 0.0, 1.0), WzGeVector3d(-0.2, 0.9, 0.3).normal());
    const WzGeMatrix3d matrices[] = {
        WzGeMatrix3d::translation(WzGeVector3d(3, 4, 5)) * WzGeMatrix3d::rotation(0.7, axis),
        WzGeMatrix3d::mirroring(mirrorPlane) * WzGeMatrix3d::rotation(2.0, axis),
        WzGeMatrix3d::mirroring(mirrorPlane),
        [] {
            WzGeMatrix3d s;
            s.setToScaling(WzGeScale3d(2.0, 3.0, 0.5));
            // The product applies the scale first and the rotation second, which leaves
            // perpendicular columns of lengths 2, 3 and 0.5. The other order would stretch rotated
            // axes and give a skew matrix, which no scale, rotation and normal can hold.
            return WzGeMatrix3d::rotation(-1.1, WzGeVector3d(0, 0, 1)) * s;
        }(),
    };
    // With the base at the origin the insertion point equals the matrix's translation. The second
    // base tells the two apart: there the insertion point has to be the image of (2, -1, 0.5)
    // under the matrix for the transform to come back the same.
    for (const WzGePoint3d base : {WzGePoint3d::kOrigin, WzGePoint3d(2.0, -1.0, 0.5)})
        for (const WzGeMatrix3d& m : matrices)
        {
            WzDbBlockReferencePtr p = newReference(newBlock(base));
            ASSERT_EQ(p->setBlockTransform(m), eOk);
            EXPECT_TRUE(nearMatrix(p->blockTransform(), m, 1e-12));
            // A mirror is kept in the sign of the x factor alone. The two mirroring matrices have
            // a negative determinant and must give a negative x factor; the other two, with
            // determinants 1 and 3, must give a positive one.
            EXPECT_EQ(p->scaleFactors().sx < 0.0, m.det() < 0.0);
            EXPECT_GE(p->rotation(), 0.0);
            EXPECT_LT(p->rotation(), 2.0 * kRefTestPi);
        }
}

TEST_F(BlockReferenceTest, SetBlockTransformRefusesWhatItCannotHoldAndChangesNothing)
{
    WzGeMatrix3d skew;
    // The y column becomes (0.5, 1, 0) and is no longer perpendicular to the x column, so the
    // matrix has no form as factors along plane axes.
    skew(0, 1) = 0.5;
    WzGeMatrix3d flat;
    // The z column becomes zero, which would need a z factor of 0, a value the scale setter
    // refuses too.
    flat(2, 2) = 0.0;
    WzGeMatrix3d stretch;
    stretch.setToScaling(WzGeScale3d(2.0, 1.0, 1.0));
    struct Case
    {
        WzGeMatrix3d m;
        bool uniformOnly;
        // Here the refusals come back as the result instead of being thrown, as they are by
        // setScaleFactors. The stretch appears twice to show that the block's restriction, not the
        // matrix, decides about it.
        WzResult result;
    } cases[] = {{skew, false, eInvalidInput},
                 {flat, false, eInvalidInput},
                 {stretch, true, eCannotTransformByNonUniformScaling},
                 {stretch, false, eOk}};
    for (const Case& c : cases)
    {
        WzDbBlockReferencePtr p = newReference(newBlock(WzGePoint3d::kOrigin, c.uniformOnly));
        // The three refused matrices have no translation and the base is the origin, so a
        // placement stored by mistake would put the insertion point at the origin. Starting from
        // (1, 1, 1) makes such a change visible.
        p->setPosition(WzGePoint3d(1.0, 1.0, 1.0));
        EXPECT_EQ(p->setBlockTransform(c.m), c.result);
        if (c.result != eOk)
        {
            EXPECT_TRUE(nearPoint(p->position(), WzGePoint3d(1.0, 1.0, 1.0)));
        }
    }
}

TEST_F(BlockReferenceTest, TransformByMirrorsRotatesAndRefusesNonUniformMatrices)
{
    WzDbBlockReferencePtr p = newReference(newBlock());
    WzGeMatrix3d mirrorX;
    mirrorX(0, 0) = -1.0;
    ASSERT_EQ(p->transformBy(mirrorX), eOk);
    // The same matrix could be held as a y factor of -1 with a rotation of half a turn. The
    // expected form is a negative x factor with the rotation left at 0, the same choice
    // setBlockTransform makes.
    EXPECT_EQ(p->scaleFactors().sx, -1.0);
    EXPECT_EQ(p->scaleFactors().sy, 1.0);
    EXPECT_NEAR(p->rotation(), 0.0, 1e-12);

    // Any uniform matrix: the block transform follows it exactly.
    WzDbBlockReferencePtr q = newReference(newBlock(WzGePoint3d(1.0, 2.0, 0.0)));
    q->setPosition(WzGePoint3d(4.0, -3.0, 2.0));
    q->setScaleFactors(WzGeScale3d(2.0, -1.5, 0.75));
    q->setRotation(1.2);
    // The normal is set after the position here, so the insertion point has moved away from (4,
    // -3, 2) by now. That does no harm, since the checks below start from the transform as it
    // stands.
    q->setNormal(WzGeVector3d(0.2, 0.1, 0.9).normal());
    const WzGeMatrix3d before = q->blockTransform();
    WzGePlane plane(WzGePoint3d(1.0, 0.0, -2.0), WzGeVector3d(0.3, -0.4, 0.5).normal());
    WzGeMatrix3d scale3;
    scale3.setToScaling(3.0, WzGePoint3d(1.0, 1.0, 1.0));
    // A rotation, a mirror and a scaling by 3 about a point off the origin, applied one after
    // another to the same reference. The later ones therefore meet a placement that has already
    // been turned or mirrored.
    for (const WzGeMatrix3d& x : {WzGeMatrix3d::rotation(0.9, WzGeVector3d(0.0, 1.0, 1.0).normal()),
                                  WzGeMatrix3d::mirroring(plane), scale3})
    {
        const WzGeMatrix3d start = q->blockTransform();
        ASSERT_EQ(q->transformBy(x), eOk);
        // The new matrix stands on the left because it acts in world space, after the block
        // transform has put the block's points there. The start is taken anew for each step, so an
        // error is not carried over to the next comparison.
        EXPECT_TRUE(nearMatrix(q->blockTransform(), x * start, 1e-9));
    }
    // Guards the loop against passing for nothing: if the reference and the products had both
    // stayed as they were, the comparisons above would have held without a change.
    EXPECT_FALSE(nearMatrix(q->blockTransform(), before));

    WzGeMatrix3d stretch;
    stretch.setToScaling(WzGeScale3d(1.0, 2.0, 1.0));
    const WzGeMatrix3d kept = q->blockTransform();
    // The reference's own factors 2, -1.5 and 0.75 are non-uniform and accepted, yet a non-uniform
    // matrix is refused: in a rotated plane such a stretch generally makes the axes skew. The
    // comparison with tolerance 0.0 shows that nothing was touched.
    EXPECT_EQ(q->transformBy(stretch), eCannotTransformByNonUniformScaling);
    EXPECT_TRUE(nearMatrix(q->blockTransform(), kept, 0.0));
}

// A matrix that would leave a point or factor past what numbers hold, or
// factors out of the range the setters accept, changes nothing.
TEST_F(BlockReferenceTest, TransformsToPlacementsOutOfRangeChangeNothing)
{
    WzGeMatrix3d huge;
    huge.setToScaling(1e120);
    WzGeMatrix3d tiny;
    tiny.setToScaling(1e-15, WzGePoint3d(1.0, 1.0, 1.0));
    // The second field is the x coordinate of the insertion point. The last row needs it: 1.7e308
    // is a valid number both as position and as shift, but their sum, 3.4e308, is past the largest
    // double of about 1.8e308.
    struct Case
    {
        WzGeMatrix3d x;
        double atX;
    } cases[] = {
        // Factors 2e120 and 7.5e-16 are out of range.
        {huge, 4.0},
        {tiny, 4.0},
        // Points past what numbers hold.
        {WzGeMatrix3d::translation(WzGeVector3d(INFINITY, 0.0, 0.0)), 4.0},
        {WzGeMatrix3d::translation(WzGeVector3d(1.7e308, 0.0, 0.0)), 1.7e308},
    };
    for (const Case& c : cases)
    {
        WzDbBlockReferencePtr p = newReference(newBlock(WzGePoint3d(1.0, 2.0, 0.0)));
        p->setNormal(WzGeVector3d(0.2, 0.1, 0.9).normal());
        // Set after the normal, since setNormal would move the point and the very large x of the
        // last row has to be there as given.
        p->setPosition(WzGePoint3d(c.atX, -3.0, 2.0));
        p->setScaleFactors(WzGeScale3d(2.0, -1.5, 0.75));
        p->setRotation(1.2);
        const WzGeMatrix3d kept = p->blockTransform();
        EXPECT_EQ(p->transformBy(c.x), eInvalidInput) << c.atX;
        EXPECT_TRUE(nearMatrix(p->blockTransform(), kept, 0.0));
    }
    // An array insert whose spacing the matrix would take past the range.
    WzDbMInsertBlockPtr q = resident(WzDbMInsertBlock::createObject());
    // Multiplied by 1e10, a spacing of 1e300 would become 1e310 and overflow. The row spacing is
    // negative so that both signs are tried.
    q->setColumnSpacing(1e300);
    q->setRowSpacing(-1e300);
    WzGeMatrix3d tenBillion;
    tenBillion.setToScaling(1e10);
    EXPECT_EQ(q->transformBy(tenBillion), eInvalidInput);
    EXPECT_EQ(q->columnSpacing(), 1e300);
    EXPECT_EQ(q->rowSpacing(), -1e300);
    // The factor is still 1, so the spacings are checked before the reference's own placement is
    // changed. Otherwise a refused call would leave the insert scaled with its old grid.
    EXPECT_EQ(q->scaleFactors().sx, 1.0);
    // The same for a matrix given as the placement itself.
    WzDbBlockReferencePtr p = newReference(newBlock());
    p->setPosition(WzGePoint3d(1.0, 1.0, 1.0));
    WzGeMatrix3d small;
    small.setToScaling(1e-20);
    // The columns of these matrices have lengths 1e120 and 1e-20. Taken as factors they are out of
    // range at the large and the small end, so setBlockTransform must refuse them as
    // setScaleFactors would.
    for (const WzGeMatrix3d& x : {huge, small})
    {
        EXPECT_EQ(p->setBlockTransform(x), eInvalidInput);
        EXPECT_TRUE(nearPoint(p->position(), WzGePoint3d(1.0, 1.0, 1.0)));
        EXPECT_EQ(p->scaleFactors().sx, 1.0);
    }
}

// A damaged file may give two references attribute lists naming each other
// instead of attributes: saving, copying, writing, transforming, drawing and
// exploding each end, and the audit reports the list.
TEST_F(BlockReferenceTest, ReferencesWhoseListsNameEachOtherAreHandledOnce)
{
    const WzDbObjectId block = newBlock();
    checkedCast<WzDbBlockTableRecord>(block.openOrThrow(WzDb::kForWrite).get())->setName(WzString(u"B"));
    WzDbBlockReferencePtr p = newReference(block);
    WzDbBlockReferencePtr q = newReference(block);
    const WzDbObjectId pId = p->objectId(), qId = q->objectId();
    // The ids go straight into the lists of the two records, as a read from a file would leave
    // them, because appendAttribute takes an attribute and not a reference. From here p names q
    // and q names p.
    refRec(p.get())->append(WzEntityContainer::slotOf(qId));
    refRec(q.get())->append(WzEntityContainer::slotOf(pId));
    // Both references are let go, because p is opened for reading below and later again for
    // writing.
    p = nullptr;
    q = nullptr;
    // The whole DXF record is the reference alone.
    {
        const WzDbObjectPtr pRead = pId.openOrThrow(WzDb::kForRead);
        WzStaticRxObject<DxfController> controller;
        controller.setStream(streamOf("").get());
        controller.setVersion(27, 0);
        controller.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
        filer.setController(&controller);
        pRead->writeDxf(&filer);
        WzStreamBuf* s = controller.stream();
        std::string out(std::size_t(s->size()), '\0');
        // Writing has left the stream's position at its end, so it goes back to the start before
        // the text is read out.
        s->rewind();
        if (!out.empty()) s->readBytes(out.data(), std::uint32_t(out.size()));
        std::size_t records = 0;
        // Counts the places where INSERT occurs, starting the next search one character after the
        // last find. A writer that followed the list would write q as well and give a second one.
        for (std::size_t at = out.find("INSERT"); at != std::string::npos; at = out.find("INSERT", at + 1)) ++records;
        EXPECT_EQ(records, 1u);
    }
    // The read pointer went out of scope with the block above, so p can be opened for writing now.
    p = checkedCast<WzDbBlockReference>(pId.openOrThrow(WzDb::kForWrite).get());
    // There is nothing to compare afterwards: the check is that the call returns at all, although
    // p's list leads to q and q's list back to p.
    refRec(p.get())->decomposeForSave(p.get(), 0, 27);
    // A copy takes no reference for an attribute.
    const WzDbBlockReferencePtr pCopy = WzDbBlockReference::createObject();
    pCopy->copyContentsFrom(p.get());
    EXPECT_TRUE(refRec(pCopy.get())->ids().isEmpty());
    const WzGePoint3d before = p->position();
    EXPECT_EQ(p->transformBy(WzGeMatrix3d::translation(WzGeVector3d(1.0, 0.0, 0.0))), eOk);
    EXPECT_TRUE(nearPoint(p->position(), before + WzGeVector3d(1.0, 0.0, 0.0)));
    LogWorldDraw wd;
    // Nested drawables are drawn into this same context, so a draw that followed the list would go
    // from p to q and back to p without end. The single draw expected below shows that it does
    // not.
    wd.geometry_.pRecurseInto = &wd;
    EXPECT_TRUE(p->subWorldDraw(&wd));
    EXPECT_EQ(wd.geometry_.draws, 1);
    WzArray<WzRxObjectPtr> pieces;
    EXPECT_EQ(p->explodeGeometry(pieces), eOk);
    // The test puts no entity into the block, and the only entry of p's list is a reference, not
    // an attribute. Exploding therefore succeeds with no piece, and q must not turn up as one.
    EXPECT_TRUE(pieces.isEmpty());
    WzDbAuditInfo audit;
    p->audit(&audit);
    EXPECT_GE(audit.errorCount(), 1);
}

TEST_F(BlockReferenceTest, AReferenceWithoutItsBlockHasNoBasePointTermAndNoPlane)
{
    WzDbBlockReferencePtr p = newReference(WzDbObjectId());
    p->setPosition(WzGePoint3d(1.0, 2.0, 3.0));
    // Without a block there is no base point to take off, so the block origin goes straight to the
    // insertion point. The transform still works; getPlane is what refuses.
    EXPECT_TRUE(nearPoint(p->blockTransform().multiplyPoint(WzGePoint3d::kOrigin), WzGePoint3d(1.0, 2.0, 3.0)));
    WzGePlane plane;
    int planarity = 0;
    EXPECT_EQ(p->getPlane(plane, planarity), eNotApplicable);
    p->setBlockTableRecord(newBlock(WzGePoint3d(1.0, 1.0, 1.0)));
    EXPECT_EQ(p->getPlane(plane, planarity), eOk);
    // Setting the block leaves the insertion point where it was. What changes is the block point
    // that lands there: the base (1, 1, 1) instead of the origin.
    EXPECT_TRUE(nearPoint(p->blockTransform().multiplyPoint(WzGePoint3d(1.0, 1.0, 1.0)), WzGePoint3d(1.0, 2.0, 3.0)));
}

// The DWG scale forms of newer files: what is written reads back, and the
// two flag bits choose how much follows.
TEST_F(BlockReferenceTest, DwgScaleFormsWriteAndReadBack)
{
    const WzDbObjectId block = newBlock();
    // One form for each way the factors can be filed: all 1, all equal, x equal to 1 with others
    // that differ, and three values that differ, with a negative factor and a lone z factor
    // besides.
    const WzGeScale3d forms[] = {{1, 1, 1}, {2, 2, 2}, {1, 3, 3}, {2, 3, 4}, {-1, 1, 1}, {1, 1, 5}};
    std::vector<std::size_t> sizes;
    for (const WzGeScale3d& s : forms)
        for (int version : {21, 23, 33})
            for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
            {
                WzDbBlockReferencePtr p = newReference(block);
                p->setScaleFactors(s);
                p->setPosition(WzGePoint3d(1.25, -2.5, 3.0));
                p->setRotation(0.3);
                const WzUInt8Array bytes = dwgBytes(p.get(), kind, version);
                // Sizes are taken from one version and the file kind only, so the vector has one
                // entry per form in the order of the list above.
                if (kind == WzDbFiler::FileFiler && version == 23) sizes.push_back(bytes.length());
                // The reference read into has no block, so finding the block afterwards proves
                // that the id came from the record.
                WzDbBlockReferencePtr q = newReference(WzDbObjectId());
                ASSERT_EQ(readDwg(q.get(), bytes, kind, version), eOk);
                const WzGeScale3d r = q->scaleFactors();
                EXPECT_TRUE(r.sx == s.sx && r.sy == s.sy && r.sz == s.sz) << s.sx << s.sy << s.sz << " v" << version;
                EXPECT_TRUE(nearPoint(q->position(), WzGePoint3d(1.25, -2.5, 3.0), 0.0));
                EXPECT_EQ(q->rotation(), 0.3);
                EXPECT_EQ(q->blockTableRecord(), block);
            }
    // (1,1,1): flags only; (2,2,2): one raw double more; (1,3,3): two
    // defaulted doubles (2 bits + 64 each) instead.
    ASSERT_EQ(sizes.size(), 6u);
    // The expected growth follows from the bits: (2, 2, 2) adds one double of 8 bytes. (1, 3, 3)
    // adds 2 times 66 bits, that is 132 bits or 16.5 bytes, which after rounding to whole bytes
    // comes to 16 or 17 more.
    EXPECT_EQ(sizes[1], sizes[0] + 8);
    EXPECT_GE(sizes[2], sizes[0] + 16);
    EXPECT_LE(sizes[2], sizes[0] + 17);
}

// A hand-made record: flags 1, 0 and one raw double give a uniform scale; a
// zero factor read from a file becomes 1.0.
TEST_F(BlockReferenceTest, DwgReadOfHandMadeScaleFlags)
{
    const WzDbObjectId block = newBlock();
    struct Case
    {
        // Both flags set mean factors of 1 with nothing after them. The first alone means one raw
        // double for all three factors. With neither set, x is a raw double, and y and z follow as
        // doubles that default to x.
        bool first, second;
        std::vector<double> raw;
        WzGeScale3d want;
    } cases[] = {{true, false, {2.5}, {2.5, 2.5, 2.5}},
                 {true, true, {}, {1, 1, 1}},
                 {true, false, {0.0}, {1, 1, 1}},
                 // Not a number counts as out of range.
                 {true, false, {NAN}, {1, 1, 1}},
                 {false, false, {2.0, 1e100, -3.0}, {2.0, 1.0, -3.0}}};
    for (const Case& c : cases)
    {
        const WzUInt8Array bytes = handMade(WzDbFiler::FileFiler, 23, [&](auto& w) {
            w.writePoint3d(WzGePoint3d(0.0, 0.0, 0.0));
            w.writeBool(c.first);
            w.writeBool(c.second);
            if (!c.raw.empty()) w.writeRawDouble(c.raw[0]);
            // In the last row x is 2.0 and becomes the default for y and z. On reading, 1e100 is
            // out of range and turns into 1.0, while 2.0 and -3.0 beside it stay: the repair works
            // factor by factor.
            for (std::size_t k = 1; k < c.raw.size(); ++k) w.writeDoubleWithDefault(c.raw[k], c.raw[0]);
            // The record ends with rotation, normal, block and the flag for attributes. The order
            // is the format: a value written out of its place would be read as another field.
            w.writeDouble(0.0);
            w.writeVector3d(WzGeVector3d(0.0, 0.0, 1.0));
            w.writeHardPointerId(block);
            w.writeBool(false);
        });
        WzDbBlockReferencePtr q = newReference(WzDbObjectId());
        ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, 23), eOk);
        const WzGeScale3d r = q->scaleFactors();
        EXPECT_TRUE(r.sx == c.want.sx && r.sy == c.want.sy && r.sz == c.want.sz) << r.sx;
    }
}

// Every field of a plain reference and of an array insert away from its
// default, through DWG streams of R14, 2000 and 2018 (file kind) and the
// copy, undo and id kinds, and through DXF: 2018 (file and bag kinds, with
// default values too), the full writer at R12 (50 before 43 for an array)
// and the R12 writer (no grid). What a filer carries comes back; the rest
// keeps the value of the record read into.
TEST_F(BlockReferenceTest, ReferenceFieldsThroughEveryFilerKind)
{
    const WzDbObjectId block = namedBlock(u"Filed");
    struct Case
    {
        const char* name;
        bool dxf;
        int version;
        WzDbFiler::Kind kind;
        bool r12Writer;
        bool defaults;
        // Tells whether the filer carries columns, rows and spacings. The R12 writer alone does
        // not, and there the array read into has to keep its own values.
        bool grid;
    };
    const Case cases[] = {
        {"R14 file stream", false, 21, WzDbFiler::FileFiler, false, false, true},
        {"2000 file stream", false, 23, WzDbFiler::FileFiler, false, false, true},
        {"2018 file stream", false, 33, WzDbFiler::FileFiler, false, false, true},
        {"copy-kind stream", false, 33, WzDbFiler::CopyFiler, false, false, true},
        {"undo-kind stream", false, 33, WzDbFiler::UndoFiler, false, false, true},
        {"id-kind stream", false, 21, WzDbFiler::IdFiler, false, false, true},
        {"2018 DXF", true, 33, WzDbFiler::FileFiler, false, false, true},
        {"2018 DXF with defaults", true, 33, WzDbFiler::FileFiler, false, true, true},
        {"2018 DXF bag", true, 33, WzDbFiler::BagFiler, false, false, true},
        {"R12 full writer", true, 12, WzDbFiler::FileFiler, false, false, true},
        {"R12 writer", true, 12, WzDbFiler::FileFiler, true, false, false},
    };
    for (bool array : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (array ? " (array)" : " (plain)"));
            auto make = [&]() -> WzDbBlockReferencePtr {
                if (!array) return newReference(WzDbObjectId());
                return WzDbBlockReferencePtr(resident(WzDbMInsertBlock::createObject()).get());
            };
            WzDbBlockReferencePtr pFrom = make();
            pFrom->setBlockTableRecord(block);
            // The vector has length 1, since 0.36 and 0.64 add up to 1, so normalizing does not
            // alter it. It is oblique, so plane and world coordinates of the insertion point
            // differ, and a field filed in the wrong system is noticed.
            pFrom->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
            pFrom->setPosition(WzGePoint3d(1.25, -2.5, 3.0));
            pFrom->setScaleFactors(WzGeScale3d(2.0, -3.0, 0.5));
            pFrom->setRotation(0.3);
            if (array)
            {
                auto* m = static_cast<WzDbMInsertBlock*>(pFrom.get());
                m->setColumns(3);
                m->setRows(4);
                m->setColumnSpacing(1.5);
                m->setRowSpacing(-2.5);
            }
            WzDbBlockReferencePtr pTo = make();
            // Built like the target but never read into, this one shows the default grid for the
            // comparison where the filer carries none.
            WzDbBlockReferencePtr pFresh = make();
            if (c.r12Writer)
            {
                // An R12 file gives points and normals by coordinate.
                const std::string text = writtenDxf(pFrom.get(), c.version);
                ASSERT_EQ(readDxf(pTo.get(), text, c.version), eOk) << text;
            }
            else if (c.dxf)
            {
                WzDxfGroupFiler f;
                f.setDatabase(m_pDb.get());
                f.setFileVersion(c.version);
                f.setKind(c.kind);
                f.setWantsDefaultValues(c.defaults);
                ASSERT_EQ(thrownCode([&] { pFrom->writeDxfFields(&f); }), eOk);
                // The same filer is written to and then read from, so it has to go back to its
                // first group in between.
                f.seek(0, 0);
                WzResult result = eOk;
                // A failed read may throw or answer with an error, so both are checked: the code
                // thrown first, then the result.
                ASSERT_EQ(thrownCode([&] { result = pTo->readDxfFields(&f); }), eOk);
                ASSERT_EQ(result, eOk);
            }
            else
            {
                const WzUInt8Array bytes = dwgBytes(pFrom.get(), c.kind, c.version);
                ASSERT_EQ(readDwg(pTo.get(), bytes, c.kind, c.version), eOk);
            }
            EXPECT_EQ(pTo->blockTableRecord(), block);
            EXPECT_TRUE(pTo->normal().isEqualTo(WzGeVector3d(0.0, 0.6, 0.8)));
            // ASCII text rounds to its digits.
            const double tol = c.r12Writer ? 1e-9 : 1e-12;
            EXPECT_TRUE(nearPoint(pTo->position(), WzGePoint3d(1.25, -2.5, 3.0), tol));
            const WzGeScale3d s = pTo->scaleFactors();
            EXPECT_TRUE(s.sx == 2.0 && s.sy == -3.0 && s.sz == 0.5) << s.sx << " " << s.sy << " " << s.sz;
            EXPECT_NEAR(pTo->rotation(), 0.3, tol);
            if (!array) continue;
            const auto* m = static_cast<WzDbMInsertBlock*>(pTo.get());
            // Where the grid is filed, the source says what to expect. Where it is not, the fresh
            // insert does, because the target must not have been changed by groups that never
            // came.
            const auto* d = static_cast<WzDbMInsertBlock*>(c.grid ? pFrom.get() : pFresh.get());
            EXPECT_EQ(m->columns(), d->columns());
            EXPECT_EQ(m->rows(), d->rows());
            EXPECT_EQ(m->columnSpacing(), d->columnSpacing());
            EXPECT_EQ(m->rowSpacing(), d->rowSpacing());
        }
}

// The group order of an array insert: files before R13 put 50 before 43,
// later ones 43 before 50; the R12 writer writes no grid.
TEST_F(BlockReferenceTest, ArrayInsertDxfGroupOrderByRelease)
{
    // DXF text alternates between a line with a group code and a line with its value, and the flag
    // flips with each line. A value that looks like a code, such as a count of 50, is therefore
    // not taken for one. A last line without a line break is read up to the end of the text.
    auto codes = [](const std::string& text) {
        std::vector<int> out;
        std::size_t from = 0;
        for (bool code = true; from < text.size(); code = !code)
        {
            const std::size_t to = text.find('\n', from);
            if (code) out.push_back(std::stoi(text.substr(from, to - from)));
            from = to == std::string::npos ? text.size() : to + 1;
        }
        return out;
    };
    WzDbBlockReferencePtr p(resident(WzDbMInsertBlock::createObject()).get());
    p->setBlockTableRecord(namedBlock(u"Grid"));
    // Factors and rotation are away from their defaults, so that their groups appear in the text
    // and their order can be seen.
    p->setScaleFactors(WzGeScale3d(2.0, 2.0, 3.0));
    p->setRotation(0.5);
    struct Case
    {
        int version;
        bool r12Writer;
        std::vector<int> want;
    } cases[] = {{12, false, {10, 41, 42, 50, 43, 70, 71}},
                 {21, false, {10, 41, 42, 43, 50, 70, 71}},
                 {12, true, {10, 41, 42, 43, 50}}};
    for (const Case& c : cases)
    {
        std::vector<int> got;
        // The filter would let 44 and 45 through as well. They are missing from the expected lists
        // because the spacings of this insert are left at their defaults, while the counts 70 and
        // 71 are written even so.
        for (int code : codes(writtenDxf(p.get(), c.version, c.r12Writer)))
            if (code == 10 || (code >= 41 && code <= 50) || code == 70 || code == 71) got.push_back(code);
        EXPECT_EQ(got, c.want) << c.version << (c.r12Writer ? " R12 writer" : "");
    }
}

// Records of a reference with two attributes, of one without and of an
// array insert, cut at every byte at every release: every cut is refused
// (an error thrown or answered), and the record read into still takes the
// whole record afterwards.
TEST_F(BlockReferenceTest, RecordsCutAtEveryByteAreRefusedAtEveryRelease)
{
    const WzDbObjectId block = namedBlock(u"Cut");
    WzDbBlockReferencePtr pWithAttributes = newReference(block);
    pWithAttributes->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
    pWithAttributes->setPosition(WzGePoint3d(1.25, -2.5, 3.0));
    pWithAttributes->setScaleFactors(WzGeScale3d(2.0, -3.0, 0.5));
    pWithAttributes->setRotation(0.3);
    // Two attributes give the record an ownership list and a sequence end, so that the cuts also
    // fall inside the attribute part.
    for (const char16_t* tag : {u"A", u"B"})
    {
        const WzDbAttributePtr pAttribute = WzDbAttribute::createObject();
        pAttribute->setTag(WzString(tag));
        ASSERT_FALSE(pWithAttributes->appendAttribute(pAttribute.get()).isNull());
    }
    WzDbBlockReferencePtr pPlain = newReference(block);
    pPlain->setScaleFactors(WzGeScale3d(4.0, 4.0, 4.0));
    WzDbBlockReferencePtr pArray(resident(WzDbMInsertBlock::createObject()).get());
    pArray->setBlockTableRecord(block);
    auto* m = static_cast<WzDbMInsertBlock*>(pArray.get());
    m->setColumns(3);
    m->setRows(2);
    m->setColumnSpacing(1.5);
    m->setRowSpacing(-2.5);
    const WzDbBlockReference* sources[] = {pWithAttributes.get(), pPlain.get(), pArray.get()};
    for (int version : {19, 21, 23, 25, 27, 29, 31, 33})
        for (const WzDbBlockReference* pSource : sources)
        {
            const bool array = pSource == pArray.get();
            SCOPED_TRACE(std::to_string(version) + (array ? " array" : pSource == pPlain.get() ? " plain" : " attributes"));
            const WzUInt8Array bytes = dwgBytes(pSource, WzDbFiler::FileFiler, version);
            // Made once for each source and version and then used for all the cuts. What a failed
            // read leaves behind is carried into the next read, and the whole record at the end
            // must still come out right.
            WzDbBlockReferencePtr q = array ? WzDbBlockReferencePtr(resident(WzDbMInsertBlock::createObject()).get())
                                            : newReference(WzDbObjectId());
            // Goes from an empty record to one that lacks a single byte. The full length is left
            // out because that record is valid and is read after the loop.
            for (std::uint32_t length = 0; length < bytes.length(); ++length)
            {
                WzUInt8Array cut;
                for (std::uint32_t i = 0; i < length; ++i) cut.append(bytes[i]);
                // Set back for each cut: if the read throws, the assignment never happens, and an
                // error left from the cut before would pass for one of this cut.
                WzResult result = eOk;
                const int thrown = thrownCode([&] { result = readDwg(q.get(), cut, WzDbFiler::FileFiler, version); });
                ASSERT_TRUE(thrown != eOk || result != eOk) << length << " of " << bytes.length() << " bytes";
            }
            ASSERT_EQ(readDwg(q.get(), bytes, WzDbFiler::FileFiler, version), eOk);
            EXPECT_EQ(q->blockTableRecord(), block);
            // Before 2004 the attributes are linked only once the whole file is read.
            if (pSource != pWithAttributes.get() || version >= 25)
            {
                // Filing the reference again must give the same bytes. This is stricter than
                // comparing fields, since it also catches leftovers of the failed reads that no
                // getter used here would show.
                EXPECT_EQ(dwgBytes(q.get(), WzDbFiler::FileFiler, version), bytes);
            }
        }
}

// Hand-made DWG records with values no writer makes: numbers that are none
// read as 0 (the file stream's rule), rotations and normals out of shape are
// brought into shape, attribute counts the record cannot hold are refused,
// grid counts are kept as read.
TEST_F(BlockReferenceTest, HostileDwgValuesAreRefusedOrBroughtIntoShape)
{
    const WzDbObjectId block = namedBlock(u"Hostile");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        int version;
        bool array;
        WzGePoint3d point;
        double rotation;
        WzGeVector3d normal;
        std::int32_t attributes;  // -2: no attributes flag
        std::int16_t columns;
        double spacing;
        bool refused;
        double wantRotation;
    };
    const WzGeVector3d z(0.0, 0.0, 1.0);
    const WzGePoint3d o(1.0, 2.0, 3.0);
    // The expected rotation can be worked out: -20 pi - 0.5 needs 11 full turns, or 22 pi, to come
    // into range, which gives 2 pi - 0.5. For the huge and non-finite rotations the expected value
    // is 0.
    const Case cases[] = {
        {"point not a number", 23, false, WzGePoint3d(NAN, 2.0, 3.0), 0.0, z, -2, 0, 0.0, false, 0.0},
        {"point infinite", 25, false, WzGePoint3d(1.0, 2.0, -inf), 0.0, z, -2, 0, 0.0, false, 0.0},
        {"rotation not a number", 23, false, o, NAN, z, -2, 0, 0.0, false, 0.0},
        {"rotation infinite", 23, false, o, -inf, z, -2, 0, 0.0, false, 0.0},
        {"rotation huge", 23, false, o, 1e300, z, -2, 0, 0.0, false, 0.0},
        {"rotation of many turns back", 23, false, o, -20.0 * kRefTestPi - 0.5, z, -2, 0, 0.0, false, 2.0 * kRefTestPi - 0.5},
        {"normal not a number", 23, false, o, 0.0, WzGeVector3d(NAN, 1.0, 0.0), -2, 0, 0.0, false, 0.0},
        {"normal of zero length", 23, false, o, 0.0, WzGeVector3d(0.0, 0.0, 0.0), -2, 0, 0.0, false, 0.0},
        {"attribute count past the record", 25, false, o, 0.0, z, 0x7FFFFFFF, 0, 0.0, true, 0.0},
        {"attribute count negative", 25, false, o, 0.0, z, -1, 0, 0.0, true, 0.0},
        {"no attributes, only a sequence end", 25, false, o, 0.0, z, 0, 0, 0.0, false, 0.0},
        {"grid spacing not a number", 23, true, o, 0.0, z, -2, 3, NAN, false, 0.0},
        {"grid spacing infinite", 33, true, o, 0.0, z, -2, 3, inf, false, 0.0},
        {"grid count negative", 23, true, o, 0.0, z, -2, -7, 2.0, false, 0.0},
        {"grid count largest", 33, true, o, 0.0, z, -2, 32767, -1e300, false, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzUInt8Array bytes = handMade(WzDbFiler::FileFiler, c.version, [&](auto& w) {
            w.writePoint3d(c.point);
            w.writeBool(true);  // scale (1, 1, 1)
            w.writeBool(true);
            w.writeDouble(c.rotation);
            w.writeVector3d(c.normal);
            w.writeHardPointerId(block);
            // The value -2 marks a record whose flag says it has no attributes, so neither count
            // nor id follows. The -1 of the negative row is different: it is written as a real
            // count and has to be refused.
            w.writeBool(c.attributes != -2);
            if (c.attributes != -2)
            {
                w.writeInt32(c.attributes);
                // One null id follows, whatever the count says. With a count of 0 it is the
                // sequence end and the record is complete; with 0x7FFFFFFF the record promises far
                // more ids than it holds.
                w.writeHardOwnershipId(WzDbObjectId());
            }
            // A plain reference ends here. An array insert goes on with columns, rows, column
            // spacing and row spacing.
            if (!c.array) return;
            w.writeInt16(c.columns);
            w.writeInt16(2);
            w.writeDouble(c.spacing);
            w.writeDouble(1.0);
        });
        WzDbBlockReferencePtr q = c.array ? WzDbBlockReferencePtr(resident(WzDbMInsertBlock::createObject()).get())
                                          : newReference(WzDbObjectId());
        WzResult result = eOk;
        const int thrown = thrownCode([&] { result = readDwg(q.get(), bytes, WzDbFiler::FileFiler, c.version); });
        if (c.refused)
        {
            // Refusal may come as an exception or as a result. What the reference holds after it
            // is not looked at here.
            EXPECT_TRUE(thrown != eOk || result != eOk);
            continue;
        }
        ASSERT_EQ(thrown, eOk);
        ASSERT_EQ(result, eOk);
        EXPECT_EQ(q->blockTableRecord(), block);
        const WzGePoint3d at = q->position();
        // A coordinate that is not finite is expected as 0 and leaves the others alone: a record
        // with not-a-number, 2 and 3 gives (0, 2, 3).
        const WzGePoint3d want(std::isfinite(c.point.x) ? c.point.x : 0.0, std::isfinite(c.point.y) ? c.point.y : 0.0,
                               std::isfinite(c.point.z) ? c.point.z : 0.0);
        // The filed point passes through the normal, so it can be compared directly only where the
        // normal was +Z as written. For the two bad normals the test asks no more than finite
        // coordinates and a normal of length 1.
        if (c.normal == z)
        {
            EXPECT_TRUE(nearPoint(at, want, 1e-12)) << at.x << " " << at.y << " " << at.z;
        }
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        EXPECT_NEAR(q->rotation(), c.wantRotation, 1e-9);
        const WzGeVector3d n = q->normal();
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
        EXPECT_NEAR(n.length(), 1.0, 1e-12);
        if (!c.array) continue;
        const auto* m = static_cast<WzDbMInsertBlock*>(q.get());
        // The count comes back as filed, -7 and 32767 included. Code that walks the grid therefore
        // cannot count on a positive number of columns.
        EXPECT_EQ(m->columns(), c.columns);
        EXPECT_EQ(m->columnSpacing(), std::isfinite(c.spacing) ? c.spacing : 0.0);
    }
}

// DXF text, full and R12, with the grid groups of an array insert: an
// array insert keeps them, a plain reference of an R12 file reads them
// over; a spacing that is no number or too large for one is refused with
// the file's error before any class sees it.
TEST_F(BlockReferenceTest, GridGroupsOfDxfTextAndSpacingsThatAreNoNumber)
{
    const WzDbObjectId block = namedBlock(u"Grid");
    for (bool r12 : {false, true})
        for (bool array : {false, true})
            for (const char* spacing : {"nan", "-inf", "1e999", "2.5"})
            {
                // The text of the full form carries the subclass marker of an array insert, so
                // there is no plain reference to try it with. An R12 text has no markers and suits
                // both.
                if (!r12 && !array) continue;
                SCOPED_TRACE(std::string(r12 ? "R12 " : "DXF ") + (array ? "array " : "plain ") + spacing);
                WzDbBlockReferencePtr q = array
                                              ? WzDbBlockReferencePtr(resident(WzDbMInsertBlock::createObject()).get())
                                              : newReference(WzDbObjectId());
                // The lines are pairs of code and value: block name in 2, insertion point in 10,
                // 20 and 30, columns in 70, column spacing in 44 and row spacing in 45. The
                // spacing under test goes into 44.
                std::string groups = r12 ? "" : "100\nAcDbEntity\n8\n0\n100\nAcDbMInsertBlock\n";
                groups += "2\nGrid\n10\n1\n20\n2\n30\n0\n70\n3\n44\n" + std::string(spacing) + "\n45\n1\n";
                WzResult result = eOk;
                const int thrown = thrownCode([&] { result = readDxf(q.get(), groups, r12 ? 12 : 23); });
                if (std::string(spacing) != "2.5")
                {
                    EXPECT_TRUE(thrown != eOk || result != eOk);
                    continue;
                }
                ASSERT_EQ(thrown, eOk);
                ASSERT_EQ(result, eOk);
                // For the plain reference this and the point are the whole check: it has no grid
                // to hold 70, 44 and 45, and they must not disturb the groups it does read.
                EXPECT_EQ(q->blockTableRecord(), block);
                EXPECT_TRUE(nearPoint(q->position(), WzGePoint3d(1.0, 2.0, 0.0), 1e-12));
                if (!array) continue;
                const auto* m = static_cast<WzDbMInsertBlock*>(q.get());
                EXPECT_EQ(m->columns(), 3);
                EXPECT_EQ(m->columnSpacing(), 2.5);
                EXPECT_EQ(m->rowSpacing(), 1.0);
            }
}

// DXF groups in any order and repeated: the last of each counts, the
// point is taken through the normal however late it comes, an unknown block
// name named again by a known one ends with the known one, and an R12
// elevation gives z only when no 30 came, wherever it stands.
TEST_F(BlockReferenceTest, DxfGroupsInAnyOrderAndRepeatedEndWithTheLast)
{
    const WzDbObjectId block = namedBlock(u"Order");
    struct Case
    {
        const char* name;
        int version;
        bool array;
        std::string groups;
        // Given in plane coordinates, because that is how the groups state the point. The world
        // position would depend on the normal of the row.
        WzGePoint3d plane;
        double sx;
        double rotation;
        std::int16_t columns;
    };
    const std::string full = "100\nAcDbEntity\n8\n0\n100\nAcDbBlockReference\n";
    const std::string fullArray = "100\nAcDbEntity\n8\n0\n100\nAcDbMInsertBlock\n";
    // First row: -90 degrees replaces 450 and becomes 270, or 1.5 pi; the factor 3 replaces 2. In
    // the R12 row without a 30, the second 10 makes x 4 and the elevation 5 gives z. In the last
    // row a factor of 0 is read as 1, -450 degrees become 270, and 6 columns replace 3.
    const Case cases[] = {
        {"normal first, names and angles twice", 23, false,
         full + "210\n0\n220\n0.6\n230\n0.8\n10\n1\n20\n2\n30\n3\n2\nNope\n2\nOrder\n50\n450\n50\n-90\n41\n2\n41\n3\n",
         {1.0, 2.0, 3.0}, 3.0, 1.5 * kRefTestPi, 0},
        {"grid groups first and twice", 23, true,
         fullArray + "70\n9\n71\n2\n70\n4\n44\n7\n210\n0\n220\n0.6\n230\n0.8\n2\nOrder\n10\n1\n20\n2\n30\n3\n",
         {1.0, 2.0, 3.0}, 1.0, 0.0, 4},
        {"R12 z and normal before x", 12, false,
         "30\n3\n230\n0.8\n10\n1\n220\n0.6\n210\n0\n20\n2\n2\nOrder\n38\n9\n", {1.0, 2.0, 3.0}, 1.0, 0.0, 0},
        {"R12 elevation first, no z", 12, false,
         "38\n5\n220\n0.6\n230\n0.8\n2\nOrder\n10\n1\n20\n2\n10\n4\n", {4.0, 2.0, 5.0}, 1.0, 0.0, 0},
        {"R12 array, grid before the point", 12, true,
         "70\n3\n41\n0\n2\nOrder\n50\n-450\n220\n0.6\n230\n0.8\n10\n1\n20\n2\n30\n3\n70\n6\n",
         {1.0, 2.0, 3.0}, 1.0, 1.5 * kRefTestPi, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbBlockReferencePtr q = c.array ? WzDbBlockReferencePtr(resident(WzDbMInsertBlock::createObject()).get())
                                          : newReference(WzDbObjectId());
        WzResult result = eOk;
        ASSERT_EQ(thrownCode([&] { result = readDxf(q.get(), c.groups, c.version); }), eOk);
        ASSERT_EQ(result, eOk);
        EXPECT_EQ(q->blockTableRecord(), block);
        EXPECT_TRUE(q->normal().isEqualTo(WzGeVector3d(0.0, 0.6, 0.8), WzGeTolerance(1e-12, 1e-12)));
        // Taken back into the plane for the comparison. If the reader had converted the point when
        // its groups came, before a later normal, these coordinates would be wrong.
        const WzGePoint3d plane = refRec(q.get())->planePosition();
        EXPECT_TRUE(nearPoint(plane, c.plane, 1e-12)) << plane.x << " " << plane.y << " " << plane.z;
        EXPECT_EQ(q->scaleFactors().sx, c.sx);
        EXPECT_NEAR(q->rotation(), c.rotation, 1e-12);
        if (c.array)
        {
            EXPECT_EQ(static_cast<WzDbMInsertBlock*>(q.get())->columns(), c.columns);
        }
    }
}

// A reference with attributes filed by the undo kind and read back into
// itself after a change gets its placement back and keeps its attributes
// and sequence end; filed by the copy kind into a fresh reference, it gives
// the placement and no attribute (the clone copies those itself).
TEST_F(BlockReferenceTest, UndoAndCopyKindsOfAReferenceWithAttributes)
{
    const WzDbObjectId block = namedBlock(u"Undone"), other = namedBlock(u"Other");
    WzDbBlockReferencePtr p = newReference(block);
    p->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
    p->setPosition(WzGePoint3d(1.25, -2.5, 3.0));
    p->setScaleFactors(WzGeScale3d(2.0, -3.0, 0.5));
    p->setRotation(0.3);
    for (const char16_t* tag : {u"A", u"B"})
    {
        const WzDbAttributePtr pAttribute = WzDbAttribute::createObject();
        pAttribute->setTag(WzString(tag));
        ASSERT_FALSE(p->appendAttribute(pAttribute.get()).isNull());
    }
    // Gathers the ids in the order the iterator gives them, so comparing two of these lists also
    // shows a changed order, not just a lost attribute.
    auto attributes = [](const WzDbBlockReference* pReference) {
        std::vector<WzDbObjectId> ids;
        for (WzDbObjectIteratorPtr it = pReference->attributeIterator(); !it->done(); it->step())
            ids.push_back(it->objectId());
        return ids;
    };
    const std::vector<WzDbObjectId> before = attributes(p.get());
    ASSERT_EQ(before.size(), 2u);
    const WzDbObjectId end = refRec(p.get())->sequenceEndId();
    auto placedAsBefore = [&](const WzDbBlockReference* q) {
        EXPECT_EQ(q->blockTableRecord(), block);
        EXPECT_TRUE(q->normal().isEqualTo(WzGeVector3d(0.0, 0.6, 0.8)));
        EXPECT_TRUE(nearPoint(q->position(), WzGePoint3d(1.25, -2.5, 3.0), 1e-12));
        const WzGeScale3d s = q->scaleFactors();
        EXPECT_TRUE(s.sx == 2.0 && s.sy == -3.0 && s.sz == 0.5);
        EXPECT_NEAR(q->rotation(), 0.3, 1e-15);
    };
    // Taken before the changes that follow, as an undo record is. The values in it are the ones
    // the read below has to bring back.
    const WzUInt8Array undo = dwgBytes(p.get(), WzDbFiler::UndoFiler, 33);
    p->setBlockTableRecord(other);
    p->setPosition(WzGePoint3d(9.0, 9.0, 9.0));
    p->setScaleFactors(WzGeScale3d(5.0, 5.0, 5.0));
    p->setRotation(1.0);
    // The normal comes last and moves the insertion point once more, so by now block, position,
    // factors, rotation and normal all differ from what was filed.
    p->setNormal(WzGeVector3d(1.0, 0.0, 0.0));
    // Read into the same reference, not a new one. Its attributes are still in place, and the undo
    // record must neither drop them nor add them a second time.
    ASSERT_EQ(readDwg(p.get(), undo, WzDbFiler::UndoFiler, 33), eOk);
    placedAsBefore(p.get());
    EXPECT_EQ(attributes(p.get()), before);
    EXPECT_EQ(refRec(p.get())->sequenceEndId(), end);

    WzDbBlockReferencePtr q = newReference(WzDbObjectId());
    ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), WzDbFiler::CopyFiler, 33), WzDbFiler::CopyFiler, 33), eOk);
    placedAsBefore(q.get());
    EXPECT_TRUE(attributes(q.get()).empty());
    // The fresh reference gets no sequence end either: one taken from the record would still
    // belong to the source.
    EXPECT_TRUE(refRec(q.get())->sequenceEndId().isNull());
}

// A DWG record whose attribute list names the reference itself and one
// attribute twice: the read keeps the list as filed, and drawing the
// reference (nested drawables drawn into the same context) ends.
TEST_F(BlockReferenceTest, AnAttributeListNamingTheReferenceItselfDrawsToAnEnd)
{
    const WzDbObjectId block = namedBlock(u"Self");
    WzDbBlockReferencePtr p = newReference(block);
    const WzDbAttributePtr pAttribute = WzDbAttribute::createObject();
    pAttribute->setTag(WzString(u"A"));
    pAttribute->setTextString(WzString(u"a"));
    const WzDbObjectId attribute = p->appendAttribute(pAttribute.get());
    ASSERT_FALSE(attribute.isNull());
    const WzUInt8Array bytes = handMade(WzDbFiler::FileFiler, 25, [&](auto& w) {
        w.writePoint3d(WzGePoint3d(1.0, 2.0, 3.0));
        w.writeBool(true);
        w.writeBool(true);
        w.writeDouble(0.0);
        w.writeVector3d(WzGeVector3d(0.0, 0.0, 1.0));
        w.writeHardPointerId(block);
        w.writeBool(true);
        w.writeInt32(3);
        // The count of 3 is followed by the reference itself and the same attribute twice, and
        // after them a null sequence end. The reference is thus its own attribute, the shortest
        // loop a list can make.
        w.writeHardOwnershipId(p->objectId());
        w.writeHardOwnershipId(attribute);
        w.writeHardOwnershipId(attribute);
        w.writeHardOwnershipId(WzDbObjectId());
    });
    WzResult result = eOk;
    const int thrown = thrownCode([&] { result = readDwg(p.get(), bytes, WzDbFiler::FileFiler, 25); });
    ASSERT_EQ(thrown, eOk);
    ASSERT_EQ(result, eOk);
    const WzDbObjectId id = p->objectId();
    // The pointer it was written through is let go before the reference is opened again for
    // reading.
    p = nullptr;
    WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    const WzSmartPtr<WzDbBlockReference> pReference = checkedCast<WzDbBlockReference>(pObject.get());
    LogWorldDraw wd;
    wd.ctx.pDb = m_pDb.get();
    wd.geometry_.pRecurseInto = &wd;
    EXPECT_EQ(thrownCode([&] { pReference->worldDraw(&wd); }), eOk);
    // Nested drawing goes into the same context, so the reference meets itself while it is being
    // drawn. The depth reached has to stay below 64, which shows that the loop is broken early and
    // not by running out of stack.
    EXPECT_LT(wd.geometry_.maxDepth, 64);
    WzGeExtents3d extents;
    // The extents ask the same question as drawing: the call must come to an end and throw
    // nothing. Their values are not checked.
    EXPECT_EQ(thrownCode([&] { pReference->getGeomExtents(extents); }), eOk);
}

// The two filers the every-kind test above leaves out: the copy filer
// without bit codes and binary DXF of 2018. A reference, an array insert,
// an attribute and a definition give every field back, bit for bit.
TEST_F(BlockReferenceTest, CopyFilerAndBinaryDxfGiveEveryFieldBack)
{
    const WzDbObjectId block = namedBlock(u"Flat");
    auto byCopyFiler = [&](const WzDbEntity* pFrom, WzDbEntity* pTo) {
        // One filer serves both ways: the fields are written into it, it goes back to the start,
        // and the target reads them from there.
        WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> filer(nullptr, m_pDb.get());
        pFrom->writeDwgFields(&filer);
        filer.seek(0, 0);
        return pTo->readDwgFields(&filer);
    };
    auto byBinaryDxf = [&](const WzDbEntity* pFrom, WzDbEntity* pTo) {
        WzStaticRxObject<DxfController> controller;
        controller.setStream(streamOf("").get());
        controller.setVersion(33, 0);
        controller.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbBinaryDxfFilerImpl> out;
        out.setController(&controller);
        pFrom->writeDxfFields(&out);
        // The fields alone have no record after them. A group 0 is what ends a record in DXF, so
        // this one gives the reader its place to stop.
        out.writeString(0, WzString(u"EOF"));
        WzStreamBuf* pStream = controller.stream();
        std::string bytes(std::size_t(pStream->size()), '\0');
        pStream->rewind();
        if (!bytes.empty()) pStream->readBytes(bytes.data(), std::uint32_t(bytes.size()));
        // Reading uses a controller and a stream of its own, with the same version and database,
        // so no state of the writing side can help the reader.
        WzStaticRxObject<DxfController> back;
        back.setStream(streamOf(bytes).get());
        back.setVersion(33, 0);
        back.setDatabase(m_pDb.get());
        WzStaticRxObject<WzDbBinaryDxfFilerImpl> in;
        in.setController(&back);
        return pTo->readDxf(&in);
    };
    WzDbBlockReferencePtr pReference = newReference(block);
    WzDbBlockReferencePtr pArray(resident(WzDbMInsertBlock::createObject()).get());
    for (WzDbBlockReference* p : {pReference.get(), pArray.get()})
    {
        p->setBlockTableRecord(block);
        // The length is 1, since 0.2304, 0.36 and 0.4096 add up to 1. Values such as 1.1, -2.3 and
        // 0.7 have no exact binary form, so a filer that rounded on the way would fail the exact
        // comparisons below.
        p->setNormal(WzGeVector3d(0.48, 0.6, 0.64));
        p->setPosition(WzGePoint3d(1.1, -2.3, 3.7));
        p->setScaleFactors(WzGeScale3d(2.1, -3.3, 0.7));
        p->setRotation(0.3);
    }
    // The grid is set in the record itself, so the setters' view of a negative row count does not
    // matter here: the filers have to carry -4 as it stands.
    auto* a = static_cast<WzDbMInsertBlockImpl*>(WzDbObjectImpl::getImpl(pArray.get()));
    a->m_columns = 3;
    a->m_rows = -4;
    a->m_columnSpacing = 1.1;
    a->m_rowSpacing = -2.7;
    const WzDbAttributePtr pAttribute = resident(WzDbAttribute::createObject());
    const WzDbAttributeDefinitionPtr pDefinition = resident(WzDbAttributeDefinition::createObject());
    for (WzDbText* p : {static_cast<WzDbText*>(pAttribute.get()), static_cast<WzDbText*>(pDefinition.get())})
    {
        auto* r = static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(p));
        r->m_tag = WzString(u"TAG");
        r->m_fieldLength = 7;
        r->m_flags = 0x1B;
        r->m_verticalMode = 3;
        r->m_textString = WzString(u"value");
    }
    static_cast<WzDbAttributeDefinitionImpl*>(WzDbObjectImpl::getImpl(pDefinition.get()))->m_prompt =
        WzString(u"ask");
    for (int filer : {0, 1})
    {
        SCOPED_TRACE(filer ? "binary DXF" : "copy filer");
        // Makes one code out of the two ways to fail: the code thrown if there was one, otherwise
        // the result of the read.
        auto copy = [&](const WzDbEntity* pFrom, WzDbEntity* pTo) {
            WzResult result = eOk;
            const int thrown =
                thrownCode([&] { result = filer ? byBinaryDxf(pFrom, pTo) : byCopyFiler(pFrom, pTo); });
            return thrown != eOk ? WzResult(thrown) : result;
        };
        for (const WzDbBlockReference* pFrom : {static_cast<const WzDbBlockReference*>(pReference.get()),
                                                static_cast<const WzDbBlockReference*>(pArray.get())})
        {
            const bool array = pFrom == pArray.get();
            WzDbBlockReferencePtr q = array ? WzDbBlockReferencePtr(resident(WzDbMInsertBlock::createObject()).get())
                                            : newReference(WzDbObjectId());
            ASSERT_EQ(copy(pFrom, q.get()), eOk) << array;
            const WzDbBlockReferenceImpl* want = refRec(pFrom);
            const WzDbBlockReferenceImpl* got = refRec(q.get());
            EXPECT_EQ(got->m_blockRecordId, block);
            // Compared with == on purpose: the factors, rotation and normal are filed as they are
            // stored. The position is the one field that goes through a conversion and needs a
            // tolerance.
            for (int k = 0; k < 3; ++k) EXPECT_EQ(got->m_scale[k], want->m_scale[k]);
            EXPECT_EQ(got->m_rotation, want->m_rotation);
            EXPECT_TRUE(got->m_normal == want->m_normal);
            // The point is kept in the world: plane coordinates there and back
            // may move it by a rounding step.
            EXPECT_TRUE(nearPoint(got->planePosition(), want->planePosition(), 1e-14))
                << got->planePosition().distanceTo(want->planePosition());
            if (!array) continue;
            const auto* g = static_cast<const WzDbMInsertBlockImpl*>(got);
            EXPECT_EQ(g->m_columns, 3);
            EXPECT_EQ(g->m_rows, -4);
            EXPECT_EQ(g->m_columnSpacing, 1.1);
            EXPECT_EQ(g->m_rowSpacing, -2.7);
        }
        for (const WzDbText* pFrom : {static_cast<const WzDbText*>(pAttribute.get()),
                                      static_cast<const WzDbText*>(pDefinition.get())})
        {
            const bool definition = pFrom == pDefinition.get();
            WzDbTextPtr q = definition ? WzDbTextPtr(resident(WzDbAttributeDefinition::createObject()).get())
                                       : WzDbTextPtr(resident(WzDbAttribute::createObject()).get());
            ASSERT_EQ(copy(pFrom, q.get()), eOk) << definition;
            const auto* got = static_cast<const WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(q.get()));
            EXPECT_EQ(got->m_tag, WzString(u"TAG"));
            EXPECT_EQ(got->m_textString, WzString(u"value"));
            EXPECT_EQ(got->m_flags, 0x1B);
            EXPECT_EQ(got->m_verticalMode, 3);
            // DXF files the field length only for a bag filer.
            EXPECT_EQ(got->m_fieldLength, filer ? 0 : 7);
            if (definition)
            {
                EXPECT_EQ(static_cast<const WzDbAttributeDefinitionImpl*>(got)->m_prompt, WzString(u"ask"));
            }
        }
    }
}

TEST_F(BlockReferenceTest, AReferenceIsListedWithItsBlockOnceAndMovesWithIt)
{
    const WzDbObjectId first = newBlock(), second = newBlock();
    WzDbBlockReferencePtr p = newReference(first);
    const WzDbObjectId id = p->objectId();
    EXPECT_EQ(timesListed(first, id), 1);
    for (int i = 0; i < 3; ++i)
    {
        // Three rounds of changing, closing and opening again. If closing a changed reference
        // simply added its id to the block's list, the count below would be 4 instead of 1.
        p->setPosition(WzGePoint3d(double(i), 0.0, 0.0));
        p = nullptr;
        p = checkedCast<WzDbBlockReference>(id.openOrThrow(WzDb::kForWrite).get());
    }
    EXPECT_EQ(timesListed(first, id), 1);
    p->setBlockTableRecord(second);
    // The lists are compared after the reference is closed, once the change of block has been
    // carried through. It must have left the first list as well as entered the second.
    p = nullptr;
    EXPECT_EQ(timesListed(first, id), 0);
    EXPECT_EQ(timesListed(second, id), 1);
}

TEST_F(BlockReferenceTest, AuditGivesAReferenceWithoutItsBlockAGeneratedOne)
{
    // A block id that names no block record: reported once; fixing makes
    // "$HV_AUDIT_GENERATED_" + the id's handle text in the block table.
    WzDbBlockReferencePtr q = newReference(WzDbObjectId());
    // The id belongs to an existing object of another type, so it is not null and can be opened.
    // The audit has to look at what the object is, not just at whether there is one.
    refRec(q.get())->m_blockRecordId = m_otherOwner;
    WzDbAuditInfo report;
    // Without the flag for fixing, the audit counts the error and leaves the wrong block id in
    // place.
    q->audit(&report);
    EXPECT_EQ(report.errorCount(), 1);
    EXPECT_EQ(report.fixCount(), 0);
    EXPECT_EQ(q->blockTableRecord(), m_otherOwner);

    WzDbAuditInfo audit;
    audit.setFixErrors(true);
    q->audit(&audit);
    EXPECT_EQ(audit.errorCount(), 1);
    EXPECT_EQ(audit.fixCount(), 1);
    const WzDbObjectId made = q->blockTableRecord();
    ASSERT_NE(made, m_otherOwner);
    EXPECT_EQ(wztest::narrow(symbolRecordName(made)),
              "$HV_AUDIT_GENERATED_" + wztest::narrow(WzDbObjectId::handleText(m_otherOwner)));
    // Changing the id is not enough: the generated block must also list the reference, as a block
    // set through setBlockTableRecord does.
    EXPECT_EQ(timesListed(made, q->objectId()), 1);

    // A second audit finds nothing more; a zero scale set behind the
    // setters' back is reported and repaired.
    refRec(q.get())->m_scale[1] = 0.0;
    WzDbAuditInfo again;
    again.setFixErrors(true);
    q->audit(&again);
    // One error, the zero factor. A second one would mean that the generated block was not
    // accepted as a valid block for this reference.
    EXPECT_EQ(again.errorCount(), 1);
    EXPECT_EQ(q->scaleFactors().sy, 1.0);
    EXPECT_EQ(timesListed(made, q->objectId()), 1);
}

TEST_F(BlockReferenceTest, ExplodeChecksComeFirst)
{
    const WzDbObjectId block = newBlock();
    {
        WzDbObjectPtr pBlock = block.open(WzDb::kForWrite);
        // Done in a scope of its own, so the block is closed again before a reference to it is
        // made and exploded.
        checkedCast<WzDbBlockTableRecord>(pBlock.get())->setExplodable(false);
    }
    WzDbBlockReferencePtr p = newReference(block);
    WzArray<WzRxObjectPtr> pieces;
    EXPECT_EQ(p->explode(pieces), eCanNotExplodeEntity);
    EXPECT_TRUE(pieces.isEmpty());
    // Owner-space explode: non-uniform factors first, then the owner.
    p->setScaleFactors(WzGeScale3d(1.0, 2.0, 1.0));
    // The factors (1, 2, 1) fail before the owner is looked at; a wrong order of the checks would
    // answer with the owner's error here.
    EXPECT_EQ(p->explodeToOwnerSpace(), eNotApplicable);
    p->setScaleFactors(WzGeScale3d(2.0, 2.0, -2.0));
    // The factors 2, 2 and -2 count as uniform, since the sign does not matter, so this call gets
    // past the first check and stops at the owner.
    EXPECT_EQ(p->explodeToOwnerSpace(), eInvalidOwnerObject);
    const WzDbBlockReferencePtr loose = WzDbBlockReference::createObject();
    EXPECT_EQ(loose->explodeToOwnerSpace(), eObjectNotInDatabase);
}

TEST_F(BlockReferenceTest, SequenceEndRefusesToBeErasedAlone)
{
    WzDbSequenceEndPtr p = resident(WzDbSequenceEnd::createObject());
    // The refusal comes as a result, not as an exception, and the check after it shows that the
    // object was not marked as erased before the answer was given.
    EXPECT_EQ(p->erase(true), eObjectCantBeErased);
    EXPECT_FALSE(p->isErased());
}

TEST_F(BlockReferenceTest, OleFrameClassAnswersForItsBases)
{
    const WzDbClass::Id rows[] = {WzDbClass::AcDbFrame, WzDbClass::AcDbOleFrame};
    // The base class is registered before the class derived from it; at the end of the test they
    // are taken back in the opposite order.
    for (WzDbClass::Id row : rows) wzDbRegisterClass(row);
    WzRxClass* pClass = wzDbClassDesc(WzDbClass::AcDbOleFrame);
    ASSERT_TRUE(pClass);
    EXPECT_EQ(wztest::narrow(pClass->dxfClassName()), "OLEFRAME");
    const WzRxObjectPtr pMade = pClass->createObject();
    ASSERT_TRUE(pMade);
    const auto answer = [&](const WzRxClass* pAsked) {
        // The answer is attached, so the temporary takes over the reference it came with and
        // releases it at once. The bare pointer left is good for comparing only; the object itself
        // is kept alive by pMade.
        return WzRxObjectPtr(pAsked ? pMade->queryProtocol(pAsked) : nullptr, kWzAttach).get();
    };
    EXPECT_EQ(answer(WzDbOleFrame::desc()), pMade.get());
    EXPECT_EQ(answer(WzDbFrame::desc()), pMade.get());
    EXPECT_EQ(answer(WzDbEntity::desc()), pMade.get());
    // The object answers for its own class and the bases above it. The other OLE frame class is
    // not one of them, so the query gives null.
    EXPECT_EQ(answer(WzDbOle2Frame::desc()), nullptr);
    // Entity defaults and nothing more.
    auto* pFrame = dynamic_cast<WzDbEntity*>(pMade.get());
    ASSERT_TRUE(pFrame);
    // Color index 256 means by layer, the color an entity has when nothing else was set.
    EXPECT_EQ(pFrame->colorIndex(), 256);
    for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) wzDbUnregisterClass(*it);
}
} // namespace blockref_test
