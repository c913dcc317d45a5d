// The load-time conversion on real drawings: the angular dimensions of R13
// and R14 DWG files take their precision from DIMDEC and their angular zero
// suppression from DIMZIN, as the DXF twins (written by the application that
// made them) store them; the properties kept in extended data read alike
// from DWG and DXF.

#include "fileio/DwgLoadFixture.h"

#include <string>

#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "runtime/values/WzResBuf.h"

namespace dimension_load_drawings_test
{
// Reads a drawing as DWG and as DXF, pairs the dimensions of the two databases by handle and
// compares what each pair holds after loading. The DXF side serves as the expected result.
class DimensionLoadDrawingsTest : public DwgLoadFixture
{
protected:
    static std::map<std::uint64_t, WzDbObjectPtr> dimensionsOf(WzDbDatabase* pDb)
    {
        // The filter keeps every object whose class derives from the common dimension class,
        // whatever its kind. The map holds the opened objects, so plain pointers taken from it are
        // good only while the map lives.
        return objectsByHandle(pDb, [](const WzDbObject* p) { return dynamic_cast<const WzDbDimension*>(p) != nullptr; });
    }
};

TEST_F(DimensionLoadDrawingsTest, R14AngularDimensionsFromDwgTakeDimdecAsTheirPrecision)
{
    for (const char* name : {"example_r13", "example_r14"})
    {
        const WzDbDatabasePtr pDwg = read(testdata() + "/drawings/" + name + ".dwg");
        const WzDbDatabasePtr pDxf = read(testdata() + "/drawings/" + name + ".dxf");
        ASSERT_TRUE(pDwg && pDxf) << name;
        int angular = 0;
        // Kept in a variable of its own because the twins found below are iterators into it.
        const auto dxfDims = dimensionsOf(pDxf.get());
        for (const auto& [handle, pObject] : dimensionsOf(pDwg.get()))
        {
            const auto* pDim = dynamic_cast<const WzDbDimension*>(pObject.get());
            // No legacy DIMUNIT or DIMFIT pair is left.
            EXPECT_FALSE(getDimVarOverride(pDim, 270)) << name << " " << handle;
            EXPECT_FALSE(getDimVarOverride(pDim, 287)) << name << " " << handle;
            // The check on legacy pairs above covers every dimension; from here on only two-line
            // angular ones are compared.
            if (!dynamic_cast<const WzDb2LineAngularDimension*>(pDim)) continue;
            ++angular;
            // The override is fetched directly because getDimadec() would fall back on the style
            // and hide a conversion that had not run. The assert after it also guards the pointer
            // used next.
            const WzResBufPtr pAdec = getDimVarOverride(pDim, 179);
            ASSERT_TRUE(pAdec) << name << " " << handle;
            EXPECT_EQ(pAdec->int16Value(), pDim->getDimdec()) << name;
            const auto twin = dxfDims.find(handle);
            ASSERT_NE(twin, dxfDims.end()) << name << " " << handle;
            const auto* pTwin = dynamic_cast<const WzDbDimension*>(twin->second.get());
            // 179 is DIMADEC and 79 is DIMAZIN. First both sides must agree on whether the
            // override exists, then on its value; absent on both sides is a match too. The assert
            // makes it enough to test one pointer before reading both.
            for (const int code : {179, 79})
            {
                const WzResBufPtr pOurs = getDimVarOverride(pDim, code), pTheirs = getDimVarOverride(pTwin, code);
                ASSERT_EQ(bool(pOurs), bool(pTheirs)) << name << " " << code;
                if (pOurs)
                {
                    EXPECT_EQ(pOurs->int16Value(), pTheirs->int16Value()) << name << " " << code;
                }
            }
            // Beyond the overrides, the values in effect must agree, which includes those that
            // come from the style.
            EXPECT_EQ(pDim->getDimadec(), pTwin->getDimadec()) << name;
            EXPECT_EQ(pDim->getDimazin(), pTwin->getDimazin()) << name;
        }
        // Each drawing has one angular dimension. Without this count the test would pass if the
        // loop never met one.
        EXPECT_EQ(angular, 1) << name;
    }
}

TEST_F(DimensionLoadDrawingsTest, PropertiesKeptInExtendedDataMatchBetweenTwins)
{
    const WzDbDatabasePtr pDwg = read(testdata() + "/drawings/2000/TS1.dwg");
    const WzDbDatabasePtr pDxf = read(testdata() + "/drawings/2000/TS1.dxf");
    ASSERT_TRUE(pDwg && pDxf);
    const auto dxfDims = dimensionsOf(pDxf.get());
    // Counts the dimensions whose arc is on. A dimension without entries gives the same defaults
    // on both sides, so the comparisons alone could pass with no extended data read at all.
    int withArc = 0;
    for (const auto& [handle, pObject] : dimensionsOf(pDwg.get()))
    {
        const auto* pDim = dynamic_cast<const WzDbDimension*>(pObject.get());
        const auto twin = dxfDims.find(handle);
        // Each dimension of the DWG must have a partner of the same handle. The assert stops the
        // test before the iterator is used.
        ASSERT_NE(twin, dxfDims.end()) << handle;
        const auto* pTwin = dynamic_cast<const WzDbDimension*>(twin->second.get());
        EXPECT_EQ(pDim->radialExtArcOn(), pTwin->radialExtArcOn()) << handle;
        EXPECT_EQ(pDim->radialExtArcStartAngle(), pTwin->radialExtArcStartAngle()) << handle;
        EXPECT_EQ(pDim->getDimtaln(), pTwin->getDimtaln()) << handle;
        EXPECT_EQ(pDim->getDimjag(), pTwin->getDimjag()) << handle;
        EXPECT_EQ(pDim->inspection(), pTwin->inspection()) << handle;
        if (pDim->radialExtArcOn()) ++withArc;
    }
    // The radial and diametric dimensions carry their extension arc entry.
    EXPECT_EQ(withArc, 2);
}
} // namespace dimension_load_drawings_test
