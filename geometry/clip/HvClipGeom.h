#pragma once
// Small geometric routines shared by the clip space and its shapes: line and
// segment crossings of planes, local frames, axis classes, box and rectangle
// corners, and the tolerance sets derived from coordinate magnitudes.

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeMatrix3d;

namespace HvClip
{
// A plane: a point on it, the normal n and d with n·x + d = 0. Edge records of
// polygon shapes begin with these seven values.
struct ClipPlaneRecord
{
    WzGePoint3d origin;
    WzGeVector3d normal;
    double d = 0.0;

    double value(const WzGePoint3d& p) const noexcept { return normal.x * p.x + normal.y * p.y + normal.z * p.z + d; }
};

// Columns X, Y, Z and the origin.
struct ClipFrame
{
    WzGeVector3d x{1, 0, 0};
    WzGeVector3d y{0, 1, 0};
    WzGeVector3d z{0, 0, 1};
    WzGePoint3d origin;
};

// A parallelepiped: a corner and three edge vectors.
struct ClipBox
{
    WzGePoint3d corner;
    WzGeVector3d u, v, w;
};

// A planar rectangle and the range of offsets along its normal within which
// it can meet the inside of every shape asked so far.
struct ClipPlanarRect
{
    WzGePoint3d center;
    WzGeVector3d normal;
    WzGeVector3d halfU, halfV;
    bool result = true;
    bool nearSet = false;
    bool farSet = false;
    double nearOffset = 0.0;
    double farOffset = 0.0;
};

// Tolerance request: mode 1 the value itself; otherwise an automatic value
// from the geometry's magnitude, times the value (mode 2) or plus it (mode 3).
struct ToleranceOverride
{
    double value = 1e-10;
    int mode = 0;
};

struct ToleranceSet
{
    static constexpr double kMinimum = 1e-10;
    double t = 0.0;
    double t2x = 0.0;
    double t4x = 0.0;
    double product = 0.0;
    double productClamped = 0.0;
    double* pMirror = nullptr;
};

// Twice the spacing of doubles near x (the smallest normal double for 0).
double doubleSpacing(double x) noexcept;
void computeToleranceSet(ToleranceSet& set, double magnitude, const ToleranceOverride* pRequest, double factor);
// The effective tolerance of a shape whose geometry reaches `magnitude`.
double effectiveTolerance(double magnitude, const ToleranceOverride& request) noexcept;

bool intersectLinePlane(const ClipPlaneRecord& plane, const WzGePoint3d& p, const WzGeVector3d& v,
                        WzGePoint3d* pPoint, double& t, bool* pSide, double tol) noexcept;
bool intersectSegmentPlane(const ClipPlaneRecord& plane, const WzGePoint3d& a, const WzGePoint3d& b,
                           WzGePoint3d* pPoint, double& t, bool* pSide, double tol) noexcept;

void frameFromNormal(ClipFrame& frame, const WzGeVector3d& n, const WzGePoint3d& origin) noexcept;
WzGeMatrix3d frameToMatrix(const ClipFrame& frame) noexcept;
WzGePoint3d applyFrame(const ClipFrame& frame, const WzGePoint3d& p) noexcept;
WzGePoint3d toFrame(const ClipFrame& frame, const WzGePoint3d& p, bool bTranslationOnly) noexcept;
WzGeVector3d rotateToFrame(const ClipFrame& frame, const WzGeVector3d& v, bool bIdentity) noexcept;

WzGePoint3d pointOnLine(const WzGePoint3d& p, const WzGeVector3d& v, double t) noexcept;
WzGePoint3d pointOnPolyline(const WzGePoint3d* pPoints, int segment, double t) noexcept;

int classifyAxis(const WzGeVector3d& n, const WzGeTolerance& tol) noexcept;
int classifyDiagonal(const WzGePoint3d& a, const WzGePoint3d& b, const WzGeTolerance& tol) noexcept;

void boxCorners(const ClipBox& box, WzGePoint3d corners[8]) noexcept;
void rectCorners(const ClipPlanarRect& rect, WzGePoint3d corners[4]) noexcept;
bool boxReachesPlane(const ClipPlaneRecord& plane, const WzGePoint3d& p, const WzGePoint3d& q, double tol) noexcept;
bool planeCutsBox(const ClipPlaneRecord& plane, const ClipBox& box, double* pDistance, double tol) noexcept;
}  // namespace HvClip
