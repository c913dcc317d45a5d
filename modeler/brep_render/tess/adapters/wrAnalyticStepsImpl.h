#pragma once
// What the analytic kinds share: the step limits from the tessellation
// settings (edge length L, normal angle A, chord angle C of L on a circle),
// the isoline count rule of directions closed in v, and the three-point arc.

#include "geometry/base/WzGePoint2d.h"
#include "runtime/objects/WzArray.h"

class WzGeCircArc3d;
class WzGeSurface;
class WzGiGeometry;
class WzGePoint3d;
struct wrIsolineRequest;
struct wrParamBox;
struct wrParamGrid;
struct wrRenderSettings;

namespace wrAnalyticSteps
{
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
// The seam threshold of directions closed by a full turn.
inline constexpr double kTurnSeamJump = 3.0 * kPi / 2.0;

// L, or 0 without settings.
double edgeLength(const wrRenderSettings* pSettings) noexcept;
// The normal-angle limit in radians, clamped to [0, 2 pi]; +inf for none.
double normalAngleLimit(const wrRenderSettings* pSettings) noexcept;
// |2 asin(L / 2 rho)| / sqrt 2; +inf when L is none or L / 2 rho is past 1.
double chordAngle(const wrRenderSettings* pSettings, double rho) noexcept;
// |L / rho| / sqrt 2 when L takes part, else +inf.
double lengthStep(const wrRenderSettings* pSettings, double rho) noexcept;

// The v count of the kinds closed in v: flag set: n when closed, else n + 1;
// flag clear: n.
int closedVCount(const wrIsolineRequest& request, bool closedInV) noexcept;
// cu when closed in u, else cu + 1.
int perDirectionCountU(const wrIsolineRequest& request, bool closedInU) noexcept;
// The grid of the counts given per direction, as the surfaces' own graphics
// draw them: each side of the face's box is split into steps, in n + 1 where
// the surface is open in that direction; where it is closed, a face spanning
// a part s of the turn gets ceil(s n / 2 pi) lines (one at least, n for the
// whole turn) and one step more than that. The lines on the box's sides run
// along the face's edges and are left out by the driver. A count of 0 draws
// no line in its direction. True without a box.
bool perDirectionGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request,
                      const WzGeSurface& surface) noexcept;

// The arc through a, m and b, or the three points as a polyline when they
// are collinear.
void drawThreePointArc(WzGiGeometry& geometry, WzGeCircArc3d& workArc, const WzGePoint3d& a, const WzGePoint3d& m,
                       const WzGePoint3d& b);
void drawSegment(WzGiGeometry& geometry, const WzGePoint3d& a, const WzGePoint3d& b);
bool nearValue(double a, double b) noexcept;
// The path of a loop that is one vertex at u0: v from -pi to pi in steps of
// s (downwards the mirror image), closed by its first point again. A step
// that is not finite or below 2 pi / 4096 is 2 pi / 16.
void appendVertexLoop(double u0, double s, bool downwards, WzArray<WzGePoint2d>& out);
} // namespace wrAnalyticSteps
