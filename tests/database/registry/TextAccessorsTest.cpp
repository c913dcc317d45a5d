// The elementary accessors of the single-line text entity.

#include <gtest/gtest.h>

#include <cmath>

#include "database/ObjectModelFixture.h"
#include "database/text/WzDbText.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "geometry/base/WzGeVector3d.h"

namespace text_accessors_test
{
// Radians in one degree. The cases are written in degrees, while setOblique and oblique work in
// radians.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

class TextAccessors : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base suite's set-up runs first and its tear-down last, so the two classes added here
        // are registered only while the base suite's own set-up stands.
        ObjectModelTest::SetUpTestSuite();
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbText}) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (WzDbClass::Id id : {WzDbClass::AcDbText, WzDbClass::AcDbEntity}) wzDbUnregisterClass(id);
        ObjectModelTest::TearDownTestSuite();
    }
    WzDbObjectId addText()
    {
        const WzDbTextPtr p = checkedCast<WzDbText>(wzDbCreate_AcDbText().get());
        return m_pDb->addObject(p.get());
    }
};

TEST_F(TextAccessors, ObliquingAngles)
{
    struct Case
    {
        double degrees;
        bool accepted;
        // Read only for accepted angles, in degrees after whole turns are taken off.
        double stored;
    };
    // Whole turns are removed before the limit of 85 degrees either way is applied: 390 - 360 =
    // 30, 300 - 360 = -60 and -445 + 360 = -85 pass, while 270 becomes -90 and fails, as do 86 and
    // 180.
    const Case cases[] = {{86, false, 0}, {390, true, 30}, {300, true, -60}, {180, false, 0}, {270, false, 0},
                          {-85, true, -85}, {85, true, 85}, {-445, true, -85}, {NAN, false, 0}};
    for (const Case& c : cases)
    {
        const WzDbObjectId id = addText();
        const WzDbTextPtr p = checkedCast<WzDbText>(id.openOrThrow(WzDb::kForWrite).get());
        // Clears the flag, so that isModified below tells of setOblique alone.
        WzDbObjectImpl::getImpl(p.get())->setModified(false);
        if (!c.accepted)
        {
            EXPECT_EQ(thrownCode([&] { p->setOblique(c.degrees * kDegree); }), eInvalidInput) << c.degrees;
            EXPECT_FALSE(p->isModified()) << c.degrees;
            // A refused angle leaves the 0 that a new text starts with.
            EXPECT_EQ(p->oblique(), 0.0);
            continue;
        }
        p->setOblique(c.degrees * kDegree);
        EXPECT_NEAR(p->oblique(), c.stored * kDegree, 1e-12) << c.degrees;
        EXPECT_TRUE(p->isModified());
    }
}

TEST_F(TextAccessors, NormalFlagsAndPlainValues)
{
    const WzDbObjectId id = addText();
    const WzDbTextPtr p = checkedCast<WzDbText>(id.openOrThrow(WzDb::kForWrite).get());
    // The vector has length 5, so the stored unit normal is (0, 0.6, 0.8).
    p->setNormal(WzGeVector3d(0.0, 3.0, 4.0));
    EXPECT_NEAR(p->normal().y, 0.6, 1e-15);
    EXPECT_NEAR(p->normal().z, 0.8, 1e-15);
    // Too short to give a direction: the call throws and the earlier normal stays.
    EXPECT_EQ(thrownCode([&] { p->setNormal(WzGeVector3d(1e-11, 0.0, 0.0)); }), eInvalidInput);
    EXPECT_NEAR(p->normal().z, 0.8, 1e-15);
    p->setMirroredInX(true);
    EXPECT_TRUE(p->isMirroredInX());
    EXPECT_FALSE(p->isMirroredInY());
    p->setMirroredInY(true);
    // The two mirror flags are independent, so clearing one must leave the other set.
    p->setMirroredInX(false);
    EXPECT_FALSE(p->isMirroredInX());
    EXPECT_TRUE(p->isMirroredInY());
    p->setWidthFactorRaw(-3.0);
    EXPECT_EQ(p->widthFactor(), -3.0);
    // A value above 127 must come back as it was, not as a negative number.
    p->setVerticalMode(200);
    EXPECT_EQ(p->verticalMode(), 200);
    p->setTextString(WzString(u"Hello"));
    EXPECT_EQ(p->textString(), WzString(u"Hello"));
    EXPECT_EQ(p->thickness(), 0.0);

    // A loose text takes the database of its style.
    const WzDbTextPtr pLoose = checkedCast<WzDbText>(wzDbCreate_AcDbText().get());
    EXPECT_EQ(pLoose->database(), nullptr);
    // The id belongs to a text, not to a style. It is stored as given, and the database is taken
    // from the id.
    pLoose->setTextStyle(id);
    EXPECT_EQ(pLoose->database(), m_pDb.get());
    EXPECT_EQ(pLoose->textStyle(), id);
}
} // namespace text_accessors_test
