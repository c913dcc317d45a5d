// The DXF groups of rays and construction lines: a construction line takes
// the entity's common groups inside its subclass, a ray passes over them;
// files before 2000 get no groups of either.

#include <gtest/gtest.h>

#include "CurveFixture.h"
#include "database/curves/WzDbRay.h"

namespace ray_dxf_test
{
using curve_test::CurveTest;

class RayDxfTest : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        s_classes.registerMissing({WzDbClass::AcDbRay, WzDbClass::AcDbXline});
    }
    static void TearDownTestSuite()
    {
        s_classes.unregister();
        CurveTest::TearDownTestSuite();
    }
    static inline common_data_test::SuiteClasses s_classes;
};

TEST_F(RayDxfTest, ColourInsideTheSubclassCountsOnlyForConstructionLines)
{
    struct Case
    {
        const char* name;
        bool xline;
        std::uint16_t colour;  // after the read
    };
    const Case cases[] = {{"construction line", true, 3}, {"ray", false, 256}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzDbEntityPtr p = c.xline ? WzDbEntityPtr(make<WzDbXline>()) : WzDbEntityPtr(make<WzDbRay>());
        p->setColorIndex(256);
        const std::string groups = std::string("100\nAcDbEntity\n8\n0\n100\n") + (c.xline ? "AcDbXline" : "AcDbRay") +
                                   "\n10\n1\n20\n2\n30\n3\n62\n3\n11\n0\n21\n0\n31\n2\n";
        ASSERT_EQ(readDxf(p.get(), groups), eOk);
        EXPECT_EQ(p->colorIndex(), c.colour);
        const auto* pLine = static_cast<WzDbInfiniteLine*>(p.get());
        EXPECT_EQ(pLine->basePoint(), WzGePoint3d(1, 2, 3));
        EXPECT_EQ(pLine->unitDir(), WzGeVector3d(0, 0, 1));
        // R14 files have no infinite lines: nothing is written, 2000 writes the groups.
        EXPECT_TRUE(groupValues(writtenDxf(p.get(), 21, false), 10).empty());
        EXPECT_EQ(groupValues(writtenDxf(p.get(), 23, false), 10).size(), 1u);
    }
}
} // namespace ray_dxf_test
