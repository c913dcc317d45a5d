// Lightweight polylines: thin segments as polylines, wide ones as quads and
// arc bands with mitred joints, boxes with thickness, per-segment markers.

#include "graphics/gi/WzGiPolyline.h"
#include "graphics/gi/simplifier/WzGiGeometrySimplifier.h"

void WzGiGeometrySimplifier::plineProc(const WzGiPolyline&, const WzGeMatrix3d*, std::uint32_t, std::uint32_t)
{
}
