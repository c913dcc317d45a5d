// The B-spline data of free-form geometry (curve and surface approximations,
// parameter curves, spline surfaces) read from and written to SAT tokens,
// checked on the geometry library's curves and surfaces; the lofted surface
// of the shared Surface drawing; and hostile counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/AcisStreamFixtures.h"
#include "modeler/acis/geometry/curves/AcisCurveReversal.h"
#include "modeler/acis/geometry/curves/BS2_Curve.h"
#include "modeler/acis/geometry/curves/BS3_Curve.h"
#include "modeler/acis/geometry/curves/PCurve.h"
#include "modeler/acis/geometry/curves/Par_cur.h"
#include "modeler/acis/geometry/curves/StraightDef.h"
#include "modeler/acis/geometry/curves/Straight.h"
#include "modeler/acis/geometry/laws/Discontinuity_info.h"
#include "modeler/acis/geometry/surfaces/BS3_Surface.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"
#include "modeler/acis/geometry/surfaces/Spline.h"
#include "runtime/errors/WzError.h"

namespace acis_spline_test
{
using namespace acistest;

// Works for a type that has a writeTo taking the stream. A new writer is made for the call, so the
// result holds the text of this one object and nothing from earlier writes. The version chooses
// the stream form, which is why round trips below pass the same number to the write as to the
// read.
template <class T>
std::string writeText(T& data, std::int32_t version)
{
    TextWriter writer(version);
    data.writeTo(writer.stream);
    return writer.bytes();
}

// Reads into an object the caller already has, so a test can look at its state afterwards or reuse
// it after a failed read. Text left over after the read goes unnoticed here; comparing the written
// tokens with the input is what shows that everything was taken.
template <class T>
void readText(T& data, const std::string& text, std::int32_t version)
{
    TextReader reader(text, version);
    data.readFrom(reader.stream);
}

// Copies the knots into a standard vector so that EXPECT_EQ compares length and values in one go
// and prints both sides. The comparison is exact, without a tolerance, which is why the expected
// knots are whole numbers that a double holds exactly.
std::vector<double> knotsOf(const WzGeKnotVector& k)
{
    return std::vector<double>(k.getPtr(), k.getPtr() + k.length());
}

// Whitespace-separated tokens, so that layout differences do not count.
std::vector<std::string> tokensOf(const std::string& text)
{
    std::vector<std::string> out;
    std::string token;
    for (char c : text)
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
        {
            // The test for an empty token makes a run of separators count as one: "a", two blanks,
            // "b" and a newline give two tokens, with no empty one between them.
            if (!token.empty()) out.push_back(token);
            token.clear();
        }
        else token += c;
    // The last token has no separator after it when the text ends directly on it, so it is added
    // here.
    if (!token.empty()) out.push_back(token);
    return out;
}

// The text is both the input and the expected output. The knots are those of the library curve,
// whose end knots stand once more than the stream says.
struct CurveCase
{
    const char* what;
    int version;
    std::string text;
    std::vector<double> knots; // empty for nullbs
    int numPoints;
    bool rational;
};

TEST(AcisBSplineCurveTest, TheStreamFormsReadToTheirCurveAndWriteTheSameTokens)
{
    // Traced for "clamped cubic": degree 3, then 2 distinct knots, 0 and 1, with multiplicity 3.
    // The library adds one at both ends, giving 8 knots and 8 - 3 - 1 = 4 points. In "double
    // interior knot" the value 1 comes as two entries, 3 and 1, so it stands four times; 10 from
    // the stream plus 2 at the ends make 12 knots and 8 points. Rational points carry their weight
    // as a fourth number.
    const CurveCase kCases[] = {
        {"clamped cubic", 700, "nubs 3 open 2 0 3 1 3 0 0 0 1 0 0 2 1 0 3 0 0 ", {0, 0, 0, 0, 1, 1, 1, 1}, 4, false},
        {"double interior knot", 700,
         "nubs 3 open 4 0 3 1 3 1 1 2 3 0 0 0 1 0 0 2 1 0 3 0 0 4 0 0 5 1 0 6 0 0 7 0 0 ",
         {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, 8, false},
        {"nurbs with weights", 700, "nurbs 2 closed 2 0 2 1 2 1 0 0 1 1 1 0 0.5 0 1 0 1 ", {0, 0, 0, 1, 1, 1}, 3, true},
        {"closure word at 199", 199, "nubs 1 periodic 2 0 1 4 1 0 0 0 1 1 0 ", {0, 0, 4, 4}, 2, false},
        {"nullbs", 700, "nullbs ", {}, 0, false},
    };
    for (const CurveCase& c : kCases)
    {
        ACIS::BS3_Curve curve;
        readText(curve, c.text, c.version);
        EXPECT_EQ(tokensOf(writeText(curve, c.version)), tokensOf(c.text)) << c.what;
        EXPECT_EQ(curve.hasCurve(), !c.knots.empty()) << c.what;
        // A nullbs has been read and written by now, but it holds no curve to ask for knots or
        // points, so the case ends here.
        if (c.knots.empty()) continue;
        EXPECT_EQ(knotsOf(curve.curve().knots()), c.knots) << c.what;
        EXPECT_EQ(curve.curve().numControlPoints(), c.numPoints) << c.what;
        EXPECT_EQ(curve.curve().isRational(), c.rational) << c.what;
        EXPECT_EQ(curve.formName(), c.rational ? "nurbs" : "nubs") << c.what;
    }
    // The closure read stays, also in 2D where setting the data recomputes it.
    ACIS::BS2_Curve flat;
    readText(flat, "nubs 1 periodic 2 0 1 4 1 0 0 1 1 ", 700);
    // The word "periodic" stands for the form value 2. The two points of this line do not meet, so
    // a form worked out from the geometry would differ from the one read.
    EXPECT_EQ(flat.form().value(), 2);
    WzGePoint2d lo, hi;
    ASSERT_TRUE(flat.controlBox(lo, hi));
    EXPECT_EQ(hi.x, 1.0);
    // A version 199 write gives the word in place of the enumeration.
    EXPECT_NE(writeText(flat, 199).find("periodic"), std::string::npos);
    // Here the version 102 write ends with kAbUnresolved, while the surface test below expects
    // kAbUnsupported for the same version. The two codes are not interchangeable.
    EXPECT_EQ(abCode([&] { writeText(flat, 102); }), ACIS::kAbUnresolved);
}

TEST(AcisBSplineCurveTest, ACurveSetFromTheLibrarySplitsMultiplicitiesAboveTheDegree)
{
    // The value 1 stands four times in a cubic, one more than the degree, so the curve falls into
    // two separate pieces there: points 3 and 4 are (3, 0, 1.5) and (4, 1, 2).
    const double k[] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    WzArray<WzGePoint3d> points;
    for (int i = 0; i < 8; ++i) points.append(WzGePoint3d(i, i % 3, 0.5 * i));
    ACIS::BS3_Curve curve(WzGeNurbCurve3d(3, WzGeKnotVector(12, k), points));
    const std::vector<std::string> tokens = tokensOf(writeText(curve, 21500));
    const std::vector<std::string> head(tokens.begin(), tokens.begin() + 12);
    // Twelve tokens cover the form, degree, closure, knot count and four pairs of knot and
    // multiplicity. The ends drop from 4 to 3, and the interior 4 is split into 3 and 1, so that
    // no multiplicity in the stream exceeds the degree 3. Coordinates follow and are checked
    // through the read back.
    EXPECT_EQ(head, (std::vector<std::string>{"nubs", "3", "open", "4", "0", "3", "1", "3", "1", "1", "2", "3"}));
    ACIS::BS3_Curve back;
    readText(back, writeText(curve, 21500), 21500);
    EXPECT_EQ(knotsOf(back.curve().knots()), std::vector<double>(k, k + 12));
    // The parameter 1.0 is the break between the pieces, where the curve jumps; both curves must
    // choose the same side of it. The other values lie at the ends and inside the two spans.
    for (double t : {0.0, 0.3, 1.0, 1.7, 2.0})
        EXPECT_TRUE(back.curve().evalPoint(t).isEqualTo(curve.curve().evalPoint(t))) << t;
}

TEST(AcisBSplineSurfaceTest, ABicubicPatchReadsToItsKnotsAndWritesTheSameTokens)
{
    // Both directions have degree 3 and 2 distinct knots with multiplicity 3, so 4 by 4 points
    // have to follow. A shorter list of points would leave the read without its last coordinates.
    std::string text = "nubs 3 3 open open none none 2 2 0 3 1 3 0 3 1 3 ";
    // Point (u, v) gets the coordinates u, v and (u * v) mod 3. The height is the same when u and
    // v are swapped, so a mix-up of the two directions shows in x and y: the corner (1, 0) would
    // come out as (0, 3, 0) in place of (3, 0, 0).
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 4; ++u)
            text += std::to_string(u) + " " + std::to_string(v) + " " + std::to_string((u * v) % 3) + " ";
    ACIS::BS3_Surface surface;
    readText(surface, text, 700);
    ASSERT_TRUE(surface.hasSurface());
    WzGeKnotVector ku, kv;
    EXPECT_EQ(knotsOf(surface.getUKnots(ku)), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(knotsOf(surface.getVKnots(kv)), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    // The stream runs v outer: its second point is (1, 0) in u.
    EXPECT_TRUE(surface.evalPoint(WzGePoint2d(0, 0)).isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(surface.evalPoint(WzGePoint2d(1, 0)).isEqualTo(WzGePoint3d(3, 0, 0)));
    EXPECT_TRUE(surface.evalPoint(WzGePoint2d(0, 1)).isEqualTo(WzGePoint3d(0, 3, 0)));
    EXPECT_EQ(tokensOf(writeText(surface, 700)), tokensOf(text));
    // Below 200 the keywords are words; below 103 nothing is written.
    EXPECT_EQ(tokensOf(writeText(surface, 150)), tokensOf(text));
    EXPECT_EQ(abCode([&] { writeText(surface, 102); }), ACIS::kAbUnsupported);
    // An index below zero or one past the last knot answers 0.0 and does not reach outside the
    // knot array.
    EXPECT_EQ(surface.knotU(-1), 0.0);
    EXPECT_EQ(surface.knotU(surface.numKnotsU()), 0.0);

    ACIS::BS3_Surface empty;
    readText(empty, "nullbs ", 700);
    EXPECT_EQ(tokensOf(writeText(empty, 700)), tokensOf("nullbs"));
    EXPECT_FALSE(empty.hasSurface());
}

TEST(AcisBSplineHostileTest, CountsFromTheFileAreBoundedOrRefused)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    // Each fails with ABException 2 before anything is reserved for the
    // counts it names.
    const Case kCurves[] = {
        {"multiplicity 1e9", "nubs 3 open 2 0 1000000000 1 3 0 0 0 "},
        {"end multiplicity 2^31 - 1", "nubs 3 open 2 0 2147483647 1 3 0 0 0 "},
        {"knot count 2^31 - 1", "nubs 3 open 2147483647 0 3 1 3 "},
        {"degree -1", "nubs -1 open 2 0 1 1 1 "},
        {"degree 10000", "nubs 10000 open 2 0 1 1 1 "},
        {"unknown form", "bspline 3 open 2 0 3 1 3 "},
    };
    for (const Case& c : kCurves)
    {
        ACIS::BS3_Curve curve;
        EXPECT_EQ(abCode([&] { readText(curve, c.text, 700); }), ACIS::kAbBadToken) << c.what;
    }
    ACIS::Summary_BS3_Curve summary;
    EXPECT_EQ(abCode([&] { readText(summary, "1000000000 0 1 ", 700); }), ACIS::kAbBadToken);
    ACIS::BS3_Surface big;
    // The count in u is the huge one here; the count in v and the knots after it are ordinary, so
    // the refusal has to come from the first count alone.
    EXPECT_EQ(abCode([&] { readText(big, "nubs 3 3 open open none none 1000000000 2 0 3 1 3 ", 700); }),
              ACIS::kAbBadToken);
    ACIS::BS3_Surface surface;
    // Degree 0 in v is refused even though the degree in u and the knot counts are valid.
    EXPECT_EQ(abCode([&] { readText(surface, "nubs 3 0 open open none none 2 2 0 3 1 3 0 3 1 3 ", 700); }),
              ACIS::kAbBadToken);
    ACIS::Discontinuity_info disc;
    EXPECT_EQ(abCode([&] { readText(disc, "-5 ", 700); }), ACIS::kAbBadToken);
    // The same object is read again after its failed read of -5, and must refuse the next bad
    // count with the same code. Here the count promises far more values than the two that follow.
    EXPECT_EQ(abCode([&] { readText(disc, "1000000000 1 2 ", 700); }), ACIS::kAbBadToken);
    // Data that pass the stream but that the library refuses (knots that run
    // backwards) are kept and written back; the curve counts as absent.
    const std::string backwards = "nubs 1 open 2 1 1 0 1 0 0 0 1 1 0 ";
    // The stream data and the library curve are held apart: the knots 1 and 0 give no curve, yet
    // the write repeats them. Code that wants the geometry must ask hasCurve first, since a read
    // without an exception does not promise one.
    ACIS::BS3_Curve refused;
    readText(refused, backwards, 700);
    EXPECT_FALSE(refused.hasCurve());
    EXPECT_EQ(tokensOf(writeText(refused, 700)), tokensOf(backwards));
}

TEST(AcisDiscontinuityTest, ListsKeepTheirValuesAndCopiesAreIndependent)
{
    ACIS::Discontinuity_info disc;
    // Three lists, with their own counts in front: 2 values 0.25 and 0.75, then an empty list,
    // then 1 value 3.
    readText(disc, "2 0.25 0.75 0 1 3 ", 700);
    EXPECT_EQ(tokensOf(writeText(disc, 700)), tokensOf("2 0.25 0.75 0 1 3"));
    ACIS::Discontinuity_info copy(disc);
    // The reference returned by values lets the copy's list be changed in place. If the copy
    // shared its storage with the original, the size below would be 3.
    copy.values(0).push_back(1.0);
    EXPECT_EQ(disc.values(0).size(), 2u);
    ACIS::Discontinuity_info empty;
    readText(empty, "0 0 0 ", 700);
    ACIS::Discontinuity_info fresh;
    EXPECT_EQ(writeText(empty, 700), writeText(fresh, 700));
}
} // namespace acis_spline_test

namespace acis_spline_test
{
// The SAT of the lofted surface 34D of the Surface drawing, read once.
const Bytes& loftModel()
{
    // The drawing is opened on the first call and the result kept for the rest of the run, so the
    // returned reference stays valid. If no model has the handle the bytes are empty, which the
    // callers check before reading.
    static const Bytes sat = [] {
        for (const DxfModel& m : satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/2004/Surface.dxf"))
            if (m.handle == "34D") return m.sat;
        return Bytes();
    }();
    return sat;
}

// The lofted surface 34D of the Surface drawing: exact spline faces with
// explicit parameter curves along its straight edges.
TEST(AcisSplineDrawingTest, LoftedSurfaceParameterCurvesRunAlongItsStraights)
{
    const Bytes& loft = loftModel();
    ASSERT_FALSE(loft.empty());
    ACIS::File file;
    ASSERT_TRUE(readModel(file, loft));
    int splines = 0, pcurves = 0;
    // These point into records that belong to the file object, so they may be used just as long as
    // it exists.
    std::vector<const ACIS::StraightDef*> straights;
    // This pass gathers the straights before the second one looks at the parameter curves. Doing
    // both in one pass would miss straights whose record comes after the parameter curve that runs
    // along them.
    for (std::size_t i = 0; i < file.recordCount(); ++i)
    {
        ACIS::ENTITY* p = file.recordAt(std::int32_t(i));
        if (auto* pSpline = dynamic_cast<ACIS::Spline*>(p))
        {
            ++splines;
            auto* pExact = dynamic_cast<ACIS::Exact_spl_sur*>(pSpline->definition().splSur());
            ASSERT_NE(pExact, nullptr);
            EXPECT_EQ(pExact->subtypeName(20800), "exactsur");
            ASSERT_NE(pExact->bs3Surface(), nullptr);
            EXPECT_EQ(pExact->approximation()->isRationalInU(), false);
        }
        if (auto* pStraight = dynamic_cast<ACIS::Straight*>(p)) straights.push_back(&pStraight->curveDef());
    }
    EXPECT_EQ(splines, 4);
    EXPECT_EQ(straights.size(), 12u);
    for (std::size_t i = 0; i < file.recordCount(); ++i)
    {
        auto* pPCurve = dynamic_cast<ACIS::PCurve*>(file.recordAt(std::int32_t(i)));
        if (!pPCurve) continue;
        ++pcurves;
        auto* pExp = dynamic_cast<ACIS::Exp_par_cur*>(pPCurve->definition().subtype());
        ASSERT_NE(pExp, nullptr);
        EXPECT_EQ(pExp->subtypeName(20800), "exppc");
        WzGeNurbCurve2d uv;
        ASSERT_TRUE(pPCurve->getParamCurve(uv));
        WzGeNurbSurface surface;
        // Default intervals set no limits, so the surface is taken over its full range and the
        // parameter curve cannot leave it.
        ASSERT_TRUE(pExp->surface()->toNurbSurface(surface, WzGeInterval(), WzGeInterval()));
        // Some straight holds every sample of the mapped curve.
        bool along = false;
        for (const ACIS::StraightDef* pLine : straights)
        {
            bool all = true;
            for (int k = 0; all && k < 10; ++k)
            {
                // Ten samples from k = 0 to 9 include both ends of the curve. Dividing by 9.0
                // keeps the fraction a floating-point one.
                const double t = uv.startParam() + (uv.endParam() - uv.startParam()) * k / 9.0;
                const WzGePoint3d q = surface.evalPoint(uv.evalPoint(t));
                // Taking the parameter of q on the line and evaluating there gives the foot of q,
                // so the distance below is how far q lies off the line. The inner loop stops at
                // the first sample that is too far away.
                const WzGePoint3d onLine = pLine->evalPoint(pLine->paramOf(q));
                all = q.distanceTo(onLine) < 1e-6;
            }
            along = along || all;
        }
        EXPECT_TRUE(along) << "pcurve " << i;
    }
    // The count guards the loop above, which would pass without checking anything if no parameter
    // curve were found.
    EXPECT_EQ(pcurves, 16);
}
} // namespace acis_spline_test

namespace acis_spline_test
{
TEST(AcisCurveReversalTest, ANurbsCurveKeepsItsPointsAtTheNegatedParameter)
{
    const double k[] = {0, 0, 1, 2, 2};
    WzArray<WzGePoint3d> points;
    points.append(WzGePoint3d(0, 0, 0));
    points.append(WzGePoint3d(1, 2, 0.5));
    points.append(WzGePoint3d(3, -1, 2));
    WzArray<double> weights;
    // The weights differ from one another, so reversing the points but not their weights would
    // change the curve and fail the evaluations below.
    for (double w : {1.0, 2.0, 0.5}) weights.append(w);
    const WzGeNurbCurve3d original(1, WzGeKnotVector(5, k), points, weights);
    WzGeNurbCurve3d reversed(original);
    // The curve is changed in place, hence the separate copy. Knots are negated and their order
    // turned round so that they still ascend: 0, 0, 1, 2, 2 becomes -2, -2, -1, 0, 0.
    ACIS::reverseCurve(&reversed);
    EXPECT_EQ(knotsOf(reversed.knots()), (std::vector<double>{-2, -2, -1, 0, 0}));
    WzGeInterval interval;
    reversed.getInterval(interval);
    EXPECT_NEAR(interval.lowerBound(), -2.0, 1e-12);
    EXPECT_NEAR(interval.upperBound(), 0.0, 1e-12);
    for (double t : {0.0, 0.4, 1.0, 1.9, 2.0})
        EXPECT_TRUE(reversed.evalPoint(-t).isEqualTo(original.evalPoint(t))) << t;
    // A trimmed curve keeps its trimmed range, negated.
    WzGeNurbCurve3d trimmed(original);
    trimmed.setInterval(WzGeInterval(0.5, 1.5));
    ACIS::reverseNurbCurve3d(trimmed);
    trimmed.getInterval(interval);
    EXPECT_NEAR(interval.lowerBound(), -1.5, 1e-12);
    EXPECT_NEAR(interval.upperBound(), -0.5, 1e-12);
    // A null curve is accepted and ignored; returning from the call is the whole check.
    ACIS::reverseCurve(nullptr);
}
} // namespace acis_spline_test

namespace acis_spline_test
{
// The parameter of the foot is clamped to 0 to 1, so beyond the ends the distance is to the end
// point. For a = (0, 0, 0), b = (2, 0, 0) and p = (3, 1, 0) it is 6 / 4 = 1.5, clamped to 1, and
// the distance is that to b, the square root of 2. When a and b coincide the length is zero, the
// division is skipped and the distance to a is returned.
double distanceToSegment(const WzGePoint3d& p, const WzGePoint3d& a, const WzGePoint3d& b)
{
    const WzGeVector3d ab = b - a;
    const double len2 = ab.dotProduct(ab);
    const double t = len2 > 0.0 ? std::max(0.0, std::min(1.0, (p - a).dotProduct(ab) / len2)) : 0.0;
    return p.distanceTo(a + ab * t);
}

// The lofted surface's faces end on the edges its proxy graphics draw
// (decoded by ezdxf, fixtures/2004_Surface_34D.proxy): the iso-curves at
// u, v = 0 and 1 of each face lie on those polylines.
TEST(AcisSplineDrawingTest, LoftedSurfaceFacesEndOnTheProxyPolylines)
{
    std::vector<std::vector<WzGePoint3d>> polylines;
    std::ifstream in(std::string(WZ_SOURCE_DIR) + "/tests/modeler/acis/fixtures/2004_Surface_34D.proxy");
    // One line of the file is one polyline, with its coordinates in groups of three. If the file
    // cannot be opened the loop does not run and the count below reports it.
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream values(line);
        std::vector<WzGePoint3d> points;
        for (double x, y, z; values >> x >> y >> z;) points.emplace_back(x, y, z);
        polylines.push_back(points);
    }
    ASSERT_EQ(polylines.size(), 60u);
    // The smallest distance to a segment of whichever polyline is nearest. It shows that a point
    // lies on some drawn edge, not on which one. A polyline with fewer than two points has no
    // segment and adds nothing.
    const auto distanceToProxy = [&](const WzGePoint3d& p) {
        double best = 1e300;
        for (const auto& poly : polylines)
            for (std::size_t i = 1; i < poly.size(); ++i) best = std::min(best, distanceToSegment(p, poly[i - 1], poly[i]));
        return best;
    };
    const Bytes& loft = loftModel();
    ASSERT_FALSE(loft.empty());
    ACIS::File file;
    ASSERT_TRUE(readModel(file, loft));
    int faces = 0;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
    {
        auto* pSpline = dynamic_cast<ACIS::Spline*>(file.recordAt(std::int32_t(i)));
        if (!pSpline) continue;
        ++faces;
        const WzGeNurbSurface* pSurface = ACIS::nurbSurfaceOf(pSpline->definition());
        ASSERT_NE(pSurface, nullptr);
        // Two parameter values in two directions give the four borders of a face, with ten samples
        // on each border.
        for (double at : {0.0, 1.0})
            for (bool inU : {true, false})
            {
                WzGeNurbCurve3d iso;
                if (inU) pSurface->getIsoCurveAtU(at, iso);
                else pSurface->getIsoCurveAtV(at, iso);
                for (int k = 0; k < 10; ++k)
                {
                    const double t = iso.startParam() + (iso.endParam() - iso.startParam()) * k / 9.0;
                    EXPECT_LT(distanceToProxy(iso.evalPoint(t)), 1e-6) << "face " << faces << " at " << at;
                }
            }
    }
    EXPECT_EQ(faces, 4);
}
} // namespace acis_spline_test
