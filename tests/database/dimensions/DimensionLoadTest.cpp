// Every dimension of the real drawings reads completely, and each one read
// from DWG files the same groups as its DXF twin of the same handle (blocks
// compared by handle: reads renumber anonymous blocks).

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <filesystem>
#include <set>

#include "database/dimensions/WzDbDimension.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/registry/WzDbDrawingSummary.h"
#include "runtime/values/WzResBuf.h"

namespace dimension_load_test
{
// Tells whether a record name from the drawing summary is one of the dimension records; names of
// other classes give false and are passed over by the caller.
bool isDimensionRecord(const std::string& dxfName)
{
    return dxfName == "DIMENSION" || dxfName == "ARC_DIMENSION" || dxfName == "LARGE_RADIAL_DIMENSION";
}

// Offers the two tests one way to look at a dimension: as the list of groups it writes, so two
// dimensions can be compared without a getter for each property.
class DimensionLoadTest : public DwgLoadFixture
{
protected:
    // The dimension groups (from the shared subclass marker on) as the
    // dimension writes them, block names replaced by the block's handle.
    static std::vector<WzResBufPtr> dimensionGroups(WzDbDimension* pDim, std::set<int>& skipped)
    {
        // The dimension writes itself into a filer that collects the groups in memory. The filer
        // is given the dimension's database before the writing starts.
        WzDxfGroupFiler filer;
        filer.setDatabase(pDim->database());
        pDim->writeDxfFields(&filer);
        std::vector<WzResBufPtr> out;
        bool inDimension = false;
        for (const WzResBufPtr& p : filer.groups())
        {
            // The flag is raised before the next line tests it, so the marker itself is part of
            // the result. It is never lowered, so the groups of the specific kind, which follow
            // under their own markers, are kept as well.
            if (p->typeCode() == 100 && p->stringValue() == WzString(u"AcDbDimension")) inDimension = true;
            if (!inDimension || skipped.count(p->typeCode())) continue;
            out.push_back(p);
        }
        return out;
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(DimensionLoadTest);

TEST_F(DimensionLoadTest, EveryDimensionOfTheDrawingsReadsCompletely)
{
    // The skip leaves the test at once, so a checkout without the drawings does not fail on the
    // file count at the end.
    if (!std::filesystem::exists(std::filesystem::path(testdata()) / "drawings")) GTEST_SKIP() << "no test data";
    std::size_t files = 0;
    for (const std::string& path : allDrawings())
    {
        const WzDbDatabasePtr pDb = sharedRead(path);
        // A drawing that gives no database is passed over and not counted.
        if (!pDb) continue;
        ++files;
        const WzDbDrawingSummary summary = summarizeDrawing(pDb.get());
        // Only dimension records are held against the drawing. Other classes listed as incomplete
        // do not fail this test.
        for (const auto& [name, count] : summary.m_incompleteByClass)
            EXPECT_FALSE(isDimensionRecord(name)) << path << ": " << count << " " << name << " read short";
    }
    // At least 21 drawings must have been read, so an empty or mostly unreadable list cannot pass
    // for success.
    EXPECT_GT(files, 20u);
}

TEST_F(DimensionLoadTest, EachDimensionMatchesItsDxfTwinByHandle)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testdata()) / "drawings";
    if (!fs::exists(root)) GTEST_SKIP() << "no " << root;
    const char* const twins[] = {"example_2000", "example_2004", "example_2007", "example_2010", "example_2013",
                                 "example_2018", "2000/TS1",     "2013/gh109_1"};
    for (const char* twin : twins)
    {
        const fs::path dwg = root / (std::string(twin) + ".dwg");
        const fs::path dxf = root / (std::string(twin) + ".dxf");
        // A pair counts only if both files exist; a missing half skips the pair without failing.
        if (!fs::exists(dwg) || !fs::exists(dxf)) continue;
        const WzDbDatabasePtr pDwg = sharedRead(dwg.string());
        const WzDbDatabasePtr pDxf = sharedRead(dxf.string());
        ASSERT_TRUE(pDwg && pDxf) << twin;
        std::size_t compared = 0;
        // The seed is the next handle to be given out, so the handles in use lie below it. With a
        // seed of 768 the loop tries 1 to 767. Zero is left out as the null handle, and the fixed
        // bound keeps a huge seed from making the loop endless in practice.
        const std::uint64_t seed = std::uint64_t(pDwg->handleSeed());
        for (std::uint64_t h = 1; h < seed && h < 2000000; ++h)
        {
            WzDbObjectPtr pOurs, pTheirs;
            // Many handles in the range name nothing that opens, and such gaps are simply stepped
            // over. For a dimension found here, though, a twin that does not open ends the test.
            if (pDwg->getObjectId(false, WzDbHandle(h)).openObject(pOurs, WzDb::kForRead, false) != eOk) continue;
            auto* pDim = dynamic_cast<WzDbDimension*>(pOurs.get());
            if (!pDim) continue;
            const std::string where = std::string(twin) + " " + std::to_string(h);
            ASSERT_EQ(pDxf->getObjectId(false, WzDbHandle(h)).openObject(pTheirs, WzDb::kForRead, false), eOk) << where;
            auto* pTwin = dynamic_cast<WzDbDimension*>(pTheirs.get());
            ASSERT_TRUE(pTwin) << where;
            EXPECT_EQ(wztest::narrow(pDim->dynamicClass()->className()),
                      wztest::narrow(pTwin->dynamicClass()->className()))
                << where;
            // The same block record, by handle; both have one.
            ASSERT_FALSE(pDim->dimBlockId().isNull()) << where;
            ASSERT_FALSE(pTwin->dimBlockId().isNull()) << where;
            // Handles are compared because the ids belong to two databases, and because the names
            // of anonymous blocks may differ between the reads.
            EXPECT_EQ(pDim->dimBlockId().handleRef().value(), pTwin->dimBlockId().handleRef().value()) << where;
            EXPECT_EQ(pDim->dimensionStyle().handleRef().value(), pTwin->dimensionStyle().handleRef().value())
                << where;
            // Every other group alike; the text is compared as stored.
            std::set<int> skipped = {2};
            // Group 2, the block's name, is left out since the block was just compared by handle.
            // The style's name in group 3 stays in.
            const std::vector<WzResBufPtr> ours = dimensionGroups(pDim, skipped);
            const std::vector<WzResBufPtr> theirs = dimensionGroups(pTwin, skipped);
            // The loop walks both lists with one index, so a difference in length has to stop the
            // test first.
            ASSERT_EQ(ours.size(), theirs.size()) << where;
            for (std::size_t i = 0; i < ours.size(); ++i)
            {
                const int code = ours[i]->typeCode();
                // Order counts too: the two lists must hold the same code at each place. The code
                // then decides how the values are compared, and a code outside the branches below
                // is checked by its place alone.
                ASSERT_EQ(code, theirs[i]->typeCode()) << where << " #" << i;
                // A point is held whole in one group, so these ranges are compared as points or
                // directions and not number by number.
                if ((code >= 10 && code < 40) || (code >= 210 && code < 240))
                {
                    const WzGePoint3d a = ours[i]->point3dValue<WzGePoint3d>();
                    const WzGePoint3d b = theirs[i]->point3dValue<WzGePoint3d>();
                    // The tolerance grows with the distance from the origin but is never below
                    // 1e-8. A point 500000 away may differ by 0.005, one at the origin by
                    // 0.00000001.
                    EXPECT_LE(a.distanceTo(b), 1e-8 * std::max(1.0, WzGePoint3d::kOrigin.distanceTo(b)))
                        << where << " group " << code;
                }
                else if (code >= 40 && code < 60)
                {
                    // The same rule for single numbers, scaled by the twin's value: 2500 allows a
                    // difference of 0.000025.
                    EXPECT_NEAR(ours[i]->doubleValue(), theirs[i]->doubleValue(),
                                1e-8 * std::max(1.0, std::fabs(theirs[i]->doubleValue())))
                        << where << " group " << code;
                }
                else if (code >= 70 && code < 80)
                {
                    EXPECT_EQ(ours[i]->int16Value(), theirs[i]->int16Value()) << where << " group " << code;
                }
                else if (code == 1 || code == 3 || code == 100)
                {
                    EXPECT_EQ(wztest::narrow(ours[i]->stringValue()), wztest::narrow(theirs[i]->stringValue()))
                        << where << " group " << code;
                }
            }
            ++compared;
        }
        // Each pair of drawings that was read must yield at least one dimension, or the loop above
        // would have compared nothing.
        EXPECT_GT(compared, 0u) << twin;
    }
}
} // namespace dimension_load_test
