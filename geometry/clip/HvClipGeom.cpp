/*
 * Derives tolerances from floating-point precision at a given magnitude, tests lines, segments and
 * boxes against planes, and moves points between a local frame and the space around it. The
 * functions keep no state: results leave through return values and output arguments. The segment
 * test builds on the line test, and both tolerance calculations share one step that scales or
 * offsets by the caller's request.
 */
#include "geometry/clip/HvClipGeom.h"

#include <cfloat>
#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"

namespace HvClip
{
// Scales DBL_EPSILON by the exponent from frexp, whose mantissa lies in [0.5, 1): 1.0 has e = 1
// and gives 2 * DBL_EPSILON. Infinity and NaN leave early because frexp gives them no specified
// exponent.
double doubleSpacing(double x) noexcept
{
    if (x == 0.0) return DBL_MIN;
    if (!std::isfinite(x)) return std::fabs(x);
    int e = 0;
    std::frexp(x, &e);
    return std::ldexp(DBL_EPSILON, e);
}

namespace
{
// Mode 1 falls through unchanged; both callers deal with it before coming here.
double applyToleranceMode(double t, const ToleranceOverride* pRequest) noexcept
{
    if (!pRequest) return t;
    if (pRequest->mode == 2) return t * pRequest->value;
    if (pRequest->mode == 3) return t + pRequest->value;
    return t;
}
}  // namespace

void computeToleranceSet(ToleranceSet& set, double x, const ToleranceOverride* pRequest, double f)
{
    const bool bFixed = pRequest && pRequest->mode == 1;
    double t = bFixed ? pRequest->value : applyToleranceMode(doubleSpacing(x) * f, pRequest);
    set.t = t;
    set.t2x = 2 * t;
    set.t4x = 4 * t;
    // A fixed tolerance is squared whatever x is, so 0.01 gives 1e-4.
    if (x >= 1e17 || bFixed) set.product = t > 1e17 ? 8 * t : t * t;
    else set.product = applyToleranceMode(doubleSpacing(x * x) * f, pRequest);
    set.productClamped = std::max(ToleranceSet::kMinimum, std::min(set.product, 0.001));
    if (set.pMirror) *set.pMirror = t;
}

double effectiveTolerance(double magnitude, const ToleranceOverride& request) noexcept
{
    if (request.mode == 1) return request.value;
    return applyToleranceMode(doubleSpacing(magnitude), &request);
}

bool intersectLinePlane(const ClipPlaneRecord& plane, const WzGePoint3d& p, const WzGeVector3d& v,
                        WzGePoint3d* pPoint, double& t, bool* pSide, double tol) noexcept
{
    const double r = plane.value(p);
    // Set before the parallel test, so it is valid even on a false return, when t and pPoint stay
    // untouched.
    if (pSide) *pSide = r >= -tol;
    const double m = plane.value(p + v);
    if (std::fabs(r - m) <= tol) return false;
    // t counts in lengths of v: values 3 at p and 1 at p + v give 1.5.
    t = -r / (m - r);
    if (pPoint) *pPoint = p + v * t;
    return true;
}

bool intersectSegmentPlane(const ClipPlaneRecord& plane, const WzGePoint3d& a, const WzGePoint3d& b,
                           WzGePoint3d* pPoint, double& t, bool* pSide, double tol) noexcept
{
    if (!intersectLinePlane(plane, a, b - a, pPoint, t, pSide, tol)) return false;
    // Here tol is a fraction of the segment: 0.01 on a length of 100 admits hits one unit past
    // either end. Outputs are already written when this fails.
    return t >= -tol && t <= 1 + tol;
}

void frameFromNormal(ClipFrame& frame, const WzGeVector3d& n, const WzGePoint3d& origin) noexcept
{
    frame.x = n.perpVector();
    frame.y = n.crossProduct(frame.x);
    frame.z = n;
    frame.origin = origin;
}

WzGeMatrix3d frameToMatrix(const ClipFrame& f) noexcept
{
    WzGeMatrix3d m;
    m.setCoordSystem(f.origin, f.x, f.y, f.z);
    return m;
}

WzGePoint3d applyFrame(const ClipFrame& f, const WzGePoint3d& p) noexcept
{
    return f.origin + f.x * p.x + f.y * p.y + f.z * p.z;
}

// Undoes applyFrame only if the axes are orthonormal, since it projects with plain dot products.
WzGePoint3d toFrame(const ClipFrame& f, const WzGePoint3d& p, bool bTranslationOnly) noexcept
{
    const WzGeVector3d d = p - f.origin;
    if (bTranslationOnly) return WzGePoint3d(d.x, d.y, d.z);
    return WzGePoint3d(f.x.dotProduct(d), f.y.dotProduct(d), f.z.dotProduct(d));
}

WzGeVector3d rotateToFrame(const ClipFrame& f, const WzGeVector3d& v, bool bIdentity) noexcept
{
    if (bIdentity) return v;
    return WzGeVector3d(f.x.dotProduct(v), f.y.dotProduct(v), f.z.dotProduct(v));
}

WzGePoint3d pointOnLine(const WzGePoint3d& p, const WzGeVector3d& v, double t) noexcept
{
    return p + v * t;
}

// Reads pts[i + 1], so i must stop one short of the last point; t is not clamped.
WzGePoint3d pointOnPolyline(const WzGePoint3d* pts, int i, double t) noexcept
{
    return pts[i] + (pts[i + 1] - pts[i]) * t;
}

namespace
{
int axisCode(double c, double tol) noexcept
{
    return c > tol ? 1 : (c < -tol ? 2 : 0);
}

// Packs two bits per component, x lowest: (0, 0, -1) gives 2 * 16 = 32.
int componentWord(const WzGeVector3d& n, double tol) noexcept
{
    return axisCode(n.x, tol) + 4 * axisCode(n.y, tol) + 16 * axisCode(n.z, tol);
}
}  // namespace

int classifyAxis(const WzGeVector3d& n, const WzGeTolerance& tol) noexcept
{
    switch (componentWord(n, tol.pointValue))
    {
    case 1: return 4;
    case 2: return 1;
    case 4: return 13;
    case 8: return 7;
    case 16: return 3;
    case 32: return 12;
    default: return 0;
    }
}

// Only two positive components match, so swapping a and b yields 0.
int classifyDiagonal(const WzGePoint3d& a, const WzGePoint3d& b, const WzGeTolerance& tol) noexcept
{
    switch (componentWord(b - a, tol.pointValue))
    {
    case 5: return 4;
    case 17: return 3;
    case 20: return 13;
    default: return 0;
    }
}

// Corners 4 to 7 repeat 0 to 3 shifted by w.
void boxCorners(const ClipBox& b, WzGePoint3d c[8]) noexcept
{
    c[0] = b.corner;
    c[1] = b.corner + b.u;
    c[2] = b.corner + b.u + b.v;
    c[3] = b.corner + b.v;
    c[4] = b.corner + b.w;
    c[5] = b.corner + b.w + b.u;
    c[6] = b.corner + b.w + b.u + b.v;
    c[7] = b.corner + b.v + b.w;
}

void rectCorners(const ClipPlanarRect& r, WzGePoint3d c[4]) noexcept
{
    c[0] = r.center - r.halfU - r.halfV;
    c[1] = r.center - r.halfU + r.halfV;
    c[2] = r.center + r.halfU + r.halfV;
    c[3] = r.center + r.halfU - r.halfV;
}

// Tests just the corner farthest along the normal, which requires p to be the minimum and q the
// maximum corner.
bool boxReachesPlane(const ClipPlaneRecord& plane, const WzGePoint3d& p, const WzGePoint3d& q, double tol) noexcept
{
    const WzGePoint3d c(plane.normal.x > 0 ? q.x : p.x, plane.normal.y > 0 ? q.y : p.y,
                        plane.normal.z > 0 ? q.z : p.z);
    return plane.value(c) >= -tol;
}

bool planeCutsBox(const ClipPlaneRecord& plane, const ClipBox& b, double* pDistance, double tol) noexcept
{
    const WzGePoint3d centre = b.corner + (b.u + b.v + b.w) * 0.5;
    const double l = plane.value(centre);
    if (pDistance) *pDistance = l;
    const WzGeVector3d& n = plane.normal;
    // Half the box's extent along the normal: a cube of side 2 facing a unit normal gives 1, so a
    // centre value of 1.5 misses.
    const double h = (std::fabs(n.dotProduct(b.u)) + std::fabs(n.dotProduct(b.v)) + std::fabs(n.dotProduct(b.w))) / 2;
    return h + tol >= std::fabs(l);
}
}  // namespace HvClip
