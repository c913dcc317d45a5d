// Rebuilding the blocks of hand-made angular, arc-length and ordinate
// dimensions: the angle the 2-line kind picks from its arc point, reflex
// 3-point angles, angle texts per unit, the arc point written back, the
// arc-length kind's extension lines and symbol, the ordinate's leader and
// jog, the text's place under each DIMJUST, and hostile points that end
// finite or reported.

#include "DimRebuildFixture.h"
#include "../text/FixedBoxesMeasurer.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimrecompute/WzDimMeasurementFormat.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimrecompute/recomputors/WzArcDimRecomputor.h"
#include "database/dimrecompute/recomputors/WzOrdinateDimRecomputor.h"
#include "database/mtext/WzDbMText.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace arc_kind_rebuild_test
{
constexpr double kPi = 3.14159265358979323846;

using dim_rebuild_test::RecordingServices;

class ArcKindRebuildTest : public dim_rebuild_test::DimRebuildFixture
{
protected:
    template <class T>
    WzSmartPtr<T> added(const WzSmartPtr<T>& p)
    {
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        p->setDimensionStyle(m_pDb->firstDimStyleId());
        return p;
    }
    WzSmartPtr<WzDb2LineAngularDimension> twoLine(const WzGePoint3d& s1, const WzGePoint3d& e1, const WzGePoint3d& s2,
                                                  const WzGePoint3d& e2, const WzGePoint3d& arc)
    {
        const auto p = WzDb2LineAngularDimension::createObject();
        p->setLine1Start(s1);
        p->setLine1End(e1);
        p->setLine2Start(s2);
        p->setLine2End(e2);
        p->setArcPoint(arc);
        return added(p);
    }
    WzSmartPtr<WzDb3PointAngularDimension> threePoint(const WzGePoint3d& vertex, const WzGePoint3d& p1,
                                                      const WzGePoint3d& p2, const WzGePoint3d& arc)
    {
        const auto p = WzDb3PointAngularDimension::createObject();
        p->setAngleVertex(vertex);
        p->setExtLine1Origin(p1);
        p->setExtLine2Origin(p2);
        p->setArcPoint(arc);
        return added(p);
    }
    // The arc-length kind has no setters for its points: its recomputor is
    // driven directly, with the drawing's style as the effective one.
    struct ArcBuild
    {
        WzDimEntityList entities;
        double measurement = 0.0;
        WzArcDimRecomputor r;
    };
    void arcLength(ArcBuild& out, double radius, double from, double to, double arcRadius, int symbol,
                   int fill = 0, const char16_t* text = u"")
    {
        WzArcDimRecomputor& r = out.r;
        r.database = m_pDb.get();
        r.linearScale = 1.0;
        r.centerPoint = WzGePoint3d(0, 0, 0);
        r.xLine1Point = WzGePoint3d(radius * std::cos(from), radius * std::sin(from), 0);
        r.xLine2Point = WzGePoint3d(radius * std::cos(to), radius * std::sin(to), 0);
        const double mid = (from + to) / 2.0;
        r.arcPoint = WzGePoint3d(arcRadius * std::cos(mid), arcRadius * std::sin(mid), 0);
        r.arcSymbolType = symbol;
        r.textFill = fill;
        r.dimText = WzString(text);
        const WzSmartPtr<WzDbDimStyleTableRecord> pStyle =
            checkedCast<WzDbDimStyleTableRecord>(wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject().get());
        m_pDb->getDimstyleData(pStyle.get());
        r.computeMeasurement(pStyle.get());
        out.measurement = r.measurement;
        r.buildDimBlock(out.entities, pStyle.get());
    }
    WzSmartPtr<WzDbOrdinateDimension> ordinate(const WzGePoint3d& feature, const WzGePoint3d& leaderEnd, bool x)
    {
        const auto p = WzDbOrdinateDimension::createObject();
        p->setOrigin(WzGePoint3d(0, 0, 0));
        p->setFeaturePoint(feature);
        p->setLeaderEndPoint(leaderEnd);
        if (x)
            p->useXAxis();
        else
            p->useYAxis();
        return added(p);
    }

    template <class T, class List>
    static std::vector<const T*> only(const List& entities)
    {
        std::vector<const T*> out;
        for (const auto& p : entities)
            if (const auto* q = dynamic_cast<const T*>(p.get())) out.push_back(q);
        return out;
    }

    static std::u16string contents(const std::vector<WzDbObjectPtr>& entities)
    {
        for (const WzDbMText* p : only<WzDbMText>(entities))
        {
            const WzString c = p->contents();
            return std::u16string(c.chars(), std::size_t(c.getLength()));
        }
        return std::u16string();
    }

    std::u16string formatted(WzDbDimension* pDim, double value, const char16_t* text = u"")
    {
        WzString out;
        dimensionRecomputePE(pDim)->formatMeasurement(pDim, out, value, WzString(text));
        return std::u16string(out.chars(), std::size_t(out.getLength()));
    }

    text_test::FixedBoxesInUse m_boxes;
};

// The angle of an arc's middle from the centre, in [0, 2 pi).
double middleAngle(const WzDbArc* pArc)
{
    double sweep = pArc->endAngle() - pArc->startAngle();
    if (sweep < 0.0) sweep += 2.0 * kPi;
    return std::fmod(pArc->startAngle() + sweep / 2.0, 2.0 * kPi);
}

TEST_F(ArcKindRebuildTest, TwoLineArcPointPicksTheAngle)
{
    const double s30 = std::sin(kPi / 6.0), c30 = std::cos(kPi / 6.0);
    const struct
    {
        WzGePoint3d s1, e1, s2, e2, arc;
        double angle;
        double arcMiddle;  // where the dimension arc's middle lies; < 0: not checked
    } cases[] = {
        // Two lines crossing at right angles, one arc point per quadrant.
        {{-5, 0, 0}, {5, 0, 0}, {0, -5, 0}, {0, 5, 0}, {2, 2, 0}, kPi / 2, kPi / 4},
        {{-5, 0, 0}, {5, 0, 0}, {0, -5, 0}, {0, 5, 0}, {-2, 2, 0}, kPi / 2, 3 * kPi / 4},
        {{-5, 0, 0}, {5, 0, 0}, {0, -5, 0}, {0, 5, 0}, {-2, -2, 0}, kPi / 2, 5 * kPi / 4},
        {{-5, 0, 0}, {5, 0, 0}, {0, -5, 0}, {0, 5, 0}, {2, -2, 0}, kPi / 2, 7 * kPi / 4},
        // Lines at 30 degrees through the origin: acute and obtuse openings.
        {{1, 0, 0}, {6, 0, 0}, {c30, s30, 0}, {6 * c30, 6 * s30, 0}, {3, 0.3, 0}, kPi / 6, kPi / 12},
        {{1, 0, 0}, {6, 0, 0}, {c30, s30, 0}, {6 * c30, 6 * s30, 0}, {-0.3, 3, 0}, 5 * kPi / 6, 7 * kPi / 12},
        // An arc point on the first line still picks one of the angles
        // (0 here: either opening beside that line).
        {{1, 0, 0}, {6, 0, 0}, {c30, s30, 0}, {6 * c30, 6 * s30, 0}, {3, 0, 0}, 0.0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.arc.x << " " << c.arc.y);
        const auto pDim = twoLine(c.s1, c.e1, c.s2, c.e2, c.arc);
        rebuild(pDim.get());
        const double angle = c.angle > 0.0 ? c.angle : pDim->measurement();
        if (c.angle > 0.0)
        {
            EXPECT_NEAR(pDim->measurement(), c.angle, 1e-9);
        }
        else
            EXPECT_TRUE(std::fabs(angle - kPi / 6) < 1e-9 || std::fabs(angle - 5 * kPi / 6) < 1e-9) << angle;
        const auto entities = blockEntities(pDim.get());
        const auto arcs = only<WzDbArc>(entities);
        ASSERT_FALSE(arcs.empty());
        // The arc pieces around the text cover the picked opening: the
        // first piece starts on one ray and the last ends on the other.
        double sweep = 0.0;
        for (const WzDbArc* a : arcs)
        {
            EXPECT_NEAR(a->center().distanceTo(WzGePoint3d(0, 0, 0)), 0.0, 1e-9);
            double s = a->endAngle() - a->startAngle();
            if (s < 0.0) s += 2.0 * kPi;
            sweep += s;
        }
        EXPECT_LE(sweep, angle + 1e-9);
        if (c.arcMiddle >= 0.0)
        {
            const double m = arcs.size() == 2 ? std::fmod(arcs[0]->endAngle() + arcs[1]->startAngle(), 2 * kPi) / 2.0
                                              : middleAngle(arcs[0]);
            const double start = arcs.front()->startAngle(), end = arcs.back()->endAngle();
            double span = end - start;
            if (span < 0.0) span += 2.0 * kPi;
            double mid = std::fmod(start + span / 2.0, 2.0 * kPi);
            EXPECT_NEAR(mid, c.arcMiddle, 0.05) << m;
        }
        // Five definition points after the arc's pieces.
        EXPECT_EQ(only<WzDbPoint>(entities).size(), 5u);
    }
}

TEST_F(ArcKindRebuildTest, TwoLineDegenerateLines)
{
    // A line of no length: the five points only and a measurement of 0.
    const auto pZero = twoLine({1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 5, 0}, {2, 2, 0});
    rebuild(pZero.get());
    const auto zero = blockEntities(pZero.get());
    EXPECT_EQ(zero.size(), 5u);
    EXPECT_EQ(only<WzDbPoint>(zero).size(), 5u);
    EXPECT_NEAR(pZero->measurement(), 0.0, 0.0);
    // Parallel lines take a line end as the centre: a finite block.
    const auto pParallel = twoLine({0, 0, 0}, {5, 0, 0}, {0, 1, 0}, {5, 1, 0}, {2, 3, 0});
    m_recording.codes.clear();
    rebuild(pParallel.get());
    const auto parallel = blockEntities(pParallel.get());
    ASSERT_FALSE(parallel.empty());
    EXPECT_TRUE(m_recording.codes.empty());
    // The legs run along the lines, the same way or opposite.
    EXPECT_TRUE(pParallel->measurement() < 1e-12 || std::fabs(pParallel->measurement() - kPi) < 1e-12);
    for (const WzDbArc* a : only<WzDbArc>(parallel)) EXPECT_TRUE(std::isfinite(a->radius()));
}

TEST_F(ArcKindRebuildTest, ThreePointAnglesAndTheArcPointWrittenBack)
{
    const struct
    {
        WzGePoint3d arc;
        double angle;
    } cases[] = {
        {{3, 3, 0}, kPi / 2},
        // Opposite the legs' opening: the reflex angle.
        {{-3, -3, 0}, 3 * kPi / 2},
        // An arc point outside the counter-clockwise sweep swaps the legs.
        {{3, -0.5, 0}, 3 * kPi / 2 + 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.arc.x << " " << c.arc.y);
        const auto pDim = threePoint({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, c.arc);
        rebuild(pDim.get());
        const double expected = c.arc.y < 0.0 && c.arc.x > 0.0 ? 3 * kPi / 2 : c.angle;
        EXPECT_NEAR(pDim->measurement(), expected, 1e-9);
        // The arc point now lies on the arc a third of the sweep in from
        // one end.
        const WzGePoint3d a = pDim->arcPoint();
        const double r = std::hypot(c.arc.x, c.arc.y);
        EXPECT_NEAR(std::hypot(a.x, a.y), r, 1e-9);
        double polar = std::atan2(a.y, a.x);
        if (polar < 0.0) polar += 2.0 * kPi;
        const bool firstThird = std::fabs(polar - expected / 3.0) < 1e-9 ||
                                std::fabs(polar - std::fmod(kPi / 2 + expected / 3.0, 2 * kPi)) < 1e-9;
        const bool lastThird = std::fabs(polar - 2.0 * expected / 3.0) < 1e-9 ||
                               std::fabs(polar - std::fmod(kPi / 2 + 2.0 * expected / 3.0, 2 * kPi)) < 1e-9;
        EXPECT_TRUE(firstThird || lastThird) << polar;
        EXPECT_EQ(only<WzDbPoint>(blockEntities(pDim.get())).size(), 4u);
    }
}

TEST_F(ArcKindRebuildTest, AngleTextsPerUnit)
{
    const auto pDim = threePoint({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {3, 3, 0});
    pDim->setDimadec(2);
    pDim->setDimazin(0);
    pDim->setDimtolj(0);
    pDim->setDimaunit(0);
    EXPECT_EQ(formatted(pDim.get(), 0.5), u"28.65%%d");
    // The user's text around the value; "\X" becomes a paragraph break.
    EXPECT_EQ(formatted(pDim.get(), 0.5, u"<> deg"), u"28.65%%d deg");
    EXPECT_EQ(formatted(pDim.get(), 0.5, u"a\\Xb"), u"a\\Pb");
    // Trailing zeros dropped by bit 1 of DIMAZIN.
    pDim->setDimazin(2);
    EXPECT_EQ(formatted(pDim.get(), kPi / 2), u"90%%d");
    pDim->setDimazin(0);
    // DIMTP of 1 counts as one degree.
    pDim->setDimtol(true);
    pDim->setDimtp(1.0);
    pDim->setDimtm(1.0);
    EXPECT_EQ(formatted(pDim.get(), 0.5), u"28.65%%d%%p1.00%%d");
    pDim->setDimtol(false);
    pDim->setDimtolj(1);
    EXPECT_EQ(formatted(pDim.get(), 0.5), u"\\A1;28.65%%d");
    pDim->setDimtolj(0);
    // Degrees-minutes-seconds, grads and radians are written in their own
    // forms: the rebuild goes through and reports nothing.
    rebuild(pDim.get());
    const std::size_t before = blockEntities(pDim.get()).size();
    ASSERT_GT(before, 0u);
    const struct
    {
        int unit;
        char16_t mark;
    } units[] = {{1, u'd'}, {2, u'g'}, {3, u'r'}};
    for (const auto& u : units)
    {
        SCOPED_TRACE(u.unit);
        pDim->setDimaunit(std::int16_t(u.unit));
        m_recording.codes.clear();
        rebuild(pDim.get());
        EXPECT_TRUE(m_recording.codes.empty());
        EXPECT_NE(std::u16string(formatted(pDim.get(), 0.5)).find(u.mark), std::u16string::npos);
        EXPECT_EQ(blockEntities(pDim.get()).size(), before);
    }
}

// Where DIMJUST puts the text of a right angle about the origin whose arc
// runs through (3, 3): on the arc's middle (0), on the arc beside extension
// line 2 (1) or 1 (2) at the same angle from it, or along extension line 1
// (3) or 2 (4) beyond the arc by the same length.
TEST_F(ArcKindRebuildTest, TextPlacesForEachJustification)
{
    const double radius = std::sqrt(18.0);
    std::vector<WzGePoint3d> at;
    for (int just = 0; just <= 4; ++just)
    {
        SCOPED_TRACE(just);
        const auto pDim = threePoint({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {3, 3, 0});
        pDim->setDimjust(std::int16_t(just));
        rebuild(pDim.get());
        const WzDbMText* pText = nullptr;
        const std::vector<WzDbObjectPtr> entities = blockEntities(pDim.get());
        for (const WzDbObjectPtr& p : entities)
            if (const auto* q = dynamic_cast<const WzDbMText*>(p.get())) pText = q;
        ASSERT_TRUE(pText);
        at.push_back(pText->location());
        EXPECT_TRUE(m_recording.codes.empty());
    }
    EXPECT_NEAR(at[0].x, 3.0, 1e-9);
    EXPECT_NEAR(at[0].y, 3.0, 1e-9);
    for (const int just : {1, 2})
        EXPECT_NEAR(std::hypot(at[just].x, at[just].y), radius, 1e-9) << just;
    const double fromLine2 = kPi / 2 - std::atan2(at[1].y, at[1].x), fromLine1 = std::atan2(at[2].y, at[2].x);
    EXPECT_GT(fromLine2, 0.0);
    EXPECT_LT(fromLine2, kPi / 4);
    EXPECT_NEAR(fromLine1, fromLine2, 1e-9);
    EXPECT_NEAR(at[3].y, 0.0, 1e-9);
    EXPECT_NEAR(at[4].x, 0.0, 1e-9);
    EXPECT_GT(at[3].x, radius);
    EXPECT_NEAR(at[3].x - radius, at[4].y - radius, 1e-9);
}

TEST_F(ArcKindRebuildTest, AngularNumbersInDecimalDegrees)
{
    // The angular branch on its own: 0 and 4 are decimal degrees.
    wzdimfmt::NumberFormat f;
    f.angular = true;
    f.precision = 2;
    for (const int unit : {0, 4})
    {
        f.unit = unit;
        EXPECT_EQ(wzdimfmt::formatNumber(0.5, f), u"28.65%%d");
    }
    f.unit = 0;
    f.zeroSuppression = 1;
    EXPECT_EQ(wzdimfmt::formatNumber(0.005, f), u".29%%d");
    f.unit = 7;
    EXPECT_EQ(wzdimfmt::formatNumber(0.5, f), u"");
}

TEST_F(ArcKindRebuildTest, ArcLengthExtensionLinesAndSymbol)
{
    const struct
    {
        double from, to, arcRadius;
        int symbol;
        bool parallel;
        std::size_t symbolArcs;
    } cases[] = {
        // 60 degrees, dimension arc outside: lines along the bisector.
        {kPi / 3, 2 * kPi / 3, 12.0, 0, true, 1},
        // The same arc dimensioned inside it.
        {kPi / 3, 2 * kPi / 3, 8.0, 1, true, 1},
        // 120 degrees: radial lines; no symbol.
        {kPi / 6, 5 * kPi / 6, 12.0, 2, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.arcRadius << " " << c.symbol);
        ArcBuild b;
        arcLength(b, 10.0, c.from, c.to, c.arcRadius, c.symbol);
        EXPECT_NEAR(b.measurement, 10.0 * (c.to - c.from), 1e-9);
        const auto lines = only<WzDbLine>(b.entities);
        ASSERT_GE(lines.size(), 2u);
        const WzGeVector3d bisector(std::cos((c.from + c.to) / 2), std::sin((c.from + c.to) / 2), 0.0);
        for (int i = 0; i < 2; ++i)
        {
            const WzGeVector3d d = (lines[i]->endPoint() - lines[i]->startPoint()).normal();
            const WzGePoint3d origin = lines[i]->startPoint();
            const WzGeVector3d radial = WzGeVector3d(origin.x, origin.y, 0.0).normal();
            if (c.parallel)
            {
                EXPECT_NEAR(std::fabs(d.dotProduct(bisector)), 1.0, 1e-9);
            }
            else
                EXPECT_NEAR(std::fabs(d.dotProduct(radial)), 1.0, 1e-9);
        }
        const auto arcs = only<WzDbArc>(b.entities);
        ASSERT_FALSE(arcs.empty());
        // The dimension arc passes through the arc point; inside the
        // measured arc it keeps the measured arc's radius, shifted.
        EXPECT_NEAR(arcs[0]->radius(), c.arcRadius < 10.0 ? 10.0 : c.arcRadius, 1e-9);
        const WzGePoint3d a = b.r.arcPoint;
        EXPECT_NEAR(a.distanceTo(arcs[0]->center()), arcs[0]->radius(), 1e-9);
        // The symbol: an arc of the text's size, away from the dimension arc.
        std::size_t symbols = 0;
        for (const WzDbArc* arc : arcs) symbols += arc->radius() < 1.0 ? 1 : 0;
        EXPECT_EQ(symbols, c.symbolArcs);
        EXPECT_EQ(only<WzDbPoint>(b.entities).size(), 4u);
    }
}

TEST_F(ArcKindRebuildTest, ArcLengthBackgroundFactors)
{
    const struct
    {
        int symbol, measurement;
        double factor;
    } cases[] = {{0, 0, -1.25}, {0, 1, -1.1}, {1, 0, -2.5}, {1, 1, -2.2}, {2, 0, 1.25}, {2, 1, 1.1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.symbol << " " << c.measurement);
        m_pDb->setMEASUREMENT(decltype(m_pDb->getMEASUREMENT())(c.measurement));
        ArcBuild b;
        arcLength(b, 10.0, kPi / 6, 5 * kPi / 6, 12.0, c.symbol, 1);
        const auto texts = only<WzDbMText>(b.entities);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NEAR(texts[0]->backgroundScaleFactor(), c.factor, 1e-12);
    }
    // A single-space text: no text, no symbol.
    ArcBuild blank;
    arcLength(blank, 10.0, kPi / 6, 5 * kPi / 6, 12.0, 0, 0, u" ");
    EXPECT_TRUE(only<WzDbMText>(blank.entities).empty());
    for (const WzDbArc* arc : only<WzDbArc>(blank.entities)) EXPECT_GT(arc->radius(), 1.0);
    EXPECT_EQ(only<WzDbPoint>(blank.entities).size(), 4u);
}

TEST_F(ArcKindRebuildTest, OrdinateMeasurementInTurnedAxes)
{
    WzOrdinateDimRecomputor r;
    r.featurePoint = WzGePoint3d(5, 2, 0);
    r.definingPoint = WzGePoint3d(0, 0, 0);
    r.linearScale = 1.0;
    const struct
    {
        bool x;
        double rotation, expected;
    } cases[] = {{true, 0.0, 5.0},
                 {false, 0.0, 2.0},
                 // Measuring axes turned by -30 degrees.
                 {true, kPi / 6, std::fabs(5 * std::cos(kPi / 6) - 2 * std::sin(kPi / 6))},
                 {false, kPi / 6, std::fabs(5 * std::sin(kPi / 6) + 2 * std::cos(kPi / 6))}};
    for (const auto& c : cases)
    {
        r.usesXAxis = c.x;
        r.horizontalRotation = c.rotation;
        EXPECT_NEAR(r.computeMeasurement(nullptr), c.expected, 1e-12) << c.x << " " << c.rotation;
    }
    r.linearScale = 2.0;
    r.usesXAxis = true;
    r.horizontalRotation = 0.0;
    EXPECT_NEAR(r.computeMeasurement(nullptr), 10.0, 1e-12);
}

TEST_F(ArcKindRebuildTest, OrdinateLeaderStraightOrJogged)
{
    const struct
    {
        WzGePoint3d leaderEnd;
        std::size_t lines;
    } cases[] = {{{5, 4, 0}, 1}, {{5, 2.5, 0}, 1}, {{6, 4, 0}, 3}, {{5.5, 2.5, 0}, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.leaderEnd.x << " " << c.leaderEnd.y);
        const auto pDim = ordinate({5, 2, 0}, c.leaderEnd, true);
        rebuild(pDim.get());
        EXPECT_NEAR(pDim->measurement(), 5.0, 1e-12);
        const auto entities = blockEntities(pDim.get());
        const auto lines = only<WzDbLine>(entities);
        ASSERT_EQ(lines.size(), c.lines);
        // From the feature (past DIMEXO) to the leader end.
        const double exo = pDim->getDimexo(), asz = pDim->getDimasz();
        EXPECT_NEAR(lines.front()->startPoint().distanceTo(WzGePoint3d(5, 2 + exo, 0)), 0.0, 1e-9);
        EXPECT_NEAR(lines.back()->endPoint().distanceTo(c.leaderEnd), 0.0, 1e-9);
        if (c.lines == 3)
        {
            // The jog: 2 asz from the leader end, and 4 asz unless the
            // feature is nearer.
            EXPECT_NEAR(lines[2]->startPoint().distanceTo(c.leaderEnd), 2 * asz, 1e-9);
            const double toFeature = c.leaderEnd.y - (2 + 0.0);
            const double second = std::min(4 * asz, toFeature - 2 * asz);
            EXPECT_NEAR(std::fabs(lines[0]->endPoint().y - c.leaderEnd.y), second, 1e-9);
        }
        const auto points = only<WzDbPoint>(entities);
        ASSERT_EQ(points.size(), 3u);
        EXPECT_TRUE(points[0]->position().isEqualTo(WzGePoint3d(5, 2, 0)));
        EXPECT_TRUE(points[1]->position().isEqualTo(c.leaderEnd));
        EXPECT_TRUE(points[2]->position().isEqualTo(WzGePoint3d(0, 0, 0)));
        for (const WzDbPoint* p : points)
        {
            EXPECT_EQ(p->colorIndex(), 0);
            EXPECT_EQ(p->layerId(), m_pDb->defpointsLayerId(true));
        }
    }
}

TEST_F(ArcKindRebuildTest, OrdinateMovedTextAndTheLeaderEnd)
{
    const struct
    {
        int tmove;
        const char16_t* text;
        bool leaderMoves;
    } cases[] = {{2, u"", false}, {0, u"", true}, {1, u"", true}, {0, u" ", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tmove);
        const auto pDim = ordinate({5, 2, 0}, {5, 4, 0}, true);
        pDim->setDimtmove(std::int16_t(c.tmove));
        pDim->setDimensionText(WzString(c.text));
        pDim->useSetTextPosition();
        pDim->setTextPosition(WzGePoint3d(5, 6, 0));
        rebuild(pDim.get());
        const WzGePoint3d end = pDim->leaderEndPoint();
        EXPECT_TRUE(std::isfinite(end.x) && std::isfinite(end.y));
        if (c.leaderMoves)
        {
            // The edge of the text box facing the feature.
            EXPECT_NEAR(end.x, 5.0, 1e-9);
            EXPECT_LT(end.y, 6.0);
            EXPECT_GT(end.y, 4.0);
        }
        else
            EXPECT_TRUE(end.isEqualTo(WzGePoint3d(5, 4, 0)));
    }
}

// A moved text whose second line (after "\X") is folded into it stands two
// lines high: DIMTAD then no longer puts the leader under it, so the leader
// ends where it does with DIMTAD 0. A text without the fold keeps the rule.
TEST_F(ArcKindRebuildTest, OrdinateFoldedSecondLineIsNotTextAbove)
{
    const auto leaderEnd = [&](int tad, const char16_t* text) {
        const auto pDim = ordinate({5, 2, 0}, {5, 4, 0}, true);
        pDim->setDimtmove(0);
        pDim->setDimtad(std::int16_t(tad));
        pDim->setDimensionText(WzString(text));
        pDim->useSetTextPosition();
        pDim->setTextPosition(WzGePoint3d(5, 6, 0));
        rebuild(pDim.get());
        EXPECT_TRUE(m_recording.codes.empty());
        return pDim->leaderEndPoint();
    };
    const WzGePoint3d folded0 = leaderEnd(0, u"<>\\Xalt"), folded1 = leaderEnd(1, u"<>\\Xalt");
    EXPECT_NEAR(folded1.x, folded0.x, 1e-9);
    EXPECT_NEAR(folded1.y, folded0.y, 1e-9);
    const WzGePoint3d plain0 = leaderEnd(0, u""), plain1 = leaderEnd(1, u"");
    EXPECT_GT(std::hypot(plain1.x - plain0.x, plain1.y - plain0.y), 1e-3);
}

TEST_F(ArcKindRebuildTest, HostilePointsEndFiniteOrReported)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WzGePoint3d o(0, 0, 0);
    const WzGePoint3d bad(nan, 0, 0);
    std::vector<WzSmartPtr<WzDbDimension>> dims;
    dims.emplace_back(threePoint(o, o, o, o).get());
    dims.emplace_back(threePoint(o, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}).get());
    dims.emplace_back(threePoint(bad, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}).get());
    dims.emplace_back(twoLine(o, o, o, o, o).get());
    dims.emplace_back(twoLine(bad, {1, 0, 0}, o, {0, 1, 0}, {1, 1, 0}).get());
    dims.emplace_back(twoLine({0, 0, 0}, {1e-300, 0, 0}, o, {0, 1e-300, 0}, {1, 1, 0}).get());
    dims.emplace_back(ordinate(o, o, true).get());
    dims.emplace_back(ordinate(bad, {1, 1, 0}, false).get());
    for (std::size_t i = 0; i < dims.size(); ++i)
    {
        SCOPED_TRACE(i);
        m_recording.codes.clear();
        rebuild(dims[i].get());
        const auto entities = blockEntities(dims[i].get());
        if (entities.empty())
        {
            EXPECT_FALSE(m_recording.codes.empty());
            continue;
        }
        for (const WzDbLine* p : only<WzDbLine>(entities))
            EXPECT_TRUE(std::isfinite(p->startPoint().x) && std::isfinite(p->endPoint().y));
        for (const WzDbArc* p : only<WzDbArc>(entities))
            EXPECT_TRUE(std::isfinite(p->radius()) && std::isfinite(p->center().x));
        EXPECT_TRUE(std::isfinite(dims[i]->measurement()) || !m_recording.codes.empty());
    }
}
} // namespace arc_kind_rebuild_test
