// Transforming single-line text against the fixed glyph boxes
// (FixedBoxesMeasurer.h): "AB" at size 2 in a shape font is 3.6 wide
// (box 0.2 to 3.8), reaches from -0.5 to 2 and has a descent of 0.5. Mirrors
// with and without MIRRTEXT by justification, scaling and rotating, points
// and directions under an arbitrary normal checked against the matrix
// applied to the world points, and the per-scale data of annotative texts.

#include <gtest/gtest.h>

#include "FixedBoxesMeasurer.h"
#include "TextEntityFixture.h"
#include "geometry/surfaces/WzGePlane.h"

namespace text_transform_test
{
using text_entity_test::TextEntityTest;

constexpr double kXfPi = 3.14159265358979323846;

class TextTransformTest : public TextEntityTest
{
protected:
    // "AB", size 2, shape font, at (3, 1), alignment point (5, 1).
    WzDbTextPtr sample(int h, int v)
    {
        const WzDbTextPtr p = newText();
        p->setTextString(WzString(u"AB"));
        p->setHeight(2.0);
        WzDbTextImpl* r = rec(p.get());
        r->m_horizontalMode = std::uint8_t(h);
        r->m_verticalMode = std::uint8_t(v);
        r->m_position = WzGePoint2d(3.0, 1.0);
        r->m_alignmentPoint = WzGePoint2d(5.0, 1.0);
        return p;
    }
    static void expectPoint(const WzGePoint2d& at, double x, double y, const char* what)
    {
        EXPECT_NEAR(at.x, x, 1e-12) << what;
        EXPECT_NEAR(at.y, y, 1e-12) << what;
    }
    static WzGeMatrix3d mirrorX()  // x -> -x
    {
        return WzGeMatrix3d::mirroring(WzGePlane(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis));
    }
    static WzGeMatrix3d mirrorY()  // y -> -y
    {
        return WzGeMatrix3d::mirroring(WzGePlane(WzGePoint3d::kOrigin, WzGeVector3d::kYAxis));
    }
    static WzGeMatrix3d scaling(double f, const WzGePoint3d& centre)
    {
        WzGeMatrix3d m;
        m.setToScaling(f, centre);
        return m;
    }
    text_test::FixedBoxesInUse m_boxes;
};

// Mirrored left to right without MIRRTEXT, the text turns back to read left
// to right: it starts one width further left; the alignment point follows
// by the justification.
TEST_F(TextTransformTest, MirrorAcrossTheYAxisTurnsTheTextBack)
{
    struct Case
    {
        int h;
        double alignX;
    };
    const Case cases[] = {{0, -8.6}, {1, -5.0}, {2, -1.4}, {3, -1.4}, {4, -5.0}, {5, -1.4}};
    m_pDb->setMIRRTEXT(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.h);
        const WzDbTextPtr p = sample(c.h, 0);
        ASSERT_EQ(p->transformBy(mirrorX()), eOk);
        const WzDbTextImpl* r = rec(p.get());
        EXPECT_NEAR(r->m_rotation, 0.0, 1e-12);
        expectPoint(r->m_position, -6.6, 1.0, "position");
        expectPoint(r->m_alignmentPoint, c.alignX, 1.0, "alignment");
        EXPECT_EQ(r->m_generationFlags, 0);
        EXPECT_NEAR(r->m_height, 2.0, 1e-12);
        EXPECT_NEAR(r->m_widthFactor, 1.0, 1e-12);
        EXPECT_EQ(r->m_oblique, 0.0);
    }
}

TEST_F(TextTransformTest, MirrorWithMirrtextMirrorsTheText)
{
    m_pDb->setMIRRTEXT(true);
    const WzDbTextPtr p = sample(0, 0);
    ASSERT_EQ(p->transformBy(mirrorX()), eOk);
    const WzDbTextImpl* r = rec(p.get());
    EXPECT_EQ(r->m_generationFlags, WzDbTextImpl::kBackward);
    EXPECT_NEAR(r->m_rotation, 0.0, 1e-12);
    expectPoint(r->m_position, -3.0, 1.0, "position");
    // Twice mirrored is the text it was.
    ASSERT_EQ(p->transformBy(mirrorX()), eOk);
    EXPECT_EQ(r->m_generationFlags, 0);
    expectPoint(r->m_position, 3.0, 1.0, "position");
}

// Mirrored upside down without MIRRTEXT, the text keeps its direction and
// moves across its baseline by the glyph box or the descent.
TEST_F(TextTransformTest, MirrorAcrossTheXAxisShiftsByVerticalMode)
{
    struct Case
    {
        int h, v;
        double positionY, alignY;
    };
    // Mirrored: position (3, -1), alignment point (5, -1); box -0.5 .. 2,
    // descent 0.5 equal to the box's depth.
    const Case cases[] = {
        {0, 0, -2.5, -2.5},  // baseline: by min + max
        {2, 0, -2.5, -2.5},  // right keeps the sign: X still runs along X0
        {1, 1, 1.5, -3.5},   // bottom: by the box height the other way
        {1, 2, -1.5, -0.5},  // middle: by the descent
        {4, 0, -1.0, -1.0},  // middle of the box: in place
        {1, 3, -3.5, 1.5},   // top
    };
    m_pDb->setMIRRTEXT(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.h << "/" << c.v);
        const WzDbTextPtr p = sample(c.h, c.v);
        ASSERT_EQ(p->transformBy(mirrorY()), eOk);
        const WzDbTextImpl* r = rec(p.get());
        EXPECT_NEAR(r->m_rotation, 0.0, 1e-12);
        expectPoint(r->m_position, 3.0, c.positionY, "position");
        expectPoint(r->m_alignmentPoint, 5.0, c.alignY, "alignment");
        EXPECT_EQ(r->m_generationFlags, 0);
        EXPECT_NEAR(r->m_height, 2.0, 1e-12);
    }
}

// Scaling by 2 with a turn of 40 degrees about (1, 2): height and thickness
// double, width factor and oblique angle stay, the rotation adds up.
TEST_F(TextTransformTest, ScaleAndRotationKeepTheCharacterShape)
{
    const WzDbTextPtr p = sample(0, 0);
    p->setRotation(kXfPi / 6.0);
    p->setOblique(0.2);
    p->setWidthFactor(0.8);
    p->setThickness(0.5);
    const double turn = 40.0 * kXfPi / 180.0;
    const WzGePoint3d pivot(1.0, 2.0, 0.0);
    const WzGeMatrix3d m = scaling(2.0, pivot) *
                           WzGeMatrix3d::rotation(turn, WzGeVector3d::kZAxis, pivot);
    const WzGePoint3d expected = WzGePoint3d(3.0, 1.0, 0.0).transformBy(m);
    ASSERT_EQ(p->transformBy(m), eOk);
    const WzDbTextImpl* r = rec(p.get());
    EXPECT_NEAR(r->m_height, 4.0, 1e-12);
    EXPECT_NEAR(r->m_thickness, 1.0, 1e-12);
    EXPECT_NEAR(r->m_widthFactor, 0.8, 1e-12);
    EXPECT_NEAR(r->m_oblique, 0.2, 1e-12);
    EXPECT_NEAR(r->m_rotation, kXfPi / 6.0 + turn, 1e-12);
    expectPoint(r->m_position, expected.x, expected.y, "position");

    // A mirror (without MIRRTEXT) keeps the slant's size.
    m_pDb->setMIRRTEXT(false);
    ASSERT_EQ(p->transformBy(mirrorX()), eOk);
    EXPECT_NEAR(r->m_oblique, 0.2, 1e-12);
    EXPECT_NEAR(r->m_widthFactor, 0.8, 1e-12);
}

// Under an arbitrary normal the world points, the normal and the baseline
// direction are the matrix applied to what they were.
TEST_F(TextTransformTest, WorldPointsAndDirectionsFollowTheMatrix)
{
    const WzDbTextPtr p = sample(2, 0);
    const WzGeVector3d normal = WzGeVector3d(1.0, -2.0, 2.0) / 3.0;
    p->setNormal(normal);
    p->setPosition(WzGePoint3d(4.0, -1.5, 7.25));
    p->setAlignmentPoint(WzGePoint3d(6.0, 0.5, 3.0));
    p->setRotation(1.1);
    const auto baseline = [](const WzDbText* t) {
        return WzGeVector3d(std::cos(t->rotation()), std::sin(t->rotation()), 0.0)
            .transformBy(WzGeMatrix3d::planeToWorld(t->normal()));
    };
    const WzGeMatrix3d m =
        WzGeMatrix3d::translation(WzGeVector3d(-3.0, 5.0, 0.5)) *
        WzGeMatrix3d::rotation(0.7, WzGeVector3d(2.0, 1.0, -3.0).normal(), WzGePoint3d(1.0, 1.0, 1.0)) *
        scaling(1.5, WzGePoint3d(-2.0, 0.0, 4.0));
    const WzGePoint3d position = p->position().transformBy(m);
    const WzGePoint3d alignment = p->alignmentPoint().transformBy(m);
    const WzGeVector3d direction = baseline(p.get()).transformBy(m).normal();
    const WzGeVector3d newNormal = WzGeVector3d(normal).transformBy(m).normal();
    ASSERT_EQ(p->transformBy(m), eOk);
    const WzGeTolerance tol(1e-9, 1e-9);
    EXPECT_TRUE(p->position().isEqualTo(position, tol));
    EXPECT_TRUE(p->alignmentPoint().isEqualTo(alignment, tol));
    EXPECT_TRUE(p->normal().isEqualTo(newNormal, tol));
    EXPECT_TRUE(baseline(p.get()).isEqualTo(direction, tol));
    EXPECT_NEAR(p->height(), 3.0, 1e-12);
}

TEST_F(TextTransformTest, EdgeCases)
{
    // A fit text whose points coincide lies along the x axis after a turn.
    const WzDbTextPtr fit = sample(5, 0);
    rec(fit.get())->m_alignmentPoint = WzGePoint2d(3.0, 1.0);
    ASSERT_EQ(fit->transformBy(WzGeMatrix3d::rotation(1.0, WzGeVector3d::kZAxis, WzGePoint3d::kOrigin)), eOk);
    EXPECT_EQ(rec(fit.get())->m_rotation, 0.0);

    // Non-uniform scaling is refused and changes nothing.
    const WzDbTextPtr p = sample(0, 0);
    WzGeMatrix3d stretch;
    stretch(0, 0) = 2.0;
    EXPECT_EQ(p->transformBy(stretch), eCannotTransformByNonUniformScaling);
    expectPoint(rec(p.get())->m_position, 3.0, 1.0, "position");
    EXPECT_EQ(rec(p.get())->m_height, 2.0);

    // Zero height: width factor and height stay, the points move.
    rec(p.get())->m_height = 0.0;
    rec(p.get())->m_widthFactor = 0.7;
    ASSERT_EQ(p->transformBy(scaling(3.0, WzGePoint3d::kOrigin)), eOk);
    EXPECT_EQ(rec(p.get())->m_height, 0.0);
    EXPECT_EQ(rec(p.get())->m_widthFactor, 0.7);
    expectPoint(rec(p.get())->m_position, 9.0, 3.0, "position");
}

// A transformed copy mirrors by turning the copy upside down, whatever
// MIRRTEXT says; the original stays.
TEST_F(TextTransformTest, TransformedCopyFlipsUpsideDown)
{
    m_pDb->setMIRRTEXT(false);
    const WzDbTextPtr p = sample(0, 0);
    WzDbEntityPtr pCopy;
    ASSERT_EQ(p->getTransformedCopy(mirrorX(), pCopy), eOk);
    const WzDbTextImpl* c = rec(checkedCast<WzDbText>(pCopy.get()).get());
    EXPECT_EQ(c->m_generationFlags, WzDbTextImpl::kUpsideDown);
    EXPECT_NEAR(c->m_rotation, kXfPi, 1e-12);
    expectPoint(c->m_position, -3.0, 1.0, "copy");
    expectPoint(rec(p.get())->m_position, 3.0, 1.0, "original");
    EXPECT_EQ(rec(p.get())->m_generationFlags, 0);
}

// Every scale's data is transformed; the mirror bits toggle once.
TEST_F(TextTransformTest, AnnotativeTextTransformsEveryScale)
{
    m_pDb->setMIRRTEXT(true);
    const WzDbTextPtr p = sample(0, 0);
    writeAnnotativeXData(p.get(), true);
    addScaleData(p.get(), u"1:1", true);
    const WzDbTextObjectContextDataPtr pHalf = addScaleData(p.get(), u"1:2", false);
    const WzDbTextObjectContextDataPtr pQuarter = addScaleData(p.get(), u"1:4", false);
    pHalf->setPosition(WzGePoint2d(10.0, 20.0));
    pQuarter->setPosition(WzGePoint2d(-7.0, 2.5));
    pQuarter->setRotation(0.5);
    ASSERT_EQ(p->transformBy(mirrorX()), eOk);
    const WzDbTextImpl* r = rec(p.get());
    EXPECT_EQ(r->m_generationFlags, WzDbTextImpl::kBackward);
    EXPECT_EQ(r->m_height, 2.0);
    expectPoint(r->m_position, -3.0, 1.0, "record");
    expectPoint(pHalf->position(), -10.0, 20.0, "1:2");
    expectPoint(pQuarter->position(), 7.0, 2.5, "1:4");
    // The mirrored baseline reversed for backward text: pi - 0.5 turned.
    EXPECT_NEAR(pQuarter->rotation(), 2.0 * kXfPi - 0.5, 1e-12);
    EXPECT_NEAR(pHalf->rotation(), 0.0, 1e-12);
}
} // namespace text_transform_test
