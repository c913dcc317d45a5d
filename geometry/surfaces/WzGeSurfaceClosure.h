#pragma once
// Which boundaries of a surface's parameter rectangle meet or collapse, found
// by sampling. One flag word per direction: 1 open or 2 closed (the boundary
// curves at the two ends of the direction coincide at six samples), 4 closed
// with equal unit derivatives across the seam, 8 a rational NURBS surface whose
// weights vary along the direction, and one of 16 (no boundary of the
// direction collapses), 32 (the lower one collapses to a point), 64 (the
// upper one), 128 (both).

#include <cstdint>

#include "geometry/base/WzGeTolerance.h"

class WzGeSurface;
class WzGeSurfaceImpl;

// False, with the words untouched, when the envelope is unbounded on a side.
// Points and derivatives are compared with `tol`, collapsed boundaries with
// 1e-10.
bool geSurfaceClosureFlags(const WzGeSurface& surface, std::int32_t& uFlags, std::int32_t& vFlags,
                           const WzGeTolerance& tol);
bool geSurfaceClosureFlags(const WzGeSurfaceImpl& surface, std::int32_t& uFlags, std::int32_t& vFlags,
                           const WzGeTolerance& tol);
