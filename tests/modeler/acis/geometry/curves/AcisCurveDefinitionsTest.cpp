// Straight, ellipse, null and degenerate curve definitions: their fields by
// version read and written to the same tokens, closed forms off the
// coordinate axes, the NURBS forms over their ranges, the records made from
// library curves, the reversals, and degenerate data kept without geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/AcisDefinitionFixtures.h"
#include "modeler/acis/geometry/curves/AcisCurveRecords.h"
#include "modeler/acis/geometry/curves/AcisCurveReversal.h"
#include "modeler/acis/geometry/curves/Ellipse.h"
#include "modeler/acis/geometry/curves/Straight.h"

namespace acis_curve_definitions_test
{
using namespace acistest;
constexpr double kPi = 3.14159265358979323846;

// The bound is inclusive, and a NaN distance compares false, so a point with NaN coordinates is
// not taken as near.
bool near(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9)
{
    return a.distanceTo(b) <= tol;
}

// One definition text, the version it is both read and written at, and the checks on what was
// read. The output is compared as a string, so the text must be in the writer's own form: a space
// after the last token and 17 significant digits where needed, such as 0.59999999999999998 for
// 0.6.
struct Case
{
    std::int32_t version;
    const char* text; // written back the same
    std::function<void(ACIS::CurveDef&)> check;
};

TEST(AcisCurveDefinitionsTest, EachKindReadsItsFieldsByVersionAndWritesTheSameTokens)
{
    const Case kCases[] = {
        {102, "straight 1 2 3 0.5 -0.25 2 ",
         [&](ACIS::CurveDef& d) {
             // An unbounded straight reports infinite ends. The ellipse cases below differ: their
             // ends stay finite.
             EXPECT_TRUE(d.range().isUnbounded());
             EXPECT_EQ(d.startParam(), -HUGE_VAL);
             EXPECT_EQ(d.endParam(), HUGE_VAL);
         }},
        // No subset range before 106.
        {105, "straight 1 2 3 0.5 -0.25 2 ",
         [&](ACIS::CurveDef& d) { EXPECT_TRUE(near(d.evalPoint(2), WzGePoint3d(2, 1.5, 7))); }},
        {106, "straight 1 2 3 0.5 -0.25 2 0 0 ", [&](ACIS::CurveDef& d) { EXPECT_TRUE(d.range().isUnbounded()); }},
        // Bounded below only: the bound, then infinity.
        {400, "straight 1 2 3 0.5 -0.25 2 F -1 I ",
         [&](ACIS::CurveDef& d) {
             // A half-bounded range keeps its one bound exactly, and the open end reads as
             // infinity.
             EXPECT_EQ(d.startParam(), -1.0);
             EXPECT_EQ(d.endParam(), HUGE_VAL);
         }},
        {700, "straight 1 2 3 0.5 -0.25 2 F 0 F 4 ",
         [&](ACIS::CurveDef& d) {
             EXPECT_EQ(d.startParam(), 0.0);
             EXPECT_EQ(d.endParam(), 4.0);
             EXPECT_FALSE(d.isClosed());
         }},
        {21800, "straight 0 0 0 2 0 0 I I ",
         [&](ACIS::CurveDef& d) {
             EXPECT_TRUE(near(d.evalPoint(1), WzGePoint3d(2, 0, 0)));
             // The parameter counts in lengths of the direction, which is not normalised: with
             // direction (2, 0, 0) the point at x = 1 lies at 0.5.
             EXPECT_DOUBLE_EQ(d.paramOf(WzGePoint3d(1, 0, 0)), 0.5);
         }},
        {102, "ellipse 0 0 0 0 0 1 2 0 0 0.5 ",
         [&](ACIS::CurveDef& d) { EXPECT_TRUE(near(d.evalPoint(kPi / 2), WzGePoint3d(0, 1, 0))); }},
        {105, "ellipse 1 -2 3 0 0 -1 0 3 0 1 ",
         [&](ACIS::CurveDef& d) {
             // minor = normal x major = (3, 0, 0) direction.
             EXPECT_TRUE(near(d.evalPoint(kPi / 2), WzGePoint3d(4, -2, 3)));
             EXPECT_TRUE(d.isClosed());
             EXPECT_DOUBLE_EQ(d.period(), 2 * kPi);
         }},
        {106, "ellipse 0 0 0 0 0 1 2 0 0 0.5 0 0 ", [&](ACIS::CurveDef& d) { EXPECT_TRUE(d.range().isUnbounded()); }},
        {400, "ellipse 0 0 0 0 0 1 2 0 0 0.5 F 1 F 2 ",
         [&](ACIS::CurveDef& d) {
             // The range read is 1 to 2, yet the ends are those of the whole turn, 0 and 2 pi.
             // Unlike a straight, an ellipse does not report its range through startParam and
             // endParam, so code that needs the bounds must ask range().
             EXPECT_EQ(d.range().lowerBound(), 1.0);
             EXPECT_EQ(d.startParam(), 0.0);
             EXPECT_DOUBLE_EQ(d.endParam(), 2 * kPi);
         }},
        {700, "ellipse 5 5 5 0.59999999999999998 0.80000000000000004 0 0 0 3 0.25 I I ",
         [&](ACIS::CurveDef& d) { EXPECT_DOUBLE_EQ(static_cast<ACIS::EllipseDef&>(d).minorRadius(), 0.75); }},
        {21800, "ellipse 0 0 0 0 0 1 2 0 0 1 I I ",
         [&](ACIS::CurveDef& d) { EXPECT_TRUE(static_cast<ACIS::EllipseDef&>(d).isCircular(1e-12)); }},
        {700, "degenerate_curve 1 2 3 I I ",
         [&](ACIS::CurveDef& d) {
             // Without geometry the calls that return a value report kAbNoGeometry, while
             // makeGeCurve answers null.
             EXPECT_FALSE(d.hasGeometry());
             EXPECT_EQ(abCode([&] { d.evalPoint(0); }), ACIS::kAbNoGeometry);
             EXPECT_EQ(abCode([&] { d.startParam(); }), ACIS::kAbNoGeometry);
             EXPECT_EQ(d.makeGeCurve(d.range()), nullptr);
         }},
        {105, "degenerate_curve 1 2 3 ", [&](ACIS::CurveDef& d) { EXPECT_TRUE(d.range().isUnbounded()); }},
        // The null curve has no tokens, not even the range.
        {21800, "null_curve ",
         [&](ACIS::CurveDef& d) {
             // The null curve does evaluate, to the origin, and has an end parameter of 1. Finding
             // a parameter from a point is what it refuses, and with kAbUnresolved rather than
             // kAbNoGeometry.
             EXPECT_TRUE(near(d.evalPoint(0.3), WzGePoint3d(0, 0, 0)));
             EXPECT_EQ(d.endParam(), 1.0);
             EXPECT_EQ(abCode([&] { d.paramOf(WzGePoint3d(1, 0, 0)); }), ACIS::kAbUnresolved);
             EXPECT_EQ(d.nurbCurve(), nullptr);
         }},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.version));
        ACIS::File file;
        auto p = readAs<ACIS::CurveDef>(ACIS::kCurveDefinition, file, c.text, c.version);
        ASSERT_TRUE(p);
        c.check(*p);
        // Written at the version it was read at, since another version could call for other range
        // tokens.
        EXPECT_EQ(writeDefinitionText(*p, c.version), c.text);
    }
}

TEST(AcisCurveDefinitionsTest, NamesMatchWithoutRegardToCaseAndTheNullCurveTakesNoTokens)
{
    ACIS::File file;
    auto p = readAs<ACIS::StraightDef>(ACIS::kCurveDefinition, file, "STRAIGHT 0 0 0 1 0 0 I I ", 700);
    ASSERT_TRUE(p);
    // The name is matched in either case but written in lower case, so this text does not come
    // back letter for letter.
    EXPECT_EQ(writeDefinitionText(*p, 700), "straight 0 0 0 1 0 0 I I ");
    // An unknown name is an error of its own and does not yield a null definition.
    EXPECT_EQ(abCode([&] { readDefinitionText(ACIS::kCurveDefinition, file, "line 0 0 0 1 0 0 I I ", 700); }),
              ACIS::kAbUnresolved);
    // The token after "null_curve" belongs to its owner.
    TextReader reader("Null_Curve 17 ", 700);
    const auto pNull = ACIS::readDefinition(ACIS::kCurveDefinition, file, reader.stream);
    ASSERT_TRUE(dynamic_cast<ACIS::Null_curveDef*>(pNull.get()));
    std::int32_t next = 0;
    // Reading on from the same stream shows that nothing past the name was consumed: a null curve
    // that looked for a range would have taken the 17.
    reader.stream.readLong(next);
    EXPECT_EQ(next, 17);
}

TEST(AcisCurveDefinitionsTest, StraightClosedFormsAndItsSegments)
{
    const WzGePoint3d root(1.5, -2.25, 0.75);
    const WzGeVector3d direction(0.3, -1.7, 0.9);
    // The direction is about 1.95 long on purpose: if the definition normalised it, the points and
    // parameters below would not match.
    ACIS::StraightDef d(nullptr, root, direction);
    // A fixed seed, so that a failing parameter comes up again on the next run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> t(-50, 50);
    for (int i = 0; i < 20; ++i)
    {
        const double s = t(random);
        const WzGePoint3d p = d.evalPoint(s);
        EXPECT_TRUE(near(p, root + direction * s));
        EXPECT_NEAR(d.paramOf(p), s, 1e-9);
    }
    // A straight has no curve of its own to lend, because it has no end: nurbCurve reports a code
    // and getNurbCurve over an unbounded interval answers false. Only a bounded interval gives a
    // NURBS form.
    EXPECT_EQ(abCode([&] { d.nurbCurve(); }), ACIS::kAbNoGeometry);
    WzGeNurbCurve3d nurbs;
    EXPECT_FALSE(d.getNurbCurve(nurbs, WzGeInterval()));
    ASSERT_TRUE(d.getNurbCurve(nurbs, WzGeInterval(-1.0, 3.0)));
    EXPECT_TRUE(near(nurbs.startPoint(), d.evalPoint(-1)));
    EXPECT_TRUE(near(nurbs.endPoint(), d.evalPoint(3)));
    // This also pins the parameter: 0.5 is not the middle of -1 to 3, so a curve remapped to 0 to
    // 1 would give the point at 1 here and fail.
    EXPECT_TRUE(near(nurbs.evalPoint(0.5), d.evalPoint(0.5)));
    // Unbounded: root to root + direction.
    std::unique_ptr<WzGeCurve3d> pFull(d.makeGeCurve(WzGeInterval()));
    ASSERT_TRUE(pFull);
    EXPECT_EQ(pFull->type(), kLineSeg3d);
    WzGeInterval interval;
    WzGePoint3d start, end;
    pFull->getInterval(interval, start, end);
    EXPECT_TRUE(near(start, root));
    EXPECT_TRUE(near(end, root + direction));
    // A bounded interval is cut in the straight's own parameter: 2.0 to 2.5 runs from (2.1, -5.65,
    // 2.55) to (2.25, -6.5, 3).
    std::unique_ptr<WzGeCurve3d> pPart(d.makeGeCurve(WzGeInterval(2.0, 2.5)));
    pPart->getInterval(interval, start, end);
    EXPECT_TRUE(near(start, d.evalPoint(2.0)));
    EXPECT_TRUE(near(end, d.evalPoint(2.5)));
}

// An ellipse off the axes: centre (1, -2, 3), unit normal (1, 2, 2) / 3,
// major radius 4 along (2, -2, 1) / 3, ratio 0.3.
struct OffAxisEllipse
{
    WzGePoint3d c{1, -2, 3};
    WzGeVector3d n = WzGeVector3d(1, 2, 2) / 3.0;
    WzGeVector3d a = WzGeVector3d(2, -2, 1) / 3.0;
    // Normal cross major gives the turning sense the definition must follow, here (2, 1, -2) / 3.
    // It is of unit length because n and a are perpendicular units, and it must be declared after
    // them, as members are initialised in order of declaration.
    WzGeVector3d m = n.crossProduct(a);
    // The minor radius 1.2 is the major radius 4 times the ratio 0.3.
    WzGePoint3d at(double t) const { return c + a * (4 * std::cos(t)) + m * (1.2 * std::sin(t)); }
    // Distance-like residue of the ellipse equation in its plane.
    double residue(const WzGePoint3d& p) const
    {
        // Dividing by the radii maps the ellipse to the unit circle, and the distance from the
        // plane is added on top, so the sum is zero only on the ellipse. The end of the major axis
        // gives x = 1, y = 0 and residue 0; the centre gives 1.
        const WzGeVector3d d = p - c;
        const double x = d.dotProduct(a) / 4, y = d.dotProduct(m) / 1.2;
        return std::fabs(x * x + y * y - 1) + std::fabs(d.dotProduct(n));
    }
    // The text carries the major axis as a vector of its full length, 4 times a, so its first
    // component is 8/3. The digits must stay as they are, because the test compares the written
    // text with them.
    std::string text() const
    {
        return "ellipse 1 -2 3 0.33333333333333331 0.66666666666666663 0.66666666666666663 2.6666666666666665 "
               "-2.6666666666666665 1.3333333333333333 0.29999999999999999 I I ";
    }
};

TEST(AcisCurveDefinitionsTest, EllipseClosedFormsAndNurbsFormsOverItsRanges)
{
    const OffAxisEllipse e;
    ACIS::File file;
    auto d = readAs<ACIS::EllipseDef>(ACIS::kCurveDefinition, file, e.text(), 700);
    ASSERT_TRUE(d);
    EXPECT_EQ(writeDefinitionText(*d, 700), e.text());
    std::mt19937 random(11);
    std::uniform_real_distribution<double> t(-kPi, kPi);
    for (int i = 0; i < 20; ++i)
    {
        const double s = t(random);
        EXPECT_TRUE(near(d->evalPoint(s), e.at(s)));
        // Points are compared here and not parameters, since angles a whole turn apart name the
        // same point.
        const double back = d->paramOf(e.at(s));
        EXPECT_TRUE(near(d->evalPoint(back), e.at(s), 1e-8)) << s;
    }
    // Spans 1 to 4 by the range's width; the ends on the ellipse's points.
    const std::pair<double, int> kWidths[] = {{1.0, 3}, {2.0, 5}, {4.0, 7}, {6.0, 9}, {1e-3, 3}};
    // A quadratic of n arcs joined at shared points has 2n + 1 control points, and the counts fit
    // arcs of at most a quarter turn. Width 2.0 is 1.27 quarters, so 2 arcs and 5 points; 4.0 is
    // 2.55 quarters, so 3 arcs and 7 points.
    for (const auto& [width, count] : kWidths)
    {
        WzGeNurbCurve3d nurbs;
        ASSERT_TRUE(d->getNurbCurve(nurbs, WzGeInterval(0.5, 0.5 + width)));
        EXPECT_EQ(nurbs.numControlPoints(), count) << width;
        EXPECT_EQ(nurbs.degree(), 2);
        EXPECT_TRUE(near(nurbs.startPoint(), e.at(0.5)));
        EXPECT_TRUE(near(nurbs.endPoint(), e.at(0.5 + width)));
        for (int k = 0; k <= 10; ++k)
        {
            const double s = nurbs.startParam() + (nurbs.endParam() - nurbs.startParam()) * k / 10;
            // Inside the range only the shape is checked: a rational quadratic does not run evenly
            // with the angle, so its point at s is on the ellipse but in general not at angle s.
            EXPECT_LT(e.residue(nurbs.evalPoint(s)), 1e-9) << width << " " << s;
        }
    }
    WzGeNurbCurve3d full;
    ASSERT_TRUE(d->getNurbCurve(full, WzGeInterval()));
    EXPECT_NEAR(full.startParam(), 0.0, 1e-12);
    EXPECT_NEAR(full.endParam(), 2 * kPi, 1e-12);
    // The definition's own curve also covers a full turn, but from -pi to pi, while getNurbCurve
    // over an unbounded interval runs from 0 to 2 pi. Their parameters cannot be exchanged without
    // a shift.
    const WzGeNurbCurve3d* pOwn = d->nurbCurve();
    ASSERT_TRUE(pOwn);
    EXPECT_NEAR(pOwn->startParam(), -kPi, 1e-12);
    EXPECT_NEAR(pOwn->endParam(), kPi, 1e-12);
    // Kept: a later range does not change it.
    d->setRange(WzGeInterval(1.0, 2.0));
    EXPECT_EQ(d->nurbCurve(), pOwn);
    // This curve is handed over and must be deleted by the caller, unlike the pointer from
    // nurbCurve, which stays with the definition.
    std::unique_ptr<WzGeCurve3d> pArc(d->makeGeCurve(d->range()));
    ASSERT_TRUE(pArc);
    EXPECT_EQ(pArc->type(), kEllipArc3d);
    // The library arc keeps the ellipse's angle as its parameter, so 1.5 names the same point on
    // both.
    EXPECT_TRUE(near(pArc->evalPoint(1.5), e.at(1.5)));
    EXPECT_NEAR(static_cast<WzGeEllipArc3d&>(*pArc).startAng(), 1.0, 1e-12);
}

TEST(AcisCurveDefinitionsTest, RecordsFromLibraryCurvesAndOfTheirOwn)
{
    ACIS::File file;
    const WzGeCircArc3d circle(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0.6, 0.8), WzGeVector3d(1, 0, 0), 2.5, 0, 2 * kPi);
    std::unique_ptr<ACIS::Curve> pCircle(ACIS::createCurveRecord(nullptr, circle));
    // A circle has no record class of its own here; it becomes an ellipse whose two radii are
    // equal.
    auto* pEllipse = dynamic_cast<ACIS::Ellipse*>(pCircle.get());
    ASSERT_TRUE(pEllipse);
    EXPECT_EQ(pEllipse->curveKind(), ACIS::Curve::kEllipse);
    EXPECT_DOUBLE_EQ(pEllipse->curveDef().majorRadius(), 2.5);
    EXPECT_DOUBLE_EQ(pEllipse->curveDef().minorRadius(), 2.5);
    // The circle's interval of 0 to 2 pi comes out as an unbounded range, not as two bounds.
    EXPECT_TRUE(pEllipse->curveDef().range().isUnbounded());
    EXPECT_TRUE(near(pEllipse->curveDef().evalPoint(0.7), circle.evalPoint(0.7)));

    const WzGeLineSeg3d segment(WzGePoint3d(1, 1, 1), WzGePoint3d(4, 5, 1));
    std::unique_ptr<ACIS::Curve> pLine(ACIS::createCurveRecord(nullptr, segment));
    auto* pStraight = dynamic_cast<ACIS::Straight*>(pLine.get());
    ASSERT_TRUE(pStraight);
    EXPECT_TRUE(near(pStraight->curveDef().root(), WzGePoint3d(1, 1, 1)));
    // The segment's vector (3, 4, 0) is divided by its length 5, so the record's parameter
    // measures length: the far end (4, 5, 1) is at 5, not at 1.
    EXPECT_TRUE(pStraight->curveDef().direction().isEqualTo(WzGeVector3d(0.6, 0.8, 0)));
    EXPECT_EQ(pStraight->recordName(700), "straight-curve");

    WzGeNurbCurve3d nurbs;
    ASSERT_TRUE(pEllipse->curveDef().getNurbCurve(nurbs, WzGeInterval(0, 1)));
    // A NURBS curve becomes an intcurve whose exact subtype holds it.
    std::unique_ptr<ACIS::Curve> pIntcurve(ACIS::createCurveRecord(nullptr, nurbs));
    ASSERT_TRUE(pIntcurve);
    EXPECT_EQ(pIntcurve->recordName(700), "intcurve-curve");
    EXPECT_EQ(pIntcurve->curveKind(), ACIS::Curve::kIntcurve);
    const WzGeNurbCurve3d* pHeld = pIntcurve->curveDef().nurbCurve();
    ASSERT_TRUE(pHeld);
    // The held curve keeps the parameters of the one given, not just its shape.
    for (double t : {0.0, 0.3, 1.0}) EXPECT_TRUE(near(pHeld->evalPoint(t), nurbs.evalPoint(t)));
    // Other kinds have no record.
    const WzGeCompositeCurve3d composite;
    // An unsupported curve type raises a code instead of returning null, so callers must be ready
    // for the exception.
    EXPECT_EQ(abCode([&] { ACIS::createCurveRecord(nullptr, composite); }), ACIS::kAbBadToken);
}

TEST(AcisCurveDefinitionsTest, ReversalsKeepThePointsAndNegateTheParameter)
{
    WzGeLineSeg3d segment(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0));
    ACIS::reverseLineSeg(segment);
    EXPECT_TRUE(near(segment.evalPoint(-1), WzGePoint3d(1, 0, 0)));
    EXPECT_TRUE(near(segment.evalPoint(0), WzGePoint3d(0, 0, 0)));
    WzGeInterval interval;
    segment.getInterval(interval);
    // The interval 0 to 1 becomes -1 to 0: the bounds change places as they change sign, which
    // keeps the lower one below the upper.
    EXPECT_NEAR(interval.lowerBound(), -1, 1e-12);
    EXPECT_NEAR(interval.upperBound(), 0, 1e-12);

    const OffAxisEllipse e;
    WzGeEllipArc3d arc(e.c, e.a, e.m, 4, 1.2, 0.25, 2.0);
    // The reversal works in place, so the original arc is copied first for the comparison.
    const WzGeEllipArc3d before = arc;
    ACIS::reverseEllipArc(arc);
    for (double t : {0.25, 1.0, 2.0}) EXPECT_TRUE(near(arc.evalPoint(-t), before.evalPoint(t))) << t;
    // The new start is the old end angle 2.0 with its sign changed.
    EXPECT_NEAR(arc.startAng(), -2.0, 1e-12);
}

// Reading a degenerate ellipse must succeed: the definition is kept, marked as having no geometry
// and counted in the file, so that one bad curve does not stop the read.
TEST(AcisCurveDefinitionsTest, DegenerateEllipsesAreKeptWithoutGeometryAndCounted)
{
    const char* const kTexts[] = {
        "ellipse 0 0 0 0 0 1 0 0 0 0.5 I I ",           // zero major axis
        "ellipse 0 0 0 2 0 0 3 0 0 0.5 I I ",           // normal along the major axis
        "ellipse 0 0 0 0 0 0 3 0 0 0.5 I I ",           // zero normal
        "ellipse 0 0 0 0 0 1 1e+308 1e+308 0 0.5 I I ", // a major radius that overflows
        "ellipse 0 0 0 0 0 1 2 0 0 0 I I ",             // no minor radius
    };
    for (const char* text : kTexts)
    {
        SCOPED_TRACE(text);
        // A fresh file for each text, so that the count of 1 below comes from this text alone.
        ACIS::File file;
        auto d = readAs<ACIS::EllipseDef>(ACIS::kCurveDefinition, file, text, 700);
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->hasGeometry());
        EXPECT_EQ(file.degenerateGeometryCount(), 1);
        EXPECT_EQ(abCode([&] { d->evalPoint(1); }), ACIS::kAbNoGeometry);
        EXPECT_EQ(d->makeGeCurve(WzGeInterval()), nullptr);
        // Here nurbCurve answers null, while for a valid straight it reports kAbNoGeometry; a
        // caller has to handle both.
        EXPECT_EQ(d->nurbCurve(), nullptr);
        WzGeNurbCurve3d nurbs;
        EXPECT_FALSE(d->getNurbCurve(nurbs, WzGeInterval(0, 1)));
        // The tokens are kept as read, so a file with such an ellipse is not altered by reading
        // and writing it.
        EXPECT_EQ(writeDefinitionText(*d, 700), text);
    }
}

TEST(AcisCurveDefinitionsTest, DegenerateStraightsAreKeptWithoutGeometryAndCounted)
{
    // The last direction is not exactly zero, so a comparison with zero alone would let it
    // through; the test is against a tolerance.
    const std::pair<std::int32_t, const char*> kTexts[] = {
        {105, "straight 1 2 3 0 0 0 "},          // zero direction
        {700, "straight 1 2 3 0 0 0 F 0 F 1 "},  // with a range
        {700, "straight 1 2 3 1e-300 0 0 I I "},  // below the tolerance
    };
    for (const auto& [version, text] : kTexts)
    {
        SCOPED_TRACE(text);
        ACIS::File file;
        auto d = readAs<ACIS::StraightDef>(ACIS::kCurveDefinition, file, text, version);
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->hasGeometry());
        EXPECT_EQ(file.degenerateGeometryCount(), 1);
        // Even the bounded interval 0 to 1, from which a valid straight makes a segment, gives
        // null here.
        EXPECT_EQ(d->makeGeCurve(WzGeInterval(0, 1)), nullptr);
        WzGeNurbCurve3d nurbs;
        EXPECT_FALSE(d->getNurbCurve(nurbs, WzGeInterval(0, 1)));
        EXPECT_EQ(abCode([&] { d->paramOf(WzGePoint3d(0, 0, 0)); }), ACIS::kAbNoGeometry);
    }
}
} // namespace acis_curve_definitions_test
