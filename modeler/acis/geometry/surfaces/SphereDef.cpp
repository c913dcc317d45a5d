/*
 * Keeps a sphere's stored fields beside the m_sphere built from them. build fills m_sphere and
 * sets m_valid; the constructor runs it on the defaults and Check::read again after the fields are
 * read, so it must follow any change to them. Surface, projection and patch are refused while
 * m_valid is false.
 */
#include "modeler/acis/geometry/surfaces/SphereDef.h"

#include <cmath>

#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSSurface.h"
#include "modeler/acis/geometry/nurbs/AcisFrameHelpers.h"
#include "modeler/acis/geometry/surfaces/ABSurface_ExternalImpl.h"
#include "modeler/acis/geometry/surfaces/AcisGeometryChecks.h"
#include "runtime/errors/WzError.h"

namespace ACIS
{
namespace
{
constexpr double kSpherePi = 3.14159265358979323846;
} // namespace

// After the fields are read: the sphere they describe, or a counted
// degenerate one.
struct SphereDef::Check
{
    static void read(AUXStreamIn& in, SphereDef& d)
    {
        if (!d.build(since(in.version(), kAcisV103))) d.countDegenerate();
    }
    static void write(AUXStreamOut&, SphereDef&) {}
};

SphereDef::SphereDef(File* pFile) : SurfaceDef(pFile)
{
    build(true);
}

SphereDef::~SphereDef() = default;

bool SphereDef::build(bool withAxes)
{
    // Streams before version 103 carry no axes, so none are tested for them. A radius of zero is
    // refused, a negative one is not.
    m_valid = isFiniteValue(m_centre) && std::isfinite(m_radius) && m_radius != 0.0 &&
              (!withAxes || spanPlane(m_refAxis, m_north));
    if (!m_valid) return false;
    // Only the part of a slanted reference across the north axis: a
    // skewed frame would make an ellipsoid.
    WzGeVector3d foot, reference;
    if (withAxes) splitAlongAxis(m_north.normal(), m_refAxis, foot, reference);
    try
    {
        if (withAxes) m_sphere.set(m_radius, m_centre, m_north, reference, -kSpherePi / 2, kSpherePi / 2,
                                   -kSpherePi, kSpherePi);
        else m_sphere.set(m_radius, m_centre);
        m_sphere.setReverseV(m_reverseV.value());
    }
    catch (const WzError&)
    {
        // Refused by the geometry: kept without a surface.
        m_valid = false;
    }
    return m_valid;
}

WzGeSurface* SphereDef::makeGeSurface()
{
    return m_valid ? ABSurface_ExternalImpl::handOut(m_pAdaptor, m_sphere) : nullptr;
}

bool SphereDef::projectPoint(const WzGePoint3d& point, WzGePoint3d& onSurface)
{
    if (!m_valid || point.isEqualTo(m_centre)) return false;
    // The absolute value keeps the result on the point's side: radius -2 about the origin takes
    // (0, 0, 5) to (0, 0, 2), not to (0, 0, -2).
    onSurface = m_centre + (point - m_centre).normal() * std::fabs(m_radius);
    return true;
}

bool SphereDef::toNurbSurface(WzGeNurbSurface& out, const WzGeInterval&, const WzGeInterval&)
{
    if (!m_valid) return false;
    const WzGeVector3d north = m_sphere.northAxis().normal();
    const WzGeVector3d reference = m_sphere.refAxis().normal();
    // The double product is the part of north across the reference, so the two span the half
    // circle's plane at right angles: reference (1, 0, 0) with north (0, 0, 1) gives (0, 0, 1).
    const WzGeVector3d second = reference.crossProduct(north).crossProduct(reference).normal();
    // Reversing v turns the half circle about the opposite axis.
    return ABc_NURBSSurface::revolvedCircle(m_centre, reference, second, std::fabs(m_radius), -kSpherePi / 2, kSpherePi / 2,
                         m_centre, m_reverseV.value() ? -north : north, out);
}

} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::SphereDef
#define ACIS_ROWS_BASE ACIS::SurfaceDef
#define ACIS_ROWS_TABLE "modeler/acis/geometry/surfaces/SphereDef.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
