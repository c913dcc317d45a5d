// The section geometry builder against a stand-in modeler: which cutting
// tool each section state builds (a plane section of two vertices none,
// the modeler cutting a clone instead), how a boundary section's tool is
// kept and widened for bodies beyond it, that a volume keeps its heights,
// and how the modeler's pieces are sorted (foreground hidden, the ray test
// for a tool that misses). The modeler's refusals pass through.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/DwgLoadFixture.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/sections/WzDbSectionSettings.h"
#include "database/sections/WzSectionGeometryBuilder.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/objects/WzRxDictionary.h"

namespace section_builder_test
{
struct Calls
{
    int sheets = 0, solids = 0, sections = 0, clonedCuts = 0;
    WzArray<WzGePoint3d> lastPoints;
    WzGeVector3d lastSweep;
    double lastHeight = 0.0;
    // What the stand-in's operations answer.
    WzResult booleanAnswer = eNotImplementedYet;
    int piecesPerBoolean = 0;
    WzResult sectionAnswer = eNotImplementedYet;
    bool rayHits = false;
};
Calls g_calls;

// A body that is a box: its model is the text of the box.
class BoxBody : public WzModelerGeometry
{
    WZ_RX_DECLARE_MEMBERS(BoxBody)

public:
    WzGePoint3d lo, hi;
    bool isTool = false;
    WzResult writeModel(WzStreamBuf* pStream, std::uint32_t, bool) override
    {
        char text[160];
        std::snprintf(text, sizeof text, "700 0 1 0\nbox %.17g %.17g %.17g %.17g %.17g %.17g\n", lo.x, lo.y, lo.z,
                      hi.x, hi.y, hi.z);
        pStream->writeBytes(text, std::uint32_t(std::strlen(text)));
        return eOk;
    }
    WzResult getExtents(WzGeExtents3d& extents) override
    {
        extents = WzGeExtents3d(lo, hi);
        return eOk;
    }
    WzResult booleanPieces(int, WzModelerGeometry*, std::vector<WzModelerGeometryPtr>& pieces) override
    {
        for (int i = 0; i < g_calls.piecesPerBoolean; ++i)
        {
            WzSmartPtr<BoxBody> p = WzRxObjectImpl<BoxBody>::createObject();
            pieces.push_back(WzModelerGeometryPtr(p.get()));
        }
        return g_calls.booleanAnswer;
    }
    WzResult rayTest(const WzGePoint3d&, const WzGeVector3d&, double, bool& hit) override
    {
        hit = g_calls.rayHits;
        return eOk;
    }
    WzResult explodePieces(std::vector<WzModelerGeometryPtr>& pieces) override
    {
        pieces.push_back(WzModelerGeometryPtr(this));
        return eOk;
    }
    WzResult buildSectionGeometry(WzSectionGeometryRequest& request, const WzDbEntity*, bool*) override
    {
        ++(isTool ? g_calls.sections : g_calls.clonedCuts);
        EXPECT_EQ(request.m_forceCut, !isTool && g_calls.booleanAnswer != eOk && g_calls.sheets > 0);
        return g_calls.sectionAnswer;
    }
};
WzRxObjectPtr newBoxBody() { return WzRxObjectImpl<BoxBody>::createObject(); }
WZ_RX_DEFINE_MEMBERS_CONS(BoxBody, WzModelerGeometry, &newBoxBody)

WzModelerGeometryPtr toolBody()
{
    WzSmartPtr<BoxBody> p = WzRxObjectImpl<BoxBody>::createObject();
    p->isTool = true;
    return WzModelerGeometryPtr(p.get());
}

class BoxCreator : public WzModelerGeometryCreator
{
    WZ_RX_DECLARE_MEMBERS(BoxCreator)

public:
    WzResult readBodiesFromStream(std::vector<WzModelerGeometryPtr>& bodies, WzStreamBuf* pStream, bool) override
    {
        std::string text(std::size_t(pStream->size()), '\0');
        pStream->rewind();
        if (!text.empty()) pStream->readBytes(text.data(), std::uint32_t(text.size()));
        WzSmartPtr<BoxBody> p = WzRxObjectImpl<BoxBody>::createObject();
        if (std::sscanf(text.c_str(), "700 0 1 0\nbox %lf %lf %lf %lf %lf %lf", &p->lo.x, &p->lo.y, &p->lo.z, &p->hi.x,
                        &p->hi.y, &p->hi.z) != 6)
            return eGeneralModelingFailure;
        bodies.push_back(WzModelerGeometryPtr(p.get()));
        return eOk;
    }
    WzResult writeBodiesToStream(const std::vector<WzModelerGeometryPtr>&, WzStreamBuf*, std::uint32_t, bool) override
    {
        return eNotImplementedYet;
    }
    WzModelerGeometryPtr newModelerBody() override { return WzModelerGeometryPtr(); }
    WzResult extrudedSheet(const WzArray<WzGePoint3d>& polyline, const WzGeVector3d& sweep,
                           WzModelerGeometryPtr& sheet) override
    {
        ++g_calls.sheets;
        g_calls.lastPoints = polyline;
        g_calls.lastSweep = sweep;
        sheet = toolBody();
        return eOk;
    }
    WzResult extrudedSolid(const WzArray<WzGePoint3d>& outline, double height, WzModelerGeometryPtr& solid) override
    {
        ++g_calls.solids;
        g_calls.lastPoints = outline;
        g_calls.lastHeight = height;
        solid = toolBody();
        return eOk;
    }
};
WzRxObjectPtr newBoxCreator() { return WzRxObjectImpl<BoxCreator>::createObject(); }
WZ_RX_DEFINE_MEMBERS_CONS(BoxCreator, WzModelerGeometryCreator, &newBoxCreator)

class SectionGeometryBuilderTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        BoxBody::rxInit();
        BoxCreator::rxInit();
        rxServiceDictionary()->putAt(WzString(wz::modelerapi::kCreatorServiceName), BoxCreator::desc());
        g_calls = Calls();
    }
    void TearDown() override
    {
        rxServiceDictionary()->remove(WzString(wz::modelerapi::kCreatorServiceName));
        BoxCreator::rxUninit();
        BoxBody::rxUninit();
        DwgLoadFixture::TearDown();
    }
    // A 3D solid outside any database holding a box.
    static WzDbEntityPtr solidOfBox(const WzGePoint3d& lo, const WzGePoint3d& hi)
    {
        WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(createObjectOfClass(WzString(u"AcDb3dSolid")).get()));
        WzSmartPtr<BoxBody> pBox = WzRxObjectImpl<BoxBody>::createObject();
        pBox->lo = lo;
        pBox->hi = hi;
        EXPECT_EQ(wzSetModelerBodyOf(p.get(), pBox.get()), eOk);
        return p;
    }
    // A live section of the state through the points, vertical along z,
    // with settings of its own.
    static WzSmartPtr<WzDbSection> sectionOf(std::int32_t state, const std::vector<WzGePoint3d>& points,
                                             bool foreground = true)
    {
        WzArray<WzGePoint3d> v;
        for (const WzGePoint3d& p : points) v.append(p);
        WzSmartPtr<WzDbSection> pSection = WzDbSection::createSection(v, WzGeVector3d(0.0, 0.0, 1.0));
        if (state != WzDbSection::kPlane) pSection->setState(state);
        pSection->enableLiveSection(true);
        const WzSmartPtr<WzDbSectionSettings> pSettings = WzDbSectionSettings::createObject();
        pSettings->setVisibility(WzDbSectionSettings::kLiveSection, WzDbSectionSettings::kForegroundGeometry,
                                 foreground);
        pSection->setHeldSettings(pSettings.get());
        return pSection;
    }
};

const std::vector<WzGePoint3d> kLine2 = {WzGePoint3d(-3.0, 0.5, 0.0), WzGePoint3d(4.0, 0.7, 0.0)};
const std::vector<WzGePoint3d> kLine3 = {WzGePoint3d(-3.0, 0.5, 0.0), WzGePoint3d(0.2, 0.6, 0.0),
                                         WzGePoint3d(4.0, 2.0, 0.0)};

// Fewer than two vertices, no settings, no body: 5 and nothing.
TEST_F(SectionGeometryBuilderTest, SectionsAndEntitiesThatCannotBeCutGiveInvalidInput)
{
    const WzDbEntityPtr pBox = solidOfBox(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1));
    WzSectionGeometryRequest lists;
    EXPECT_EQ(WzSectionGeometryBuilder::generate(nullptr, pBox.get(), lists), eInvalidInput);
    WzSmartPtr<WzDbSection> pBare = WzDbSection::createSection(WzArray<WzGePoint3d>(), WzGeVector3d(0, 0, 1));
    EXPECT_EQ(WzSectionGeometryBuilder::generate(pBare.get(), pBox.get(), lists), eInvalidInput);
    WzArray<WzGePoint3d> two;
    for (const WzGePoint3d& p : kLine2) two.append(p);
    WzSmartPtr<WzDbSection> pNoSettings = WzDbSection::createSection(two, WzGeVector3d(0, 0, 1));
    EXPECT_EQ(WzSectionGeometryBuilder::generate(pNoSettings.get(), pBox.get(), lists), eInvalidInput);
    const WzDbEntityPtr pEmpty(dynamic_cast<WzDbEntity*>(createObjectOfClass(WzString(u"AcDbRegion")).get()));
    EXPECT_EQ(WzSectionGeometryBuilder::generate(sectionOf(WzDbSection::kPlane, kLine2).get(), pEmpty.get(), lists),
              eInvalidInput);
    EXPECT_EQ(g_calls.sheets + g_calls.solids + g_calls.clonedCuts, 0);
}

// A plane section of two vertices builds no tool: a clone of the entity is
// cut by the modeler itself, whose answer (3 here) is the generation's.
TEST_F(SectionGeometryBuilderTest, ATwoVertexPlaneSectionLetsTheModelerCutAClone)
{
    const WzDbEntityPtr pBox = solidOfBox(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1));
    WzSectionGeometryRequest lists;
    EXPECT_EQ(WzSectionGeometryBuilder::generate(sectionOf(WzDbSection::kPlane, kLine2).get(), pBox.get(), lists),
              eNotImplementedYet);
    EXPECT_EQ(g_calls.clonedCuts, 1);
    EXPECT_EQ(g_calls.sheets, 0);
    EXPECT_TRUE(lists.m_background.isEmpty() && lists.m_foreground.isEmpty() && lists.m_boundary.isEmpty());
}

// A plane section of more vertices sweeps a sheet from the line, its end
// segments prolonged by the box's diagonal, over ten times the body's depth;
// when the modeler cannot combine body and tool, it cuts a clone instead.
TEST_F(SectionGeometryBuilderTest, APlaneSectionSweepsItsProlongedLine)
{
    const WzDbEntityPtr pBox = solidOfBox(WzGePoint3d(-1, -1, 2), WzGePoint3d(1, 1, 3));
    WzSectionGeometryRequest lists;
    EXPECT_EQ(WzSectionGeometryBuilder::generate(sectionOf(WzDbSection::kPlane, kLine3).get(), pBox.get(), lists),
              eNotImplementedYet);
    ASSERT_EQ(g_calls.sheets, 1);
    EXPECT_EQ(g_calls.clonedCuts, 1);
    const double s = std::sqrt(9.0);  // diagonal of 2 x 2 x 1
    // Depth 2 .. 3 widened to -2.5 .. 7.5: the sheet starts at -2.5.
    ASSERT_EQ(g_calls.lastPoints.length(), 3u);
    WzGePoint3d first = kLine3[1] + (kLine3[0] - kLine3[1]) * s;
    first.z = -2.5;
    WzGePoint3d last = kLine3[2] + (kLine3[2] - kLine3[1]) * s;
    last.z = -2.5;
    EXPECT_LT(g_calls.lastPoints[0].distanceTo(first), 1e-9);
    EXPECT_LT(g_calls.lastPoints[2].distanceTo(last), 1e-9);
    EXPECT_NEAR(g_calls.lastSweep.z, 10.0, 1e-12);
}

// A boundary section keeps its tool: a body inside its depths reuses it, a
// body reaching beyond makes it grow to ten times the combined span.
TEST_F(SectionGeometryBuilderTest, ABoundarySectionsToolGrowsForBodiesBeyondIt)
{
    const WzSmartPtr<WzDbSection> pSection = sectionOf(WzDbSection::kBoundary, kLine3);
    struct Step
    {
        double zLow, zHigh;
        int solids;
        double height;  // of the last tool built
        double base;    // its outline's z
    };
    const Step steps[] = {
        {0.0, 1.0, 1, 10.0, -4.5},       // built around the first body
        {0.5, 2.0, 1, 10.0, -4.5},       // inside: reused
        {0.0, 30.0, 2, 345.0, -159.75},  // beyond: -4.5 .. 30 widened
        {-300.0, -250.0, 3, 4852.5, -2483.625},  // below: grows again
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.zHigh);
        const WzDbEntityPtr pBox = solidOfBox(WzGePoint3d(0, 0, step.zLow), WzGePoint3d(1, 1, step.zHigh));
        WzSectionGeometryRequest lists;
        // The modeler refuses the Boolean: nothing is drawn cut.
        EXPECT_EQ(WzSectionGeometryBuilder::generate(pSection.get(), pBox.get(), lists), eNotImplementedYet);
        EXPECT_EQ(g_calls.solids, step.solids);
        EXPECT_NEAR(std::fabs(g_calls.lastHeight), step.height, 1e-9);
        for (std::uint32_t i = 0; i < g_calls.lastPoints.length(); ++i)
            EXPECT_NEAR(g_calls.lastPoints[i].z, step.base, 1e-9);
    }
}

// A volume section cuts between its own heights whatever the body's size.
TEST_F(SectionGeometryBuilderTest, AVolumeSectionKeepsItsHeights)
{
    const WzSmartPtr<WzDbSection> pSection = sectionOf(WzDbSection::kVolume, kLine3);
    pSection->setHeightAbove(2.0);
    pSection->setHeightBelow(3.0);
    const WzDbEntityPtr pTall = solidOfBox(WzGePoint3d(0, 0, -500), WzGePoint3d(1, 1, 500));
    WzSectionGeometryRequest lists;
    EXPECT_EQ(WzSectionGeometryBuilder::generate(pSection.get(), pTall.get(), lists), eNotImplementedYet);
    ASSERT_EQ(g_calls.solids, 1);
    EXPECT_NEAR(std::fabs(g_calls.lastHeight), 5.0, 1e-12);
    EXPECT_NEAR(g_calls.lastPoints[0].z, -3.0, 1e-12);
}

// The pieces the modeler gives: the inside goes to the background, the
// outside to the foreground only when that is shown; the tool's pieces are
// cut for the boundary and the tool makes the last step.
TEST_F(SectionGeometryBuilderTest, PiecesAreSortedAsTheSettingsShow)
{
    g_calls.booleanAnswer = eOk;
    g_calls.piecesPerBoolean = 1;
    g_calls.sectionAnswer = eOk;
    for (const bool foreground : {true, false})
    {
        SCOPED_TRACE(foreground ? "foreground shown" : "foreground hidden");
        const WzDbEntityPtr pBox = solidOfBox(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1));
        WzSectionGeometryRequest lists;
        EXPECT_EQ(WzSectionGeometryBuilder::generate(sectionOf(WzDbSection::kBoundary, kLine3, foreground).get(),
                                                     pBox.get(), lists),
                  eOk);
        EXPECT_EQ(lists.m_background.length(), 1u);
        EXPECT_EQ(lists.m_foreground.length(), foreground ? 1u : 0u);
        EXPECT_EQ(lists.m_cutPieces.length(), 1u);
    }
    EXPECT_EQ(g_calls.sections, 2);
}

// A tool that meets nothing of the body: the ray from the body's centre
// against the viewing direction decides where the whole entity goes.
TEST_F(SectionGeometryBuilderTest, AnEntityTheToolMissesGoesWholeToOneSide)
{
    g_calls.booleanAnswer = eOk;
    g_calls.sectionAnswer = eOk;
    for (const bool hit : {true, false})
    {
        SCOPED_TRACE(hit ? "hit" : "miss");
        g_calls.rayHits = hit;
        const WzDbEntityPtr pBox = solidOfBox(WzGePoint3d(5, 5, 0), WzGePoint3d(6, 6, 1));
        WzSectionGeometryRequest lists;
        EXPECT_EQ(WzSectionGeometryBuilder::generate(sectionOf(WzDbSection::kPlane, kLine3).get(), pBox.get(), lists),
                  eOk);
        EXPECT_EQ(lists.m_background.length(), hit ? 1u : 0u);
        EXPECT_EQ(lists.m_foreground.length(), hit ? 0u : 1u);
    }
}

// A section as a file may hold it, past the setters' checks, builds no
// tool: heights not a number, of no span or overflowing, vertices on top of
// each other, the vertical direction along the line or in the outline's
// plane, a body so large its widened depths overflow. The modeler is given
// nothing and generation answers 5.
TEST_F(SectionGeometryBuilderTest, DegenerateSectionsBuildNoTool)
{
    const double nan = std::nan("");
    struct Case
    {
        const char* what;
        std::int32_t state;
        double above, below;
        WzGeVector3d vertical;
        bool coincident;  // the second vertex on the first
        double bodySize;
    };
    const WzGeVector3d z(0.0, 0.0, 1.0);
    const WzGeVector3d alongLine = (kLine3[1] - kLine3[0]).normal();
    const Case cases[] = {
        {"volume, height above not a number", WzDbSection::kVolume, nan, 3.0, z, false, 1.0},
        {"volume, height below not a number", WzDbSection::kVolume, 2.0, nan, z, false, 1.0},
        {"volume, heights of no span", WzDbSection::kVolume, 2.0, -2.0, z, false, 1.0},
        {"volume, heights overflowing", WzDbSection::kVolume, 1e308, 1e308, z, false, 1.0},
        {"volume, vertices on each other", WzDbSection::kVolume, 2.0, 3.0, z, true, 1.0},
        {"volume, vertical in the outline's plane", WzDbSection::kVolume, 2.0, 3.0, WzGeVector3d(1, 0, 0), false,
         1.0},
        {"boundary, vertices on each other", WzDbSection::kBoundary, 5.0, 5.0, z, true, 1.0},
        {"boundary, body overflowing its depths", WzDbSection::kBoundary, 5.0, 5.0, z, false, 1e300},
        {"plane, vertical along the line", WzDbSection::kPlane, 5.0, 5.0, alongLine, false, 1.0},
        {"plane, vertices on each other", WzDbSection::kPlane, 5.0, 5.0, z, true, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_calls = Calls();
        const WzSmartPtr<WzDbSection> pSection = sectionOf(c.state, kLine3);
        auto& r = *static_cast<WzDbSectionImpl*>(WzDbObjectImpl::getImpl(pSection.get()));
        r.m_heightAbove = c.above;
        r.m_heightBelow = c.below;
        r.m_verticalDir = c.vertical;
        if (c.coincident) r.m_vertices[1] = r.m_vertices[0];
        const WzDbEntityPtr pBox =
            solidOfBox(WzGePoint3d(-c.bodySize, -c.bodySize, -c.bodySize), WzGePoint3d(c.bodySize, c.bodySize, c.bodySize));
        WzSectionGeometryRequest lists;
        EXPECT_EQ(WzSectionGeometryBuilder::generate(pSection.get(), pBox.get(), lists), eInvalidInput);
        EXPECT_EQ(g_calls.sheets + g_calls.solids, 0);
        EXPECT_TRUE(lists.m_background.isEmpty() && lists.m_foreground.isEmpty() && lists.m_cutPieces.isEmpty());
    }
}

// Every corner of the box counts for its depth along a slanted normal.
TEST_F(SectionGeometryBuilderTest, TheDepthRangeTakesAllEightCorners)
{
    WzSmartPtr<BoxBody> pBox = WzRxObjectImpl<BoxBody>::createObject();
    pBox->lo = WzGePoint3d(0, 0, 0);
    pBox->hi = WzGePoint3d(1, 2, 3);
    const WzGeVector3d n = WzGeVector3d(1.0, -1.0, 1.0) / std::sqrt(3.0);
    double lowest = 0.0, highest = 0.0;
    ASSERT_TRUE(WzSectionGeometryBuilder::depthRange(WzGePoint3d(0.5, 0.5, 0.5), n, pBox.get(), lowest, highest));
    // Corners (0, 2, 0) and (1, 0, 3).
    EXPECT_NEAR(lowest, (-0.5 - 1.5 - 0.5) / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(highest, (0.5 + 0.5 + 2.5) / std::sqrt(3.0), 1e-12);
    double lower = 7.0, upper = 7.0;
    WzSectionGeometryBuilder::widen(lower, upper);
    EXPECT_DOUBLE_EQ(lower, 2.0);
    EXPECT_DOUBLE_EQ(upper, 12.0);
}
} // namespace section_builder_test
