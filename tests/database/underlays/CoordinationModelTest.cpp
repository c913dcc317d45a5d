// Coordination models made by hand: the rectangle a reference draws around
// its placed extents, a hidden model, a non-finite placement, the matrix
// product of a transform, and the fixed DXF order of both records.

#include "../curves/CurveFixture.h"

#include <cmath>
#include <limits>
#include <string>

#include "database/underlays/WzDbNavisworksDefinition.h"
#include "database/underlays/WzDbNavisworksReference.h"

namespace coordination_model_test
{
using curve_test::CurveTest;
using curve_test::kPi;

// Builds a definition and a reference to it, then runs them through drawing, transforming and DXF
// reading and compares what comes out with hand-computed values. The drawing checks run as a
// chain: reference() joins the pair by object id, drawn() replays the reference into a recording
// draw and returns its polygon, and expectRectangle() compares the corners. An empty list from
// drawn() means that nothing was drawn. Both classes have to be registered before an object of
// them is made, so the suite's set-up does it through the static s_classes and its tear-down takes
// it back.
class CoordinationModelTest : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base suite comes up first and the two classes are added on top of it; the tear-down
        // runs in the opposite order.
        CurveTest::SetUpTestSuite();
        s_classes.registerMissing({WzDbClass::AcDbNavisworksModelDef, WzDbClass::AcDbNavisworksModel});
    }
    static void TearDownTestSuite()
    {
        s_classes.unregister();
        CurveTest::TearDownTestSuite();
    }
    // A reference to a model of extents (1, 1, 0) - (3, 2, 5).
    WzDbNavisworksReferencePtr reference(bool visible = true)
    {
        // The link is an object id, not a pointer, so the definition needs its id before
        // setDefinitionId is called.
        const WzSmartPtr<WzDbNavisworksDefinition> pDef = make<WzDbNavisworksDefinition>();
        pDef->setExtents(WzGePoint3d(1.0, 1.0, 0.0), WzGePoint3d(3.0, 2.0, 5.0));
        pDef->setVisible(visible);
        const WzDbNavisworksReferencePtr p = make<WzDbNavisworksReference>();
        p->setDefinitionId(pDef->objectId());
        return p;
    }
    static std::vector<WzGePoint3d> drawn(WzDbNavisworksReference* p)
    {
        draw_test::RecordingWorldDraw wd;
        // True is expected for an empty drawing as well: the non-finite and the hidden case also
        // come through here.
        EXPECT_TRUE(p->worldDraw(&wd));
        EXPECT_LE(wd.geometry_.polygons.size(), 1u);
        // The check for an empty list guards the index 0 and turns "no polygon" into an empty
        // result.
        return wd.geometry_.polygons.empty() ? std::vector<WzGePoint3d>() : wd.geometry_.polygons[0];
    }
    // The corners are expected in counter-clockwise order from the lower left, all at z = 0
    // although the model's extents reach up to z = 5.
    static void expectRectangle(const std::vector<WzGePoint3d>& got, double x0, double y0, double x1, double y1)
    {
        // A wrong length leaves this helper at once, which protects the indexing below; the
        // calling test goes on.
        ASSERT_EQ(got.size(), 4u);
        const WzGePoint3d want[] = {{x0, y0, 0.0}, {x1, y0, 0.0}, {x1, y1, 0.0}, {x0, y1, 0.0}};
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(got[std::size_t(i)].isEqualTo(want[i], WzGeTolerance(1e-12, 1e-12))) << i;
    }
    static common_data_test::SuiteClasses s_classes;
};
common_data_test::SuiteClasses CoordinationModelTest::s_classes;

TEST_F(CoordinationModelTest, ReferenceDrawsTheRectangleAroundThePlacedExtents)
{
    const WzDbNavisworksReferencePtr p = reference();
    // The factor scales (1, 1) - (3, 2) to (2, 2) - (6, 4).
    p->setUnitsFactor(2.0);
    expectRectangle(drawn(p.get()), 2.0, 2.0, 6.0, 4.0);

    // Turned by 45 degrees: the axis-aligned box around the turned extents.
    p->setUnitsFactor(1.0);
    p->setTransform(WzGeMatrix3d::rotation(kPi / 4.0, WzGeVector3d::kZAxis));
    // The sine and the cosine of 45 degrees are equal, so one factor serves both. The box becomes
    // about (-0.707, 1.414) - (1.414, 3.536), and each bound comes from a different corner:
    // turning just the two stored corners would miss the least and the greatest x.
    const double s = std::sqrt(0.5);
    // Corners (1,1), (3,1), (3,2), (1,2) turned: x = (x - y) s, y = (x + y) s.
    expectRectangle(drawn(p.get()), (1.0 - 2.0) * s, (1.0 + 1.0) * s, (3.0 - 1.0) * s, (3.0 + 2.0) * s);

    // A placement that is not finite draws nothing; nor does a hidden model.
    WzGeMatrix3d bad;
    // This entry is the x translation; a single infinite value in an otherwise plain matrix must
    // be enough to stop the drawing.
    bad.entry[0][3] = std::numeric_limits<double>::infinity();
    p->setTransform(bad);
    EXPECT_TRUE(drawn(p.get()).empty());
    // A new reference is needed, because p still has the bad matrix and would draw nothing
    // whatever its model's visibility.
    const WzDbNavisworksReferencePtr hidden = reference(false);
    EXPECT_TRUE(drawn(hidden.get()).empty());
}

TEST_F(CoordinationModelTest, TransformMultipliesOnTheRightAndLeavesTheExtendedData)
{
    const WzDbNavisworksReferencePtr p = reference();
    const WzGeMatrix3d r = WzGeMatrix3d::rotation(0.7, WzGeVector3d(1.0, 2.0, 3.0).normal());
    const WzGeMatrix3d t = WzGeMatrix3d::translation(WzGeVector3d(4.0, -1.0, 2.5));
    p->setTransform(r);
    ASSERT_EQ(p->transformBy(t), eOk);
    // A rotation and a translation do not commute: r * t turns the offset (4, -1, 2.5), while t *
    // r would leave it as it is. The comparison therefore notices a product taken in the wrong
    // order.
    const WzGeMatrix3d want = r * t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(p->transform().entry[i][j], want.entry[i][j], 1e-12);
}

TEST_F(CoordinationModelTest, DxfGroupsOutOfTheirOrderMakeAProxy)
{
    const WzSmartPtr<WzDbNavisworksDefinition> pDef = make<WzDbNavisworksDefinition>();
    // Both texts start with this valid part, so they differ just in what follows group 70.
    const std::string head = "100\nAcDbNavisworksModelDef\n70\n3\n";
    EXPECT_EQ(readDxfText(pDef.get(), head + "290\n0\n1\nm.nwd\n", 23, m_pDb.get()), eMakeMeProxy);
    EXPECT_TRUE(pDef->sourceFileName().isEmpty()); // read up to group 70 only
    // The same object is read again after the refusal. Group 290 occurs twice here, with the
    // values 0 and 1, so it can be told apart by its place alone; mixing the two up would turn the
    // visibility round.
    EXPECT_EQ(readDxfText(pDef.get(), head + "1\nm.nwd\n290\n0\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n290\n1\n",
                          23, m_pDb.get()),
              eOk);
    EXPECT_EQ(pDef->sourceFileName(), WzString(u"m.nwd"));
    EXPECT_FALSE(pDef->isVisible());
    WzGePoint3d lo, hi;
    pDef->extents(lo, hi);
    EXPECT_TRUE(hi.isEqualTo(WzGePoint3d(4.0, 5.0, 6.0)));

    const WzDbNavisworksReferencePtr p = make<WzDbNavisworksReference>();
    std::string groups = "100\nAcDbEntity\n8\n0\n100\nAcDbNavisworksModel\n70\n0\n340\n0\n";
    // The indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, which gets 2.0; the other
    // twelve values are 0.
    for (int i = 0; i < 16; ++i) groups += "40\n" + std::to_string(i % 5 == 0 ? 2.0 : 0.0) + "\n";
    // The seventeenth group 40 has the same code as the matrix values and becomes the units factor
    // purely by coming after them.
    EXPECT_EQ(readDxf(p.get(), groups + "40\n3.0\n"), eOk);
    EXPECT_DOUBLE_EQ(p->unitsFactor(), 3.0);
    EXPECT_DOUBLE_EQ(p->transform().entry[1][1], 2.0);
    // The matrix cut short by another group: a proxy.
    EXPECT_EQ(readDxf(p.get(), "100\nAcDbEntity\n8\n0\n100\nAcDbNavisworksModel\n70\n0\n340\n0\n40\n1.0\n10\n0\n"),
              eMakeMeProxy);
}
} // namespace coordination_model_test
