// The engines of the block rebuild: the fit rule as a table, the chord angle,
// the "\X" split of a dimension text, the linear engine's set-up and its fit
// decision on a short slanted dimension line, the cut around the text and the
// line pieces, the intersection guard for parallel lines, and the gap a
// text box cuts into an angular dimension arc.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <string>

#include "database/dimrecompute/engines/WzAlignedRecomputorEngine.h"
#include "database/dimrecompute/engines/WzAngularRecomputorEngine.h"
#include "database/mtext/WzDbMText.h"

namespace recomputor_engine_test
{
constexpr double kPi = 3.14159265358979323846;

TEST(RecomputorEngineTest, FitRuleTable)
{
    struct Case
    {
        int rule;
        bool together, arrowsFit, textFits, wider;
        bool arrowsInside, textInside;
    };
    const Case cases[] = {
        {0, false, true, true, true, false, false},  {0, true, false, false, true, true, true},
        {1, false, false, true, true, false, true},  {1, false, true, false, true, false, false},
        {2, false, true, false, true, true, false},  {2, false, false, true, true, false, false},
        {3, false, true, true, true, false, true},   {3, false, true, true, false, true, false},
        {3, false, true, false, true, true, false},  {3, false, false, true, true, false, true},
        {3, false, false, false, true, false, false}, {5, false, false, false, true, true, true},
    };
    for (const Case& c : cases)
    {
        WzRecomputorEngine engine;
        engine.textAndArrowsFit = c.together;
        engine.arrowsFit = c.arrowsFit;
        engine.textFits = c.textFits;
        engine.textWiderThanArrows = c.wider;
        engine.applyFitRule(c.rule);
        const std::string name = "rule " + std::to_string(c.rule) + (c.arrowsFit ? " arrows" : "") +
                                 (c.textFits ? " text" : "") + (c.wider ? " wide" : "");
        EXPECT_EQ(engine.arrowsInside, c.arrowsInside) << name;
        EXPECT_EQ(engine.textInside, c.textInside) << name;
        // Text outside: one unbroken dimension line.
        EXPECT_EQ(engine.dimLineMode, c.textInside ? 2 : 1) << name;
    }
}

TEST(RecomputorEngineTest, ChordAngleAtItsBounds)
{
    EXPECT_DOUBLE_EQ(WzRecomputorEngine::chordAngle(1.0, 0.0), kPi);
    EXPECT_DOUBLE_EQ(WzRecomputorEngine::chordAngle(3.0, 1.0), std::acos(-0.9999999999));
    EXPECT_LT(WzRecomputorEngine::chordAngle(3.0, 1.0), kPi);
    EXPECT_DOUBLE_EQ(WzRecomputorEngine::chordAngle(0.0, 1.0), 0.0);
    // A chord equal to the radius subtends 60 degrees.
    EXPECT_NEAR(WzRecomputorEngine::chordAngle(2.5, 2.5), kPi / 3.0, 1e-12);
}

TEST(RecomputorEngineTest, TextBoxWidthsOfUnmeasuredAndFramedTexts)
{
    WzRecomputorEngine engine;
    engine.setTextParams(0, 0, -0.09);
    EXPECT_TRUE(engine.textFramed);
    EXPECT_DOUBLE_EQ(engine.textGap, 0.09);
    // Not measured: no width at all, not two gaps.
    EXPECT_DOUBLE_EQ(engine.textBoxWidth(true), 0.0);
    EXPECT_DOUBLE_EQ(engine.textBoxHeight(true), 0.0);
    engine.setInspectionParams(false, false, false);
    EXPECT_TRUE(engine.textFramed);
    engine.textExtents.set(WzGePoint3d(1.0, 2.0, 0.0), WzGePoint3d(1.5, 2.2, 0.0));
    engine.computeTextBox();
    EXPECT_NEAR(engine.textBoxWidth(true), 0.68, 1e-12);
    EXPECT_NEAR(engine.textBoxHeight(false), 0.2, 1e-12);
}

class LinearEngineTest : public DwgLoadFixture
{
protected:
    // A slanted aligned dimension line of length 1 with a 0.5 wide text
    // centred on it: gap 0.09, arrowheads 0.18.
    static void shortLine(WzAlignedRecomputorEngine& engine, double angle)
    {
        const WzGePoint3d origin(0.3, -0.2, 0.0);
        const WzGeVector3d along(std::cos(angle), std::sin(angle), 0.0);
        const WzGeVector3d across(-along.y, along.x, 0.0);
        engine.xLine1Point = origin;
        engine.xLine2Point = origin + along;
        engine.dimLinePoint = origin + along * 0.7 + across * 0.6;
        engine.transformToPlane(WzGeMatrix3d::kIdentity);
        engine.setupGeometry(0.0, false, 0.0);
        engine.setTextParams(0, 0, 0.09);
        engine.setArrowSizes(0.18, 0.18, 0.18, false, false);
        const WzGePoint3d m = engine.dimLineMiddle;
        engine.textMiddle = m;
        engine.textExtents.set(WzGePoint3d(m.x - 0.25, m.y - 0.09, 0.0), WzGePoint3d(m.x + 0.25, m.y + 0.09, 0.0));
    }
};

TEST_F(LinearEngineTest, SetUpPutsTheLineThroughThePointParallelToTheOrigins)
{
    WzAlignedRecomputorEngine engine;
    shortLine(engine, 0.7);
    const WzGeVector3d along(std::cos(0.7), std::sin(0.7), 0.0);
    EXPECT_NEAR(engine.dimDirection.dotProduct(along), 1.0, 1e-12);
    EXPECT_NEAR(engine.dimLine1Point.distanceTo(engine.dimLine2Point), 1.0, 1e-12);
    // Both ends lie 0.6 off the origins, square to the line.
    EXPECT_NEAR((engine.dimLine1Point - engine.xLine1Point).length(), 0.6, 1e-12);
    EXPECT_NEAR((engine.dimLine2Point - engine.xLine2Point).dotProduct(along), 0.0, 1e-12);
    EXPECT_NEAR(engine.extDirection.dotProduct(along), 0.0, 1e-12);

    // Coincident origins: along the plane's x axis, extension lines along y.
    WzAlignedRecomputorEngine same;
    same.xLine1Point = same.xLine2Point = WzGePoint3d(2.0, 3.0, 0.0);
    same.dimLinePoint = WzGePoint3d(5.0, 7.0, 0.0);
    same.setupGeometry(0.0, false, 0.0);
    EXPECT_TRUE(same.dimDirection.isEqualTo(WzGeVector3d(1.0, 0.0, 0.0)));
    EXPECT_TRUE(same.dimLine2Point.isEqualTo(WzGePoint3d(5.0, 7.0, 0.0)));
    EXPECT_TRUE(std::isfinite(same.dimLineMiddle.x) && std::isfinite(same.dimLineMiddle.y));

    // Oblique 30 degrees: the extension direction is 30 degrees off the line.
    WzAlignedRecomputorEngine oblique;
    oblique.xLine1Point = WzGePoint3d(0.0, 0.0, 0.0);
    oblique.xLine2Point = WzGePoint3d(4.0, 0.0, 0.0);
    oblique.dimLinePoint = WzGePoint3d(1.0, 2.0, 0.0);
    oblique.setupGeometry(kPi / 6.0, false, 0.0);
    EXPECT_NEAR(std::acos(oblique.extDirection.dotProduct(oblique.dimDirection)), kPi / 6.0, 1e-9);
    EXPECT_TRUE((oblique.dimLine1Point - oblique.dimLinePoint)
                    .isEqualTo(oblique.xLine1Point - oblique.xLine2Point));

    // A rotated line square to its oblique extension lines would need a
    // crossing of parallel lines: the points stay finite.
    WzAlignedRecomputorEngine parallel;
    parallel.xLine1Point = WzGePoint3d(0.0, 0.0, 0.0);
    parallel.xLine2Point = WzGePoint3d(3.0, 4.0, 0.0);
    parallel.dimLinePoint = WzGePoint3d(1.0, 6.0, 0.0);
    parallel.setupGeometry(kPi / 2.0 - 1.0e-12, true, kPi / 2.0);
    for (const WzGePoint3d& p : {parallel.dimLine1Point, parallel.dimLine2Point, parallel.dimLineMiddle})
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(LinearEngineTest, ShortLineFitUnderEachRule)
{
    struct Case
    {
        int rule;
        bool tix;
        bool arrowsInside, textInside;
    };
    const Case cases[] = {{3, false, false, true}, {1, false, false, true}, {2, false, true, false},
                          {0, false, false, false}, {0, true, false, true}};
    for (const Case& c : cases)
    {
        WzAlignedRecomputorEngine engine;
        shortLine(engine, 0.7);
        engine.decideFit(c.rule, c.tix);
        const std::string name = "DIMATFIT " + std::to_string(c.rule) + (c.tix ? " DIMTIX" : "");
        // 1.0 is not above 0.18 + 0.18 + 0.68 + 2 x 0.09.
        EXPECT_FALSE(engine.textAndArrowsFit) << name;
        EXPECT_TRUE(engine.arrowsFit) << name;
        EXPECT_TRUE(engine.textFits) << name;
        EXPECT_TRUE(engine.textWiderThanArrows) << name;
        EXPECT_EQ(engine.arrowsInside, c.arrowsInside) << name;
        EXPECT_EQ(engine.textInside, c.textInside) << name;
    }
    // Text above the line no longer competes with the arrowheads.
    WzAlignedRecomputorEngine above;
    shortLine(above, 0.7);
    above.setTextParams(0, 1, 0.09);
    above.decideFit(3, false);
    EXPECT_TRUE(above.textAndArrowsFit);
    EXPECT_TRUE(above.arrowsInside && above.textInside);
}

TEST_F(LinearEngineTest, DefaultPlacementCutsTheLineAroundTheText)
{
    WzAlignedRecomputorEngine engine;
    shortLine(engine, -2.2);
    engine.xLine2Point = engine.xLine1Point + WzGeVector3d(std::cos(-2.2), std::sin(-2.2), 0.0) * 3.0;
    engine.dimLinePoint = engine.xLine2Point;
    engine.setupGeometry(0.0, false, 0.0);
    const WzGePoint3d m = engine.dimLineMiddle;
    engine.textMiddle = m;
    engine.textExtents.set(WzGePoint3d(m.x - 0.25, m.y - 0.09, 0.0), WzGePoint3d(m.x + 0.25, m.y + 0.09, 0.0));
    engine.decideFit(3, false);
    ASSERT_TRUE(engine.textAndArrowsFit);
    engine.placeTextDefault(0, 0.18);
    EXPECT_TRUE(engine.textMiddle.isEqualTo(m));
    // Read from left to right: the direction reversed from the line's.
    EXPECT_GT(engine.textDirection.x, 0.0);
    EXPECT_TRUE(engine.textBreaksDimLine);
    engine.textRotation = std::atan2(engine.textDirection.y, engine.textDirection.x);
    engine.splitDimLineAroundText();
    ASSERT_EQ(engine.dimLineMode, 2);
    // The gap spans the text box along the line: 0.68 wide, centred.
    EXPECT_NEAR(engine.gapStart.distanceTo(engine.gapEnd), 0.68, 1e-9);
    EXPECT_NEAR(engine.gapStart.distanceTo(engine.dimLineStart), (3.0 - 0.68) / 2.0, 1e-9);
    engine.computeArrowDirections();
    engine.computeDimLineParts();
    engine.addOutsideDimLines(false, 0.0);
    // The pieces stop at the backs of the inside arrowheads.
    EXPECT_NEAR(engine.dimLineFrom.distanceTo(engine.dimLineStart), 0.18, 1e-12);
    EXPECT_NEAR(engine.dimLineTo.distanceTo(engine.dimLineEnd), 0.18, 1e-12);
    EXPECT_TRUE(engine.arrow1Direction.isEqualTo(engine.dimDirection));
    EXPECT_TRUE(engine.arrow2Direction.isEqualTo(-engine.dimDirection));
    EXPECT_FALSE(engine.hasOutsideLine1 || engine.hasOutsideLine2);
}

TEST_F(LinearEngineTest, ArrowsOutsideGetOutsidePiecesAndFlippedTicksTurn)
{
    WzAlignedRecomputorEngine engine;
    shortLine(engine, 0.7);
    engine.decideFit(3, false);
    engine.placeTextDefault(0, 0.18);
    engine.dimLineMode = 0;
    engine.computeArrowDirections();
    engine.computeDimLineParts();
    engine.addOutsideDimLines(false, 0.0);
    ASSERT_TRUE(engine.hasOutsideLine1 && engine.hasOutsideLine2);
    EXPECT_NEAR(engine.outsideLine1Start.distanceTo(engine.dimLineStart), 0.18, 1e-12);
    EXPECT_NEAR(engine.outsideLine1End.distanceTo(engine.dimLineStart), 0.36, 1e-12);
    // With DIMSOXD at the default position: none.
    WzAlignedRecomputorEngine soxd;
    shortLine(soxd, 0.7);
    soxd.decideFit(3, false);
    soxd.placeTextDefault(0, 0.18);
    soxd.computeArrowDirections();
    soxd.computeDimLineParts();
    soxd.addOutsideDimLines(true, 0.0);
    EXPECT_FALSE(soxd.hasOutsideLine1 || soxd.hasOutsideLine2);
    // A flipped tick turns a further quarter.
    WzAlignedRecomputorEngine ticks;
    shortLine(ticks, 0.7);
    ticks.setArrowSizes(0.0, 0.0, 0.36, true, false);
    ticks.computeArrowDirections();
    EXPECT_NEAR(ticks.arrow1Direction.dotProduct(ticks.dimDirection), 0.0, 1e-12);
}

TEST_F(LinearEngineTest, SplitAtTheLastLineBreak)
{
    struct Case
    {
        const char16_t* contents;
        bool userPositioned;
        const char16_t* upper;
        const char16_t* lower;  // null: no lower text
    };
    const Case cases[] = {
        {u"12.5", false, u"12.5", nullptr},
        {u"12.5\\X[317.5]", false, u"12.5", u"[317.5]"},
        {u"1\\X2\\X  3", false, u"12", u"3"},
        {u"12.5\\X;[317.5]", false, u"12.5;", u"[317.5]"},
        {u"12.5\\X  ", false, u"12.5", nullptr},
        {u"12.5\\X[317.5]", true, u"12.5\\P[317.5]", nullptr},
    };
    for (const Case& c : cases)
    {
        WzAlignedRecomputorEngine engine;
        const WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
        pText->setContents(WzString(c.contents));
        const WzSmartPtr<WzDbMText> pLower = engine.splitTextAtLineBreak(pText.get(), 1, c.userPositioned, 0.0);
        SCOPED_TRACE(std::string(c.contents, c.contents + std::char_traits<char16_t>::length(c.contents)).c_str());
        EXPECT_EQ(pText->contents(), WzString(c.upper));
        ASSERT_EQ(bool(pLower), c.lower != nullptr);
        if (pLower)
        {
            EXPECT_EQ(pLower->contents(), WzString(c.lower));
        }
        EXPECT_EQ(engine.hasLowerText, c.lower != nullptr);
    }
}

TEST(RecomputorEngineTest, ParallelLinesHaveNoCrossing)
{
    WzGePoint3d kept(7.0, 8.0, 0.0);
    EXPECT_FALSE(wzIntersectLines2d(kept, WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 0), WzGeVector3d(1, 2, 0),
                                    WzGeVector3d(2, 4, 0)));
    EXPECT_TRUE(kept.isEqualTo(WzGePoint3d(7.0, 8.0, 0.0)));
    // Two lines 89.9999999 degrees apart still meet where they should.
    const double a = (90.0 - 1e-7) * kPi / 180.0;
    WzGePoint3d at;
    ASSERT_TRUE(wzIntersectLines2d(at, WzGePoint3d(0, 0, 0), WzGePoint3d(5, 1, 0), WzGeVector3d(1, 0, 0),
                                   WzGeVector3d(std::cos(a), std::sin(a), 0)));
    EXPECT_NEAR(at.y, 0.0, 1e-12);
    EXPECT_NEAR(at.x, 5.0 - std::cos(a) / std::sin(a), 1e-9);
}
} // namespace recomputor_engine_test

// The gap a text box cuts into a dimension arc about the origin of radius 5:
// only a box meeting the arc exactly twice cuts it (counter-clockwise from
// start to end, whichever edge meets it first); one, three or four meetings
// leave the arc whole; a cut too near an arrowhead tip puts the arrowheads
// outside.
namespace recomputor_engine_test
{
struct TextCutCase
{
    const char* name;
    double arcEnd;
    WzGePoint3d boxLow, boxHigh;
    bool breaks;
    bool cut;
    double cutStart, cutEnd;
    bool arrowsInside;
};

TEST(AngularEngineTextCutTest, OnlyTwoCrossingsCutTheArc)
{
    const double top = std::atan2(std::sqrt(24.0), 1.0);
    const TextCutCase cases[] = {
        {"no break", kPi, {-1, 4.5, 0}, {1, 5.5, 0}, false, false, 0, 0, true},
        {"across the top: two crossings", kPi, {-1, 4.5, 0}, {1, 5.5, 0}, true, true, top, kPi - top, true},
        {"over the arc's end: one crossing", kPi, {3.5, -2, 0}, {5.5, 2, 0}, true, false, 0, 0, true},
        // The thin box meets the circle four times; the shorter arc keeps
        // three of them.
        {"three crossings", 1.74, {-3, 4.9, 0}, {3, 4.95, 0}, true, false, 0, 0, true},
        {"four crossings", kPi, {-3, 4.9, 0}, {3, 4.95, 0}, true, false, 0, 0, true},
        {"beside the first arrowhead", kPi, {4.8, 0.05, 0}, {5.2, 0.4, 0}, true, true,
         std::atan2(0.05, std::sqrt(25 - 0.0025)), std::atan2(0.4, std::sqrt(25 - 0.16)), false},
    };
    for (const TextCutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzAngularRecomputorEngine e;
        e.arcCenter = WzGePoint3d(0, 0, 0);
        e.arcRadius = 5.0;
        e.startAngle = 0.0;
        e.endAngle = c.arcEnd;
        e.dimLine1Point = WzGePoint3d(5, 0, 0);
        e.dimLine2Point = WzGePoint3d(5 * std::cos(c.arcEnd), 5 * std::sin(c.arcEnd), 0);
        e.arrow1Size = e.arrow2Size = 0.18;
        e.textGap = 0.0;
        e.textBreaksDimLine = c.breaks;
        e.textExtents.set(c.boxLow, c.boxHigh);
        e.textMiddle = WzGePoint3d((c.boxLow.x + c.boxHigh.x) / 2, (c.boxLow.y + c.boxHigh.y) / 2, 0);
        e.textRotation = 0.0;
        e.dimLineMode = 2;
        e.arrowsInside = true;
        e.computeTextCutAngles(true);
        if (c.cut)
        {
            EXPECT_NEAR(e.textCutStartAngle, c.cutStart, 1e-9);
            EXPECT_NEAR(e.textCutEndAngle, c.cutEnd, 1e-9);
            EXPECT_EQ(e.dimLineMode, 2);
        }
        else
        {
            EXPECT_DOUBLE_EQ(e.textCutStartAngle, c.arcEnd);
            EXPECT_DOUBLE_EQ(e.textCutEndAngle, 0.0);
            EXPECT_EQ(e.dimLineMode, 1);
        }
        EXPECT_EQ(e.arrowsInside, c.arrowsInside);
    }
}
} // namespace recomputor_engine_test
