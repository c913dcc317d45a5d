/*
 * Stores taper surfaces, each built on a surface and a curve, and can build a NURBS approximation
 * for them. The base class handles the common fields, and the derived classes add their flags,
 * direction and factors behind them. Where the direction and factors stand depends on the version:
 * before kAcisV300 the base reads and writes them, later the derived classes that use them do.
 * makeNurbs samples the curve, moves the samples to both ends of the v range and joins the two
 * rows with straight lines.
 */
#include "modeler/acis/geometry/splines/TaperSurfaces.h"

#include <cmath>
#include <vector>

#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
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
// The row of the taper at offset w: the samples moved by w (a d - b n).
bool taperRow(const WzArray<WzGePoint3d>& samples, const WzGeNurbSurface& surface, const WzGeVector3d& direction,
              double a, double b, double w, WzGeNurbCurve3d& row)
{
    // Each sample is carried back to the surface's parameters to find the normal there, is moved,
    // and the moved points are fitted with one curve.
    WzArray<WzGePoint3d> moved;
    for (int k = 0; k < static_cast<int>(samples.length()); ++k)
    {
        const WzGePoint3d& p = samples[static_cast<WzArray<WzGePoint3d>::size_type>(k)];
        const WzGePoint2d uv = surface.paramOf(p);
        WzArray<WzGeVector3d> ders;
        WzGeVector3d normal;
        surface.evalPoint(uv, 1, ders, normal);
        const double l = normal.length();
        // Written as a negated test so that a NaN length fails too. A zero normal gives no
        // direction to move in, and dividing by its length would spoil the row.
        if (!(l > 0.0) || !std::isfinite(l)) return false;
        normal /= l;
        // The move grows linearly with w. With d = (0, 0, 1), n = (1, 0, 0), a = 2, b = 1 and w =
        // 3, the sample moves by (-3, 0, 6).
        moved.append(p + (direction * a - normal * b) * w);
    }
    try
    {
        const WzGeVector3d none(0.0, 0.0, 0.0);
        row.setFitData(moved, none, none);
    }
    catch (const WzError&)
    {
        // A fit the library refuses gives no taper; the stored data stays.
        return false;
    }
    return row.numControlPoints() > 0;
}
} // namespace

Taper_spl_sur::Taper_spl_sur(File* pFile) : Spl_sur(pFile) {}
Taper_spl_sur::~Taper_spl_sur() = default;

// Takes ownership of both definitions. The u and v ranges are left as they are, and makeNurbs
// returns false unless both are bounded.
void Taper_spl_sur::setTaper(std::unique_ptr<SurfaceDef> pSurface, std::unique_ptr<CurveDef> pCurve,
                             const WzGeVector3d& direction, double a, double b)
{
    m_pSurface = std::move(pSurface);
    m_pCurve = std::move(pCurve);
    m_taperDirection = direction;
    m_taperA = a;
    m_taperB = b;
}

AUXStreamIn& Taper_spl_sur::readFrom(AUXStreamIn& in)
{
    m_pSurface.reset();
    m_pCurve.reset();
    m_taperDirection = WzGeVector3d(0.0, 0.0, 0.0);
    m_taperB = 0.0;
    m_taperValue = 0.0;
    // Together with a zero m_taperB this makes makeNurbs use a = 0 and b = -1, which moves a
    // sample by w along the surface normal.
    m_taperA = -1.0;
    reset();
    m_pSurface = readSurfaceDef(file(), in);
    m_pCurve = readCurveDef(file(), in);
    // From kAcisV300 on these values are no longer here; derived classes read them after this
    // method returns, so the defaults above stand until then.
    if (before(in.version(), kAcisV300)) in.readVector(m_taperDirection).readDouble(m_taperA).readDouble(m_taperB);
    if (since(in.version(), kAcisV500))
    {
        m_pcurve.readFrom(in);
        in.readDouble(m_taperValue);
        Spl_sur::readFrom(in);
        // A summary stores its own parameter ranges, and they are copied to the surface because
        // makeNurbs works from uRange and vRange.
        if (approxLevel().value() == kSummary)
        {
            setURange(summary().range(true));
            setVRange(summary().range(false));
        }
        return in;
    }
    // Before 500 the ranges, closure and discontinuities stand alone.
    WzGeInterval u(1e-12), v(1e-12);
    in.readInterval(u).readInterval(v);
    setURange(u);
    setVRange(v);
    std::int32_t closure = 0;
    // Only the u closure is stored in this layout; v has none to read.
    in.readLong(closure);
    setClosureU(closure);
    if (since(in.version(), kAcisV300))
    {
        discontinuitiesOf(true).readFrom(in);
        discontinuitiesOf(false).readFrom(in);
    }
    return in;
}

AUXStreamOut& Taper_spl_sur::writeTo(AUXStreamOut& out)
{
    writeNamedDef(m_pSurface.get(), out);
    writeNamedDef(m_pCurve.get(), out);
    if (before(out.version(), kAcisV300))
        out.writeVector(m_taperDirection).writeDouble(m_taperA).writeDouble(m_taperB);
    if (since(out.version(), kAcisV500))
    {
        m_pcurve.writeTo(out);
        out.writeDouble(m_taperValue);
        return Spl_sur::writeTo(out);
    }
    out.writeInterval(uRange()).writeInterval(vRange());
    out.writeLong(closure(true).value());
    if (since(out.version(), kAcisV300))
    {
        discontinuitiesOf(true).writeTo(out);
        discontinuitiesOf(false).writeTo(out);
    }
    return out;
}

// Builds a surface of degree 1 in v from two fitted rows, one at each end of the v range. It
// returns false whenever the inputs do not allow this.
bool Taper_spl_sur::makeNurbs(BS3_Surface& out)
{
    if (!m_pCurve || !m_pSurface) return false;
    const WzGeInterval& u = uRange();
    const WzGeInterval& v = vRange();
    if (!u.isBounded() || !v.isBounded()) return false;
    const double us = u.lowerBound(), ue = u.upperBound(), vs = v.lowerBound(), ve = v.upperBound();
    // The negated comparison turns away empty and reversed u ranges as well as NaN; the u length
    // is later used to rescale the knots.
    if (!(ue > us) || !std::isfinite(us) || !std::isfinite(ue) || !std::isfinite(vs) || !std::isfinite(ve))
        return false;
    std::unique_ptr<WzGeCurve3d> pCurve(m_pCurve->makeGeCurve(WzGeInterval(1e-12)));
    if (!pCurve) return false;
    WzArray<WzGePoint3d> samples;
    pCurve->getSamplePoints(us, ue, 0.0, samples);
    if (samples.length() < 2) return false;
    WzGeNurbSurface surface;
    if (!m_pSurface->toNurbSurface(surface, WzGeInterval(1e-12), WzGeInterval(1e-12)))
    {
        // A plane has no NURBS form of its own extent: its stored ranges give one.
        WzGeInterval su(1e-12), sv(1e-12);
        m_pSurface->ranges(su, sv);
        if (!m_pSurface->toNurbSurface(surface, su, sv)) return false;
    }
    // Near zero, m_taperB cannot be divided by, so the factors are used as stored. Otherwise both
    // are scaled by it: m_taperA = 1 and m_taperB = 0.5 give a = 2 and b = 2.
    double a = m_taperB, b = m_taperA;
    if (std::fabs(m_taperB) > 1e-10)
    {
        a = 1.0 / m_taperB;
        b = m_taperA / m_taperB;
    }
    WzGeNurbCurve3d low, high;
    if (!taperRow(samples, surface, m_taperDirection, a, b, vs, low) ||
        !taperRow(samples, surface, m_taperDirection, a, b, ve, high))
        return false;
    // Rows of different layouts cannot be paired point by point.
    const int n = low.numControlPoints();
    if (high.numControlPoints() != n || low.degree() != high.degree() ||
        low.knots().length() != high.knots().length())
        return false;
    const WzGeKnotVector& k = low.knots();
    // Both rows share one u knot vector in the result, so equal lengths are not enough: the values
    // must agree as well.
    for (int i = 0; i < k.length(); ++i)
        if (std::fabs(k[i] - high.knots()[i]) > 1e-9) return false;
    WzArray<WzGePoint3d> points;
    for (int i = 0; i < n; ++i)
    {
        // The v index runs fastest, giving low 0, high 0, low 1, high 1 and so on. This order has
        // to match the n by 2 layout passed to set.
        points.append(low.controlPointAt(i));
        points.append(high.controlPointAt(i));
    }
    const double first = k[0], last = k[k.length() - 1];
    if (!(last > first)) return false;
    std::vector<double> knotsU;
    // The fit chose its own parameters, so the knots are mapped linearly onto the u range. With
    // knots from 0 to 4 and u from 10 to 12, knot 1 becomes 10 + 1 * 2 / 4 = 10.5.
    for (int i = 0; i < k.length(); ++i) knotsU.push_back(us + (k[i] - first) * (ue - us) / (last - first));
    // Double end knots at degree 1 place the low row at vs and the high row at ve.
    const double knotsV[4] = {vs, vs, ve, ve};
    try
    {
        out.set(low.degree(), 1, 0, 0, n, 2, points, WzArray<double>(),
                WzGeKnotVector(static_cast<int>(knotsU.size()), knotsU.data(), 1e-9), WzGeKnotVector(4, knotsV, 1e-9));
    }
    catch (const WzError&)
    {
        // Values the library refuses give no surface.
        return false;
    }
    return out.hasSurface();
}

// The direction must be read after the base call, which sets it to zero, or fills it itself before
// kAcisV300. From kAcisV21500 the edge flag stands in front of it; older streams leave that flag
// false.
AUXStreamIn& Edge_taper_spl_sur::readFrom(AUXStreamIn& in)
{
    m_edgeFlag.setValue(false);
    Taper_spl_sur::readFrom(in);
    if (since(in.version(), kAcisV21500)) in.readLogical(m_edgeFlag);
    if (since(in.version(), kAcisV300)) in.readVector(m_taperDirection);
    return in;
}

AUXStreamOut& Edge_taper_spl_sur::writeTo(AUXStreamOut& out)
{
    Taper_spl_sur::writeTo(out);
    if (since(out.version(), kAcisV21500)) out.writeLogical(m_edgeFlag);
    if (since(out.version(), kAcisV300)) out.writeVector(m_taperDirection);
    return out;
}

std::string Swept_taper_spl_sur::subtypeName(std::int32_t version) const
{
    if (since(version, kAcisV21200)) return "swept_tpr_spl_sur";
    if (since(version, kAcisV201)) return "swepttapersur";
    return "exactsur";
}

AUXStreamIn& Swept_taper_spl_sur::readFrom(AUXStreamIn& in)
{
    Edge_taper_spl_sur::readFrom(in);
    // The factors follow the direction from kAcisV300 on. Older streams had them in the base part,
    // so reading them again would run into the next record.
    if (since(in.version(), kAcisV300)) in.readDouble(m_taperA).readDouble(m_taperB);
    return in;
}

AUXStreamOut& Swept_taper_spl_sur::writeTo(AUXStreamOut& out)
{
    // Uses the same limit as subtypeName, which answers exactsur below it, so the name and the
    // layout agree.
    if (before(out.version(), kAcisV201))
    {
        writeAsExact(out);
        return out;
    }
    Edge_taper_spl_sur::writeTo(out);
    if (since(out.version(), kAcisV300)) out.writeDouble(m_taperA).writeDouble(m_taperB);
    return out;
}

std::string Ruled_taper_spl_sur::subtypeName(std::int32_t version) const
{
    if (since(version, kAcisV21200)) return "ruled_tpr_spl_sur";
    if (since(version, kAcisV201)) return "ruledtapersur";
    return "exactsur";
}

AUXStreamIn& Ruled_taper_spl_sur::readFrom(AUXStreamIn& in)
{
    // Streams before kAcisV600 lack this number, and 1 is what they get when written at a newer
    // version.
    m_ruledLong = 1;
    Edge_taper_spl_sur::readFrom(in);
    if (since(in.version(), kAcisV300)) in.readDouble(m_taperA).readDouble(m_taperB);
    if (since(in.version(), kAcisV600)) in.readLong(m_ruledLong);
    return in;
}

AUXStreamOut& Ruled_taper_spl_sur::writeTo(AUXStreamOut& out)
{
    if (before(out.version(), kAcisV201))
    {
        writeAsExact(out);
        return out;
    }
    Edge_taper_spl_sur::writeTo(out);
    if (since(out.version(), kAcisV300)) out.writeDouble(m_taperA).writeDouble(m_taperB);
    if (since(out.version(), kAcisV600)) out.writeLong(m_ruledLong);
    return out;
}

// Unlike the swept and ruled tapers, this kind has a name of its own at every version and is never
// written as exact.
std::string Under_Taper_spl_sur::subtypeName(std::int32_t version) const
{
    if (since(version, kAcisV21200)) return "ortho_spl_sur";
    if (since(version, kAcisV300)) return "orthosur";
    return "tapersur";
}

AUXStreamIn& Under_Taper_spl_sur::readFrom(AUXStreamIn& in)
{
    Taper_spl_sur::readFrom(in);
    m_orthoFlag.setValue(false);
    if (since(in.version(), kAcisV300)) in.readLogical(since(in.version(), kAcisV21500) ? m_subtypeFlag : m_orthoFlag);
    return in;
}

AUXStreamOut& Under_Taper_spl_sur::writeTo(AUXStreamOut& out)
{
    Taper_spl_sur::writeTo(out);
    // The flag at the end of the body depends on the target: none before kAcisV300, m_orthoFlag up
    // to kAcisV21500 and m_subtypeFlag from there on.
    if (since(out.version(), kAcisV300))
        out.writeLogical(since(out.version(), kAcisV21500) ? m_subtypeFlag : m_orthoFlag);
    return out;
}

void Under_Taper_spl_sur::readSubtypeFlag(AUXStreamIn& in)
{
    in.readLogical(m_orthoFlag);
}

void Under_Taper_spl_sur::writeSubtypeFlag(AUXStreamOut& out)
{
    // Here m_orthoFlag is written at every version, so from kAcisV21500 this method and the body
    // carry different flags.
    out.writeLogical(m_orthoFlag);
}
} // namespace ACIS
