/*
 * Adds two curves into one surface, with the first along u and the second along v. The NURBS form
 * is an extrusion if either curve is linear and a general sum otherwise. The cylinder reuses all
 * of this by building its second curve from a filed direction, and differs just in what it reads
 * and writes.
 */
#include "modeler/acis/geometry/splines/Sum_spl_sur.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/curves/StraightDef.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSCurve.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSSurface.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/geometry/splines/ProfileNurbs.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
Sum_spl_sur::Sum_spl_sur(File* pFile) : Spl_sur(pFile) {}
Sum_spl_sur::~Sum_spl_sur() = default;

void Sum_spl_sur::set(std::unique_ptr<CurveDef> pCurve1, std::unique_ptr<CurveDef> pCurve2, const WzGePoint3d& sumPoint)
{
    m_pCurve1 = std::move(pCurve1);
    m_pCurve2 = std::move(pCurve2);
    m_sumPoint = sumPoint;
}

std::string Sum_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "sum_spl_sur" : "sumsur";
}

AUXStreamIn& Sum_spl_sur::readFrom(AUXStreamIn& in)
{
    reset();
    m_pCurve1.reset();
    m_pCurve2.reset();
    m_pCurve1 = readCurveDef(file(), in);
    m_pCurve2 = readCurveDef(file(), in);
    in.readPosition(m_sumPoint);
    if (since(in.version(), kAcisV500)) Spl_sur::readFrom(in);
    else readShortForm(in);
    return in;
}

// Also serves the cylinder's older layout. The base call is qualified on purpose: a virtual
// writeTo would lead a cylinder back into this method without end.
AUXStreamOut& Sum_spl_sur::writeSumForm(AUXStreamOut& out)
{
    out.writeNewLine();
    writeNamedDef(m_pCurve1.get(), out);
    out.writeNewLine();
    writeNamedDef(m_pCurve2.get(), out);
    out.writeNewLine();
    out.writePosition(m_sumPoint);
    out.writeNewLine();
    if (since(out.version(), kAcisV500)) return Spl_sur::writeTo(out);
    writeShortForm(out);
    return out;
}

AUXStreamOut& Sum_spl_sur::writeTo(AUXStreamOut& out)
{
    return writeSumForm(out);
}

bool Sum_spl_sur::makeNurbs(BS3_Surface& out)
{
    if (!m_pCurve1 || !m_pCurve2) return false;
    ABc_NURBSCurve n1, n2;
    double ua = 0.0, ub = 0.0, va = 0.0, vb = 0.0;
    // False can simply mean a straight, whose limits are set all the same, so one false result is
    // not yet a failure.
    const bool has1 = nurbsOverRange(*m_pCurve1, uRange(), n1, ua, ub);
    const bool has2 = nurbsOverRange(*m_pCurve2, vRange(), n2, va, vb);
    if (!has1 && !has2) return false;
    WzGeVector3d e, f;
    ABc_NURBSSurface surface;
    // Since S = curve2(v) + (curve1(u) - sumPoint), a linear first curve just shifts the second.
    // With sum point (1, 0, 0) and curve1 running from there to (1, 0, 5), e is (0, 0, 0) and f is
    // (0, 0, 5): curve2 is swept 5 along z.
    if (linearEnds(*m_pCurve1, m_sumPoint, ua, ub, e, f))
    {
        if (!has2) return false;
        surface = ABc_NURBSSurface::extrusion(e, f, ua, ub, n2);
    }
    else if (linearEnds(*m_pCurve2, m_sumPoint, va, vb, e, f))
    {
        // The same with the roles exchanged; extruding along v keeps the first curve in u, so the
        // parameters need no swap.
        if (!has1) return false;
        surface = ABc_NURBSSurface::extrusionAlongV(n1, e, f, va, vb);
    }
    else
    {
        if (!has1 || !has2) return false;
        surface = ABc_NURBSSurface::sum(n1, n2, m_sumPoint);
    }
    return surface.toGeNurbSurface(out);
}

// Below kAcisV20800 the name is the sum's because writeTo then writes the sum's layout; the two
// gates must stay alike.
std::string Cyl_sur::subtypeName(std::int32_t version) const
{
    if (since(version, kAcisV21200)) return "cyl_spl_sur";
    if (since(version, kAcisV20800)) return "cylsur";
    return "sumsur";
}

AUXStreamIn& Cyl_sur::readFrom(AUXStreamIn& in)
{
    m_pCurve1.reset();
    m_pCurve2.reset();
    m_pCurve1 = readCurveDef(file(), in);
    WzGeVector3d direction(0.0, 0.0, 0.0);
    in.readVector(direction);
    // This point is both the sum point and the straight's root, so they cancel in the sum and the
    // profile is shifted purely along the direction.
    in.readPosition(m_sumPoint);
    // The straight is the cylinder's own: through the root, along the vector.
    m_pCurve2 = std::make_unique<StraightDef>(file(), m_sumPoint, direction);
    return Spl_sur::readFrom(in);
}

AUXStreamOut& Cyl_sur::writeTo(AUXStreamOut& out)
{
    if (before(out.version(), kAcisV20800)) return writeSumForm(out);
    auto* pLine = dynamic_cast<StraightDef*>(m_pCurve2.get());
    // A missing second curve, or one set from outside that is no straight, has no direction to
    // file. The check comes before the first write, so nothing is half written.
    if (!pLine) throw ABException(kAbUnresolved);
    out.writeNewLine();
    writeNamedDef(m_pCurve1.get(), out);
    out.writeNewLine();
    // The direction is recovered as the step over one unit of parameter: root (0, 0, 2) and a
    // point at 1 of (0, 0, 5) give (0, 0, 3). Vector, then root, is the order readFrom expects.
    out.writeVector(pLine->evalPoint(1.0) - pLine->root());
    out.writePosition(pLine->root());
    return Spl_sur::writeTo(out);
}
} // namespace ACIS
