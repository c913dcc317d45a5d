/*
 * Evaluates an infinite plane from a stored root, normal and u direction. computeAxes derives
 * m_uAxis, m_vAxis and m_valid from them and leaves the stored fields as they are, so it must run
 * again after any of these changes; the constructors and Check::read do so. Surface, projection
 * and patch are refused when m_valid is false. bilinearPatch needs no PlaneDef object, and the
 * cone uses it for its planar case.
 */
#include "modeler/acis/geometry/surfaces/PlaneDef.h"

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/geometry/surfaces/ABSurface_ExternalImpl.h"
#include "modeler/acis/geometry/surfaces/AcisGeometryChecks.h"
#include "runtime/errors/WzError.h"

namespace ACIS
{
// After the fields are read: the axes the plane is evaluated with.
struct PlaneDef::Check
{
    static void read(AUXStreamIn&, PlaneDef& d)
    {
        if (!d.computeAxes()) d.countDegenerate();
    }
    static void write(AUXStreamOut&, PlaneDef&) {}
};

PlaneDef::PlaneDef(File* pFile) : SurfaceDef(pFile)
{
    computeAxes();
}

PlaneDef::PlaneDef(File* pFile, const WzGePoint3d& root, const WzGeVector3d& normal)
    : SurfaceDef(pFile), m_root(root), m_normal(normal)
{
    // An unusable normal is kept as given and not normalised; computeAxes then marks the plane
    // invalid.
    if (isUsableAxis(m_normal))
    {
        m_normal.normalize();
        m_uDir = m_normal.perpVector();
    }
    computeAxes();
}

PlaneDef::~PlaneDef() = default;

bool PlaneDef::computeAxes()
{
    m_valid = isFiniteValue(m_root) && isUsableAxis(m_normal) && isFiniteValue(m_uDir);
    if (!m_valid) return false;
    // The stored normal may have any length, but the projection needs a unit one. Normal (0, 0, 2)
    // with u direction (3, 0, 4) gives the u axis (3, 0, 0) and, unless reversed, the v axis (0,
    // 3, 0): the length 3 stays as the scale of both parameters.
    const WzGeVector3d unitNormal = m_normal.normal();
    // Only the part of the u direction across the normal: a slanted one
    // (the default (1, 0, 0) before version 103) would tilt the plane.
    m_uAxis = spanPlane(unitNormal, m_uDir) ? m_uDir - unitNormal * m_uDir.dotProduct(unitNormal)
                                            : unitNormal.perpVector();
    m_vAxis = unitNormal.crossProduct(m_uAxis);
    if (m_reverseV.value()) m_vAxis = -m_vAxis;
    m_valid = isUsableAxis(m_uAxis) && isUsableAxis(m_vAxis);
    return m_valid;
}

WzGeSurface* PlaneDef::makeGeSurface()
{
    if (!m_valid) return nullptr;
    WzGePlane plane(m_root, m_uAxis, m_vAxis);
    if (m_reverseV.value()) plane.reverseNormal();
    return ABSurface_ExternalImpl::handOut(m_pAdaptor, plane);
}

bool PlaneDef::projectPoint(const WzGePoint3d& point, WzGePoint3d& onSurface)
{
    if (!m_valid) return false;
    const WzGeVector3d n = m_normal.normal();
    // Moves along the unit normal by the signed distance: with normal (0, 0, 1) and a root at
    // height 5, the point (1, 2, 8) moves by -3 to (1, 2, 5).
    onSurface = point + n * (m_root - point).dotProduct(n);
    return true;
}

bool PlaneDef::toNurbSurface(WzGeNurbSurface& out, const WzGeInterval& uRange, const WzGeInterval& vRange)
{
    return m_valid && bilinearPatch(m_root, m_uAxis, m_vAxis, uRange, vRange, out);
}

bool PlaneDef::bilinearPatch(const WzGePoint3d& origin, const WzGeVector3d& uAxis, const WzGeVector3d& vAxis,
                             const WzGeInterval& uRange, const WzGeInterval& vRange, WzGeNurbSurface& out)
{
    if (!uRange.isBounded() || !vRange.isBounded()) return false;
    const double u[2] = {uRange.lowerBound(), uRange.upperBound()};
    const double v[2] = {vRange.lowerBound(), vRange.upperBound()};
    for (double x : {u[0], u[1], v[0], v[1]})
        if (!std::isfinite(x)) return false;
    if (!(u[0] < u[1]) || !(v[0] < v[1])) return false;
    WzArray<WzGePoint3d> points;
    for (int iu = 0; iu < 2; ++iu)
        for (int iv = 0; iv < 2; ++iv) points.append(origin + uAxis * u[iu] + vAxis * v[iv]);
    // Degree 1 with two points takes four knots. Using the bounds themselves keeps the patch's
    // parameters equal to the plane's u and v.
    const double knotsU[4] = {u[0], u[0], u[1], u[1]};
    const double knotsV[4] = {v[0], v[0], v[1], v[1]};
    // Finite bounds can still overflow once multiplied by the axes.
    for (const WzGePoint3d& p : points)
        if (!isFiniteValue(p)) return false;
    try
    {
        out.set(1, 1, 17, 17, 2, 2, points, WzArray<double>(), WzGeKnotVector(4, knotsU, 1e-9),
                WzGeKnotVector(4, knotsV, 1e-9));
    }
    catch (const WzError&)
    {
        // Values the library refuses give no patch; the face keeps its plane.
        return false;
    }
    return true;
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::PlaneDef
#define ACIS_ROWS_BASE ACIS::SurfaceDef
#define ACIS_ROWS_TABLE "modeler/acis/geometry/surfaces/PlaneDef.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
