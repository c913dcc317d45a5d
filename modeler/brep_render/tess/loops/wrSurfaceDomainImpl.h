#pragma once
// The parameter domain of a face's surface as the loop repair on closed and
// degenerate surfaces sees it, and the steps that repair one loop: wrap into
// the domain, spread and fix points at poles, unwrap across seams, align
// runs on the seams, detour along seams, drop coincident points and split
// diagonal jumps across both seams of a torus. The steps move nodes in
// place and insert or remove nodes; they never evaluate the surface.
//
// A direction counts as closed only with a finite period above 1e-10, so
// that hostile envelopes (zero, negative or unbounded periods) leave the
// loop open instead of looping.

#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGePoint2d.h"

class stLoop;
class stNodePool;
class wrSurface;

struct SurfaceDomain
{
    bool closedU = false, closedV = false;
    double vJump = 0.0, uJump = 0.0;
    double uMin = 0.0, uMax = 0.0, vMin = 0.0, vMax = 0.0;
    double uPeriod = -1.0, vPeriod = -1.0;
    bool poleUMin = false, poleUMax = false, poleVMin = false, poleVMax = false;
    bool anyPole = false;
    bool planeOrNurbs = false;
};

namespace wrLoopRepair
{
// The unwrap walk's step budget.
inline constexpr int kMaxUnwrapSteps = 65000;

WzGeEntityKind makeSurfaceDomain(wrSurface& adapter, SurfaceDomain& domain);

bool onSeam(const SurfaceDomain& d, const WzGePoint2d& p, double t) noexcept;
bool onUSeam(const SurfaceDomain& d, const WzGePoint2d& p, double t) noexcept;
bool onVSeam(const SurfaceDomain& d, const WzGePoint2d& p, double t) noexcept;
// 1 seam only, 2 pole only, 3 both, 4 neither.
int classifyDomainPoint(const SurfaceDomain& d, const WzGePoint2d& p, double t) noexcept;

void wrapIntoDomain(stLoop& loop, const SurfaceDomain& d, double t);
// c: 0 for u, 1 for v (c' is the other).
void spreadPoleRun(stLoop& loop, double s, int c, stNodePool& pool);
void fixPoleCorners(stLoop& loop, const SurfaceDomain& d, bool reversed, double t);
void unwrapLoop(stLoop& loop, const SurfaceDomain& d, double t, double areaTolerance);
void alignSeamRuns(stLoop& loop, const SurfaceDomain& d, double t);
void addSeamDetours(stLoop& loop, const SurfaceDomain& d, double t, stNodePool& pool, bool reversed);
void dropCoincidentPoints(stLoop& loop, double m);
void splitTorusCorners(stLoop& loop, const SurfaceDomain& d, stNodePool& pool);
} // namespace wrLoopRepair
