// Rebuilding the blocks of hand-made radial and diametric dimensions: the
// measurement and its prefix, the entities by class and where they lie
// (landing, arrowheads, ticks, centre marks, extension arcs), the chord point
// following a dragged text, the leader length consumed once, and hostile
// points that end finite or reported. The radial engine's own rules are
// checked on a bare engine with a fixed text box.

#include "DimRebuildFixture.h"
#include "../text/FixedBoxesMeasurer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/dimrecompute/engines/WzRadialRecomputorEngine.h"
#include "database/meshes/WzDbSolid.h"
#include "database/mtext/WzDbMText.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/values/WzResBuf.h"

namespace radial_dim_rebuild_test
{
constexpr double kPi = 3.14159265358979323846;

using dim_rebuild_test::RecordingServices;

class RadialDimRebuildTest : public dim_rebuild_test::DimRebuildFixture
{
protected:
    WzSmartPtr<WzDbRadialDimension> radial(const WzGePoint3d& center, const WzGePoint3d& chord)
    {
        const auto p = WzDbRadialDimension::createObject();
        p->setCenter(center);
        p->setChordPoint(chord);
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        p->setDimensionStyle(m_pDb->firstDimStyleId());
        return p;
    }
    WzSmartPtr<WzDbDiametricDimension> diametric(const WzGePoint3d& farChord, const WzGePoint3d& chord)
    {
        const auto p = WzDbDiametricDimension::createObject();
        p->setFarChordPoint(farChord);
        p->setChordPoint(chord);
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        p->setDimensionStyle(m_pDb->firstDimStyleId());
        return p;
    }

    void setExtensionArc(WzDbDimension* pDim, double start, double end)
    {
        const char16_t* app = u"ACAD_DSTYLE_DIMRADIAL_EXTENSION";
        m_pDb->registerAppName(WzString(app));
        const WzResBufPtr items[] = {WzResBuf::newStringBuffer(1001, WzString(app)),
                                     WzResBuf::newInt16Buffer(1070, 387), WzResBuf::newInt16Buffer(1070, 1),
                                     WzResBuf::newInt16Buffer(1070, 388), WzResBuf::newDoubleBuffer(1040, start),
                                     WzResBuf::newInt16Buffer(1070, 390), WzResBuf::newDoubleBuffer(1040, end)};
        for (std::size_t i = 0; i + 1 < std::size(items); ++i) items[i]->setNextBuffer(items[i + 1].get());
        pDim->setXData(items[0].get());
    }

    static std::string classes(const std::vector<WzDbObjectPtr>& entities)
    {
        std::string out;
        for (const WzDbObjectPtr& p : entities)
        {
            if (dynamic_cast<const WzDbArc*>(p.get())) out += "A";
            else if (dynamic_cast<const WzDbLine*>(p.get())) out += "L";
            else if (dynamic_cast<const WzDbSolid*>(p.get())) out += "S";
            else if (dynamic_cast<const WzDbMText*>(p.get())) out += "T";
            else if (dynamic_cast<const WzDbPoint*>(p.get())) out += "P";
            else out += "?";
        }
        return out;
    }

    static std::vector<const WzDbLine*> linesOf(const std::vector<WzDbObjectPtr>& entities)
    {
        std::vector<const WzDbLine*> out;
        for (const WzDbObjectPtr& p : entities)
            if (const auto* pLine = dynamic_cast<const WzDbLine*>(p.get())) out.push_back(pLine);
        return out;
    }

    static const WzDbMText* firstText(const std::vector<WzDbObjectPtr>& entities)
    {
        for (const WzDbObjectPtr& p : entities)
            if (const auto* pText = dynamic_cast<const WzDbMText*>(p.get())) return pText;
        return nullptr;
    }

    text_test::FixedBoxesInUse m_boxes;
};

bool near(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) < tol; }

TEST_F(RadialDimRebuildTest, MeasurementAndPrefixByKindAndTemplate)
{
    const auto pRadial = radial({1, 2, 0}, {4, 6, 0});
    const auto pDiametric = diametric({-3, -4, 0}, {3, 4, 0});
    struct Case
    {
        WzDbDimension* pDim;
        const char16_t* post;
        double lfac, measurement;
        const char16_t* text;
    };
    const Case cases[] = {
        {pRadial.get(), u"", 1.0, 5.0, u"\\A1;R5.0000"},
        {pDiametric.get(), u"", 1.0, 10.0, u"\\A1;%%c10.0000"},
        {pRadial.get(), u"<> mm", 2.0, 10.0, u"\\A1;10.0000 mm"},
        {pRadial.get(), u"mm", 1.0, 5.0, u"\\A1;R5.0000mm"},
        {pDiametric.get(), u"d=<>", 1.0, 10.0, u"\\A1;d=10.0000"},
    };
    for (const Case& c : cases)
    {
        c.pDim->setDimpost(WzString(c.post));
        c.pDim->setDimlfac(c.lfac);
        rebuild(c.pDim);
        EXPECT_NEAR(c.pDim->measurement(), c.measurement, 1e-12);
        const std::vector<WzDbObjectPtr> entities = blockEntities(c.pDim);
        const WzDbMText* pText = firstText(entities);
        ASSERT_TRUE(pText);
        EXPECT_EQ(pText->contents(), WzString(c.text)) << c.measurement;
    }
    EXPECT_TRUE(m_recording.codes.empty());
}

TEST_F(RadialDimRebuildTest, OutsideTextOnALandingWithACentreMark)
{
    // DIMATFIT 3: text and arrowhead outside, the text horizontal (DIMTOH).
    const auto pDim = radial({0, 0, 0}, {3, 4, 0});
    rebuild(pDim.get());
    const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
    ASSERT_EQ(classes(entities), "LLTSLLPP");
    const WzGeVector3d u(0.6, 0.8, 0.0);
    const WzGePoint3d chord(3, 4, 0);
    const std::vector<const WzDbLine*> lines = linesOf(entities);
    // The landing from the end of the radial extension, one arrow size long.
    const WzGePoint3d bend = chord + u * 0.36;
    EXPECT_TRUE(near(lines[0]->endPoint(), bend));
    EXPECT_TRUE(near(lines[0]->startPoint(), bend + WzGeVector3d(0.18, 0, 0)));
    EXPECT_TRUE(near(lines[1]->startPoint(), chord + u * 0.18));
    EXPECT_TRUE(near(lines[1]->endPoint(), bend));
    // "R5.0000": seven characters of 0.18 inked from 0.1 in at each end.
    const WzDbMText* pText = firstText(entities);
    EXPECT_TRUE(near(pText->location(), bend + WzGeVector3d(6.8 * 0.18 / 2.0 + 0.09 + 0.18, 0, 0)));
    EXPECT_TRUE(pText->direction().isEqualTo(WzGeVector3d(1, 0, 0)));
    // The arrowhead's tip on the chord point, its tail outside the circle.
    const auto* pSolid = dynamic_cast<const WzDbSolid*>(entities[3].get());
    EXPECT_TRUE(near(pSolid->getPointAt(2), chord));
    EXPECT_NEAR(WzGePoint3d::kOrigin.distanceTo(pSolid->getPointAt(0)), std::hypot(5.18, 0.03), 1e-9);
    // The centre cross of DIMCEN 0.09.
    EXPECT_TRUE(near(lines[2]->startPoint(), {-0.09, 0, 0}));
    EXPECT_TRUE(near(lines[2]->endPoint(), {0.09, 0, 0}));
    EXPECT_TRUE(near(lines[3]->startPoint(), {0, -0.09, 0}));
    // Definition points: the chord point, then the centre.
    EXPECT_TRUE(near(dynamic_cast<const WzDbPoint*>(entities[6].get())->position(), chord));
    EXPECT_TRUE(near(dynamic_cast<const WzDbPoint*>(entities[7].get())->position(), WzGePoint3d::kOrigin));
    EXPECT_TRUE(m_recording.codes.empty());
}

TEST_F(RadialDimRebuildTest, StyleVariantsChangeTheEntities)
{
    struct Case
    {
        const char* name;
        bool diametricKind;
        void (*set)(WzDbDimension*);
        const char* classes;
    };
    const Case cases[] = {
        {"radial default", false, [](WzDbDimension*) {}, "LLTSLLPP"},
        // Radial: DIMSD2 alone suppresses the lines and the chord arrowhead.
        {"radial DIMSD2", false, [](WzDbDimension* p) { p->setDimsd2(true); }, "TLLPP"},
        // Diametric: DIMSD2 alone keeps them; both flags suppress them.
        {"diametric DIMSD2", true, [](WzDbDimension* p) { p->setDimsd2(true); }, "LLTSLLPP"},
        {"diametric DIMSD1 DIMSD2", true,
         [](WzDbDimension* p) {
             p->setDimsd1(true);
             p->setDimsd2(true);
         },
         "TLLPP"},
        {"no centre mark", false, [](WzDbDimension* p) { p->setDimcen(0.0); }, "LLTSPP"},
        {"centre lines", false, [](WzDbDimension* p) { p->setDimcen(-0.09); }, "LLTSLLLLLLPP"},
        // DIMTOFL: the whole radial line, no centre mark.
        {"DIMTOFL", false, [](WzDbDimension* p) { p->setDimtofl(true); }, "LLTLSPP"},
        // Ticks: a tick line even with both suppression flags on.
        {"ticks suppressed", false,
         [](WzDbDimension* p) {
             p->setDimtsz(0.18);
             p->setDimsd1(true);
             p->setDimsd2(true);
         },
         "TLLLPP"},
        {"no text", false, [](WzDbDimension* p) { p->setDimensionText(WzString(u" ")); }, "LSLLPP"},
    };
    for (const Case& c : cases)
    {
        WzSmartPtr<WzDbDimension> pDim;
        if (c.diametricKind)
            pDim = WzSmartPtr<WzDbDimension>(diametric({-3, -4, 0}, {3, 4, 0}).get());
        else
            pDim = WzSmartPtr<WzDbDimension>(radial({0, 0, 0}, {3, 4, 0}).get());
        pDim->setDimatfit(3);
        c.set(pDim.get());
        rebuild(pDim.get());
        EXPECT_EQ(classes(blockEntities(pDim.get())), c.classes) << c.name;
    }
    EXPECT_TRUE(m_recording.codes.empty());
}

TEST_F(RadialDimRebuildTest, TicksAndCentreLinesAgainstClosedForms)
{
    // Ticks of 0.18: a line of 2 x 0.18 / cos(pi/4) turned 45 degrees.
    {
        const auto pDim = radial({0, 0, 0}, {0.6, 0.8, 0});
        pDim->setDimtsz(0.18);
        pDim->setDimcen(0.0);
        rebuild(pDim.get());
        const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
        const std::vector<const WzDbLine*> lines = linesOf(entities);
        ASSERT_FALSE(lines.empty());
        const WzDbLine* pTick = lines.back();
        const WzGeVector3d along = pTick->endPoint() - pTick->startPoint();
        EXPECT_NEAR(along.length(), 2.0 * 0.18 / std::cos(kPi / 4.0), 1e-9);
        EXPECT_TRUE(near(pTick->startPoint() + along * 0.5, {0.6, 0.8, 0}));
        EXPECT_NEAR(std::fabs(wzUnit(along).dotProduct(WzGeVector3d(0.6, 0.8, 0))), std::cos(kPi / 4.0), 1e-9);
    }
    // DIMCEN -0.09 on radius 1: a cross of 0.09 and four lines 0.18 to 1.09.
    {
        const auto pDim = radial({0, 0, 0}, {0.6, 0.8, 0});
        pDim->setDimcen(-0.09);
        rebuild(pDim.get());
        const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
        const std::vector<const WzDbLine*> lines = linesOf(entities);
        ASSERT_GE(lines.size(), 6u);
        const std::size_t first = lines.size() - 6;
        EXPECT_TRUE(near(lines[first]->startPoint(), {-0.09, 0, 0}));
        EXPECT_TRUE(near(lines[first + 1]->endPoint(), {0, 0.09, 0}));
        const WzGePoint3d ends[4][2] = {{{-0.18, 0, 0}, {-1.09, 0, 0}},
                                        {{0.18, 0, 0}, {1.09, 0, 0}},
                                        {{0, -0.18, 0}, {0, -1.09, 0}},
                                        {{0, 0.18, 0}, {0, 1.09, 0}}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(near(lines[first + 2 + i]->startPoint(), ends[i][0])) << i;
            EXPECT_TRUE(near(lines[first + 2 + i]->endPoint(), ends[i][1])) << i;
        }
    }
}

TEST_F(RadialDimRebuildTest, DraggedTextMovesTheChordPoint)
{
    // DIMTMOVE 0, DIMATFIT 2, text neither horizontal nor rotated.
    const struct
    {
        WzGePoint3d text, chord;
    } cases[] = {
        // On the chord point's side: onto the line from the centre to the text.
        {{7, 1, 0}, WzGePoint3d::kOrigin + WzGeVector3d(7, 1, 0) * (5.0 / std::sqrt(50.0))},
        // Across the centre: exactly opposite the text direction.
        {{-1, -7, 0}, WzGePoint3d::kOrigin + WzGeVector3d(1, 7, 0) * (5.0 / std::sqrt(50.0))},
    };
    for (const auto& c : cases)
    {
        const auto pDim = radial({0, 0, 0}, {3, 4, 0});
        pDim->setDimatfit(2);
        pDim->setDimtih(false);
        pDim->setDimtoh(false);
        pDim->setTextPosition(c.text);
        pDim->useSetTextPosition();
        rebuild(pDim.get());
        EXPECT_TRUE(near(pDim->chordPoint(), c.chord)) << c.text.x;
        EXPECT_NEAR(pDim->measurement(), 5.0, 1e-12);
        for (const WzDbObjectPtr& p : blockEntities(pDim.get()))
            if (const auto* pLine = dynamic_cast<const WzDbLine*>(p.get()))
            {
                EXPECT_TRUE(std::isfinite(pLine->startPoint().x) && std::isfinite(pLine->endPoint().y));
            }
    }
    EXPECT_TRUE(m_recording.codes.empty());
}

TEST_F(RadialDimRebuildTest, LeaderLengthIsConsumedOnce)
{
    const auto pDim = radial({0, 0, 0}, {3, 4, 0});
    pDim->setLeaderLength(2.0);
    ASSERT_TRUE(pDim->isUsingDefaultTextPosition());
    rebuild(pDim.get());
    EXPECT_FALSE(pDim->isUsingDefaultTextPosition());
    EXPECT_EQ(pDim->leaderLength(), 0.0);
    // The text went 2 along the radial line from the chord point and half
    // its framed width aside (the line is steeper than 15 degrees); placed
    // there as the user's text, the horizontal text then keeps a landing of
    // half its ink, a gap and an arrow size from the radial line.
    const WzGePoint3d expected = WzGePoint3d(3, 4, 0) + WzGeVector3d(0.6, 0.8, 0) * 2.0 +
                                 WzGeVector3d(6.8 * 0.18 / 2.0 + 0.09 + 0.18, 0, 0);
    EXPECT_TRUE(near(pDim->textPosition(), expected))
        << pDim->textPosition().x << " " << pDim->textPosition().y;
    // A second rebuild keeps the text where the first put it.
    rebuild(pDim.get());
    EXPECT_TRUE(near(pDim->textPosition(), expected, 1e-6));
}

TEST_F(RadialDimRebuildTest, FramedAlternateUnitsByKind)
{
    // Diametric: the alternate value a text of its own framed by four lines.
    {
        const auto pDim = diametric({-3, -4, 0}, {3, 4, 0});
        pDim->setDimgap(-0.09);
        pDim->setDimalt(true);
        pDim->setDimensionText(WzString(u"<>\\X[]"));
        rebuild(pDim.get());
        const std::string c = classes(blockEntities(pDim.get()));
        EXPECT_EQ(std::count(c.begin(), c.end(), 'T'), 2) << c;
        EXPECT_NE(c.find("TTLLLL"), std::string::npos) << c;
    }
    // Radial: one text with a paragraph break.
    {
        const auto pDim = radial({0, 0, 0}, {3, 4, 0});
        pDim->setDimgap(-0.09);
        pDim->setDimalt(true);
        pDim->setDimensionText(WzString(u"<>\\X[]"));
        rebuild(pDim.get());
        const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
        const std::string c = classes(entities);
        EXPECT_EQ(std::count(c.begin(), c.end(), 'T'), 1) << c;
        const WzString contents = firstText(entities)->contents();
        const std::u16string text(contents.chars(), std::size_t(contents.getLength()));
        EXPECT_NE(text.find(u"\\P"), std::u16string::npos);
        EXPECT_EQ(text.find(u"\\X"), std::u16string::npos);
    }
}

TEST_F(RadialDimRebuildTest, ExtensionArcForAChordPointOffTheArc)
{
    // The dimensioned arc runs from 90 to 180 degrees; the chord point at 0.
    const auto pDim = radial({0, 0, 0}, {2, 0, 0});
    pDim->setDimatfit(3);
    setExtensionArc(pDim.get(), kPi / 2.0, kPi);
    ASSERT_TRUE(pDim->radialExtArcOn());
    rebuild(pDim.get());
    const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
    const WzDbArc* pArc = nullptr;
    for (const WzDbObjectPtr& p : entities)
        if (const auto* a = dynamic_cast<const WzDbArc*>(p.get())) pArc = a;
    ASSERT_TRUE(pArc) << classes(entities);
    EXPECT_NEAR(pArc->radius(), 2.0, 1e-12);
    // From DIMEXO past the arc's start round to DIMEXE past the chord point.
    const double exo = 2.0 * std::asin(0.0625 / 4.0), exe = 2.0 * std::asin(0.18 / 4.0);
    double start = pArc->startAngle(), end = pArc->endAngle();
    if (start > kPi) start -= 2.0 * kPi;
    if (end > kPi) end -= 2.0 * kPi;
    EXPECT_NEAR(end, kPi / 2.0 - exo, 1e-9);
    EXPECT_NEAR(start, -exe, 1e-9);
}

// A bare engine whose text box is w x h round textMiddle (no gap).
void setBox(WzRadialRecomputorEngine& e, double w, double h)
{
    e.textExtents.set(WzGePoint3d(-w / 2.0, -h / 2.0, 0.0), WzGePoint3d(w / 2.0, h / 2.0, 0.0));
    e.setTextParams(0, 0, 0.0);
    e.computeTextBox();
}

TEST(RadialEngineTest, TextBoxCrossingsThroughCornersAndEdges)
{
    WzRadialRecomputorEngine e;
    setBox(e, 2.0, 1.0);
    WzGePoint3d p1(9, 9, 0), p2(9, 9, 0);
    // Through two opposite corners: two distinct points.
    e.dimLineEnd = WzGePoint3d(-2, -1, 0);
    e.dimLineStart = WzGePoint3d(2, 1, 0);
    ASSERT_EQ(e.intersectTextBox(p1, p2, true), 2);
    EXPECT_GT(p1.distanceTo(p2), 2.2);
    EXPECT_TRUE(near(p1, {-1, -0.5, 0}) || near(p2, {-1, -0.5, 0}));
    // Through one corner and across one edge: three points, none taken.
    e.dimLineEnd = WzGePoint3d(-1, 0.5, 0);
    e.dimLineStart = WzGePoint3d(1, -1.5, 0);
    EXPECT_EQ(e.intersectTextBox(p1, p2, true), 0);
    // One crossing: the line ends inside the box.
    e.dimLineEnd = WzGePoint3d(-5, 0, 0);
    e.dimLineStart = WzGePoint3d(0.5, 0, 0);
    EXPECT_EQ(e.intersectTextBox(p1, p2, true), 1);
    EXPECT_TRUE(near(p1, {-1, 0, 0}));
}

TEST(RadialEngineTest, OneCrossingCutsAtTheCoveredEndNotTheOrigin)
{
    // Radius 5 along +x from (10, 10); the text box covers the chord end.
    WzRadialRecomputorEngine e;
    e.xLine1Point = WzGePoint3d(10, 10, 0);
    e.xLine2Point = WzGePoint3d(15, 10, 0);
    e.dimLineEnd = e.xLine1Point;
    e.dimLineStart = e.xLine2Point;
    e.leaderDirection = WzGeVector3d(1, 0, 0);
    e.textMiddle = WzGePoint3d(15, 10, 0);
    setBox(e, 2.0, 1.0);
    e.arrowsInside = false;
    e.textBreaksDimLine = true;
    e.dimLineMode = 0;
    e.computeDimLinePieces();
    ASSERT_GE(e.dimLineMode, 1);
    // Every piece stays on the radial line, nothing runs to (0, 0).
    for (const WzGePoint3d& p : {e.dimLine1Point, e.xLine1Point, e.dimLine2Point, e.xLine2Point})
        if (e.dimLineMode == 2 || (&p != &e.dimLine2Point && &p != &e.xLine2Point))
        {
            EXPECT_NEAR(p.y, 10.0, 1e-12);
            EXPECT_GE(p.x, 10.0 - 1e-12);
        }
    EXPECT_TRUE(near(e.dimLine1Point, {14, 10, 0}));
}

TEST(RadialEngineTest, LeaderLengthShiftsAsideFromFifteenDegrees)
{
    const struct
    {
        double degrees;
        bool shifted;
    } cases[] = {{15.0, true}, {14.0, false}, {90.0, true}, {166.0, false}, {165.0, true}};
    for (const auto& c : cases)
    {
        WzRadialRecomputorEngine e;
        setBox(e, 1.0, 0.2);
        const double a = c.degrees * kPi / 180.0;
        e.xLine1Point = WzGePoint3d::kOrigin;
        e.xLine2Point = WzGePoint3d(std::cos(a), std::sin(a), 0.0);
        e.leaderDirection = WzGeVector3d(std::cos(a), std::sin(a), 0.0);
        e.leaderLength = 2.0;
        e.placeTextByLeaderLength();
        const WzGePoint3d onLeader = e.xLine2Point + e.leaderDirection * 2.0;
        const double aside = c.shifted ? (a > kPi / 2.0 ? -0.5 : 0.5) : 0.0;
        EXPECT_TRUE(near(e.textPosition, onLeader + WzGeVector3d(aside, 0, 0), 1e-12)) << c.degrees;
        EXPECT_EQ(e.leaderLength, 0.0);
    }
}

TEST(RadialEngineTest, DiameterFitAndExtensionArcRules)
{
    // Inside only while width + 2 gaps + 2 arrow sizes <= the diameter.
    for (const double w : {1.39, 1.41})
    {
        WzRadialRecomputorEngine e;
        e.isRadial = false;
        e.textExtents.set(WzGePoint3d(0, 0, 0), WzGePoint3d(w, 0.18, 0));
        e.setTextParams(0, 0, 0.05);
        e.radius = 1.0;
        e.arrowFitSize = 0.2;
        e.leaderDirection = WzGeVector3d(1, 0, 0);
        e.decideFit(0, 0, false, false);
        // w + 0.1 (the framed width's gaps) + 0.1 + 0.4 against 2.
        EXPECT_EQ(e.textInside, w < 1.4) << w;
        EXPECT_EQ(e.arrowsInside, w < 1.4) << w;
        EXPECT_EQ(e.drawFarArrow, w < 1.4) << w;
    }
    WzRadialRecomputorEngine e;
    e.center = WzGePoint3d::kOrigin;
    e.radius = 2.0;
    // The chord point on the arc: no extension arc.
    e.dimLineStart = WzGePoint3d(0, 2, 0);
    EXPECT_FALSE(e.computeExtensionArc(0.0, kPi, 0.18, 0.0625));
    EXPECT_FALSE(e.computeExtensionArc(1.0, 1.0, 0.18, 0.0625));
    // An offset longer than the chord distance starts at the curve's end.
    e.dimLineStart = WzGePoint3d(2.0 * std::cos(-0.1), 2.0 * std::sin(-0.1), 0);
    ASSERT_TRUE(e.computeExtensionArc(0.0, kPi / 2.0, 0.18, 1.0));
    EXPECT_NEAR(e.extArcEndAngle, 0.0, 1e-12);
    EXPECT_NEAR(e.extArcStartAngle, -0.1 - 2.0 * std::asin(0.18 / 4.0), 1e-9);
}

TEST_F(RadialDimRebuildTest, HostileRadialPointsEndFiniteOrReported)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WzGePoint3d cases[][2] = {
        {{0, 0, 0}, {0, 0, 0}},          // zero radius
        {{1, 1, 0}, {1, 1 + 1e-13, 0}},  // a vanishing one
        {{1e300, 0, 0}, {-1e300, 0, 0}},
        {{nan, 0, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases)
        for (const bool diametricKind : {false, true})
            for (const bool dragged : {false, true})
            {
                m_recording.codes.clear();
                WzSmartPtr<WzDbDimension> pDim;
                if (diametricKind)
                    pDim = WzSmartPtr<WzDbDimension>(diametric(c[0], c[1]).get());
                else
                    pDim = WzSmartPtr<WzDbDimension>(radial(c[0], c[1]).get());
                if (dragged)
                {
                    // The text on the centre itself.
                    pDim->setTextPosition(c[0]);
                    pDim->useSetTextPosition();
                }
                rebuild(pDim.get());
                const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
                if (entities.empty())
                {
                    EXPECT_FALSE(m_recording.codes.empty()) << c[0].x << " " << diametricKind;
                    continue;
                }
                for (const WzDbObjectPtr& p : entities)
                    if (const auto* pLine = dynamic_cast<const WzDbLine*>(p.get()))
                    {
                        EXPECT_TRUE(std::isfinite(pLine->startPoint().x) && std::isfinite(pLine->endPoint().y));
                    }
            }
}

// Jogged radius: centre far up at (0, 10), chord point (0, 0) on the arc,
// the line starting at the override centre (3, 6), the jog through (1, 3).
WzSmartPtr<WzDbRadialDimensionLarge> jogged(WzDbDatabase* pDb)
{
    const auto p = WzDbRadialDimensionLarge::createObject();
    p->setCenter(WzGePoint3d(0, 10, 0));
    p->setChordPoint(WzGePoint3d(0, 0, 0));
    p->setCenterOverride(WzGePoint3d(3, 6, 0));
    p->setJogPoint(WzGePoint3d(1, 3, 0));
    pDb->addObject(p.get(), pDb->modelSpaceBlockId());
    p->setDimensionStyle(pDb->firstDimStyleId());
    return p;
}

TEST_F(RadialDimRebuildTest, JoggedRadiusLinesJogAndTextGap)
{
    const struct
    {
        const char* name;
        int tad;
        bool flipped;
        const char* classes;
    } cases[] = {
        // DIMTAD 0: the text cuts the chord-side segment in two.
        {"centred", 0, false, "LLLLSTPPP"},
        // DIMTAD 1: shifted off the line, the segment whole.
        {"above", 1, false, "LLLSTPPP"},
        // A flipped arrowhead adds its tail outside the arc.
        {"flipped", 0, true, "LLLLLSTPPP"},
    };
    for (const auto& c : cases)
    {
        const auto pDim = jogged(m_pDb.get());
        pDim->setDimjogang(kPi / 2.0);
        pDim->setDimtad(c.tad);
        pDim->setDimtih(false);
        if (c.flipped) pDim->setFirstArrowFlipped(true);
        rebuild(pDim.get());
        const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
        ASSERT_EQ(classes(entities), c.classes) << c.name;
        // The true radius, whatever the override centre.
        EXPECT_NEAR(pDim->measurement(), 10.0, 1e-12);
        const std::vector<const WzDbLine*> lines = linesOf(entities);
        const std::size_t first = c.flipped ? 1 : 0;
        // From the override centre parallel to the radius to the jog; a 90
        // degree jog runs across through the jog point to the chord line.
        EXPECT_TRUE(near(lines[first]->startPoint(), {3, 6, 0})) << c.name;
        EXPECT_TRUE(near(lines[first]->endPoint(), {3, 3, 0})) << c.name;
        EXPECT_TRUE(near(lines[first + 1]->startPoint(), {0, 3, 0})) << c.name;
        EXPECT_TRUE(near(lines[first + 1]->endPoint(), {3, 3, 0})) << c.name;
        if (c.flipped)
        {
            // The tail from 0.18 to 0.36 below the chord point.
            EXPECT_TRUE(near(lines[0]->startPoint(), {0, -0.18, 0}));
            EXPECT_TRUE(near(lines[0]->endPoint(), {0, -0.36, 0}));
        }
        else if (c.tad == 1)
        {
            EXPECT_TRUE(near(lines[2]->startPoint(), {0, 3, 0}));
            EXPECT_TRUE(near(lines[2]->endPoint(), {0, 0.18, 0}));
        }
        else
        {
            // "R10.0000" along the segment: eight characters inked 7.8 x 0.18
            // plus a gap each side, centred between the arrowhead and the jog.
            const double half = (7.8 * 0.18 + 2.0 * 0.09) / 2.0, middle = 0.18 + (3.0 - 0.18) / 2.0;
            EXPECT_TRUE(near(lines[2]->endPoint(), {0, middle + half, 0}, 1e-9)) << lines[2]->endPoint().y;
            EXPECT_TRUE(near(lines[3]->startPoint(), {0, middle - half, 0}, 1e-9)) << lines[3]->startPoint().y;
        }
        const WzDbMText* pText = firstText(entities);
        EXPECT_EQ(pText->contents(), WzString(u"\\A1;R10.0000"));
    }
    EXPECT_TRUE(m_recording.codes.empty());
}

TEST_F(RadialDimRebuildTest, JoggedRadiusAngleWithoutCrossingTakesTheDefault)
{
    for (const double angle : {0.0, kPi})
    {
        m_recording.codes.clear();
        const auto pDim = jogged(m_pDb.get());
        // A stored value no setter would take.
        setDimjogangOverride(pDim.get(), angle, false);
        rebuild(pDim.get());
        // Reported, and built with 45 degrees: the jog through (1, 3) meets
        // the chord line x = 0 and the override line x = 3 three apart.
        EXPECT_FALSE(m_recording.codes.empty()) << angle;
        const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
        const std::vector<const WzDbLine*> lines = linesOf(entities);
        ASSERT_GE(lines.size(), 2u);
        const WzGeVector3d jog = lines[1]->endPoint() - lines[1]->startPoint();
        EXPECT_NEAR(std::fabs(jog.x), std::fabs(jog.y), 1e-9) << angle;
        EXPECT_NEAR(std::fabs(jog.x), 3.0, 1e-9) << angle;
    }
}
} // namespace radial_dim_rebuild_test
