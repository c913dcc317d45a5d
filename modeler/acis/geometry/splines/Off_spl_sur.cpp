/*
 * Files a surface offset from a base definition and builds its NURBS form by moving the base's
 * control net. Reading and writing pass the same version gates in the same order, so a field added
 * to one needs its twin in the other. The offset ranges are either read or derived from the base,
 * and makeNurbs maps its result onto them or fills them in from that result.
 */
#include "modeler/acis/geometry/splines/Off_spl_sur.h"

#include <cmath>

#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGeNurbSurfaceOffset.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/geometry/splines/NurbSurfaceEdits.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
Off_spl_sur::Off_spl_sur(File* pFile) : Spl_sur(pFile) {}
Off_spl_sur::~Off_spl_sur() = default;

std::string Off_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "off_spl_sur" : "offsur";
}

// The base's own ranges are taken first. If either is unbounded, both are replaced by the envelope
// of the base's NURBS form; without such a form they stay as the base gave them.
void Off_spl_sur::rangesFromBase()
{
    if (!m_pBase) return;
    m_pBase->ranges(m_offsetURange, m_offsetVRange);
    if (m_offsetURange.isBounded() && m_offsetVRange.isBounded()) return;
    WzGeNurbSurface nurbs;
    if (m_pBase->toNurbSurface(nurbs, WzGeInterval(1e-12), WzGeInterval(1e-12)))
        nurbs.getEnvelope(m_offsetURange, m_offsetVRange);
}

AUXStreamIn& Off_spl_sur::readFrom(AUXStreamIn& in)
{
    m_pBase.reset();
    m_distance = 0.0;
    m_offsetURange = m_offsetVRange = WzGeInterval(1e-12);
    // An older stream skips the gated reads below, so these defaults are what its missing flags
    // end up as.
    m_reversed0.setValue(false);
    m_reversed1.setValue(true);
    m_offsetFlag2.setValue(false);
    m_offsetFlag3.setValue(false);
    m_pBase = readSurfaceDef(file(), in);
    in.readDouble(m_distance);
    // Streams from kAcisV500 on carry no bounds at this place, so the base must already be read
    // for them to be derived. Older ones hold four numbers: u low, u high, v low, v high.
    if (since(in.version(), kAcisV500)) rangesFromBase();
    else
    {
        double r[4] = {0.0, 0.0, 0.0, 0.0};
        for (double& x : r) in.readDouble(x);
        m_offsetURange = WzGeInterval(r[0], r[1], 1e-12);
        m_offsetVRange = WzGeInterval(r[2], r[3], 1e-12);
    }
    in.readLogical(m_reversed0);
    if (since(in.version(), kAcisV202)) in.readLogical(m_reversed1);
    if (since(in.version(), kAcisV21500)) in.readLogical(m_offsetFlag2);
    if (since(in.version(), kAcisV21600)) in.readLogical(m_offsetFlag3);
    if (since(in.version(), kAcisV500)) Spl_sur::readFrom(in);
    return in;
}

AUXStreamOut& Off_spl_sur::writeTo(AUXStreamOut& out)
{
    writeNamedDef(m_pBase.get(), out);
    out.writeDouble(m_distance);
    if (before(out.version(), kAcisV500))
    {
        // The older layout has four plain numbers for the bounds, so unbounded ranges are first
        // derived from the base.
        if (!m_offsetURange.isBounded() || !m_offsetVRange.isBounded()) rangesFromBase();
        out.writeDouble(m_offsetURange.lowerBound()).writeDouble(m_offsetURange.upperBound());
        out.writeDouble(m_offsetVRange.lowerBound()).writeDouble(m_offsetVRange.upperBound());
    }
    out.writeLogical(m_reversed0);
    if (since(out.version(), kAcisV202)) out.writeLogical(m_reversed1);
    if (since(out.version(), kAcisV21500)) out.writeLogical(m_offsetFlag2);
    if (since(out.version(), kAcisV21600)) out.writeLogical(m_offsetFlag3);
    if (since(out.version(), kAcisV500)) Spl_sur::writeTo(out);
    return out;
}

bool Off_spl_sur::makeNurbs(BS3_Surface& out)
{
    // At the full level the base class supplies the surface; the offset is built here for the
    // other levels.
    if (approxLevel().value() == kFull) return Spl_sur::makeNurbs(out);
    if (!m_pBase) return false;
    WzGeInterval u(1e-12), v(1e-12);
    m_pBase->ranges(u, v);
    if (m_pBase->toNurbSurface(out, u, v))
    {
        if (!offsetNurbSurfaceControlNet(out, m_distance)) return false;
    }
    else
    {
        // The base gave no NURBS form over its own ranges. For an elliptical cylinder at summary
        // level, this surface's u range and a full turn from -pi to pi in v are tried instead.
        if (m_pBase->geKind() != kEllipCylinder || approxLevel().value() != kSummary) return false;
        WzGeInterval su(1e-12), sv(1e-12);
        paramRanges(su, sv);
        if (!su.isBounded()) return false;
        if (!m_pBase->toNurbSurface(out, su, WzGeInterval(-M_PI, M_PI, 1e-12))) return false;
        if (!offsetNurbSurfaceControlNet(out, m_distance)) return false;
        // The reversal negates the u knots, so the mapping has to follow it: [0, 5] turns into
        // [-5, 0] and is then brought back to [0, 5].
        if (m_reversed0.value() && !reverseNurbInU(out)) return false;
        if (!setNurbParamRange(out, true, su.lowerBound(), su.upperBound())) return false;
    }
    // Unbounded offset ranges are filled in from this result, so the call changes the object and a
    // later one maps onto the ranges kept here.
    if (m_offsetURange.isBounded() && m_offsetVRange.isBounded())
    {
        if (!setNurbParamRange(out, true, m_offsetURange.lowerBound(), m_offsetURange.upperBound()) ||
            !setNurbParamRange(out, false, m_offsetVRange.lowerBound(), m_offsetVRange.upperBound()))
            return false;
    }
    else out.getEnvelope(m_offsetURange, m_offsetVRange);
    return true;
}
} // namespace ACIS
