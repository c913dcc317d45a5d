// Plot settings, layouts and viewport entities of real drawings hold what
// their DXF twins say: every drawing read through the loader from its DWG
// and from its DXF, each LAYOUT, PLOTSETTINGS and VIEWPORT record compared
// group by group with the object of the same handle.

#include "../dwgload/DwgLoadFixture.h"
#include "../DwgDrawingFixture.h"

#include <cmath>
#include <functional>
#include <map>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"

namespace layout_twins_test
{
// The groups of one record by subclass ("" before the first marker).
struct TwinRecord
{
    std::string handle;
    std::map<std::string, std::multimap<int, std::string>> bySubclass;

    const std::multimap<int, std::string>& sub(const std::string& name) const
    {
        static const std::multimap<int, std::string> kNone;
        const auto it = bySubclass.find(name);
        return it == bySubclass.end() ? kNone : it->second;
    }
};

std::vector<TwinRecord> twinRecordsOf(const std::string& path, const std::string& kind)
{
    const auto pairs = wztest::readDxfPairs(path);
    std::vector<TwinRecord> out;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    {
        if (pairs[i].first != 0 || pairs[i].second != kind) continue;
        TwinRecord r;
        std::string sub;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            if (pairs[j].first == 100)
            {
                sub = pairs[j].second;
                continue;
            }
            if (pairs[j].first == 5 && r.handle.empty()) r.handle = pairs[j].second;
            r.bySubclass[sub].emplace(pairs[j]);
        }
        out.push_back(std::move(r));
    }
    return out;
}

double groupNumber(const std::multimap<int, std::string>& g, int code)
{
    const auto it = g.find(code);
    return it == g.end() ? std::nan("") : std::stod(it->second);
}

std::string groupText(const std::multimap<int, std::string>& g, int code)
{
    const auto it = g.find(code);
    if (it == g.end()) return std::string();
    std::string s = it->second;
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

void expectNumbers(const std::multimap<int, std::string>& g,
                   const std::vector<std::pair<int, std::function<double()>>>& checks, int* pCompared = nullptr)
{
    for (const auto& [code, value] : checks)
    {
        if (!g.count(code)) continue;
        const double want = groupNumber(g, code), got = value();
        EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << "group " << code;
        if (pCompared) ++*pCompared;
    }
}

WzDbObjectId idOfHandle(WzDbDatabase* pDb, const std::string& hex)
{
    return pDb->getObjectId(false, WzDbHandle(std::stoull(hex, nullptr, 16)));
}

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

void expectPlotSettings(const WzDbPlotSettings* p, const std::multimap<int, std::string>& g)
{
    EXPECT_EQ(wztest::narrow(p->pageSetupName()), groupText(g, 1));
    EXPECT_EQ(wztest::narrow(p->mediaName()), groupText(g, 4));
    const std::string device = groupText(g, 2);
    EXPECT_EQ(wztest::narrow(p->plotDeviceName()), device == "none_device" ? std::string("None") : device);
    EXPECT_EQ(wztest::narrow(p->styleSheet()), groupText(g, 7));
    double l, b, r, t, w, h, ox, oy, wx0, wy0, wx1, wy1, num, den, ix, iy;
    p->paperMargins(l, b, r, t);
    p->paperSize(w, h);
    p->plotOffset(ox, oy);
    p->plotWindow(wx0, wy0, wx1, wy1);
    p->customScale(num, den);
    p->imageOrigin(ix, iy);
    expectNumbers(g, {{40, [&] { return l; }},
                      {41, [&] { return b; }},
                      {42, [&] { return r; }},
                      {43, [&] { return t; }},
                      {44, [&] { return w; }},
                      {45, [&] { return h; }},
                      {46, [&] { return ox; }},
                      {47, [&] { return oy; }},
                      {48, [&] { return wx0; }},
                      {49, [&] { return wy0; }},
                      {140, [&] { return wx1; }},
                      {141, [&] { return wy1; }},
                      {142, [&] { return num; }},
                      {143, [&] { return den; }},
                      {70, [&] { return double(p->plotFlags()); }},
                      {72, [&] { return double(p->paperUnits()); }},
                      {73, [&] { return double(p->paperRotation()); }},
                      {74, [&] { return double(p->plotAreaType()); }},
                      {75, [&] { return double(p->standardScaleType()); }},
                      {76, [&] { return double(p->shadePlotMode()); }},
                      {77, [&] { return double(p->shadePlotResLevel()); }},
                      {78, [&] { return double(p->shadePlotCustomDpi()); }},
                      {147, [&] { return p->standardScaleFactor(); }},
                      {148, [&] { return ix; }},
                      {149, [&] { return iy; }}});
}

void expectLayout(const WzDbLayout* p, const std::multimap<int, std::string>& g, WzDbDatabase* pDb)
{
    EXPECT_EQ(wztest::narrow(p->layoutName()), groupText(g, 1));
    expectNumbers(g, {{70, [&] { return double(p->layoutFlags()); }},
                      {71, [&] { return double(p->tabOrder()); }},
                      {10, [&] { return p->limitsMin().x; }},
                      {20, [&] { return p->limitsMin().y; }},
                      {11, [&] { return p->limitsMax().x; }},
                      {21, [&] { return p->limitsMax().y; }},
                      {12, [&] { return p->insertionBase().x; }},
                      {14, [&] { return p->extentsMin().x; }},
                      {24, [&] { return p->extentsMin().y; }},
                      {34, [&] { return p->extentsMin().z; }},
                      {15, [&] { return p->extentsMax().x; }},
                      {25, [&] { return p->extentsMax().y; }},
                      {35, [&] { return p->extentsMax().z; }},
                      {146, [&] { return p->ucs().m_elevation; }},
                      {16, [&] { return p->ucs().m_ucsXAxis.x; }},
                      {27, [&] { return p->ucs().m_ucsYAxis.y; }},
                      {76, [&] { return double(p->ucs().m_orthographicUcsType); }}});
    EXPECT_EQ(p->blockTableRecordId(), idOfHandle(pDb, groupText(g, 330)));
}

struct LoadedTwin
{
    std::string name;
    std::string path;
};

// Every example drawing read from its DWG and from its DXF.
std::vector<LoadedTwin> exampleInputs()
{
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
        WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + input.path);
        ASSERT_TRUE(pDb);
        for (const TwinRecord& r : twinRecordsOf(base + ".dxf", "LAYOUT"))
        {
            SCOPED_TRACE(r.handle);
            const WzDbObjectPtr pObject = idOfHandle(pDb.get(), r.handle).open(WzDb::kForRead);
            const auto* pLayout = dynamic_cast<const WzDbLayout*>(pObject.get());
            ASSERT_TRUE(pLayout);
            expectPlotSettings(pLayout, r.sub("AcDbPlotSettings"));
            expectLayout(pLayout, r.sub("AcDbLayout"), pDb.get());
            // The block points back at its layout.
            const WzDbObjectPtr pBlockObject = pLayout->blockTableRecordId().open(WzDb::kForRead);
            const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
            ASSERT_TRUE(pBlock);
            EXPECT_EQ(pBlock->getLayoutId(), pLayout->objectId());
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
    EXPECT_GE(layouts, 2 * (6 * 3 + 3 + 3 + 8));
    EXPECT_GE(plotSettings, 2);
}

TEST_F(DwgLoadFixture, ViewportsMatchTheirTwins)
{
    int viewports = 0, numbered = 0;
    std::vector<LoadedTwin> inputs = exampleInputs();
    for (const char* name : {"example_r13", "example_r14"}) inputs.push_back({name, std::string(name) + ".dwg"});
    for (const LoadedTwin& input : inputs)
    {
        SCOPED_TRACE(input.path);
        const std::string base = testdata() + "/drawings/" + input.name;
        WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + input.path);
        ASSERT_TRUE(pDb);
        const bool r14Dwg = input.path.find("_r1") != std::string::npos;
        for (const TwinRecord& r : twinRecordsOf(base + ".dxf", "VIEWPORT"))
        {
            SCOPED_TRACE(r.handle);
            const WzDbObjectPtr pObject = idOfHandle(pDb.get(), r.handle).open(WzDb::kForRead);
            const auto* p = dynamic_cast<const WzDbViewport*>(pObject.get());
            ASSERT_TRUE(p);
            const auto& g = r.sub("AcDbViewport");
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
            if (g.count(348))
            {
                EXPECT_EQ(p->visualStyle(), idOfHandle(pDb.get(), groupText(g, 348)));
            }
            ++viewports;
        }
    }
    EXPECT_GE(viewports, 2 * (6 * 2 + 2 + 4 + 7));
    EXPECT_GE(numbered, 2 * (6 + 2 + 2 + 1) + 2);
}
} // namespace layout_twins_test
