/*
 * Reads and writes a helix by its vectors, pitch and taper, and derives a cubic B-spline from
 * them, since the stream holds none. A read first clears the object, then takes the fields its
 * version has, and builds the approximation last because that needs them all. Writing to versions
 * before the helix subtype goes through a temporary law curve, which carries a formula together
 * with that approximation.
 */
#include "modeler/acis/geometry/curves/Helix_int_cur.h"

#include <charconv>
#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/geometry/curves/IntCurSubtypes.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
namespace
{
constexpr double kHelixTwoPi = 6.283185307179586476925286766559;

// Six fixed decimals, whatever the locale.
std::string helixNumber(double x)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // is 317 characters, so finite values fit.
    char text[400];
    const std::to_chars_result r = std::to_chars(text, text + sizeof(text), x, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(text, r.ptr) : std::string("0.000000");
}
} // namespace

Helix_int_cur::Helix_int_cur(File* pFile) : Int_cur(pFile)
{
    m_dataVersion = kAcisV20900;
    clear();
}

Helix_int_cur::~Helix_int_cur() = default;

// Before kAcisV20800 the name is that of the law curve, matching the form writeTo() produces
// there.
std::string Helix_int_cur::subtypeName(std::int32_t version) const
{
    if (since(version, kAcisV21200)) return "helix_int_cur";
    if (since(version, kAcisV20800)) return "helixintcur";
    return "lawintcur";
}

// The constructor and readFrom() both start from here, so fields that a stream does not carry hold
// defaults and not the values of an earlier read.
void Helix_int_cur::clear()
{
    setSurface1(nullptr, true);
    setSurface2(nullptr, true);
    deleteApproximation();
    m_helixRange = WzGeInterval(1e-12);
    m_centre = WzGePoint3d();
    m_majorVector = WzGeVector3d(1.0, 0.0, 0.0);
    m_minorVector = WzGeVector3d(0.0, 1.0, 0.0);
    m_pitchVector = WzGeVector3d(0.0, 0.0, 1.0);
    m_axisDirection = WzGeVector3d(0.0, 0.0, 1.0);
    m_taper = 0.0;
    m_paramRange = WzGeInterval(1e-12);
}

AUXStreamIn& Helix_int_cur::readFrom(AUXStreamIn& in)
{
    clear();
    readCurveDataVersion(in, kAcisV20900);
    in.readInterval(m_helixRange).readPosition(m_centre);
    in.readVector(m_majorVector).readVector(m_minorVector).readVector(m_pitchVector).readDouble(m_taper);
    if (since(in.version(), kAcisV21200))
    {
        in.readVector(m_axisDirection);
        readSurfacesAndPcurves(in);
    }
    else
    {
        setSurface1(new Null_surfaceDef(file()), true);
        setSurface2(new Null_surfaceDef(file()), true);
        // Older streams have no axis direction, so it is taken from the pitch; a zero pitch has no
        // direction and is reported first.
        if (m_pitchVector.isZeroLength()) WzGeSettings::errorHandler(eInvalidInput);
        m_axisDirection = m_pitchVector.normal();
    }
    buildApproximation();
    return in;
}

AUXStreamOut& Helix_int_cur::writeTo(AUXStreamOut& out)
{
    if (before(out.version(), kAcisV20800))
    {
        // The conversion comes before any output, so when it throws nothing of this curve has been
        // written.
        std::unique_ptr<Law_int_cur> pLaw = toLawIntcurve();
        pLaw->writeTo(out);
        return out;
    }
    writeCurveDataVersion(out);
    out.writeInterval(m_helixRange).writeNewLine();
    out.writePosition(m_centre).writeNewLine();
    out.writeVector(m_majorVector).writeNewLine();
    out.writeVector(m_minorVector).writeNewLine();
    out.writeVector(m_pitchVector).writeNewLine();
    out.writeDouble(m_taper).writeNewLine();
    if (since(out.version(), kAcisV21200))
    {
        out.writeVector(m_axisDirection).writeNewLine();
        writeSurfacesAndPcurves(out);
    }
    return out;
}

// Samples the helix at equal angles and uses the samples as control points of a clamped cubic. The
// old approximation goes first, so each early return leaves the helix without one.
void Helix_int_cur::buildApproximation()
{
    deleteApproximation();
    const double lower = m_helixRange.lowerBound(), upper = m_helixRange.upperBound();
    // A finite increasing range only; the count is taken in double and
    // capped.
    if (!m_helixRange.isBounded() || !std::isfinite(lower) || !std::isfinite(upper) || !(upper > lower)) return;
    const double r = m_majorVector.length();
    if (!(r > 0.0) || !std::isfinite(r)) return;
    // Twenty points a turn: a range of two turns, 0 to 4 pi, gives 40. Short ranges are raised to
    // 10 points, and more than 5000 turns get no approximation. A difference that overflowed to
    // infinity also fails the comparison, before the cast to int.
    const double sections = std::trunc((upper - lower) / kHelixTwoPi * 20.0);
    if (!(sections <= kMaxSections)) return;
    const int n = std::max(10, static_cast<int>(sections));
    // The minor vector only decides the turning sense here. Pitch z and major x give z cross x =
    // y, so a minor along +y turns by x and one along -y by -x.
    const bool leftHanded =
        !m_pitchVector.crossProduct(m_majorVector).isCodirectionalTo(m_minorVector, WzGeSettings::defaultTolerance);
    if (m_pitchVector.isZeroLength()) return;
    const WzGeVector3d u = m_majorVector / r;
    const WzGePoint3d p0 = m_centre + m_majorVector;
    WzArray<WzGePoint3d> points;
    for (int j = 0; j < n; ++j)
    {
        // Dividing by n - 1 puts the first sample at the lower end and the last at the upper end.
        const double x = lower + (upper - lower) * j / (n - 1);
        const WzGeMatrix3d m = WzGeMatrix3d::rotation(leftHanded ? -x : x, m_pitchVector, m_centre);
        WzGeVector3d mu = u;
        mu.transformBy(m);
        WzGePoint3d p = p0;
        p.transformBy(m);
        // The rotated start point moves along the pitch by x / 2 pi turns and outwards for the
        // taper: after one turn with taper 0.5 the radius is 1.5 r.
        points.append(p + m_pitchVector * (x / kHelixTwoPi) + mu * (r * m_taper * x / kHelixTwoPi));
    }
    // A cubic needs n + 4 knots: four at each end and n - 4 between them. For n = 40 that is 4 +
    // 36 + 4 = 44, with the inner ones 1/37 of the range apart.
    WzGeKnotVector knots(1e-9);
    for (int k = 0; k < 4; ++k) knots.append(lower);
    for (int k = 1; k <= n - 4; ++k) knots.append((upper - lower) * k / (n - 3) + lower);
    for (int k = 0; k < 4; ++k) knots.append(upper);
    auto pCurve = std::make_unique<BS3_Curve>();
    pCurve->setNurbsData(3, knots, points, WzArray<double>(), false);
    pCurve->setFormName(BS_2_3_Curve::kPolynomialName);
    setApproximation(pCurve.release(), true);
    // The helix keeps its own level.
    m_approxLevel.setValue(kNone);
}

// Pitch and taper are given per turn but the formula's X is an angle, hence the division by 2 pi:
// a pitch of 1 along z is written as 0.159155.
std::unique_ptr<Law_int_cur> Helix_int_cur::toLawIntcurve()
{
    const WzGeVector3d c = m_pitchVector / kHelixTwoPi;
    const double t = m_taper / kHelixTwoPi;
    auto pLaw = std::make_unique<Law_int_cur>(nullptr);
    pLaw->setLawRange(m_helixRange.lowerBound(), m_helixRange.upperBound());
    pLaw->setParamRange(m_helixRange);
    const std::string formula = "(VEC(" + helixNumber(m_majorVector.x) + "," + helixNumber(m_majorVector.y) + "," +
                                helixNumber(m_majorVector.z) + ")*COS(X)+VEC(" + helixNumber(m_minorVector.x) + "," +
                                helixNumber(m_minorVector.y) + "," + helixNumber(m_minorVector.z) + ")*SIN(X))*(1+X*" +
                                helixNumber(t) + ")+X*VEC(" + helixNumber(c.x) + "," + helixNumber(c.y) + "," +
                                helixNumber(c.z) + ")+VEC(" + helixNumber(m_centre.x) + "," + helixNumber(m_centre.y) +
                                "," + helixNumber(m_centre.z) + ")";
    pLaw->law().setFormula(formula);
    BS3_Curve* pApprox = approximationCurve();
    if (!pApprox) throw ABException(kAbNoGeometry);
    // A fit tolerance within 1e-10 of zero is passed on as 0.001; a larger one such as 0.01 goes
    // through as it is.
    const double tolerance = std::fabs(fitTolerance()) <= 1e-10 ? 0.001 : fitTolerance();
    pLaw->setApproximationFrom(&pApprox->curve(), tolerance);
    return pLaw;
}
} // namespace ACIS
