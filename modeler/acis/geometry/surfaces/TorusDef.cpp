/*
 * Turns the stored centre, axis, radii and reference into a torus and answers surface, projection
 * and NURBS requests from it. build checks the values and sets m_valid, the tube angles and
 * m_unitReference; the other methods rely on that state and give null or false while m_valid is
 * unset. It runs in the constructor on the default values and again through Check on reading, so a
 * change to the fields needs another build.
 */
#include "modeler/acis/geometry/surfaces/TorusDef.h"

#include <cmath>

#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSSurface.h"
#include "modeler/acis/geometry/surfaces/ABSurface_ExternalImpl.h"
#include "modeler/acis/geometry/surfaces/AcisGeometryChecks.h"
#include "modeler/acis/geometry/nurbs/AcisFrameHelpers.h"
#include "runtime/errors/WzError.h"

namespace ACIS
{
namespace
{
constexpr double kTorusPi = 3.14159265358979323846;
} // namespace

struct TorusDef::Check
{
    // Reads no field itself: it must run after the fields are in, since build works on them.
    static void read(AUXStreamIn& in, TorusDef& d)
    {
        if (!d.build(since(in.version(), kAcisV103))) d.countDegenerate();
    }
    static void write(AUXStreamOut&, TorusDef&) {}
};

TorusDef::TorusDef(File* pFile) : SurfaceDef(pFile)
{
    build(true);
}

TorusDef::~TorusDef() = default;

bool TorusDef::build(bool withReference)
{
    m_uStart = -kTorusPi;
    m_uEnd = kTorusPi;
    m_valid = isFiniteValue(m_centre) && isUsableAxis(m_axis) && std::isfinite(m_major) && std::isfinite(m_minor) &&
              m_minor != 0.0 && isFiniteValue(m_refAxis);
    if (!m_valid) return false;
    WzGeVector3d reference = perpendicularTo(m_axis);
    if (withReference && !m_refAxis.isZeroLength()) reference = m_refAxis;
    m_valid = spanPlane(m_axis, reference);
    if (!m_valid) return false;
    // Only the part of a slanted reference across the axis: the tube's
    // circles lie in planes through the axis.
    WzGeVector3d foot;
    // reference is both input and output here, so the input goes in as a temporary copy.
    splitAlongAxis(m_axis.normal(), WzGeVector3d(reference), foot, reference);
    try
    {
        if (withReference)
        {
            m_torus.set(m_major, m_minor, m_centre, m_axis, reference.normal(), -kTorusPi, kTorusPi,
                        -kTorusPi, kTorusPi);
            m_torus.setReverseV(m_reverseV.value());
        }
        else m_torus.set(m_major, m_minor, m_centre, m_axis);
        // Only the part of a lemon's or an apple's tube outside the axis.
        const double ratio = std::fabs(m_major / m_minor);
        // A tube point lies major + |minor| * cos(u) from the axis. With major -1 and minor 2 that
        // is positive for |u| < acos(0.5), so u runs from -1.047 to 1.047.
        if (m_major < 0.0 && std::fabs(m_minor) + 1e-10 > std::fabs(m_major))
        {
            // The 1e-10 allowance lets the ratio pass 1 slightly, where acos would give NaN.
            m_uStart = -std::acos(std::fmin(ratio, 1.0));
            m_uEnd = -m_uStart;
            m_torus.setAnglesInU(m_uStart, m_uEnd);
        }
        else if (m_major > 0.0 && m_major < std::fabs(m_minor) && std::acos(ratio) > 1e-7)
        {
            // With major 1 and minor 2 the angles run from 1.047 - pi = -2.094 to 2.094.
            m_uStart = std::acos(ratio) - kTorusPi;
            m_uEnd = -m_uStart;
            m_torus.setAnglesInU(m_uStart, m_uEnd);
        }
        // Read back from the torus, because without a passed reference the torus has its own;
        // toNurbSurface builds on it.
        m_unitReference = m_torus.refAxis().normal();
    }
    catch (const WzError&)
    {
        // Refused by the geometry: kept without a surface.
        m_valid = false;
    }
    return m_valid;
}

WzGeSurface* TorusDef::makeGeSurface()
{
    return m_valid ? ABSurface_ExternalImpl::handOut(m_pAdaptor, m_torus) : nullptr;
}

bool TorusDef::projectPoint(const WzGePoint3d& point, WzGePoint3d& onSurface)
{
    if (!m_valid) return false;
    WzGeVector3d foot, rest;
    splitAlongAxis(m_axis.normal(), point - m_centre, foot, rest);
    if (rest.isZeroLength(WzGeTolerance(1e-6, 1e-6))) return false;
    // A lemon's tube lies across the axis; any other torus's nearest tube
    // is on the point's side.
    const bool lemon = m_major < 0.0 && std::fabs(m_minor) + 1e-10 > std::fabs(m_major);
    // For major 2, minor 1 and a point 5 out from the centre, across the axis, the spine point is
    // at 2 and the result at 3. For a lemon with major -1 and minor 2 they are at -1 and 1.
    const WzGePoint3d spine = m_centre + rest.normal() * (lemon ? m_major : std::fabs(m_major));
    const WzGeVector3d out = point - spine;
    if (out.isZeroLength(WzGeTolerance(1e-6, 1e-6))) return false;
    onSurface = spine + out.normal() * std::fabs(m_minor);
    return true;
}

bool TorusDef::toNurbSurface(WzGeNurbSurface& out, const WzGeInterval&, const WzGeInterval&)
{
    if (!m_valid) return false;
    const WzGeVector3d axis = m_axis.normal();
    // With the reference square to the axis this is the axis direction, so the tube circle points
    // along the reference at u = 0 and along the axis at pi/2.
    const WzGeVector3d second = m_unitReference.crossProduct(axis).crossProduct(m_unitReference).normal();
    return ABc_NURBSSurface::revolvedCircle(m_centre + m_unitReference * m_major, m_unitReference, second, std::fabs(m_minor), m_uStart,
                         m_uEnd, m_centre, m_reverseV.value() ? -axis : axis, out);
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::TorusDef
#define ACIS_ROWS_BASE ACIS::SurfaceDef
#define ACIS_ROWS_TABLE "modeler/acis/geometry/surfaces/TorusDef.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
