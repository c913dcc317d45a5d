// Intcurves at every approximation level and version, the approximation
// computed from a knot summary, the helix, parameter curves and laws, read
// from and written to SAT tokens.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/AcisDefinitionFixtures.h"
#include "modeler/acis/geometry/curves/Helix_int_cur.h"
#include "modeler/acis/geometry/curves/IntCurSubtypes.h"
#include "modeler/acis/geometry/curves/IntcurveDef.h"
#include "modeler/acis/geometry/curves/Intcurve.h"
#include "modeler/acis/geometry/curves/PCurve.h"
#include "modeler/acis/geometry/curves/Par_cur.h"
#include "modeler/acis/geometry/laws/LawDef.h"
#include "modeler/acis/geometry/surfaces/SplineDef.h"
#include "runtime/errors/WzError.h"

namespace acis_intcurve_test
{
using namespace acistest;

constexpr double kPi = 3.14159265358979323846;

// Splits at white space, so written text is compared by its tokens and not by its line breaks.
// Numbers have to agree digit for digit.
std::vector<std::string> tokensOf(const std::string& text)
{
    std::vector<std::string> out;
    std::string token;
    for (char c : text)
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
        {
            if (!token.empty()) out.push_back(token);
            token.clear();
        }
        else token += c;
    if (!token.empty()) out.push_back(token);
    return out;
}

// A write pass of its own: subtypes numbered anew, as the model file does.
std::string writeDef(ACIS::Definition& definition, std::int32_t version)
{
    // The reset belongs to the file, and a definition may have none. Without the reset, numbers
    // from reading or from an earlier write would carry over into this one.
    if (definition.file()) definition.file()->resetSubtypeNumbering();
    return writeDefinitionText(definition, version);
}

// Reads one curve definition at the given version and passes its ownership to the caller. The file
// keeps the subtype numbers, so definitions read into the same file share one numbering.
std::unique_ptr<ACIS::IntcurveDef> readIntcurve(ACIS::File& file, const std::string& text, std::int32_t version)
{
    return readAs<ACIS::IntcurveDef>(ACIS::kCurveDefinition, file, text, version);
}

// A cubic from (0, 0, 0) to (3, 0, 0) over [0, 1].
const std::string kCubic = "nubs 3 open 2 0 3 1 3 0 0 0 1 0 0 2 0 0 3 0 0 ";
// The plane z = 0 as a bilinear spline over [0, 1] x [0, 1], corner (1, 1)
// lifted to z = 1.
const std::string kPatch = "spline forward { exactsur full nubs 1 1 open open none none 2 2 0 1 1 1 0 1 1 1 "
                           "0 0 0 1 0 0 0 1 0 1 1 1 0 0 0 0 0 0 0 F 0 F 1 F 0 F 1 } I I I I ";

// Each text must come back unchanged at its own version. Where an approximation exists, the
// parameter range, the reversed direction and the closest parameter are checked on it as well.
TEST(AcisIntcurveTest, LevelsAndVersionsReadAndWriteTheSameTokens)
{
    struct Case
    {
        const char* what;
        std::int32_t version;
        std::string text;
        // The level as a number: 0 for full, 1 for summary, 2 for none. A text without a level
        // word, as at 400, counts as full.
        int level;
        // False for the summary too: its surfaces are null, so there is nothing its approximation
        // could be computed from.
        bool approximation;
    };
    // The summary holds the count 3, the parameters 0, 0.5 and 1, then 0.001 and the closure word.
    // In the cubic, each knot is followed by its multiplicity, which is stored as 3 for a clamped
    // end and not as 4.
    const Case kCases[] = {
        {"full at 400, no level", 400,
         "intcurve forward { exactcur " + kCubic + "0 null_surface null_surface nullbs nullbs I I 0 0 0 F 0 F 1 } I I ",
         0, true},
        {"full at 500", 500,
         "intcurve reversed { exactcur full " + kCubic +
             "0 null_surface null_surface nullbs nullbs I I 0 0 0 F 0 F 1 } I I ",
         0, true},
        {"summary at 500", 500,
         "intcurve forward { parcur summary 3 0 0.5 1 0.001 OPEN null_surface null_surface nullbs nullbs I I 0 0 0 "
         "surf2 } I I ",
         1, false},
        {"none at 700", 700,
         "intcurve forward { surfintcur none F 0 F 2 CLOSED null_surface null_surface nullbs nullbs I I 0 0 0 } "
         "I I ",
         2, false},
        {"full at 21500", 21500,
         "intcurve forward { exact_int_cur 21500 full " + kCubic +
             "0 null_surface null_surface nullbs nullbs I I 0 0 0 0 F 0 F 1 UNEXTENDED EXTEND_G1 } I I ",
         0, true},
    };
    for (const Case& c : kCases)
    {
        ACIS::File file;
        std::unique_ptr<ACIS::IntcurveDef> pDef = readIntcurve(file, c.text, c.version);
        ASSERT_TRUE(pDef) << c.what;
        ACIS::Int_cur* pInt = pDef->intCur();
        ASSERT_TRUE(pInt) << c.what;
        EXPECT_EQ(pInt->approxLevel().value(), c.level) << c.what;
        EXPECT_EQ(tokensOf(writeDef(*pDef, c.version)), tokensOf(c.text)) << c.what;
        // A missing approximation is reported as null, not by an exception, so callers have to
        // test for it before using the curve.
        EXPECT_EQ(pInt->approximationCurve() != nullptr, c.approximation) << c.what;
        if (!c.approximation) continue;
        EXPECT_DOUBLE_EQ(pInt->paramRange().upperBound(), 1.0) << c.what;
        if (pDef->isReversed())
        {
            // The reversed copy runs over [-1, 0] through the same points.
            EXPECT_DOUBLE_EQ(pDef->startParam(), -1.0);
            EXPECT_DOUBLE_EQ(pDef->endParam(), 0.0);
            // Reversing turns the parameter t into -t. The end of the cubic at t = 1, the point
            // (3, 0, 0), is therefore the start of the reversed curve at -1.
            EXPECT_TRUE(pDef->nurbCurve()->evalPoint(-1.0).isEqualTo(WzGePoint3d(3, 0, 0)));
        }
        else EXPECT_DOUBLE_EQ(pDef->endParam(), 1.0);
        EXPECT_FALSE(pDef->isClosed());
        // The search for a parameter must answer in the definition's own range, so the same point
        // gives 1 on the forward curve and -1 on the reversed one.
        EXPECT_NEAR(pDef->paramOf(WzGePoint3d(3, 0, 0)), pDef->isReversed() ? -1.0 : 1.0, 1e-8) << c.what;
    }
    // The summary's values give the range; "none" keeps its interval.
    ACIS::File file;
    auto pSummary = readIntcurve(file, kCases[2].text, 500);
    // The lowest and highest of the three stored parameters, 0 and 1.
    EXPECT_DOUBLE_EQ(pSummary->intCur()->paramRange().lowerBound(), 0.0);
    EXPECT_DOUBLE_EQ(pSummary->intCur()->paramRange().upperBound(), 1.0);
    // The subtype knows its range, yet the definition can give neither a point nor a start
    // parameter without a curve. The two calls fail with different codes.
    EXPECT_EQ(abCode([&] { pSummary->evalPoint(0.5); }), ACIS::kAbNoGeometry);
    EXPECT_EQ(abCode([&] { pSummary->startParam(); }), ACIS::kAbUnresolved);
    // An older stream needs the full form, which the summary cannot give.
    EXPECT_EQ(abCode([&] { writeDef(*pSummary, 400); }), ACIS::kAbUnresolved);
    EXPECT_EQ(abCode([&] { readIntcurve(file, "intcurve forward ", 102); }), ACIS::kAbUnresolved);
}

TEST(AcisIntcurveTest, SubtypeNamesFollowTheVersionAndOlderFieldsTakeTheirDefaults)
{
    ACIS::File file;
    // Each subtype with its name from 21200 on and its shorter one before.
    const std::pair<ACIS::Int_cur*, std::pair<const char*, const char*>> kNames[] = {
        {new ACIS::Exact_int_cur(&file), {"exact_int_cur", "exactcur"}},
        {new ACIS::Par_int_cur(&file), {"par_int_cur", "parcur"}},
        {new ACIS::Law_int_cur(&file), {"law_int_cur", "lawintcur"}},
        {new ACIS::Spring_int_cur(&file), {"spring_int_cur", "blndsprngcur"}},
        {new ACIS::Surf_int_cur(&file), {"surf_int_cur", "surfcur"}},
        {new ACIS::Helix_int_cur(&file), {"helix_int_cur", "helixintcur"}},
    };
    for (const auto& [pSubtype, names] : kNames)
    {
        // The change takes effect at 21200 itself; 21199 is the last version with the short name.
        EXPECT_EQ(pSubtype->subtypeName(21200), names.first);
        EXPECT_EQ(pSubtype->subtypeName(21199), names.second);
    }
    // A parameter-curve intcurve at 104 stores neither logical.
    auto pPar = readIntcurve(file,
                             "intcurve forward { parcur " + kCubic +
                                 "0 null_surface null_surface nullbs nullbs } ",
                             104);
    ASSERT_TRUE(pPar);
    auto* pParCur = dynamic_cast<ACIS::Par_int_cur*>(pPar->intCur());
    ASSERT_TRUE(pParCur);
    // These are the values the two logicals take when the stream has none: the first true, the
    // second false.
    EXPECT_TRUE(pParCur->side());
    EXPECT_FALSE(pParCur->flag());
    // A law curve at 400 whose law range is empty runs over its knot span.
    auto pLawCurve = readIntcurve(file,
                                  "intcurve forward { lawintcur nubs 1 open 2 0 1 4 1 0 0 0 1 0 0 0 null_surface "
                                  "null_surface nullbs nullbs I I 0 0 0 2 2 8 null_law 0 } I I ",
                                  400);
    ASSERT_TRUE(pLawCurve);
    auto* pLawInt = dynamic_cast<ACIS::Law_int_cur*>(pLawCurve->intCur());
    ASSERT_TRUE(pLawInt);
    // The stored law range is 2 to 2, which is empty. It keeps its start and takes the length of
    // the knot span [0, 4], so the end becomes 2 + 4 = 6. The 8 in the text is the length of the
    // name "null_law".
    EXPECT_EQ(pLawInt->lawStart(), 2.0);
    EXPECT_EQ(pLawInt->lawEnd(), 6.0);
    // A spring curve in the middle is written as left below 21200.
    auto pSpring = readIntcurve(file,
                                "intcurve forward { spring_int_cur full " + kCubic +
                                    "0 null_surface null_surface nullbs nullbs I I 0 0 0 0 middle } I I ",
                                21200);
    ASSERT_TRUE(pSpring);
    // Read at 21200 and written below it, where "middle" has no word of its own. The older form
    // therefore loses this distinction.
    const std::string older = writeDef(*pSpring, 21100);
    EXPECT_NE(older.find("blndsprngcur"), std::string::npos);
    const std::vector<std::string> tokens = tokensOf(older);
    // The text ends in "left } I I", which puts the word fourth from the end.
    EXPECT_EQ(tokens[tokens.size() - 4], "left");
}

// The summary gives only parameters. The approximation is found by recognising the parameter curve
// as a line of constant u or v and taking that line from the surface, so its direction and range
// have to be fitted to the summary.
TEST(AcisIntcurveTest, ASummaryIsLiftedFromAnIsoLineOfItsSurface)
{
    struct Case
    {
        const char* what;
        std::string pcurve;
        std::string summary;
        WzGePoint3d start;
        WzGePoint3d end;
        // The range of the summary, which the finished curve must have whatever the knots of the
        // parameter curve are.
        double lo, hi;
    };
    // The surface is z = u * v, so u = 0.25 and v = 0.8 give (0.25, 0.8, 0.2). In the second case
    // v falls from 0.8 to 0.2 while the parameter rises from 0.2 to 0.8, so the iso-line has to be
    // turned round. In the third, knots over [0, 1] are shifted by 4 to match [4, 5].
    const Case kCases[] = {
        {"u = 0.25 line", "nubs 1 open 2 0 1 1 1 0.25 0 0.25 1 ", "3 0 0.5 1 ", WzGePoint3d(0.25, 0, 0),
         WzGePoint3d(0.25, 1, 0.25), 0, 1},
        {"backwards from v 0.8", "nubs 1 open 2 0 1 1 1 0.25 0.8 0.25 0.2 ", "2 0.2 0.8 ",
         WzGePoint3d(0.25, 0.8, 0.2), WzGePoint3d(0.25, 0.2, 0.05), 0.2, 0.8},
        {"v line moved onto the summary", "nubs 1 open 2 0 1 1 1 0 0.5 1 0.5 ", "2 4 5 ", WzGePoint3d(0, 0.5, 0),
         WzGePoint3d(1, 0.5, 0.5), 4, 5},
    };
    for (const Case& c : kCases)
    {
        ACIS::File file;
        // The patch and the parameter curve both stand in the first of the two places, with
        // "null_surface" and "nullbs" in the second, and the text ends in "surf1" to match.
        const std::string text = "intcurve forward { parcur summary " + c.summary + "0 OPEN " + kPatch +
                                 "null_surface " + c.pcurve + "nullbs I I 0 0 0 surf1 } I I ";
        auto pDef = readIntcurve(file, text, 700);
        ASSERT_TRUE(pDef) << c.what;
        ACIS::BS3_Curve* pApprox = pDef->intCur()->approximationCurve();
        ASSERT_TRUE(pApprox) << c.what;
        const WzGeNurbCurve3d& curve = pApprox->curve();
        WzGeInterval interval;
        curve.getInterval(interval);
        EXPECT_NEAR(interval.lowerBound(), c.lo, 1e-9) << c.what;
        EXPECT_NEAR(interval.upperBound(), c.hi, 1e-9) << c.what;
        // Checking both ends fixes the direction too: a curve taken the wrong way round would have
        // them exchanged.
        EXPECT_TRUE(curve.evalPoint(c.lo).isEqualTo(c.start, WzGeTolerance(1e-9, 1e-9))) << c.what;
        EXPECT_TRUE(curve.evalPoint(c.hi).isEqualTo(c.end, WzGeTolerance(1e-9, 1e-9))) << c.what;
        // Every point of the approximation lies on the surface's iso-line.
        WzGeNurbSurface surface;
        ASSERT_TRUE(pDef->intCur()->surface1()->toNurbSurface(surface, WzGeInterval(), WzGeInterval()));
        for (int k = 0; k <= 4; ++k)
        {
            const WzGePoint3d p = curve.evalPoint(c.lo + (c.hi - c.lo) * k / 4);
            // The point is projected onto the surface and evaluated again; a distance near zero
            // shows that it lies on the surface between the ends as well.
            const WzGePoint2d uv = surface.closestParamTo(p);
            EXPECT_LT(surface.evalPoint(uv).distanceTo(p), 1e-9) << c.what;
        }
        // Written at 400 the computed approximation goes in the full form.
        EXPECT_EQ(tokensOf(writeDef(*pDef, 400))[4], "nubs") << c.what;
    }
    // A parameter curve that is no iso-line keeps the traced curve when its
    // range is the summary's.
    ACIS::File file;
    auto pTraced = readIntcurve(file,
                                "intcurve forward { parcur summary 2 0 1 0 OPEN " + kPatch +
                                    "null_surface nubs 1 open 2 0 1 1 1 0 0 1 1 nullbs I I 0 0 0 surf1 } I I ",
                                700);
    ASSERT_TRUE(pTraced);
    // The parameter curve is the diagonal u = v, which the surface lifts to the parabola z = t *
    // t. It is neither a line of constant u nor of constant v, so no approximation is made and the
    // calls that need one return null or false.
    EXPECT_EQ(pTraced->intCur()->approximationCurve(), nullptr);
    EXPECT_EQ(pTraced->nurbCurve(), nullptr);
    WzGeNurbCurve3d unused;
    EXPECT_FALSE(pTraced->getNurbCurve(unused, WzGeInterval()));
    // The curve is still available in this form: traced through the surface, it reaches (1, 1, 1)
    // at the end of the summary's range. The caller owns it.
    std::unique_ptr<WzGeCurve3d> pCurve(pTraced->makeGeCurve(WzGeInterval()));
    ASSERT_TRUE(pCurve);
    EXPECT_TRUE(pCurve->evalPoint(1.0).isEqualTo(WzGePoint3d(1, 1, 1)));
}

// Builds the text of a helix about the z axis: centre, two perpendicular radius vectors of length
// 1, the pitch vector and a final 0. The long subtype name is used at each version, so the reader
// has to accept it in older streams too.
std::string helixText(const std::string& range, const std::string& pitch, std::int32_t version)
{
    std::string text = "intcurve forward { helix_int_cur ";
    // From 21500 on a number stands between the subtype name and its fields.
    if (version >= 21500) text += "20900 ";
    text += range + " 0 0 0 1 0 0 0 1 0 " + pitch + " 0 ";
    // The axis direction, the surfaces and the parameter curves are stored only from 21200 on;
    // before that they have to be derived or left null on reading.
    if (version >= 21200) text += "0 0 1 null_surface null_surface nullbs nullbs ";
    return text + "} I I ";
}

TEST(AcisHelixTest, TheApproximationRunsThroughPointsOfTheHelix)
{
    ACIS::File file;
    auto pTurn = readIntcurve(file, helixText("F 0 F 6.283185307179586", "0 0 2", 21500), 21500);
    ASSERT_TRUE(pTurn);
    ACIS::BS3_Curve* pApprox = pTurn->intCur()->approximationCurve();
    ASSERT_TRUE(pApprox);
    // A full turn takes 20 control points and half a turn 10, so the number follows the angle. The
    // 24 knots are the 20 points plus the order 4 of a cubic.
    EXPECT_EQ(pApprox->numControlPoints(), 20);
    EXPECT_EQ(pApprox->knots().length(), 24);
    auto pHalf = readIntcurve(file, helixText("F 0 F 3.1415926535897931", "0 0 2", 21500), 21500);
    const WzGeNurbCurve3d& half = pHalf->intCur()->approximationCurve()->curve();
    ASSERT_EQ(half.numControlPoints(), 10);
    EXPECT_TRUE(half.controlPointAt(0).isEqualTo(WzGePoint3d(1, 0, 0)));
    EXPECT_TRUE(half.controlPointAt(9).isEqualTo(WzGePoint3d(-1, 0, 1)));
    // Every control point lies on P(X) at its sample angle.
    for (int j = 0; j < 10; ++j)
    {
        // Ten points leave nine gaps, so the last one falls exactly on pi. The pitch 2 is the rise
        // of a full turn, which makes the height 2 * x / (2 pi) = x / pi.
        const double x = kPi * j / 9;
        EXPECT_TRUE(half.controlPointAt(j).isEqualTo(WzGePoint3d(std::cos(x), std::sin(x), x / kPi))) << j;
    }
    EXPECT_EQ(tokensOf(writeDef(*pHalf, 21500)),
              tokensOf(helixText("F 0 F 3.1415926535897931", "0 0 2", 21500)));

    // Before 20800 the law form, with its thirteen numbers.
    const std::string law = writeDef(*pHalf, 20700);
    // The helix has no form of its own at this version and goes out under the name of a law curve,
    // with its shape in a formula.
    EXPECT_NE(law.find("lawintcur"), std::string::npos);
    // The numbers are written with six decimals: 0.318310 is the rise per radian, 2 / (2 pi). The
    // factor 1 + X * 0 keeps the radius constant, and the last vector is the centre.
    EXPECT_NE(law.find("(VEC(1.000000,0.000000,0.000000)*COS(X)+VEC(0.000000,1.000000,0.000000)*SIN(X))*(1+X*"
                       "0.000000)+X*VEC(0.000000,0.000000,0.318310)+VEC(0.000000,0.000000,0.000000)"),
              std::string::npos);
    // The conversion gives a separate object owned by the caller, and its law range is the helix's
    // angle range.
    std::unique_ptr<ACIS::Law_int_cur> pLaw =
        static_cast<ACIS::Helix_int_cur*>(pHalf->intCur())->toLawIntcurve();
    EXPECT_EQ(pLaw->lawStart(), 0.0);
    EXPECT_NEAR(pLaw->lawEnd(), kPi, 1e-15);

    // At 21100 the axis follows the pitch and the surfaces are null.
    auto pOld = readIntcurve(file, helixText("F 0 F 3.1415926535897931", "0 0 2", 21100), 21100);
    auto* pHelix = static_cast<ACIS::Helix_int_cur*>(pOld->intCur());
    EXPECT_TRUE(pHelix->axisDirection().isEqualTo(WzGeVector3d(0, 0, 1)));
    // The surface is a null surface object and not a null pointer, so it can be asked for its name
    // and written without a test.
    EXPECT_EQ(pHelix->surface1()->definitionName(21100), "null_surface");

    // Ranges without a usable sample count give no approximation, at once.
    for (const char* range : {"F 0 F 1e300", "F 5 F 1", "I I"})
    {
        auto pBad = readIntcurve(file, helixText(range, "0 0 2", 21500), 21500);
        ASSERT_TRUE(pBad) << range;
        EXPECT_EQ(pBad->intCur()->approximationCurve(), nullptr) << range;
        // The definition itself reads without error. The failure shows only when the law form is
        // needed, and then as an exception rather than a damaged record.
        EXPECT_EQ(abCode([&] { writeDef(*pBad, 20700); }), ACIS::kAbNoGeometry) << range;
    }
}

// A number other than 0 picks a parameter curve of the intcurve behind the pointer $0, while 0
// means that the record holds its own. The last two numbers move the result in the parameter
// plane.
TEST(AcisPCurveTest, TheRecordGivesItsOwnCurveOrOneOfItsIntcurve)
{
    // Record 0 an intcurve with a parameter curve on each side; then
    // parameter curves of each kind.
    struct Case
    {
        std::string fields;
        bool found;
        WzGePoint2d start;
        WzGePoint2d end;
    };
    // Number 1 is the curve from (0, 0) to (1, 0) and 2 the one from (0, 0) to (0, 1); the sign
    // changes neither end, and 3 finds nothing. The offset 0.5 moves the second case in u. The
    // last curve runs from (0, 0) to (1, 1) and is reversed, so it starts at (1, 1) + (2, 3) = (3,
    // 4).
    const Case kCases[] = {
        {"1 $0 0 0", true, WzGePoint2d(0, 0), WzGePoint2d(1, 0)},
        {"-1 $0 0.5 0", true, WzGePoint2d(0.5, 0), WzGePoint2d(1.5, 0)},
        {"2 $0 0 0", true, WzGePoint2d(0, 0), WzGePoint2d(0, 1)},
        {"-2 $0 0 0", true, WzGePoint2d(0, 0), WzGePoint2d(0, 1)},
        {"3 $0 0 0", false, WzGePoint2d(), WzGePoint2d()},
        // Its own explicit curve over [0, 1], reversed: [-1, 0], then moved.
        {"0 reversed { exppc nubs 1 open 2 0 1 1 1 0 0 1 1 0 " + kPatch + "} 2 3", true, WzGePoint2d(3, 4),
         WzGePoint2d(2, 3)},
    };
    // Record 0, to which $0 points. It has the patch as both surfaces and a different parameter
    // curve for each, so that picking the wrong one shows in the end points.
    std::string records = "intcurve-curve $-1 -1 $-1 forward { parcur full " + kCubic + "0 " + kPatch + kPatch +
                          "nubs 1 open 2 0 1 1 1 0 0 1 0 nubs 1 open 2 0 1 1 1 0 0 0 1 I I 0 0 0 surf1 } I I #\n";
    for (const Case& c : kCases) records += "pcurve $-1 -1 $-1 " + c.fields + " #\n";
    // The header states the number of records, one intcurve and one for each case, so it follows
    // the table when cases are added.
    const std::string model = "700 " + std::to_string(1 + std::size(kCases)) +
                              " 1 0 \n@4 test @8 ACIS 7.0 @4 date \n1 9.9999999999999995e-007 1e-010 \n" + records +
                              "End-of-ACIS-data \n";
    ACIS::File file;
    ASSERT_TRUE(readModel(file, model));
    for (std::size_t i = 0; i < std::size(kCases); ++i)
    {
        // After the header record the model file puts first, and the intcurve.
        auto* pRecord = dynamic_cast<ACIS::PCurve*>(file.recordAt(std::int32_t(i + 2)));
        ASSERT_TRUE(pRecord) << i;
        WzGeNurbCurve2d curve;
        ASSERT_EQ(pRecord->getParamCurve(curve), kCases[i].found) << i;
        // Nothing was found, so the curve has no content that could be evaluated.
        if (!kCases[i].found) continue;
        EXPECT_TRUE(curve.evalPoint(curve.startParam()).isEqualTo(kCases[i].start)) << i;
        EXPECT_TRUE(curve.evalPoint(curve.endParam()).isEqualTo(kCases[i].end)) << i;
    }
    // The sixth case has index 5 and so is record 5 + 2 = 7. The number has to change if cases are
    // put in front of it.
    auto* pOwn = dynamic_cast<ACIS::PCurve*>(file.recordAt(7));
    WzGeNurbCurve2d own;
    ASSERT_TRUE(pOwn->getParamCurve(own));
    // Reversal turns the range [0, 1] into [-1, 0]; the offset moves the points but not the
    // parameters.
    EXPECT_DOUBLE_EQ(own.startParam(), -1.0);
    EXPECT_DOUBLE_EQ(own.endParam(), 0.0);
    // The model writes back as read.
    ACIS::File again;
    ASSERT_TRUE(readModel(again, writeModel(file, ACIS::File::kFormatSat)));
    // Only the records are compared, after a full pass of writing and reading again.
    EXPECT_EQ(recordLines(again), recordLines(file));
    // "null_pcurve" takes no tokens; a version 104 reference only the
    // pointer.
    TextReader reader("null_pcurve 7 ", 700);
    auto pNull = ACIS::readDefinition(ACIS::kPCurveDefinition, file, reader.stream);
    EXPECT_EQ(pNull->definitionName(700), "null_pcurve");
}

// Each law is a formula with a count of data items behind it. What was read is written again and
// must match, apart from the few tokens the writer spells its own way.
TEST(AcisLawTest, FormulasDataKindsAndTheNullLaw)
{
    ACIS::File file;
    struct Case
    {
        const char* what;
        std::string text;
        // The code of the exception expected from reading, with 0 for none.
        int code;
        std::int32_t count;
    };
    // The length before a formula covers its blanks: "@4 X+ 1 0" is the formula "X+ 1" with no
    // data. Names of data kinds such as TRANS are matched exactly, so "trans" is unknown, while
    // the curve name inside an edge is accepted in any case.
    const Case kCases[] = {
        {"null law in capitals", "@8 NULL_LAW 99 ", 0, 0},
        {"no data", "@4 X+ 1 0 ", 0, 0},
        {"a transform", "@3 X*T 1 @5 TRANS 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear ", 0, 1},
        {"an edge, its curve name in any case", "@1 E 1 @4 EDGE STRAIGHT 0 0 0 1 0 0 I I 0 1 ", 0, 1},
        {"trans in lower case", "@1 T 1 @5 trans 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear ",
         ACIS::kAbUnresolved, 0},
    };
    for (const Case& c : kCases)
    {
        ACIS::LawDef law(&file);
        TextReader reader(c.text, 700);
        EXPECT_EQ(abCode([&] { law.readFrom(reader.stream); }), c.code) << c.what;
        if (c.code) continue;
        EXPECT_EQ(law.dataCount(), c.count) << c.what;
        TextWriter writer(700);
        law.writeTo(writer.stream);
        std::vector<std::string> expected = tokensOf(c.text);
        // A null law ends at its name, so the 99 behind it is never read and cannot appear in the
        // output. The name itself keeps its capitals.
        if (std::string(c.what) == "null law in capitals") expected.pop_back();
        for (std::string& token : expected)
            if (token == "STRAIGHT") token = "straight";
        EXPECT_EQ(tokensOf(writer.bytes()), expected) << c.what;
    }
    // A data count the data cannot hold reserves nothing.
    ACIS::LawDef huge(&file);
    // The count comes from the file and has to be doubted: reserving a thousand million entries in
    // advance could exhaust the memory. Reading item by item fails at the first one, where the
    // data ends.
    TextReader hugeText("@1 X 1000000000 @5 TRANS ", 700);
    EXPECT_EQ(abCode([&] { huge.readFrom(hugeText.stream); }), ACIS::kAbBadToken);
    ACIS::LawDef law(&file);
    law.setConstant(1.5);
    // Constants are written as short as possible, "1.5" and "0", unlike the six fixed decimals in
    // the formula of a converted helix.
    EXPECT_EQ(law.formula(), "1.5");
    law.setConstant(0.0);
    EXPECT_EQ(law.formula(), "0");
    law.setVector(WzGeVector3d(0, 0, 0));
    EXPECT_EQ(law.formula(), "VEC(0,0,0)");
}

TEST(AcisLawTest, DefinitionsNestedInLawsStopAtTheNestingBound)
{
    // An edge law whose curve is a law intcurve whose law is an edge law ...
    // a hundred deep: ABException 2 from the nesting guard, no stack
    // overflow.
    std::string open, close;
    // The opening parts are added at the end and the closing ones in front, so the levels nest
    // properly.
    for (int i = 0; i < 100; ++i)
    {
        open += "@1 E 1 @4 EDGE intcurve forward { lawintcur none I I OPEN null_surface null_surface nullbs "
                "nullbs I I 0 0 0 ";
        // Closes one level from the inside out: a 0 ends the law curve's fields, "} I I" the
        // intcurve, and "0 1" gives the range of the edge around it.
        close = "0 } I I 0 1 " + close;
    }
    ACIS::File file;
    ACIS::LawDef law(&file);
    // The innermost law is a null law and each level is closed again, so the text is complete.
    // Only its depth can make the read fail.
    TextReader reader(open + "@8 null_law " + close, 700);
    EXPECT_EQ(abCode([&] { law.readFrom(reader.stream); }), ACIS::kAbBadToken);
    // A subtype that refers to itself is not yet numbered: no subtype.
    TextReader self("intcurve forward { ref 0 } I I ", 700);
    auto pDef = ACIS::readDefinition(ACIS::kCurveDefinition, file, self.stream);
    // The definition exists but has no subtype, so code that walks from one to the other has to
    // test for null.
    EXPECT_EQ(static_cast<ACIS::IntcurveDef*>(pDef.get())->intCur(), nullptr);
}
} // namespace acis_intcurve_test
