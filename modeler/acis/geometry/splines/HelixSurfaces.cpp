/*
 * Reads and writes surfaces swept along a helix by a line or a circle, and builds a NURBS surface
 * for the line case. The shared base handles the two support surfaces with their parameter curves,
 * and replaces the helix fields with the exact surface for older versions. Each writer asks
 * writeOlderForm first and stops if it has done the work. Field order is the format, so readers
 * and writers must change together.
 */
#include "modeler/acis/geometry/splines/HelixSurfaces.h"

#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/geometry/curves/Helix_int_cur.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzArray.h"

namespace ACIS
{
namespace
{
constexpr double kHelixSurfaceTwoPi = 2.0 * M_PI;

// Takes the point by value because transformBy changes it in place; the profile point is needed
// unturned for the next sample.
WzGePoint3d helixTurned(const WzGeMatrix3d& m, WzGePoint3d p) noexcept
{
    return p.transformBy(m);
}
} // namespace

HelixSplSurBase::HelixSplSurBase(File* pFile) : Spl_sur(pFile) {}
HelixSplSurBase::~HelixSplSurBase() = default;

// True means the surface has been written in full and the caller must add nothing. The
// approximation is secured before any output, so a failure here throws with no fields written.
bool HelixSplSurBase::writeOlderForm(AUXStreamOut& out)
{
    if (out.version() > kAcisV20800) return false;
    if (!fixApproximation()) throw ABException(kAbUnresolved);
    writeAsExact(out);
    return true;
}

void HelixSplSurBase::readSupports(AUXStreamIn& in)
{
    // Both surfaces are dropped before either is read, so a failed read cannot leave an old one
    // beside a new one.
    m_pSurface0.reset();
    m_pSurface1.reset();
    m_pSurface0 = readSurfaceDef(file(), in);
    m_pSurface1 = readSurfaceDef(file(), in);
    m_pcurve0.readFrom(in);
    m_pcurve1.readFrom(in);
}

void HelixSplSurBase::writeSupports(AUXStreamOut& out)
{
    writeNamedDef(m_pSurface0.get(), out);
    writeNamedDef(m_pSurface1.get(), out);
    m_pcurve0.writeTo(out);
    m_pcurve1.writeTo(out);
}

std::string Helix_spl_line::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "helix_spl_line" : "exactsur";
}

AUXStreamIn& Helix_spl_line::readFrom(AUXStreamIn& in)
{
    reset();
    WzGeInterval u(1e-12), v(1e-12);
    in.readInterval(u).readInterval(v).readInterval(m_helixRange);
    setURange(u);
    setVRange(v);
    in.readPosition(m_centre).readVector(m_majorAxis).readVector(m_minorAxis).readVector(m_pitchVector);
    in.readDouble(m_taper).readVector(m_helixVector);
    readSupports(in);
    in.readVector(m_lineDirection);
    return in;
}

AUXStreamOut& Helix_spl_line::writeTo(AUXStreamOut& out)
{
    if (writeOlderForm(out)) return out;
    out.writeInterval(uRange()).writeNewLine();
    out.writeInterval(vRange()).writeNewLine();
    out.writeInterval(m_helixRange).writeNewLine();
    out.writePosition(m_centre).writeNewLine();
    out.writeVector(m_majorAxis).writeNewLine();
    out.writeVector(m_minorAxis).writeNewLine();
    out.writeVector(m_pitchVector).writeNewLine();
    out.writeDouble(m_taper).writeNewLine();
    out.writeVector(m_helixVector).writeNewLine();
    writeSupports(out);
    out.writeNewLine();
    out.writeVector(m_lineDirection);
    return out;
}

// Gives 20 sections per turn, at least 10, or 0 when the range cannot be used. A range of 3 pi is
// one and a half turns and gives 30; a quarter turn would give 5 and is raised to 10. The negated
// comparison also turns away a span that has overflowed to infinity.
int Helix_spl_line::sectionCount(double vs, double ve)
{
    // A range that does not run forwards has no turns to count.
    if (!std::isfinite(vs) || !std::isfinite(ve) || !(ve > vs)) return 0;
    const double sections = std::trunc(20.0 * ((ve - vs) / kHelixSurfaceTwoPi));
    if (!(sections <= Helix_int_cur::kMaxSections)) return 0;
    return sections < 10.0 ? 10 : static_cast<int>(sections);
}

// Turns both ends of the line about the pitch vector, shifts them by pitch and taper, and uses the
// resulting 2 x t points directly as control points, linear in u and cubic in v.
bool Helix_spl_line::makeNurbs(BS3_Surface& out)
{
    const WzGeInterval& u = uRange();
    const WzGeInterval& v = vRange();
    if (!u.isBounded() || !v.isBounded()) return false;
    const double us = u.lowerBound(), ue = u.upperBound(), vs = v.lowerBound(), ve = v.upperBound();
    const int t = sectionCount(vs, ve);
    if (t == 0 || !std::isfinite(us) || !std::isfinite(ue)) return false;
    WzGeStatus status = kGeOk;
    WzGeVector3d a = m_pitchVector;
    a.normalize(WzGeSettings::defaultTolerance, status);
    const double r = m_majorAxis.length();
    // A pitch vector without length gives no axis, and a major axis without length gives no radius
    // to divide by below.
    if (status != kGeOk || !(r > WzGeSettings::defaultTolerance.pointValue)) return false;
    const WzGePoint3d s = m_centre + m_majorAxis;
    // The x and y parts scale with the lengths of the two axes, while z goes along the unit pitch
    // direction. With a major axis of length 3 and direction (1, 0, 0), u = 2 lies 9 from the
    // centre.
    const WzGeVector3d d = m_majorAxis * m_lineDirection.x + m_minorAxis * m_lineDirection.y + a * m_lineDirection.z;
    const WzGePoint3d profile[2] = {s + d * us, s + d * ue};
    // The rotation is turned round when pitch, major and minor axis form a left-handed set, so
    // that growing v still runs from the major towards the minor axis.
    const double sign = m_pitchVector.crossProduct(m_majorAxis).isCodirectionalTo(m_minorAxis) ? 1.0 : -1.0;
    const WzGeVector3d e = m_majorAxis / r;
    WzArray<WzGePoint3d> points;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < t; ++i)
        {
            // Dividing by t - 1 puts the last sample at ve; t is at least 10 here, so the divisor
            // is never zero.
            const double angle = vs + (ve - vs) * double(i) / double(t - 1);
            const WzGeMatrix3d turn = WzGeMatrix3d::rotation(sign * angle, m_pitchVector, m_centre);
            WzGeVector3d radial = e;
            radial.transformBy(turn);
            // Turns are counted from angle zero, not from vs: at 4 pi the point has moved by two
            // pitch vectors and outwards by 2 * m_taper * r.
            const double turns = angle / kHelixSurfaceTwoPi;
            const WzGeVector3d h = m_pitchVector * turns;
            const WzGeVector3d g = radial * (m_taper * r * turns);
            points.append(helixTurned(turn, profile[j]) + h + g);
        }
    // Four equal knots at each end clamp the cubic to its end points. With the t - 4 inner ones
    // this makes t + 4 knots, as t control points of degree 3 require: for t = 10, 14 knots with 6
    // inside, spaced by a seventh of the range.
    std::vector<double> knotsV;
    for (int k = 0; k < 4; ++k) knotsV.push_back(vs);
    for (int k = 1; k <= t - 4; ++k) knotsV.push_back(vs + (ve - vs) * double(k) / double(t - 3));
    for (int k = 0; k < 4; ++k) knotsV.push_back(ve);
    const double knotsU[4] = {us, us, ue, ue};
    try
    {
        out.set(1, 3, 0, 0, 2, t, points, WzArray<double>(), WzGeKnotVector(4, knotsU, 1e-9),
                WzGeKnotVector(static_cast<int>(knotsV.size()), knotsV.data(), 1e-9),
                WzGeTolerance(1e-10, 1e-10));
    }
    catch (const WzError&)
    {
        // Values the library refuses give no surface; the stored data stays.
        return false;
    }
    return out.hasSurface();
}

std::string Helix_spl_circ::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "helix_spl_circ" : "exactsur";
}

AUXStreamIn& Helix_spl_circ::readFrom(AUXStreamIn& in)
{
    reset();
    WzGeInterval u(1e-12), v(1e-12);
    in.readInterval(u).readInterval(v);
    setURange(u);
    setVRange(v);
    // The three circle values are not stored together: one stands before the helix range, one
    // before the helix vector and one after the supports.
    in.readDouble(m_circValues[0]).readInterval(m_helixRange);
    in.readPosition(m_centre).readVector(m_majorAxis).readVector(m_minorAxis).readVector(m_pitchVector);
    in.readDouble(m_circValues[1]).readVector(m_helixVector);
    readSupports(in);
    in.readDouble(m_circValues[2]);
    return in;
}

AUXStreamOut& Helix_spl_circ::writeTo(AUXStreamOut& out)
{
    if (writeOlderForm(out)) return out;
    out.writeInterval(uRange()).writeNewLine();
    out.writeInterval(vRange()).writeNewLine();
    out.writeDouble(m_circValues[0]).writeNewLine();
    out.writeInterval(m_helixRange).writeNewLine();
    out.writePosition(m_centre).writeNewLine();
    out.writeVector(m_majorAxis).writeNewLine();
    out.writeVector(m_minorAxis).writeNewLine();
    out.writeVector(m_pitchVector).writeNewLine();
    out.writeDouble(m_circValues[1]).writeNewLine();
    out.writeVector(m_helixVector).writeNewLine();
    writeSupports(out);
    out.writeNewLine();
    out.writeDouble(m_circValues[2]);
    return out;
}
} // namespace ACIS
