// Plot settings, layouts and viewport entities of real drawings hold what
// their DXF twins say: every drawing read through the loader from its DWG
// and from its DXF, each LAYOUT, PLOTSETTINGS and VIEWPORT record compared
// group by group with the object of the same handle.

#include "fileio/DwgLoadFixture.h"
#include "../DwgDrawingFixture.h"
#include "LayoutTwinRecords.h"

#include <cmath>
#include <functional>
#include <map>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"

namespace layout_twins_test
{
// name is the path without its extension, shared by the two files of a pair, and path is the file
// that gets loaded. For name "2013/gh109_1" the paths are "2013/gh109_1.dwg" and
// "2013/gh109_1.dxf", and both are checked against the one "2013/gh109_1.dxf".
struct LoadedTwin
{
    std::string name;
    std::string path;
};

// Every example drawing read from its DWG and from its DXF.
std::vector<LoadedTwin> exampleInputs()
{
    // Nine names with two extensions each give 18 inputs. The bounds at the end of both tests
    // carry a factor of 2 for this doubling, so a drawing added here should raise them.
    std::vector<LoadedTwin> out;
    for (const char* name : {"example_2000", "example_2004", "example_2007", "example_2010", "example_2013",
                             "example_2018", "2013/gh109_1", "2004/material", "2000/PolyLine2D"})
        for (const char* ext : {".dwg", ".dxf"})
            out.push_back({std::string(name), std::string(name) + ext});
    return out;
}

TEST_F(DwgLoadFixture, LayoutsAndPlotSettingsMatchTheirTwins)
{
    int layouts = 0, plotSettings = 0;
    for (const LoadedTwin& input : exampleInputs())
    {
        SCOPED_TRACE(input.path);
        const std::string base = testdata() + "/drawings/" + input.name;
        WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + input.path);
        ASSERT_TRUE(pDb);
        // The expected records come from the DXF text in both passes. For a ".dwg" input this
        // compares across the formats, and for a ".dxf" input it checks the loaded database
        // against the very file it was read from.
        for (const TwinRecord& r : twinRecordsOf(base + ".dxf", "LAYOUT"))
        {
            SCOPED_TRACE(r.handle);
            const WzDbObjectPtr pObject = idOfHandle(pDb.get(), r.handle).open(WzDb::kForRead);
            // pLayout is a plain pointer into the object that pObject holds open, so pObject has
            // to stay in scope for as long as pLayout is used. The same holds for pBlock and
            // pBlockObject below.
            const auto* pLayout = dynamic_cast<const WzDbLayout*>(pObject.get());
            ASSERT_TRUE(pLayout);
            expectPlotSettings(pLayout, r.sub("AcDbPlotSettings"));
            expectLayout(pLayout, r.sub("AcDbLayout"), pDb.get());
            // The block points back at its layout.
            const WzDbObjectPtr pBlockObject = pLayout->blockTableRecordId().open(WzDb::kForRead);
            const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
            ASSERT_TRUE(pBlock);
            EXPECT_EQ(pBlock->getLayoutId(), pLayout->objectId());
            // Compared as two booleans, so it fails both for a layout named "Model" that is not
            // the model space one and for a model space layout with another name.
            EXPECT_EQ(pLayout->isModelSpaceLayout(), wztest::narrow(pLayout->layoutName()) == "Model");
            ++layouts;
        }
        for (const TwinRecord& r : twinRecordsOf(base + ".dxf", "PLOTSETTINGS"))
        {
            const WzDbObjectPtr pObject = idOfHandle(pDb.get(), r.handle).open(WzDb::kForRead);
            const auto* pSettings = dynamic_cast<const WzDbPlotSettings*>(pObject.get());
            ASSERT_TRUE(pSettings);
            expectPlotSettings(pSettings, r.sub("AcDbPlotSettings"));
            ++plotSettings;
        }
    }
    // The bounds keep the test from passing when no records were found and the loops did nothing.
    // Here it is 2 * (18 + 3 + 3 + 8) = 64 layouts, with the 2 for the two formats.
    EXPECT_GE(layouts, 2 * (6 * 3 + 3 + 3 + 8));
    EXPECT_GE(plotSettings, 2);
}

TEST_F(DwgLoadFixture, ViewportsMatchTheirTwins)
{
    int viewports = 0, numbered = 0;
    std::vector<LoadedTwin> inputs = exampleInputs();
    // These two are loaded from their DWG only, although their expected records still come from
    // the DXF beside it. They are added to the local copy, so the other test does not see them.
    for (const char* name : {"example_r13", "example_r14"}) inputs.push_back({name, std::string(name) + ".dwg"});
    for (const LoadedTwin& input : inputs)
    {
        SCOPED_TRACE(input.path);
        const std::string base = testdata() + "/drawings/" + input.name;
        WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + input.path);
        ASSERT_TRUE(pDb);
        // "_r1" occurs in both "example_r13.dwg" and "example_r14.dwg" and in no other input path,
        // so the flag covers both releases.
        const bool r14Dwg = input.path.find("_r1") != std::string::npos;
        for (const TwinRecord& r : twinRecordsOf(base + ".dxf", "VIEWPORT"))
        {
            SCOPED_TRACE(r.handle);
            const WzDbObjectPtr pObject = idOfHandle(pDb.get(), r.handle).open(WzDb::kForRead);
            const auto* p = dynamic_cast<const WzDbViewport*>(pObject.get());
            ASSERT_TRUE(p);
            const auto& g = r.sub("AcDbViewport");
            // Each entry pairs a group code with a getter for the matching value. The getters
            // capture p by reference, so they may only run while pObject is open.
            expectNumbers(g, {{10, [&] { return p->centerPoint().x; }},
                              {20, [&] { return p->centerPoint().y; }},
                              {40, [&] { return p->width(); }},
                              {41, [&] { return p->height(); }}});
            // Numbers and activity ranks of the current paper layout; the
            // saving application leaves those of a layout never shown in
            // its session at 0.
            if (p->ownerId() == pDb->paperSpaceBlockId())
            {
                expectNumbers(g, {{69, [&] { return double(p->number()); }},
                                  {68, [&] { return double(viewportStatusInLayout(p)); }}});
                ++numbered;
            }
            // Older files keep the view in data the twin does not show.
            if (r14Dwg) continue;
            // One table serves every kind of value: flags become 1.0 or 0.0, integers are widened
            // to double, and the two angles are multiplied by kDegrees to match the degrees in the
            // twin. Vectors are mostly sampled by one coordinate, such as x for group 13 and y for
            // group 25.
            expectNumbers(g, {{12, [&] { return p->viewCenter().x; }},
                              {22, [&] { return p->viewCenter().y; }},
                              {13, [&] { return p->snapBasePoint().x; }},
                              {14, [&] { return p->snapIncrement().x; }},
                              {25, [&] { return p->gridIncrement().y; }},
                              {16, [&] { return p->viewDirection().x; }},
                              {36, [&] { return p->viewDirection().z; }},
                              {17, [&] { return p->viewTarget().x; }},
                              {42, [&] { return p->lensLength(); }},
                              {43, [&] { return p->frontClipDistance(); }},
                              {44, [&] { return p->backClipDistance(); }},
                              {45, [&] { return p->viewHeight(); }},
                              {50, [&] { return p->snapAngle() * kDegrees; }},
                              {51, [&] { return p->twistAngle() * kDegrees; }},
                              {72, [&] { return double(p->circleSides()); }},
                              {90, [&] { return double(p->statusFlags()); }},
                              {281, [&] { return double(p->renderMode()); }},
                              {71, [&] { return p->isUcsSavedWithViewport() ? 1.0 : 0.0; }},
                              {74, [&] { return p->hasGroup74Flag() ? 1.0 : 0.0; }},
                              {110, [&] { return p->ucsInfo().m_ucsOrigin.x; }},
                              {111, [&] { return p->ucsInfo().m_ucsXAxis.x; }},
                              {122, [&] { return p->ucsInfo().m_ucsYAxis.y; }},
                              {79, [&] { return double(p->ucsInfo().m_orthographicUcsType); }},
                              {146, [&] { return p->elevation(); }},
                              {170, [&] { return double(p->shadePlot()); }},
                              {61, [&] { return double(p->gridMajor()); }},
                              {292, [&] { return p->isDefaultLightingOn() ? 1.0 : 0.0; }},
                              {282, [&] { return double(p->defaultLightingType()); }},
                              {141, [&] { return p->brightness(); }},
                              {142, [&] { return p->contrast(); }}});
            // Group 348 holds a handle, not a number, so it is resolved in the loaded database and
            // compared as an object id. Records without the group are passed over.
            if (g.count(348))
            {
                EXPECT_EQ(p->visualStyle(), idOfHandle(pDb.get(), groupText(g, 348)));
            }
            ++viewports;
        }
    }
    // Viewports of the two older drawings leave the loop before they are counted, so the bound is
    // a plain doubling: 2 * (12 + 2 + 4 + 7) = 50.
    EXPECT_GE(viewports, 2 * (6 * 2 + 2 + 4 + 7));
    // This counter is raised before the older drawings are skipped. They come in one format only,
    // which is why their 2 stands outside the doubling: 2 * 11 + 2 = 24.
    EXPECT_GE(numbered, 2 * (6 + 2 + 2 + 1) + 2);
}
} // namespace layout_twins_test
