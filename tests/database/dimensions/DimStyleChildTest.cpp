// The dimension variables of a new dimension: the child style of the
// current style by the dimension's class (identity, not kind), and each
// variable the child's where the drawing still holds the parent's value.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <limits>

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDimStyleChild.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/leaders/WzDbFcf.h"
#include "database/leaders/WzDbLeader.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace dim_style_child_test
{
class DimStyleChildTest : public DwgLoadFixture
{
protected:
    static WzSmartPtr<WzDbDimStyleTableRecord> newRecord()
    {
        const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject();
        return checkedCast<WzDbDimStyleTableRecord>(pNew.get());
    }
    // A new record of the drawing's dimension style table under the name.
    WzDbObjectId addStyle(WzDbDatabase* pDb, const char16_t* name)
    {
        const WzSmartPtr<WzDbDimStyleTableRecord> p = newRecord();
        p->setName(WzString(name));
        // Valid records and styles to start from: the drawing's values.
        pDb->getDimstyleData(p.get());
        const WzDbObjectPtr pTable = pDb->dimStyleTableId().openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
    }
};

TEST_F(DimStyleChildTest, SuffixesGoByClassIdentity)
{
    struct Case
    {
        WzRxClass* pClass;
        const char16_t* suffix;
    } cases[] = {
        {WzDbRotatedDimension::desc(), u"$0"},     {WzDbAlignedDimension::desc(), u"$0"},
        {WzDbArcDimension::desc(), u"$0"},         {WzDb2LineAngularDimension::desc(), u"$2"},
        {WzDbDiametricDimension::desc(), u"$3"},   {WzDbRadialDimensionLarge::desc(), u"$4"},
        {WzDbOrdinateDimension::desc(), u"$6"},    {WzDbLeader::desc(), u"$7"},
        {WzDbFcf::desc(), u"$7"},                  {WzDbDimension::desc(), nullptr},
        {WzDbEntity::desc(), nullptr},             {nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pClass ? wztest::narrow(c.pClass->className()) : std::string("null"));
        const char16_t* got = dimStyleChildSuffix(c.pClass);
        if (!c.suffix)
        {
            EXPECT_EQ(got, nullptr);
        }
        else
            EXPECT_EQ(WzString(got ? got : u"-"), WzString(c.suffix));
    }
}

TEST_F(DimStyleChildTest, ChildValuesStandWhereTheDrawingHoldsTheParents)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId standard = pDb->getDIMSTYLE();
    ASSERT_FALSE(standard.isNull());
    const WzDbObjectId linear = addStyle(pDb.get(), u"Standard$0");
    const WzDbObjectId leader = addStyle(pDb.get(), u"Standard$7");
    const double parentGap = checkedCast<WzDbDimStyleTableRecord>(standard.openOrThrow().get())->dimgap();
    const double parentTxt = checkedCast<WzDbDimStyleTableRecord>(standard.openOrThrow().get())->dimtxt();
    {
        const auto pChild = checkedCast<WzDbDimStyleTableRecord>(linear.openOrThrow(WzDb::kForWrite).get());
        pChild->setDIMASZ(0.75);
        pChild->setDIMTXT(0.9);
        pChild->setDIMGAP(0.4);
        pChild->setDIMSCALE(3.0);
    }
    // The drawing differs from the parent in DIMTXT, and in DIMGAP by the
    // last bit only; DIMASZ and DIMSCALE it holds at the parent's values.
    pDb->setDIMTXT(parentTxt * 2.0);
    const double gap = std::nextafter(parentGap, 1.0);
    pDb->setDIMGAP(gap);
    const double drawingAsz = pDb->dimasz();
    const double drawingScale = pDb->dimscale();

    WzDbObjectId used;
    const auto pTarget = newRecord();
    ASSERT_EQ(getDimstyleChildData(pDb.get(), WzDbRotatedDimension::desc(), pTarget.get(), used), eOk);
    EXPECT_EQ(used, linear);
    EXPECT_EQ(pTarget->dimasz(), 0.75);
    EXPECT_EQ(pTarget->dimscale(), 3.0);
    EXPECT_EQ(pTarget->dimtxt(), parentTxt * 2.0);
    EXPECT_EQ(pTarget->dimgap(), gap);

    // The leader's child holds the parent's defaults: the drawing's values.
    const auto pForLeader = newRecord();
    ASSERT_EQ(getDimstyleChildData(pDb.get(), WzDbLeader::desc(), pForLeader.get(), used), eOk);
    EXPECT_EQ(used, leader);
    EXPECT_EQ(pForLeader->dimtxt(), parentTxt * 2.0);
    EXPECT_EQ(pForLeader->dimasz(), drawingAsz);

    // No child for the kind, or no suffix: the drawing's values and DIMSTYLE.
    for (WzRxClass* pClass : {WzDbDiametricDimension::desc(), WzDbDimension::desc()})
    {
        const auto pPlain = newRecord();
        ASSERT_EQ(getDimstyleChildData(pDb.get(), pClass, pPlain.get(), used), eOk);
        EXPECT_EQ(used, standard);
        EXPECT_EQ(pPlain->dimasz(), drawingAsz);
        EXPECT_EQ(pPlain->dimscale(), drawingScale);
        EXPECT_EQ(pPlain->dimgap(), gap);
    }
    EXPECT_TRUE(dimStyleChildId(pDb.get(), WzDbArcDimension::desc(), WzDbObjectId()).isNull());
    EXPECT_EQ(dimStyleChildId(pDb.get(), WzDbArcDimension::desc(), standard), linear);
}
} // namespace dim_style_child_test
