// Transforming dimensions: the shared points and directions against the same
// matrix applied to the world points by hand, the block placement of loose
// dimensions, each kind's angle and leader rules, and the refusal of
// non-uniform scaling.

#include "DimensionFixture.h"

#include <cmath>

#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeScale3d.h"

namespace dimension_transform_test
{
constexpr double kPi = 3.14159265358979323846;

// The cast is unchecked, so Impl has to be the record class behind Dim or one of its bases; a
// wrong pair compiles but is undefined behaviour. The pointer is borrowed from p and must not
// outlive the object p holds.
template <class Impl, class Dim> Impl* recordOf(const WzSmartPtr<Dim>& p)
{
    return static_cast<Impl*>(WzDbObjectImpl::getImpl(p.get()));
}

// Compares each coordinate with an absolute tolerance of 1e-9. A mismatch does not stop the test,
// so all three coordinates are reported under the same label.
void expectNear(const WzGePoint3d& a, const WzGePoint3d& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// The tests write stored fields straight into a dimension's record, transform the dimension
// through its public interface, then compare getters or fields with values worked out separately.
class DimensionTransformTest : public dimension_test::DimensionDrawingTest
{
protected:
    // A rotated dimension in a tilted plane with points off the axes.
    WzSmartPtr<WzDbRotatedDimension> tilted(bool resident)
    {
        const WzSmartPtr<WzDbRotatedDimension> p = WzDbRotatedDimension::createObject();
        // Being in a database changes what transformBy does with the block: a resident dimension
        // keeps block scale 1, while a loose one takes the matrix's scale.
        if (resident) m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        auto* r = recordOf<WzDbRotatedDimensionImpl>(p);
        // Already of unit length, since 1/9 + 4/9 + 4/9 = 1, so the fields can be set directly
        // without normalizing.
        r->m_normal = WzGeVector3d(1.0 / 3, 2.0 / 3, 2.0 / 3);
        r->m_definitionPoint = WzGePoint3d(1.5, -0.25, 2.0);
        r->m_extLine1Origin = WzGePoint3d(-3, 1, 0.5);
        r->m_extLine2Origin = WzGePoint3d(4, 0.5, -1);
        r->m_textPosition = WzGePoint2d(0.75, 3.25);
        r->m_elevation = -1.25;
        r->m_horizontalRotation = 0.3;
        r->m_rotation = 0.4;
        r->m_blockPosition = WzGePoint2d(2, -1);
        return p;
    }
};

TEST_F(DimensionTransformTest, SharedPointsMoveAsTheirWorldPointsDo)
{
    const WzGeMatrix3d matrices[] = {
        WzGeMatrix3d::rotation(1.1, WzGeVector3d(-1, 3, 0.5), WzGePoint3d(2, 0, -1)),
        WzGeMatrix3d::translation(WzGeVector3d(10, -20, 0.5)) * WzGeMatrix3d::rotation(kPi / 2, WzGeVector3d::kZAxis),
        WzGeMatrix3d().setToScaling(2.5, WzGePoint3d(1, 1, 1)),
        WzGeMatrix3d::mirroring(WzGePoint3d(0.5, -0.5, 3)),
    };
    for (const WzGeMatrix3d& m : matrices)
    {
        // A new dimension for each matrix keeps the transforms from accumulating.
        const WzSmartPtr<WzDbRotatedDimension> p = tilted(true);
        // The expected points must be copied before transformBy changes the dimension.
        WzGePoint3d text = p->textPosition(), def = recordOf<WzDbRotatedDimensionImpl>(p)->m_definitionPoint;
        WzGePoint3d ext1 = p->extLine1Origin();
        WzGeVector3d normal = p->normal();
        text.transformBy(m);
        def.transformBy(m);
        ext1.transformBy(m);
        normal.transformBy(m);
        // A matrix that scales by 2.5 also stretches the normal to length 2.5, while the dimension
        // has to keep a unit normal.
        normal.normalize();
        const double before = p->horizontalRotation();
        ASSERT_EQ(p->transformBy(m), eOk);
        expectNear(p->textPosition(), text, "text point");
        expectNear(recordOf<WzDbRotatedDimensionImpl>(p)->m_definitionPoint, def, "definition point");
        expectNear(p->extLine1Origin(), ext1, "first extension line origin");
        EXPECT_NEAR((p->normal() - normal).length(), 0.0, 1e-12);
        // Exact equality, because an in-place transform must leave this angle untouched even when
        // the matrix rotates.
        EXPECT_EQ(p->horizontalRotation(), before);
        // A resident dimension gets a rebuilt block instead of a moved one.
        const double* scale = recordOf<WzDbRotatedDimensionImpl>(p)->m_blockScale;
        // Under the 2.5 scaling, a moved block would show 2.5 here.
        EXPECT_EQ(scale[0], 1.0);
    }
}

TEST_F(DimensionTransformTest, LooseDimensionsCarryTheirBlockPlacementAndCopiesTurnTheHorizontal)
{
    const WzGeMatrix3d twice = WzGeMatrix3d().setToScaling(2.0);
    const WzSmartPtr<WzDbRotatedDimension> pLoose = tilted(false);
    ASSERT_EQ(pLoose->transformBy(twice), eOk);
    const double* scale = recordOf<WzDbRotatedDimensionImpl>(pLoose)->m_blockScale;
    EXPECT_NEAR(scale[0], 2.0, 1e-12);
    EXPECT_NEAR(scale[1], 2.0, 1e-12);
    EXPECT_NEAR(scale[2], 2.0, 1e-12);
    // Scaling about the origin doubles the block position's x, from 2 to 4.
    EXPECT_NEAR(recordOf<WzDbRotatedDimensionImpl>(pLoose)->m_blockPosition.x, 4.0, 1e-12);

    // A quarter turn about z on a dimension of the xy plane.
    const WzGeMatrix3d quarter = WzGeMatrix3d::rotation(kPi / 2, WzGeVector3d::kZAxis);
    const WzSmartPtr<WzDbRotatedDimension> p = WzDbRotatedDimension::createObject();
    m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
    recordOf<WzDbRotatedDimensionImpl>(p)->m_horizontalRotation = 0.25;
    WzSmartPtr<WzDbEntity> pCopy;
    // The copy is taken before p itself is transformed, so both start from a horizontal rotation
    // of 0.25. The copy adds the quarter turn, and the in-place transform below leaves 0.25 as it
    // was.
    ASSERT_EQ(p->getTransformedCopy(quarter, pCopy), eOk);
    ASSERT_TRUE(pCopy);
    const WzSmartPtr<WzDbDimension> pDimCopy = checkedCast<WzDbDimension>(pCopy.get());
    EXPECT_NEAR(pDimCopy->horizontalRotation(), 0.25 + kPi / 2, 1e-12);
    EXPECT_TRUE(pDimCopy->objectId().isNull());
    ASSERT_EQ(p->transformBy(quarter), eOk);
    EXPECT_EQ(p->horizontalRotation(), 0.25);
}

TEST_F(DimensionTransformTest, NonUniformScalingIsRefusedAndChangesNothing)
{
    const WzSmartPtr<WzDbRotatedDimension> p = tilted(true);
    const WzGePoint3d before = p->textPosition();
    WzGeMatrix3d stretch;
    stretch.setToScaling(WzGeScale3d(2, 1, 1));
    EXPECT_EQ(p->transformBy(stretch), eCannotTransformByNonUniformScaling);
    // Zero distance rather than a tolerance: the refusal has to come before the text position is
    // written.
    EXPECT_EQ(p->textPosition().distanceTo(before), 0.0);
}

TEST_F(DimensionTransformTest, RotatedKindsTurnTheirMeasuringDirection)
{
    struct Case
    {
        const char* what;
        double rotation, oblique;
        WzGeMatrix3d m;
        double newRotation, newOblique;
    };
    WzGeMatrix3d mirrorY;
    // The factors differ in sign but not in size, so this counts as a mirror and is accepted,
    // unlike a stretch by (2, 1, 1). Direction 0, which is (1, 0), becomes (-1, 0), hence the
    // expected rotation of pi.
    mirrorY.setToScaling(WzGeScale3d(-1, 1, 1));
    const Case cases[] = {
        // Mirrored in the plane's own x: perpendicular extension lines stay so.
        {"mirrored about the y axis", 0.0, 0.0, mirrorY, kPi, 0.0},
        {"a quarter turn", 0.3, 0.0, WzGeMatrix3d::rotation(kPi / 2, WzGeVector3d::kZAxis), 0.3 + kPi / 2, 0.0},
        {"an oblique angle keeps its size", 0.0, 0.5, WzGeMatrix3d::rotation(1.0, WzGeVector3d::kZAxis), 1.0, 0.5},
    };
    for (const Case& c : cases)
    {
        const WzSmartPtr<WzDbRotatedDimension> p = WzDbRotatedDimension::createObject();
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        recordOf<WzDbRotatedDimensionImpl>(p)->m_rotation = c.rotation;
        recordOf<WzDbRotatedDimensionImpl>(p)->m_obliqueAngle = c.oblique;
        ASSERT_EQ(p->transformBy(c.m), eOk) << c.what;
        // Angles a full turn apart are the same direction: a result of -pi against an expected pi
        // differs by -2 pi, whose remainder is 0.
        EXPECT_NEAR(std::remainder(p->rotation() - c.newRotation, 2 * kPi), 0.0, 1e-12) << c.what;
        // Compared without wrapping, so an oblique angle of pi would not pass for 0.
        EXPECT_NEAR(p->obliqueAngle(), c.newOblique, 1e-12) << c.what;
    }
}

TEST_F(DimensionTransformTest, RadialLeadersScaleWithTheirSign)
{
    struct Case
    {
        const char* what;
        double leader;
        bool chordAtCentre;
        double expected;
    };
    // The sign must survive: taking the length of a transformed leader vector would turn -2 into 6
    // instead of -6. With the chord point at the centre there is no direction from centre to chord
    // to measure along, yet the leader must still grow from 2 to 6.
    const Case cases[] = {
        {"leader 2 scaled by 3", 2.0, false, 6.0},
        {"leader -2 scaled by 3", -2.0, false, -6.0},
        {"chord at the centre", 2.0, true, 6.0},
    };
    // The fixed point lies away from the dimension, so points move as well as spread: chord point
    // (4, 5, 0) goes to (-2, 19, -2). The leader is a length and depends only on the factor 3.
    const WzGeMatrix3d m = WzGeMatrix3d().setToScaling(3.0, WzGePoint3d(7, -2, 1));
    for (const Case& c : cases)
    {
        const WzSmartPtr<WzDbRadialDimension> p = WzDbRadialDimension::createObject();
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        auto* r = recordOf<WzDbRadialDimensionImpl>(p);
        r->m_definitionPoint = WzGePoint3d(1, 1, 0);
        r->m_chordPoint = c.chordAtCentre ? WzGePoint3d(1, 1, 0) : WzGePoint3d(4, 5, 0);
        r->m_leaderLength = c.leader;
        r->m_horizontalRotation = 0.7;
        ASSERT_EQ(p->transformBy(m), eOk) << c.what;
        EXPECT_NEAR(r->m_leaderLength, c.expected, 1e-12) << c.what;
        // Built again from the starting values, because the record's chord point has already been
        // transformed.
        WzGePoint3d chord = c.chordAtCentre ? WzGePoint3d(1, 1, 0) : WzGePoint3d(4, 5, 0);
        chord.transformBy(m);
        expectNear(r->m_chordPoint, chord, c.what);
    }
}
} // namespace dimension_transform_test
