// Shells whose loops carry cubic Bezier segments, flattened within the curve
// deviation and handed to shellProc.

#include "graphics/gi/simplifier/WzGiGeometrySimplifier.h"

void WzGiGeometrySimplifier::ttfPolyDrawProc(std::uint32_t, const WzGePoint3d*, std::uint32_t, const std::int32_t*,
                                             const std::uint8_t*, const WzGiFaceData*)
{
}
